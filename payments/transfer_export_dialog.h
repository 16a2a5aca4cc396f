// The export of a bank account's open orders (UEBERWEXP): a SEPA file of
// the credit transfers or of the direct debits, or a DTA file (not for
// Austrian Mandanten), into a directory; every export gets a file of its
// own and marks its orders only once the file is in place.
#pragma once

#include <string>
#include <vector>

#include "accounts/bank_connections.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

namespace ueberwexp {
enum : int { kBank = 101, kFormat, kDate, kPath, kChoosePath };
}

class TransferExportDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit TransferExportDialog(QWidget* parent);
  // Given banks (the gallery); nothing is read.
  TransferExportDialog(QWidget* parent, std::vector<BankConnection> banks);

  // The German report of the last export, empty before one.
  const std::string& Report() const { return report_; }

 protected:
  bool Confirm() override;

 private:
  void Build();

  std::vector<BankConnection> banks_;
  std::string report_;
};

}  // namespace talvera::payments
