// The stored transfer orders of a bank account (UEBERWAEN): the list shows
// every order, open or exported; one order is changed in the order dialog,
// chosen orders are deleted with their SEPA details, all or none.
#pragma once

#include <vector>

#include "accounts/bank_connections.h"
#include "payments/transfer_order.h"
#include "payments/transfer_reports.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

// A bank account as the dialogs offer it: "1200  Sparkasse".
QString BankChoiceText(const BankConnection& bank);

namespace ueberwaen {
enum : int { kBank = 101, kList = 102, kDelete = 103, kChange = 104, kPrint = 105, kFormPrint = 106 };
}

class TransferOrdersDialog : public TalviDialog {
  Q_OBJECT
 public:
  // The Mandant's bank accounts and their orders from the record store;
  // `atFormPrint` opens it with the single-order form print as its default.
  explicit TransferOrdersDialog(QWidget* parent, bool atFormPrint = false);
  // Given banks and orders (the gallery); nothing is read or deleted.
  TransferOrdersDialog(QWidget* parent, std::vector<BankConnection> banks, std::vector<TransferOrder> orders);

  // The orders the list shows, in its order.
  const std::vector<TransferOrder>& Orders() const { return orders_; }

 protected:
  bool Confirm() override { return true; }

 private:
  void Build(bool atFormPrint = false);
  long ChosenBank() const;
  void ShowOrders();
  void DeleteChosen();
  void ChangeChosen();
  void PrintList();
  void PrintSlip();
  // Every bank account with its orders, for the printed list.
  std::vector<BankOrders> AllOrders() const;

  bool sample_ = false;
  std::vector<BankConnection> banks_;
  std::vector<TransferOrder> orders_;
};

}  // namespace talvera::payments
