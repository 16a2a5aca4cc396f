// Before anything of a statement is taken over, its balances are held
// against the books: the opening balance must be the bank account's
// balance in the books, and opening balance plus the entries must give
// the closing balance. A difference is shown first; it means a statement
// is missing, was taken over already or the file is incomplete.
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

struct BalanceCheck {
  bool hasOpening = false, hasClosing = false;
  Money openingDifference;  // statement's opening − books
  Money closingDifference;  // statement's closing − (opening + entries)
  Money entriesTotal;
  bool Agrees() const {
    return hasOpening && hasClosing && openingDifference.IsZero() && closingDifference.IsZero();
  }
};

// `booksBalance`: the bank account's balance in the books before the
// statement's first entry, signed as the statement (money held positive).
BalanceCheck CheckBalances(const BankStatement& statement, Money booksBalance);

// The German lines that describe what does not agree; empty when all does.
std::vector<std::string> BalanceDifferences(const BalanceCheck& check);

// German amount text with thousands dots and a decimal comma ("-1.234,50").
std::string GermanAmount(Money amount);

}  // namespace talvera::bankstatements
