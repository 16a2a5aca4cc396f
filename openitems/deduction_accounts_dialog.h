// ABZUGKONTEN: the deduction accounts and the currency gain and loss accounts.
#pragma once

#include "widgets/dialog_kit.h"

namespace talvera {

// Controls 501..506 the deduction accounts Ab0..Ab5, 507 gain, 508 loss.
constexpr int kFirstDeductionControl = 501;

class DeductionAccountsDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DeductionAccountsDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

}  // namespace talvera
