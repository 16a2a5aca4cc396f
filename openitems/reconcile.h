// OP-Abgleich: the Debitoren and Kreditoren whose balance differs from the
// sum of their items' outstanding amounts, and the item that makes them
// agree again.
#pragma once

#include <string>
#include <vector>

#include "core/money.h"

namespace talvera::openitems {

struct ItemDifference {
  std::string account;
  std::string name;
  Money balance;      // a Debitor's debit balance, a Kreditor's credit balance
  Money outstanding;  // the sum of its items
  Money difference() const { return balance - outstanding; }
};

// Every account of the kind (8 Debitoren, 4 Kreditoren) that differs, in
// account order. False after a store failure.
bool FindItemDifferences(int personalKind, std::vector<ItemDifference>& out);

// Adds the one item that makes the account agree: voucher number = account
// number, dated `today` (DDPPYY), purpose "OP-Abgleich", the payment terms
// of the account (at least 14 payment days); a negative difference is a
// credit note, due at once and not dunned. False after message 772.
bool ReconcileAccount(int personalKind, const ItemDifference& difference, const std::string& today);

}  // namespace talvera::openitems
