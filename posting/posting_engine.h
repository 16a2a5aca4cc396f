// The posting engine: every way a booking is entered ends here.
//
// A booking (core/booking.h) is a header and up to ten lines, as the batch
// file (bat) holds it; the engine works on it in that layout. PostBooking
// writes its journal records into bube, adds the amounts to the period
// totals of every account touched (Sachkonten, Kreditoren, Debitoren, tax
// accounts and the collective accounts of receivables and payables), posts
// cost centres, writes the reverse-charge record, an attached bank transfer
// and the open items, and afterwards carries a previous-year booking into
// the current year.
//
// Invariants the engine keeps:
//  1. A booking is wholly in the books or not at all: its journal records,
//     the account totals, the cost centres, the reverse-charge records, an
//     attached transfer, its open items and, for a booking dated in the
//     previous year, its carry-forward into the current year run in one
//     record-store transaction and commit together (one durable commit).
//     Both years are write-locked when that transaction begins. The
//     WINISAM/TRANSAUS setting of WIN.INI does not change this.
//  2. The stored period totals of every account equal the sums of the
//     journal records of that account and period, each collective account
//     moves as the sum of its personal accounts, and the current year's
//     previous-year figures of every account equal the previous year's
//     figures (CheckTotalsAgainstJournal, CheckCarryForward).
//  3. The rates in force are the same after a call as before it.
//  4. The one part that may fail without failing the booking is the
//     writing of its open items: the failure is shown (messages 768, 150),
//     the remaining lines get no open items, and the booking commits
//     without them. Every other failure takes the whole booking back.
//
// Over Booking and PostResult:
//  5. PostBooking neither shows a message nor asks a question: whatever it
//     has to say is in PostResult::messages, in the order it arose, and the
//     caller shows it (ShowPostMessages) when and where it fits.
//  6. The booking handed in is not changed; PostResult::booking is the
//     booking as posted: account kinds looked up, tax classes and rate
//     indexes resolved, a currency booking's line amounts in home currency.
//  7. status is kRefused exactly when nothing of the booking is in the
//     books; messages then says why (message is its first number). A
//     booking marked skip is kSkipped and changes nothing. kPosted with
//     messages is a booking in the books with something to tell, such as
//     its failed open items (4.).
//  8. The engine posts the lines up to the first without a debit account;
//     a booking of more than ten lines, or with an amount beyond the amount
//     text's range, is refused as a whole (62, 745).
//  9. postingNumber is the posting number of line 0's journal record, 0
//     unless kPosted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/booking.h"
#include "core/message_hold.h"

namespace talvera {

// The kind of posting a dialog makes: its journal flags and, for closing
// postings, the totals they go to.
enum class PostingMode { kOrdinary, kClosing, kReclassification };

// What a caller asks of one posting.
struct PostingOptions {
  PostingMode mode = PostingMode::kOrdinary;
  // Line 0 is the first record of a new booking (not a continuation of
  // the booking posted before it).
  bool startsBooking = true;
  // The import may leave out the collective-account records.
  bool suppressCollectiveRecords = false;
  // A batch run words the missing-tax message for the batch (704, not 705).
  bool fromBatch = false;
  // Runs inside the booking's transaction once all its records are
  // written; false takes the whole booking back (kRefused). For what must
  // be in the books exactly when the booking is, such as the mark of a
  // bank statement line taken over. Not run for a refused or skipped booking.
  std::function<bool()> withinTransaction;
};

enum class PostStatus { kPosted, kSkipped, kRefused };

struct PostResult {
  PostStatus status = PostStatus::kRefused;
  int message = 0;                    // the first message's number, 0 for none
  std::optional<std::string> argument;  // and its argument
  std::vector<HeldMessage> messages;  // everything to show, in order
  long postingNumber = 0;
  Booking booking;                    // as posted (invariant 6)

  bool ok() const { return status != PostStatus::kRefused; }
  // Takes what a posting said; message and argument name the first of it.
  void Said(std::vector<HeldMessage> said) {
    messages = std::move(said);
    message = messages.empty() ? 0 : messages.front().number;
    argument = messages.empty() ? std::nullopt : messages.front().argument;
  }
};

// Posts one booking; see the invariants above.
PostResult PostBooking(const Booking& booking, const PostingOptions& options);
// Shows what a posting had to say, as it would have been shown at once.
void ShowPostMessages(const PostResult& result);

// The deduction accounts ("Ab" + 0..5) the open items of the booking would
// use and the settings leave empty, as bits (bit i: "Ab" + i); 0 when the
// booking makes no open items or would be refused anyway. Reads only. The
// posting itself says message 768 and commits the booking without its
// open items (invariant 4): a caller that must not lose them asks first.
unsigned MissingDeductionAccounts(const Booking& booking);

// Adds `amount` to the account's total of the posting date's period and
// side (0 debit, 1 credit). kind 0: looked up. Outputs may be null.
bool UpdateAccountTotals(const char* account, int kind, int side, const char* amount,
                         const char* postingDate, char* shortCodeOut, int* accountTypeOut,
                         bool countPosting);
// The next journal key of the posting date's day (YYPPDDnnnn). Within a
// transaction the day's last key is read once and counted on from there.
bool NextJournalKey(const char* postingDate, char* keyOut);
// After a journal record was removed: the next keys are read afresh.
void ForgetJournalKeys();
bool PostCostCentre(const char* costCentre, const char* documentDate, const char* netAmount,
                    bool subtract);
// Whether the account occurs in an earlier record of the booking that the
// journal key belongs to.
bool AlreadyCounted(const char* account, const char* journalKey, bool& counted);
// While one lives, the journal records this process posts are noted, and
// AlreadyCounted answers from the notes for a record that follows them on
// its day, instead of reading the day's records back. For a run that
// holds its transaction throughout and stops at the first refused
// posting (a booking file): a posting taken back would leave stale notes.
class JournalChainsKept {
 public:
  JournalChainsKept();
  ~JournalChainsKept();
  JournalChainsKept(const JournalChainsKept&) = delete;
  JournalChainsKept& operator=(const JournalChainsKept&) = delete;
};
// Notes a journal record just inserted (the engine's inserts call it).
void NoteJournalRecord(const void* record);

// Notifications after postings; both are harmless when nothing listens.
// periodMask: bit 0 opening balance, bit p fiscal period p, bit 13 year total.
// Every listener hears every change, in the order they were added; the
// calls come while the posting's transaction is still open, so a listener
// that reads the books should do so once the posting is done.
using BalanceChangeListener = void (*)(const char* account, unsigned periodMask);
void AddBalanceChangeListener(BalanceChangeListener listener);  // once, however often added
void RemoveBalanceChangeListener(BalanceChangeListener listener);
// Replaces all listeners by this one (none for nullptr).
void SetBalanceChangeListener(BalanceChangeListener listener);
// A posted booking that settles no open item (the booking as posted).
using BookingListener = void (*)(const Booking& booking);
void SetBookingListener(BookingListener listener);

}  // namespace talvera
