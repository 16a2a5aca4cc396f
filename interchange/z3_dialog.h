// Datei › Datenexport für die Betriebsprüfung…: the fiscal year and the
// directory the auditor's files go to; OK writes them (z3_export.h) with a
// progress window and says what was written.
#pragma once

#include "widgets/dialog_kit.h"

namespace talvera {

namespace z3export {
enum : int { kYear = 101, kDirectory = 102, kChooseDirectory = 103 };
}

class Z3ExportDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit Z3ExportDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

}  // namespace talvera
