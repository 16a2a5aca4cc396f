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

}  // namespace talvera::payments
