// The stored transfer orders of a bank account (UEBERWAEN): the list shows
// every order, open or exported; chosen orders are deleted with their SEPA
// details, all or none.
#pragma once

#include <vector>

#include "accounts/bank_connections.h"
#include "payments/transfer_order.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

// A bank account as the dialogs offer it: "1200  Sparkasse".
QString BankChoiceText(const BankConnection& bank);

namespace ueberwaen {
enum : int { kBank = 101, kList = 102, kDelete = 103 };
}

class TransferOrdersDialog : public TalviDialog {
  Q_OBJECT
 public:
  // The Mandant's bank accounts and their orders from the record store.
  explicit TransferOrdersDialog(QWidget* parent);
  // Given banks and orders (the gallery); nothing is read or deleted.
  TransferOrdersDialog(QWidget* parent, std::vector<BankConnection> banks, std::vector<TransferOrder> orders);

  // The orders the list shows, in its order.
  const std::vector<TransferOrder>& Orders() const { return orders_; }

 protected:
  bool Confirm() override { return true; }

 private:
  void Build();
  long ChosenBank() const;
  void ShowOrders();
  void DeleteChosen();

  bool sample_ = false;
  std::vector<BankConnection> banks_;
  std::vector<TransferOrder> orders_;
};

}  // namespace talvera::payments
