// OPNEU: a new open item, or the change of the selected one.
#pragma once

#include <optional>

#include "openitems/open_item.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace opneu {
enum : int {
  kAccount = 101, kBank, kVoucher, kValueDate, kPurpose, kDiscountAccount, kDiscountPercent, kDiscountDays,
  kDiscountDate, kPaymentDays, kDueDate, kTaxRate, kAmount, kDiscount, kOutstanding,
};
}

class OpenItemDialog : public TalviDialog {
  Q_OBJECT
 public:
  // `changing` null: a new item.
  OpenItemDialog(QWidget* parent, int personalKind, const openitems::OpenItem* changing);

  // The account field was left: a changed account offers its payment
  // terms (907); an unknown one is refused (171).
  void AccountLeft();
  void ShowFigures();

 protected:
  bool Confirm() override;

 private:
  int personalKind_;
  std::optional<openitems::OpenItem> changing_;
  std::string shownAccount_;
};

}  // namespace talvera
