// SKIMP ("IMPORT AUS VERSION 2.0"): the dBase file and the kind of its
// accounts chosen, the import run (version2_import.h), and, when it wrote
// problems into its error file, the offer (919) to open that file.
#pragma once

#include "widgets/dialog_kit.h"

namespace talvera {

namespace skimp {
enum : int { kFile = 101, kChoose = 102, kSachkonten = 103, kKreditoren = 104, kDebitoren = 105, kAddresses = 106 };
}

class Version2ImportDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit Version2ImportDialog(QWidget* parent);

 protected:
  bool Confirm() override;

 private:
  void Choose();
  void KindChanged();
};

}  // namespace talvera
