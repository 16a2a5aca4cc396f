// The bank account's balance in the books where a statement begins, for
// the balance check: the same figure the trial balance shows at the day
// before the statement's first booking.
#pragma once

#include <string>

#include "core/money.h"

namespace talvera::bankstatements {

// The balance of Sachkonto `bankAccount` ("   1200") at the end of the day
// before `firstDate` (DDPPYY): the opening balance on the first day of the
// fiscal year. Signed debit minus credit, so money held is positive as on
// the statement. A bank account not in the books has the balance 0. False
// after a store failure or with a date that is no period date.
bool BooksBalanceBefore(const std::string& bankAccount, const std::string& firstDate, Money& out);

}  // namespace talvera::bankstatements
