#include "posting/opening_posting.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "core/layouts/bube.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "posting/booking_lines.h"
#include "posting/open_item_files.h"
#include "posting/carry_forward.h"
#include "posting/journal_chain.h"
#include "posting/posting_state.h"
#include "core/tax_rates.h"

namespace talvera {

using namespace posting;

namespace {

namespace bat = layouts::bat;
namespace bube = layouts::bube;

bool IsPersonal(int kind) { return kind == kDebitor || kind == kKreditor; }

// Debitoren collect on the receivables account and Kreditoren on the payables account; any other
// kind gets the payables account too.
const char* CollectiveAccountOf(int kind) {
  const MandantValues& m = CurrentMandant();
  return kind == kDebitor ? m.receivablesAccount : m.payablesAccount;
}

// Starts a journal record in `j`, which must hold bube::kLayout.recordLength bytes; both dates are
// the entry's date and the record is marked as an opening posting.
void NewRecord(char* j, const OpeningEntry& e, const char* key, unsigned flags, const std::string& text) {
  layouts::InitRecord(bube::kLayout, j);
  layouts::SetRawText(j, bube::kPostingKey, key);
  layouts::SetRawText(j, bube::kPostingDate, e.date.c_str());
  layouts::SetRawText(j, bube::kVoucherDate, e.date.c_str());
  layouts::SetNumber(j, bube::kFlags, flags);
  layouts::SetNumber(j, bube::kRequestByte, bube::kOpeningPostingMark);
  layouts::SetText(j, bube::kText, text.c_str());
}

// The open item "EB" of a Debitor or Kreditor, class 2 at the standard rate.
bool CreateOpeningOpenItem(const OpeningEntry& e, const std::string& text, const char* key) {
  std::vector<char> b(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, b.data());
  layouts::SetRawText(b.data(), bat::kVoucherNo, "EB");
  layouts::SetRawText(b.data(), bat::kVoucherDate, e.date.c_str());
  layouts::SetRawText(b.data(), bat::kPostingDate, e.date.c_str());
  layouts::SetText(b.data(), bat::kText, text.c_str());
  layouts::SetRawText(b.data(), bat::kLine.In(0, layouts::bat_line::kRate), CurrentRatesInForce().standard);
  PostedLine line;
  bool onDebit = e.side == 0;
  CopyLimited(onDebit ? line.debit : line.credit, e.account.c_str(), sizeof line.debit);
  CopyLimited(onDebit ? line.credit : line.debit, kCarryForwardAccount, sizeof line.debit);
  (onDebit ? line.debitKind : line.creditKind) = e.kind;
  (onDebit ? line.creditKind : line.debitKind) = kSachkonto;
  line.classByte = 2;
  CopyLimited(line.journalKey, key, sizeof line.journalKey);
  // Which side the item stands on: a Debitor on debit gives (false == true), so false, a debit
  // item; a Kreditor on debit gives true, a credit item; a Kreditor on credit gives false. A
  // negative amount flips the result.
  bool credit = (e.kind == kKreditor) == onDebit;
  if (AmountIsNegative(e.amount.c_str())) credit = !credit;
  return CreateOpenItemOfLine(b.data(), line, 0, e.kind, onDebit, credit, e.amount.c_str());
}

bool PostInYear(const OpeningEntry& e) {
  const char* x = e.amount.c_str();
  const char* date = e.date.c_str();
  std::string text = "EB " + e.text;
  bool onDebit = e.side == 0;
  char j[bube::kLayout.recordLength];
  char key[11];
  // Fills `key` with the next journal key for the date; the same key goes into the open item,
  // which ties the item to this record.
  if (!NextJournalKey(date, key)) return false;
  NewRecord(j, e, key, kCarryForwardRecord, text);
  layouts::SetRawText(j, bube::kDebitAccount, onDebit ? e.account.c_str() : kCarryForwardAccount);
  layouts::SetRawText(j, bube::kCreditAccount, onDebit ? kCarryForwardAccount : e.account.c_str());
  layouts::SetRawText(j, bube::kDebitAmount, x);
  layouts::SetRawText(j, bube::kCreditAmount, x);
  char accountShort[11] = "", counterShort[11] = "";
  // The carry-forward account's period total moves on the side opposite the account: side 1 when
  // the account is on debit. Both calls fill the short codes that are written into the record
  // below, so they must run before the record is inserted.
  if (!UpdateAccountTotals(kCarryForwardAccount, kSachkonto, onDebit ? 1 : 0, x, date, counterShort, nullptr,
                           true) ||
      !AddOpeningBalance(e.account.c_str(), e.kind, e.side, x, accountShort))
    return false;
  layouts::SetRawText(j, bube::kDebitShortCode, onDebit ? accountShort : counterShort);
  layouts::SetRawText(j, bube::kCreditShortCode, onDebit ? counterShort : accountShort);
  // A Sachkonto needs nothing more. A personal account gets its open item and, unless suppressed,
  // the collective account's record.
  if (!InsertChained(j)) return false;
  if (!IsPersonal(e.kind)) return true;

  if (!CreateOpeningOpenItem(e, e.text, key)) return false;
  if (Options().suppressCollectiveRecords) return true;
  const char* collective = CollectiveAccountOf(e.kind);
  char collectiveShort[11] = "";
  // The collective account's opening balance moves on the same side and by the same amount as the
  // personal account.
  if (!AddOpeningBalance(collective, kSachkonto, e.side, x, collectiveShort)) return false;
  if (!NextJournalKey(date, key)) return false;
  // The collective record gets its own journal key, and on its side it only holds the collective
  // account, its short code and the amount; `j` is reset by NewRecord, so nothing of the first
  // record is left in it.
  NewRecord(j, e, key, kCarryForwardRecord | kCollectiveRecord, text);
  layouts::SetRawText(j, onDebit ? bube::kDebitAccount : bube::kCreditAccount, collective);
  layouts::SetRawText(j, onDebit ? bube::kDebitShortCode : bube::kCreditShortCode, collectiveShort);
  layouts::SetRawText(j, onDebit ? bube::kDebitAmount : bube::kCreditAmount, x);
  return InsertChained(j);
}

// The previous year's entry in the current year's opening figures.
bool CarryEntryForward(const OpeningEntry& e) {
  const char* x = e.amount.c_str();
  const char* account = e.account.c_str();
  if (IsPersonal(e.kind)) {
    if (!UpdateCarryForward(account, e.kind, e.side, x, true, false, false, nullptr)) return false;
    if (!Options().suppressCollectiveRecords &&
        !UpdateCarryForward(CollectiveAccountOf(e.kind), kSachkonto, e.side, x, true, false, false, nullptr))
      return false;
  } else {
    // Every non-personal entry is a Sachkonto here; its type decides how it is carried forward,
    // and type 8 counts as profit and loss.
    int type = 0;
    if (!SachkontoType(account, type)) return false;
    bool profitAndLoss = type == 8;
    if (!UpdateCarryForward(account, kSachkonto, e.side, x, !profitAndLoss, true, false, nullptr)) return false;
    // A profit-and-loss amount is also carried into the result by CarryResultForward.
    if (profitAndLoss && !CarryResultForward(e.side, x)) return false;
  }
  // The carry-forward account takes the amount on the other side, as in PostInYear, dated with the
  // entry's date.
  return UpdateCarryForward(kCarryForwardAccount, kSachkonto, e.side == 0 ? 1 : 0, x, false, false, true,
                            e.date.c_str());
}

}  // namespace

bool PostOpeningEntry(const OpeningEntry& e, const PostingOptions& options) {
  // OptionsInForce makes `options` the ones Options() returns while this call runs.
  OptionsInForce inForce(options);
  const MandantValues& m = CurrentMandant();
  // The year is 1980 plus the number from the sixth character on: date "311205" gives 1980 + 5, so
  // "1985". A date shorter than six characters gives an empty year, which is refused below.
  std::string year = e.date.size() >= 6 ? std::to_string(1980 + std::atoi(e.date.c_str() + 4)) : "";
  // A previous year only counts when the mandant has one set.
  bool previousYear = m.previousYear[0] && year == m.previousYear;
  if (year.empty() || (year != m.currentYear && !previousYear)) {
    ShowMessage(msg::kDateOutsidePostableYears);
    return false;
  }
  // The selected working year is kept so it can be restored once the transaction's scope has
  // closed.
  std::string selectedBefore = WorkingYear();
  if (!SwitchWorkingYear(year)) return false;
  bool posted = false;
  {
    // The open-item files, the rates guard and the transaction live in this scope, so they are
    // gone before the working year is switched back.
    OpenItemFiles openItems(previousYear && IsPersonal(e.kind));
    RatesInForceGuard keepRates;
    RatesInForce(e.date.c_str());
    StoreTransaction transaction;
    // The steps short-circuit in order: the posting in the entry's year, then, for a previous year
    // only, the switch to the current year and the carry-forward, then the caller's
    // withinTransaction work. The transaction is committed only when all of them succeed.
    if (transaction.began() && PostInYear(e) &&
        (!previousYear || (SwitchWorkingYear(m.currentYear) && CarryEntryForward(e))) && RunWithinTransaction())
      posted = transaction.Commit();
  }
  // Back to the year selected before, also after a failure.
  if (!selectedBefore.empty()) SwitchWorkingYear(selectedBefore);
  return posted;
}

void OpeningEntryToBooking(const OpeningEntry& e, void* b) {
  namespace bl = layouts::bat_line;
  layouts::InitRecord(bat::kLayout, b);
  layouts::SetRawText(b, bat::kPostingDate, e.date.c_str());
  layouts::SetRawText(b, bat::kVoucherDate, e.date.c_str());
  layouts::SetRawText(b, bat::kVoucherNo, "EB");
  layouts::SetText(b, bat::kText, e.text.c_str());
  bool onDebit = e.side == 0;
  auto line = [](const layouts::Field& f) { return bat::kLine.In(0, f); };
  layouts::SetRawText(b, line(bl::kDebitAccount), onDebit ? e.account.c_str() : kCarryForwardAccount);
  layouts::SetRawText(b, line(bl::kCreditAccount), onDebit ? kCarryForwardAccount : e.account.c_str());
  layouts::SetNumber(b, line(onDebit ? bl::kDebitKind : bl::kCreditKind), e.kind);
  layouts::SetNumber(b, line(onDebit ? bl::kCreditKind : bl::kDebitKind), kSachkonto);
  layouts::SetRawText(b, line(bl::kGross), e.amount.c_str());
  layouts::SetRawText(b, line(bl::kNet), e.amount.c_str());
}

OpeningEntry OpeningEntryOfBooking(const void* b) {
  namespace bl = layouts::bat_line;
  auto line = [](const layouts::Field& f) { return bat::kLine.In(0, f); };
  OpeningEntry e;
  e.date = layouts::FieldBytes(b, bat::kPostingDate);
  // The side is recovered from where the carry-forward account stands: when it is the debit
  // account, the entry's account is on credit (side 1).
  e.side = std::strcmp(layouts::FieldBytes(b, line(bl::kDebitAccount)), kCarryForwardAccount) == 0 ? 1 : 0;
  bool onDebit = e.side == 0;
  e.account = layouts::FieldBytes(b, line(onDebit ? bl::kDebitAccount : bl::kCreditAccount));
  e.kind = static_cast<int>(layouts::GetNumber(b, line(onDebit ? bl::kDebitKind : bl::kCreditKind)));
  // The amount is read back from gross, one of the two fields OpeningEntryToBooking filled.
  e.amount = layouts::FieldBytes(b, line(bl::kGross));
  e.text = layouts::GetText(b, bat::kText);
  return e;
}

PostResult PostOpeningBooking(const Booking& booking, const PostingOptions& options) {
  PostResult result;
  result.booking = booking;
  char record[bat::kLayout.recordLength];
  // MessageHold collects the messages raised while posting, so they end up in the result instead
  // of being shown.
  MessageHold hold;
  // A booking that cannot be encoded into a bat record is refused without any posting.
  bool posted = layouts::EncodeBooking(booking, record) && PostOpeningEntry(OpeningEntryOfBooking(record), options);
  result.Said(hold.Take());
  result.status = posted ? PostStatus::kPosted : PostStatus::kRefused;
  return result;
}

}  // namespace talvera
