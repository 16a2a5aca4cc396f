// The payment proposal: the Kreditor items due by a date, each with the
// discount that can still be had and its last day. The user ticks the ones
// to pay; OK makes a transfer order of the discounted amount for each
// through the chosen bank account and, when asked, settles the items at
// once instead of when the bank statement shows the payment.
#pragma once

#include <string>
#include <vector>

#include "accounts/bank_connections.h"
#include "payments/payment_proposal.h"
#include "widgets/dialog_kit.h"

namespace talvera::payments {

namespace zahlvorschlag {
enum : int { kBank = 101, kDueBy, kShow, kList, kSettleNow };
}

// One line of the proposal list, tab-separated: Kreditor, voucher, due
// day, outstanding, discount, its last day, amount to pay, "vorhanden" when
// an order pays it already.
std::string ProposalLine(const ProposedPayment& p);

class PaymentProposalDialog : public TalviDialog {
  Q_OBJECT
 public:
  // The Mandant's bank accounts and open Kreditor items from the record store.
  explicit PaymentProposalDialog(QWidget* parent);
  // Given banks and proposal (the gallery); nothing is read or stored.
  PaymentProposalDialog(QWidget* parent, std::vector<BankConnection> banks, std::vector<ProposedPayment> proposal);

  const std::vector<ProposedPayment>& Proposal() const { return proposal_; }

 protected:
  bool Confirm() override;

 private:
  void Build();
  void ShowProposal();
  bool Propose();
  std::vector<ProposedPayment> Ticked() const;

  bool sample_ = false;
  std::vector<BankConnection> banks_;
  std::vector<ProposedPayment> proposal_;
  std::string payDate_;  // DDPPYY of today: the discount is reckoned for it
};

}  // namespace talvera::payments
