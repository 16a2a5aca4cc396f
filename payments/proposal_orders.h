// The picked items of a payment proposal as transfer orders of one bank
// account: each order pays its Kreditor the discounted amount, with the
// Kreditor's IBAN and BIC in the order's details; all orders are stored in
// one transaction or none.
#pragma once

#include <string>
#include <vector>

#include "payments/payment_proposal.h"

namespace talvera::payments {

// False with the German reason in *why; then no order was stored.
bool StoreProposedOrders(long bankAccount, const std::vector<ProposedPayment>& picked, std::string* why);

// Marks the items an order of an earlier proposal pays already (the same
// Kreditor, the purpose naming the item's voucher): until the bank
// statement settles them they stay open, and a second order would pay them
// twice. False when the orders cannot be read.
bool MarkOrdered(std::vector<ProposedPayment>& proposal);

// The picked items settled at once rather than when the bank statement
// shows the payment: each item gets the payment and discount of its order
// through `bankAccount` on `payDate` (DDPPYY); the postings go to the
// Kreditoren settlement batch. Returns the number of Kreditoren whose
// settlement failed (shown; those items stay as they were).
int SettleProposedNow(long bankAccount, const std::vector<ProposedPayment>& picked, const std::string& payDate);

}  // namespace talvera::payments
