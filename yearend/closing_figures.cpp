/*
 * Gives both account layouts one shared AccountFields table, so FiguresOf, CentsOf and SetCents
 * work on raw records of either kind. ReadAllRecords loads a whole file through the scratch slot.
 * AccountKey and Trimmed convert account numbers between the padded record form and the bare form.
 */
#include "yearend/closing_figures.h"

#include "core/amount.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/record_store.h"

namespace talvera::yearend {

const AccountFields& SachkontoFields() {
  namespace s = layouts::sako;
  // The aggregate is initialised by position, so this order must match the member order of
  // AccountFields.
  static const AccountFields f{s::kAccountNo,         s::kUnposted,           s::kOpeningDebit,
                               s::kOpeningCredit,     s::kPeriodDebit,        s::kPeriodCredit,
                               s::kClosingDebit,      s::kClosingCredit,      s::kPrevDebitTurnover,
                               s::kPrevCreditTurnover, s::kPrevClosingBalance, s::kPrevClosingSide,
                               s::kPostingCount};
  return f;
}

const AccountFields& PersonalFields() {
  namespace p = layouts::personal;
  static const AccountFields f{p::kAccountNo,         p::kUnposted,           p::kOpeningDebit,
                               p::kOpeningCredit,     p::kPeriodDebit,        p::kPeriodCredit,
                               p::kClosingDebit,      p::kClosingCredit,      p::kPrevDebitTurnover,
                               p::kPrevCreditTurnover, p::kPrevClosingBalance, p::kPrevClosingSide,
                               p::kPostingCount};
  return f;
}

long long CentsOf(const char* record, const layouts::Field& field) {
  long long cents = 0;
  AmountToCents(layouts::FieldBytes(record, field), &cents);
  return cents;
}

bool SetCents(char* record, const layouts::Field& field, long long cents) {
  return AmountFromCents(layouts::FieldBytes(record, field), cents);
}

// debit is the closing debit plus the twelve period debits, and credit works the same way. For
// example, an opening debit of 10000 cents with period debits of 5000 and credits of 2000 gives a
// balance of 13000.
ClosingFigures FiguresOf(const char* record, const AccountFields& f) {
  ClosingFigures y;
  y.debit = CentsOf(record, f.closingDebit);
  y.credit = CentsOf(record, f.closingCredit);
  for (int p = 0; p < 12; ++p) {
    y.debit += CentsOf(record, f.periodDebit.At(p));
    y.credit += CentsOf(record, f.periodCredit.At(p));
  }
  long long openingDebit = CentsOf(record, f.openingDebit), openingCredit = CentsOf(record, f.openingCredit);
  y.balance = openingDebit + y.debit - openingCredit - y.credit;
  y.anyAmount = y.debit != 0 || y.credit != 0 || openingDebit != 0 || openingCredit != 0;
  return y;
}

bool ReadAllRecords(const std::string& path, std::vector<std::vector<char>>& out) {
  out.clear();
  if (!OpenPath(path, kSlotScratch)) return false;
  // One buffer of a single record's length is reused for every read; each push_back copies it.
  std::vector<char> r(static_cast<std::size_t>(RecordLength(kSlotScratch)));
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotScratch);
  // The loop stops at the first failed read or when no further record is found. Only a failed read
  // makes the function return false.
  while (ok && found) {
    out.push_back(r);
    ok = GetNextFound(r.data(), found, kSlotScratch);
  }
  // The slot is closed after a successful open, whether the reads succeeded or not.
  CloseSlot(kSlotScratch);
  return ok;
}

std::string AccountKey(const std::string& number) {
  std::string key = Trimmed(number);
  // The number is trimmed, then right-aligned to seven characters: " 1200 " becomes "   1200".
  // Numbers longer than seven characters are kept as they are.
  if (key.size() < 7) key.insert(0, 7 - key.size(), ' ');
  return key;
}

std::string Trimmed(const std::string& account) {
  std::size_t b = account.find_first_not_of(' ');
  // An empty or all-blank number gives an empty string.
  if (b == std::string::npos) return {};
  std::size_t e = account.find_last_not_of(' ');
  return account.substr(b, e - b + 1);
}

}  // namespace talvera::yearend
