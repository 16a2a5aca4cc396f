// Account totals: the period totals, counts and posting dates of Sachkonten,
// Kreditoren and Debitoren, and the period amounts of cost centres.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/account_lookup.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "posting/account_records_kept.h"
#include "posting/festschreibung.h"
#include "posting/posting_state.h"

namespace talvera {

namespace posting {

// A function-local static gives one options object for the whole process, built on first use.
EngineOptions& Options() {
  static EngineOptions options;
  return options;
}

// Only the three ledger kinds map to a slot. Any other kind gives -1: ReadAccount then reports not
// found, and ReadExistingAccount returns false.
int SlotOfKind(int kind) {
  switch (kind) {
    case kSachkonto: return kSlotSako;
    case kKreditor: return kSlotKred;
    case kDebitor: return kSlotDebi;
    default: return -1;
  }
}

// An unknown kind returns true with found false, so callers see a missing account rather than a
// read error.
bool ReadAccount(int kind, const char* number, void* record, bool& found) {
  found = false;
  int slot = SlotOfKind(kind);
  if (slot < 0) return true;
  return ReadAccountRecordOf(slot, number, record, found);
}

bool SachkontoType(const char* number, int& type) {
  type = 0;
  // The type stays 0 when the account is not found.
  char r[layouts::sako::kLayout.recordLength];
  bool found = false;
  if (!ReadAccount(kSachkonto, number, r, found)) return false;
  if (found) type = static_cast<int>(layouts::GetNumber(r, layouts::sako::kAccountClass));
  return true;
}

void NotifyBalanceChange(const char* account, unsigned periodMask) {
  // With no listeners, nothing is written early and the kept records stay in memory.
  if (Options().balanceListeners.empty()) return;
  // A listener reads the balance from the file. Changes that cannot be
  // written stay kept, and the transaction's commit fails on them.
  WriteKeptAccountRecords();
  // A copy: a listener may add or remove listeners.
  for (BalanceChangeListener listener : std::vector(Options().balanceListeners)) listener(account, periodMask);
}

// The month comes from characters 2 and 3, so a date beginning "1503" gives 3. A null or short
// date, or a month outside 1 to 12, gives period 1.
int PeriodOf(const char* date) {
  if (!date || std::strlen(date) < 4) return 1;
  int p = (date[2] - '0') * 10 + (date[3] - '0');
  return p >= 1 && p <= 12 ? p : 1;
}

bool ReadExistingAccount(int kind, const char* number, void* record) {
  bool found = false;
  if (SlotOfKind(kind) < 0 || !ReadAccount(kind, number, record, found)) return false;
  // A missing account is reported to the user here, so callers only need to return false.
  if (!found) ReportMissingAccount(number);
  return found;
}

void ReportMissingAccount(const char* account) {
  std::string number(account);
  // Leading spaces are stripped; a number that is empty or all spaces becomes empty.
  number.erase(0, number.find_first_not_of(' ') == std::string::npos ? number.size()
                                                                      : number.find_first_not_of(' '));
  ShowMessage(msg::kAccountMissingInYear, 0, number);
}

}  // namespace posting

using namespace posting;

namespace {

// The fields UpdateAccountTotals touches, for the two account layouts.
struct TotalsFields {
  layouts::Field shortCode, unposted, lastPosting, closingDebit, closingCredit, periodDebit,
      periodCredit, postingCount;
};

// Any kind other than kSachkonto gets the personal layout's fields, for Kreditoren and Debitoren
// alike.
TotalsFields FieldsOf(int kind) {
  if (kind == kSachkonto) {
    namespace s = layouts::sako;
    return {s::kShortCode,     s::kUnposted,    s::kLastPostingDate, s::kClosingDebit,
            s::kClosingCredit, s::kPeriodDebit, s::kPeriodCredit,    s::kPostingCount};
  }
  namespace p = layouts::personal;
  return {p::kShortCode,     p::kUnposted,    p::kLastPostingDate, p::kClosingDebit,
          p::kClosingCredit, p::kPeriodDebit, p::kPeriodCredit,    p::kPostingCount};
}

}  // namespace

bool UpdateAccountTotals(const char* account, int kind, int side, const char* amount,
                         const char* postingDate, char* shortCodeOut, int* accountTypeOut,
                         bool countPosting) {
  // An empty account means there is no posting for this side, and that counts as success.
  if (!account || account[0] == '\0') return true;
  // If the Festschreibung check of the posting date fails, its message is shown and nothing is
  // read or written.
  if (CheckResult closed = CheckFestschreibungOfTotals(postingDate); !closed) {
    ShowMessage(closed.message, 0, closed.argument);
    return false;
  }
  // Kind 0 lets LookUpAccount decide the kind from the account number.
  if (kind == 0) {
    AccountKind found;
    if (!LookUpAccount(account, found)) return false;
    kind = found;
  }
  char record[layouts::personal::kLayout.recordLength];  // the longer of the two layouts
  if (!ReadExistingAccount(kind, account, record)) return false;
  TotalsFields f = FieldsOf(kind);
  int m = PeriodOf(postingDate);
  layouts::SetNumber(record, f.unposted, 0);
  char* last = layouts::FieldBytes(record, f.lastPosting);
  if (CompareDates(postingDate, last)) layouts::SetRawText(record, f.lastPosting, postingDate);
  if (kind == kSachkonto) {
    const char* first = layouts::FieldBytes(record, layouts::sako::kFirstPostingDate);
    // Only Sachkonten keep a first posting date. It is set when empty, or when CompareDates(first,
    // postingDate) holds, which is the mirror of the test on the last date.
    if (first[0] == '\0' || CompareDates(first, postingDate))
      layouts::SetRawText(record, layouts::sako::kFirstPostingDate, postingDate);
  }
  // In closing mode the amount goes to the closing debit or credit field. Otherwise it goes to
  // month m's period field, with side 0 meaning debit: a credit in period 3 adds to
  // periodCredit.At(2).
  layouts::Field target = Options().mode == PostingMode::kClosing
                              ? (side == 0 ? f.closingDebit : f.closingCredit)
                              : (side == 0 ? f.periodDebit : f.periodCredit).At(m - 1);
  // Personal accounts always count the posting; Sachkonten count it only when countPosting is set.
  // The count always goes to period m, even in closing mode.
  if (kind != kSachkonto || countPosting) {
    layouts::Field count = f.postingCount.At(m - 1);
    layouts::SetNumber(record, count, layouts::GetNumber(record, count) + 1);
  }
  // On overflow the record is not written back, so the stored totals and dates stay as they were.
  if (!AmountAddInPlace(layouts::FieldBytes(record, target), amount)) {
    ShowMessage(msg::kSumOverflow);
    return false;
  }
  if (shortCodeOut) CopyLimited(shortCodeOut, layouts::FieldBytes(record, f.shortCode), 10);
  if (accountTypeOut)
    *accountTypeOut = kind == kSachkonto
                          ? static_cast<int>(layouts::GetNumber(record, layouts::sako::kAccountClass))
                          : 0;
  if (!WriteAccountRecordOf(SlotOfKind(kind), account, record)) return false;
  // The mask sets bit m and bit 13; for period 3 it is 0x2008.
  NotifyBalanceChange(account, (1u << m) | (1u << 13));
  return true;
}

bool PostCostCentre(const char* costCentre, const char* documentDate, const char* netAmount,
                    bool subtract) {
  namespace kore = layouts::kore;
  if (!costCentre || costCentre[0] == '\0') return true;
  char record[kore::kLayout.recordLength];
  bool found = false;
  if (!ReadAccountRecordOf(kSlotKore, costCentre, record, found)) return false;
  if (!found) {
    ReportMissingAccount(costCentre);
    return false;
  }
  // The net amount is added to the cost centre's amount for the period of the document date.
  char* target = layouts::FieldBytes(record, kore::kPeriodAmount.At(PeriodOf(documentDate) - 1));
  AmountText amount;
  // The amount is negated in a local copy, so the caller's amount stays unchanged.
  CopyLimited(amount, netAmount, sizeof amount);
  if (subtract) AmountNegate(amount);
  if (!AmountAddInPlace(target, amount)) {
    ShowMessage(msg::kSumOverflow);
    return false;
  }
  layouts::SetNumber(record, kore::kUnposted, 0);
  return WriteAccountRecordOf(kSlotKore, costCentre, record);
}

void SetBalanceChangeListener(BalanceChangeListener listener) {
  // Replaces all listeners with the given one; a null listener leaves none.
  Options().balanceListeners.clear();
  if (listener) Options().balanceListeners.push_back(listener);
}
void AddBalanceChangeListener(BalanceChangeListener listener) {
  std::vector<BalanceChangeListener>& all = Options().balanceListeners;
  // Adds a non-null listener only once; a duplicate is ignored.
  if (listener && std::find(all.begin(), all.end(), listener) == all.end()) all.push_back(listener);
}
void RemoveBalanceChangeListener(BalanceChangeListener listener) {
  std::vector<BalanceChangeListener>& all = Options().balanceListeners;
  // Removes every copy of the listener; if it is absent, nothing changes.
  all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}
void SetBookingListener(BookingListener listener) { Options().bookingListener = listener; }

}  // namespace talvera
