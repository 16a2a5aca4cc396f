// The entry of a bank transfer order after a confirmed payment (MAKEUEBERW):
// the type, ordering party and payee with their banks, three purpose lines.
// OK checks the fields in their order and leaves the order's record for the
// booking to carry.
#pragma once

#include <array>
#include <string>

#include "core/money.h"
#include "payments/transfer_entry.h"
#include "payments/transfer_order.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

namespace makeueberw {
enum : int {
  kType = 101, kAbroad, kPercent, kYear,
  kName1 = 111, kBankCode1, kAccount1, kBankName1,
  kName2 = 121, kBankCode2, kAccount2, kBankName2,
  kPurpose1 = 131, kPurpose2, kPurpose3,
  kAmount = 141,
};
}

class TransferOrderDialog : public TalviDialog {
  Q_OBJECT
 public:
  TransferOrderDialog(QWidget* parent, const TransferPreset& preset);
  // The order's ueberw record once OK succeeded.
  const std::array<char, 256>& Record() const { return record_; }

 protected:
  bool Confirm() override;

 private:
  OrderEntry Entry() const;
  TransferPreset preset_;
  std::array<char, 256> record_{};
};

// Installs the dialog as the posting dialog's transfer entry.
void InstallTransferOrderEntry();

}  // namespace talvera::payments
