// Dialogs USTVERPROBUNG ("Umsatzsteuerverprobung") and ZM ("Zusammenfassende
// Meldung"): the period (months, quarters, the whole or calendar year) and
// the output; OK builds the list for the report window. The ZM dialog also
// writes the file for the BZSt portal.
#pragma once

#include <functional>
#include <string>

#include "reports/evaluation_dialog.h"

namespace talvera {

class ReconciliationDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit ReconciliationDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace zm_dialog {
enum : int { kCsvFile = 195 };  // "CSV für das BZSt-&Portal..."
}

class ZmDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  // `chooseCsvPath` asks where the portal's file goes ("" when cancelled).
  ZmDialog(QWidget* parent, std::function<std::string(const std::string& proposal)> chooseCsvPath = {});

  // "CSV für das BZSt-Portal...": writes the file of the chosen period;
  // true when written.
  bool SaveCsv();

 protected:
  bool Confirm() override;

 private:
  bool ReadChoice(int& choice, int& year);
  std::function<std::string(const std::string&)> chooseCsvPath_;
};

// The dialogs filled with sample values, for the gallery.
ReconciliationDialog* MakeReconciliationDialogSample(QWidget* parent);
ZmDialog* MakeZmDialogSample(QWidget* parent);

}  // namespace talvera
