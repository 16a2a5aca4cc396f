// The direct-debit mandate of a Debitor (MANDAT): reference, date of
// signature, scheme CORE or B2B, recurrent or one-off, and the sequence
// state the bank expects next, which only the export moves on.
#pragma once

#include <string>

#include "payments/mandate.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

namespace mandat {
enum : int { kAccount = 101, kRead, kName, kReference, kSignedOn, kScheme, kSequence, kState, kRemove };
}

class MandateDialog : public TalviDialog {
  Q_OBJECT
 public:
  // `account` preset (as typed, e.g. "10000"); empty: the user types it.
  MandateDialog(QWidget* parent, const std::string& account = {});
  // A given mandate (the gallery); nothing is read or stored.
  MandateDialog(QWidget* parent, const std::string& account, const std::string& name, const Mandate& mandate);

 protected:
  bool Confirm() override;

 private:
  void Build(const std::string& account);
  void Show(const std::string& name, const Mandate& mandate);
  bool ReadAccount();
  void Remove();
  std::string AccountKey() const;

  bool sample_ = false;
};

}  // namespace talvera::payments
