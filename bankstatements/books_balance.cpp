/*
 * Finds the bank Sachkonto by its account number, reads its account values and picks the balance
 * for the day before the first date. That is the opening balance when the first date is the first
 * day of the first period. Otherwise it is the row RowAtDate gives for the month of the previous
 * day, together with what ReadLaterPostings returns for that day.
 */
#include "bankstatements/books_balance.h"

#include <cstring>
#include <vector>

#include "core/layouts/sako.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "reports/account_values.h"
#include "reports/trial_balance.h"

namespace talvera::bankstatements {

bool BooksBalanceBefore(const std::string& bankAccount, const std::string& firstDate, Money& out) {
  out = Money();
  if (firstDate.size() != 6 || firstDate.find_first_not_of("0123456789") != std::string::npos) return false;
  std::vector<char> r(layouts::sako::kLayout.recordLength);
  char key[kAccountNoWidth + 1] = {};
  std::strncpy(key, bankAccount.c_str(), kAccountNoWidth);
  bool found = false;
  // The key is the account number cut or padded with NULs to kAccountNoWidth, plus a closing NUL.
  if (!GetEqual(r.data(), KeyValue(key, kAccountNoWidth + 1), found, MakeFileId(kSlotSako, 0))) return false;
  if (!found) return true;
  AccountValues values;
  if (!ReadAccountValues(kSachkonto, r.data(), values)) return false;

  char day[7];
  std::memcpy(day, firstDate.c_str(), 7);
  // A date of the form 0101YY has no previous day in the year, so the opening debit minus the
  // opening credit is the answer.
  if (std::strncmp(day, "0101", 4) == 0) {
    out = Money::FromCents(values.openingDebit - values.openingCredit);
    return true;
  }
  if (!PreviousDay(day)) return false;
  Deductions later;
  if (!ReadLaterPostings(day, later)) return false;
  // The period digits of the day before, e.g. "310126" gives 1.
  int month = (day[2] - '0') * 10 + (day[3] - '0');
  // The day before a statement's first booking is never the year's last
  // day, so closing postings never count here.
  out = Money::FromCents(RowAtDate(values, month, false, later).balance);
  return true;
}

}  // namespace talvera::bankstatements
