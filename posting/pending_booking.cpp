/*
 * Keeps one confirmed booking pending in memory and mirrors it in a recovery record of the bat
 * file, so that a crash between confirming and posting loses nothing. Keep writes the recovery
 * record first and only then the in-memory copy. Post decodes that copy and hands it to the
 * poster; removing the recovery record happens in the same store transaction unless transactions
 * are switched off. TakeBack removes the record and returns the copy. Recover claims a record of
 * the same user whose owning process has ended, and OfferRecoveredBooking asks whether to post it.
 */
#include "posting/pending_booking.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera {
namespace {

namespace bat = layouts::bat;

// kById is bat's key 0, used to find a recovery record by its id; kByBatch is key 1, scanned by
// batch number in Recover.
constexpr FileId kById = MakeFileId(kSlotBat, 0);
constexpr FileId kByBatch = MakeFileId(kSlotBat, 1);

// The owner text is the process id, a space and the user, cut to one less than the field width;
// for process 4711 and user "u1" it is "4711 u1". ParseOwner reads it back.
std::string OwnerText(const std::string& user) {
  std::string owner = std::to_string(static_cast<long>(getpid())) + " " + user;
  return owner.substr(0, bat::kRecoveryOwner.width - 1);
}

// The process and user a recovery record names.
void ParseOwner(const std::string& owner, long& pid, std::string& user) {
  char* end = nullptr;
  // strtol stops at the first non-digit, and only a space there yields a user. An empty or
  // malformed owner gives pid 0, or whatever digits were read, and an empty user.
  pid = std::strtol(owner.c_str(), &end, 10);
  user = *end == ' ' ? std::string(end + 1) : std::string();
}

bool ProcessRunning(long pid) {
  // kill with an id of zero or below addresses groups of processes, so such ids count as not
  // running. Signal 0 only checks existence, and EPERM means the process exists under another
  // user.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Keeps the bat file open across the calls of one operation and closes it
// afterwards unless it was open before.
class BatOpen {
 public:
  // ok_ is OpenSlot's result even when the slot was already open. The destructor closes the slot
  // only if this object found it closed, so nested users keep it open.
  BatOpen() : wasOpen_(IsSlotOpen(kSlotBat)), ok_(OpenSlot(kSlotBat)) {}
  ~BatOpen() {
    if (!wasOpen_) CloseSlot(kSlotBat);
  }
  BatOpen(const BatOpen&) = delete;
  BatOpen& operator=(const BatOpen&) = delete;
  bool ok() const { return ok_; }

 private:
  bool wasOpen_, ok_;
};

}  // namespace

PendingBooking::PendingBooking(std::string user) : PendingBooking(std::move(user), PostBooking, kRecoveryBatch) {}

PendingBooking::PendingBooking(std::string user, PendingPoster poster, int recoveryBatch)
    : user_(std::move(user)), poster_(poster), recoveryBatch_(recoveryBatch) {}

bool PendingBooking::Keep(const void* booking) {
  // A second Keep while something waits is refused, so the earlier booking is never overwritten.
  if (has()) return false;
  std::vector<char> recovery(static_cast<const char*>(booking),
                             static_cast<const char*>(booking) + bat::kLayout.recordLength);
  // The id is zeroed before the insert and read back from the buffer after it; that value is what
  // RemoveRecoveryRecord later looks up.
  layouts::SetNumber(recovery.data(), bat::kId, 0);
  layouts::SetNumber(recovery.data(), bat::kBatchNo, recoveryBatch_);
  layouts::SetText(recovery.data(), bat::kRecoveryOwner, OwnerText(user_));
  BatOpen open;
  // The recovery record is written before record_ is filled, so a failed open or insert leaves
  // nothing pending.
  if (!open.ok() || !Insert(recovery.data(), kById)) return false;
  recoveryId_ = layouts::GetNumber(recovery.data(), bat::kId);
  record_.assign(static_cast<const char*>(booking),
                 static_cast<const char*>(booking) + bat::kLayout.recordLength);
  // The in-memory copy carries kPendingId; the stored id lives only in recoveryId_.
  layouts::SetNumber(record_.data(), bat::kId, kPendingId);
  return true;
}

bool PendingBooking::RemoveRecoveryRecord() {
  // Zero means no recovery record is known, so there is nothing to remove.
  if (recoveryId_ == 0) return true;
  std::vector<char> r(bat::kLayout.recordLength);
  layouts::SetNumber(r.data(), bat::kId, recoveryId_);
  bool found = false;
  // The lookup is by id. A record that is already gone counts as removed; otherwise Delete removes
  // the record the lookup positioned on.
  if (!GetEqual(r.data(), KeyValue(r.data() + bat::kId.offset, 4), found, kById)) return false;
  return !found || Delete(kSlotBat);
}

PostResult PendingBooking::PostInOneTransaction(const Booking& booking, const PostingOptions& options) {
  PostResult refused;
  refused.booking = booking;
  // The posting year is selected before the transaction begins, so that
  // its files are there before anything is written; an unpostable date
  // is left to the engine's own message.
  const char* date = booking.postingDate.c_str();
  const MandantValues& m = CurrentMandant();
  // The year text is 1980 plus the number read from the fifth character of the date on; 45 there
  // gives "2025". An empty date gives an empty year and no switch.
  std::string year = date[0] ? std::to_string(1980 + std::atoi(date + 4)) : "";
  // Only the mandant's current or previous year is switched to; any other year is passed on
  // unchanged to the poster.
  if (!year.empty() && (year == m.currentYear || year == m.previousYear) && !SwitchWorkingYear(year))
    return refused;
  // bat is opened before any transaction starts and stays open until return.
  BatOpen open;
  if (!open.ok()) return refused;
  if (CurrentSettings().transAus) {
    // Without transactions the booking goes first: a failure between the
    // two leaves a record that is offered again rather than a lost booking.
    PostResult result = poster_(booking, options);
    // If removal fails after a successful post, the result is turned into kRefused.
    if (result.ok() && !RemoveRecoveryRecord()) result.status = PostStatus::kRefused;
    return result;
  }
  StoreTransaction transaction;
  if (!transaction.began()) return refused;
  // Removal comes first inside the transaction, so a failed post or commit undoes it along with
  // everything else.
  if (!RemoveRecoveryRecord()) return refused;
  // A failing engine has rolled back the whole transaction already.
  PostResult result = poster_(booking, options);
  // A failed commit also becomes kRefused, even though the poster reported success.
  if (result.ok() && !transaction.Commit()) result.status = PostStatus::kRefused;
  return result;
}

PostResult PendingBooking::Post(const PostingOptions& options) {
  PostResult result;
  result.status = PostStatus::kSkipped;
  if (!has()) return result;
  Booking booking;
  // A record that does not decode is refused and stays pending.
  if (!layouts::DecodeBooking(record_.data(), booking)) {
    result.status = PostStatus::kRefused;
    return result;
  }
  // The id is set to 0 so the posted booking does not carry kPendingId.
  booking.id = 0;
  // PostInOneTransaction may switch the working year. The year found here is restored afterwards,
  // but only when it was set and now differs.
  std::string remembered = WorkingYear();
  result = PostInOneTransaction(booking, options);
  // Only success drops the pending booking; any failure leaves both record_ and recoveryId_ in
  // place.
  if (result.ok()) {
    record_.clear();
    recoveryId_ = 0;
  }
  if (!remembered.empty() && remembered != WorkingYear()) SwitchWorkingYear(remembered);
  return result;
}

bool PendingBooking::TakeBack(std::vector<char>& out) {
  if (!has()) return false;
  // Its open items are settled already: taken back, they would no longer
  // agree with the personal account.
  if (layouts::GetNumber(record_.data(), bat::kNoOpenItem) != 0) {
    ShowMessage(msg::kSettlementNotUndone);
    return false;
  }
  BatOpen open;
  // The recovery record goes before `out` is filled, so a store failure keeps the booking pending.
  if (!open.ok() || !RemoveRecoveryRecord()) return false;
  out = record_;
  record_.clear();
  recoveryId_ = 0;
  return true;
}

bool PendingBooking::Recover(bool& found) {
  found = false;
  // With a booking already pending, the call succeeds with found false and nothing is read.
  if (has()) return true;
  BatOpen open;
  if (!open.ok()) return false;
  std::vector<char> r(bat::kLayout.recordLength);
  layouts::SetNumber(r.data(), bat::kBatchNo, recoveryBatch_);
  bool more = false;
  // The scan starts at the first record whose batch number is at least recoveryBatch_ and stops at
  // the first record of another batch.
  if (!GetGreaterOrEqualFound(r.data(), KeyValue(r.data(), 4), more, kByBatch)) return false;
  for (; more && layouts::GetNumber(r.data(), bat::kBatchNo) == recoveryBatch_;) {
    long pid = 0;
    std::string user;
    ParseOwner(layouts::GetText(r.data(), bat::kRecoveryOwner), pid, user);
    // Only records of this user whose process is gone are taken. Records of running processes,
    // this one included, are passed over.
    if (user == user_ && !ProcessRunning(pid)) {
      // Claimed for this process first, so that no other one offers it too.
      layouts::SetText(r.data(), bat::kRecoveryOwner, OwnerText(user_));
      if (!Update(r.data(), kByBatch)) return false;
      recoveryId_ = layouts::GetNumber(r.data(), bat::kId);
      // The claimed record becomes the dialog's copy: kPendingId, batch 0 and an empty owner. Its
      // stored id is kept in recoveryId_.
      layouts::SetNumber(r.data(), bat::kId, kPendingId);
      layouts::SetNumber(r.data(), bat::kBatchNo, 0);
      layouts::SetText(r.data(), bat::kRecoveryOwner, "");
      // Only the first matching record is taken. Reaching the end of the batch without a match
      // returns true with found false.
      record_ = r;
      found = true;
      return true;
    }
    if (!GetNextFound(r.data(), more, kByBatch)) return false;
  }
  return true;
}

RecoveredBooking OfferRecoveredBooking(PendingBooking& pending, const PostingOptions& options) {
  bool found = false;
  if (!pending.Recover(found)) return RecoveredBooking::kFailed;
  if (!found) return RecoveredBooking::kNone;
  // The document number read from the pending record is named in the question.
  std::string voucher = layouts::GetText(pending.record(), bat::kVoucherNo);
  if (!ShowMessage(msg::kAskPostRecoveredBooking, 0, std::string_view(voucher)))
    return RecoveredBooking::kPending;
  PostResult result = pending.Post(options);
  ShowPostMessages(result);
  if (result.ok()) return RecoveredBooking::kPosted;
  // After a failed post the booking stays pending, with its recovery record.
  ShowMessage(msg::kBookingNotPosted);
  return RecoveredBooking::kPending;
}

}  // namespace talvera
