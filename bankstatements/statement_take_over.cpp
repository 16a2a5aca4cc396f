/*
 * Plans a read bank statement and takes its lines over one at a time. PlanStatement gives each
 * booking its fingerprint, its date in the books, whether it was marked before and a match
 * proposal, then checks the statement balances against the books as they stood before the earliest
 * dated booking. TakeOverLine reads the mark again, matches again against the open items as they
 * are now, and builds settlement runs for an exact proposal. The rest of the amount, or all of it,
 * goes to the clearing account. The settlement, the clearing posting and the mark share one
 * StoreTransaction, and every failure returns before Commit.
 */
#include "bankstatements/statement_take_over.h"

#include <cstdio>

#include "bankstatements/book_date.h"
#include "bankstatements/books_balance.h"
#include "bankstatements/taken_over.h"
#include "bankstatements/taken_over_marks.h"
#include "core/booking.h"
#include "core/cp1252.h"
#include "core/record_store.h"
#include "core/period_date.h"
#include "core/text_helpers.h"
#include "openitems/settlement.h"
#include "posting/posting_engine.h"

namespace talvera::bankstatements {
namespace {

// Own numbers longer than this get the generated "KA" voucher instead.
constexpr std::size_t kVoucherWidth = 8;
// A width in bytes of the books' code page, so the text is cut only after conversion.
constexpr std::size_t kTextWidth = 35;

const char* kStoreFailure = "Die Bücher konnten nicht gelesen oder geschrieben werden; nichts wurde übernommen.";

// The posting text: who paid or was paid, else the purpose; in the
// books' code page and cut to the field.
std::string PostingText(const IncomingBooking& b) {
  // Converting first means the cut counts single-byte CP1252 characters, not UTF-8 bytes.
  std::string text = Utf8ToCp1252(b.counterpartyName.empty() ? b.purpose : b.counterpartyName);
  return text.substr(0, kTextWidth);
}

// The whole amount between the bank and the clearing account, money
// received on the bank's debit side.
Booking ClearingBooking(const StatementLine& line, std::size_t index, const std::string& bank,
                        const std::string& clearing, Money amount) {
  Booking b;
  b.postingDate = b.voucherDate = line.date;
  b.voucherNo = VoucherOf(line, index);
  b.text = PostingText(line.booking);
  b.noOpenItem = true;
  BookingLine l;
  // The sign chooses the sides. For -50.00 paid out, the clearing account is debited, the bank
  // credited, and gross and net are 50.00.
  bool received = !amount.IsNegative();
  l.debitAccount = received ? bank : clearing;
  l.creditAccount = received ? clearing : bank;
  l.debitKind = l.creditKind = kSachkonto;
  l.gross = l.net = received ? amount : -amount;
  b.lines.push_back(l);
  return b;
}

bool PostClearing(const Booking& b, std::string& error) {
  // Default options. On refusal the engine's messages are shown first, then the caller gets a
  // German text.
  PostResult result = PostBooking(b, PostingOptions{});
  if (result.ok()) return true;
  ShowPostMessages(result);
  error = "Die Buchung auf das Verrechnungskonto wurde abgewiesen.";
  return false;
}

// The bank account, the booking date as the file gave it and the amount in cents;
// WriteTakenOverMark cuts it to the path field.
std::string MarkDescription(const StatementLine& line, const std::string& bank) {
  return "Kontoauszug" + bank + " " + line.booking.bookingDate + " " + std::to_string(line.booking.amount.cents());
}

// An empty text or one of spaces only counts as no clearing account.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The kind (Debitor or Kreditor) of a settlement run, from the proposal
// it came from.
int RunKind(const MatchProposal& proposal, const std::vector<openitems::SettledItem>& run) {
  // The run's first item is looked up by id and account; `run` must not be empty. The proposal's
  // own kind is used when no settlement matches.
  for (const ProposedSettlement& s : proposal.settlements)
    if (s.itemId == run.front().item.id && s.account == run.front().item.account) return s.personalKind;
  return proposal.personalKind;
}

}  // namespace

// The document number is tried first, then the bank reference. Either must fit 8 bytes, hold no
// blank or tab and be unchanged by CP1252 conversion. Otherwise, for index 11 the voucher is "KA"
// plus the date's day and period digits plus "12"; index 99 wraps to "00".
std::string VoucherOf(const StatementLine& line, std::size_t index) {
  const IncomingBooking& b = line.booking;
  for (const std::string& own : {b.documentNo, b.bankReference})
    if (!own.empty() && own.size() <= kVoucherWidth && own.find_first_of(" \t") == std::string::npos &&
        Utf8ToCp1252(own) == own)
      return own;
  char text[16];
  std::snprintf(text, sizeof text, "KA%.2s%.2s%02u", line.date.c_str(), line.date.c_str() + 2,
                static_cast<unsigned>((index + 1) % 100));
  return text;
}

bool PlanStatement(const BankStatement& statement, const std::string& bankAccount, StatementPlan& plan,
                   std::string& error) {
  // The plan is reset, so a failed call leaves no lines from an earlier one.
  plan = StatementPlan{};
  std::vector<CandidateItem> items;
  std::vector<KnownParty> parties;
  // The candidates are read once and shared by the proposals of all lines.
  if (!ReadCandidates(items, parties)) return error = kStoreFailure, false;
  std::vector<std::string> prints = Fingerprints(bankAccount, statement.bookings);
  std::string first;
  for (std::size_t i = 0; i < statement.bookings.size(); ++i) {
    StatementLine line;
    line.booking = statement.bookings[i];
    line.fingerprint = prints[i];
    // A date that BookDateOf rejects, or whose year YearOfDate reports as 0, is cleared. Such a
    // line gets no proposal and takes no part in the earliest date.
    if (!BookDateOf(line.booking.bookingDate, line.date) || YearOfDate(line.date.c_str()) == 0) line.date.clear();
    // One unreadable mark fails the whole plan, not just its line.
    if (!ReadTakenOverMark(line.fingerprint, line.takenBefore)) return error = kStoreFailure, false;
    if (!line.date.empty()) line.proposal = MatchBooking(line.booking, line.date, items, parties);
    // `first` is replaced whenever CompareDates(first, date) holds, so it ends on the first
    // booking's date for the balance check.
    if (!line.date.empty() && (first.empty() || CompareDates(first.c_str(), line.date.c_str()))) first = line.date;
    plan.lines.push_back(std::move(line));
  }
  // Statement balances are dated the day before the first booking; the
  // books are read as they stood then.
  Money books;
  // With no dated line, `books` stays a default Money and the check runs against that.
  if (!first.empty() && !BooksBalanceBefore(bankAccount, first, books)) return error = kStoreFailure, false;
  plan.balances = CheckBalances(statement, books);
  return true;
}

TakeOver TakeOverLine(const StatementPlan& plan, std::size_t index, const std::string& bankAccount,
                      const std::string& clearingAccount, std::string& error) {
  const StatementLine& line = plan.lines.at(index);
  bool taken = false;
  // The mark is read again because an earlier line or another run may have set it since the plan
  // was made.
  if (!ReadTakenOverMark(line.fingerprint, taken)) return error = kStoreFailure, TakeOver::kFailed;
  if (taken) return TakeOver::kTakenBefore;
  if (line.date.empty()) {
    error = "Das Buchungsdatum " + line.booking.bookingDate + " liegt in keinem offenen Geschäftsjahr.";
    return TakeOver::kFailed;
  }
  std::vector<CandidateItem> items;
  std::vector<KnownParty> parties;
  if (!ReadCandidates(items, parties)) return error = kStoreFailure, TakeOver::kFailed;
  // A fresh match, so an item settled by an earlier line is no longer a candidate.
  MatchProposal proposal = MatchBooking(line.booking, line.date, items, parties);
  std::string voucher = VoucherOf(line, index);
  std::vector<std::vector<openitems::SettledItem>> runs;
  if (proposal.exact) {
    runs = SettlementRuns(proposal, items, line.date, bankAccount, voucher);
    std::size_t settled = 0;
    for (const auto& run : runs) settled += run.size();
    // If the runs cover fewer settlements than proposed, the proposal is demoted. The whole amount
    // then goes to the clearing account, rather than a partial settlement.
    if (settled != proposal.settlements.size()) proposal.exact = false;
  }
  // Exact: only the unassigned part, e.g. 120.00 paid against items of 100.00 leaves 20.00.
  // Otherwise the whole booking amount.
  Money toClearing = proposal.exact ? proposal.unassigned : line.booking.amount;
  // Without a clearing account, a non-exact line is left for the screen. An exact one with a
  // remainder is refused, since its remainder would have nowhere to go.
  if (!toClearing.IsZero() && Blank(clearingAccount)) {
    if (!proposal.exact) return TakeOver::kLeft;
    error = "Der nicht zugeordnete Teil der Zahlung braucht ein Verrechnungskonto.";
    return TakeOver::kFailed;
  }
  // This may create the progress file, so it runs before the transaction begins.
  if (!PrepareTakenOverMarks()) return error = kStoreFailure, TakeOver::kFailed;

  // The files the settlement and the mark write stay open, so that nothing
  // is attached while the transaction runs.
  SlotKeptOpen debitorItems(openitems::OpenItemSlot(openitems::kDebitor));
  SlotKeptOpen kreditorItems(openitems::OpenItemSlot(openitems::kKreditor));
  openitems::SettlementOptions options;
  options.text = PostingText(line.booking);
  StoreTransaction transaction;
  if (!transaction.began()) return error = kStoreFailure, TakeOver::kFailed;
  // Each run is settled with the personal kind of its own account. The first refused run returns
  // before Commit.
  if (proposal.exact)
    for (const auto& run : runs)
      if (!openitems::SettleRun(RunKind(proposal, run), run, openitems::SettlementMode::kPostNow, options)) {
        error = "Die offenen Posten konnten nicht ausgeglichen werden.";
        return TakeOver::kFailed;
      }
  if (!toClearing.IsZero() &&
      !PostClearing(ClearingBooking(line, index, bankAccount, clearingAccount, toClearing), error))
    return TakeOver::kFailed;
  // A failure inside may have ended the transaction; then nothing is marked.
  bool recorded = TransactionDepth() == 1 && WriteTakenOverMark(line.fingerprint, MarkDescription(line, bankAccount)) &&
                  transaction.Commit();
  if (!recorded) return error = kStoreFailure, TakeOver::kFailed;
  // Any exact proposal reports kSettled, even when a remainder was also posted on the clearing
  // account.
  return proposal.exact ? TakeOver::kSettled : TakeOver::kCleared;
}

}  // namespace talvera::bankstatements
