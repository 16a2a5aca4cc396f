/*
 * Keeps confirmed bookings in a batch and hands batch bookings back for correction. Keep stores a
 * booking through StoreBatchBooking, passing marked_ so that a booking taken back by
 * TakeBackBooking is replaced. It then clears the mark and keeps the stored record for
 * PendingRecord and KeptEntry. GiveUpCorrection clears the mark without storing anything.
 */
#include "posting/batch_target.h"

#include "core/layouts/bat.h"
#include "core/layouts/stapel.h"
#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera {
namespace {

namespace bat = layouts::bat;

}  // namespace

BookingListEntry EntryOfBatchBooking(const void* booking) {
  BookingListEntry e = EntryOfBooking(booking);
  e.pending = false;
  e.recordId = BatchBookingId(booking);
  return e;
}

bool BatchTarget::Keep(const void* booking) {
  long id = 0;
  if (!StoreBatchBooking(batch_, booking, marked_, id)) return false;
  // Cleared only after a successful store, so a failed store leaves the correction marked for the
  // next try.
  marked_ = 0;
  BatchRecord stored;
  bool found = false;
  if (ReadBatchBooking(id, stored, found) && found) {
    last_ = std::move(stored);
  } else {
    // The read-back failed or found nothing, so the given booking stands in, with its new record
    // id written into it.
    last_.assign(static_cast<const char*>(booking), static_cast<const char*>(booking) + bat::kLayout.recordLength);
    layouts::SetNumber(last_.data(), bat::kId, id);
  }
  return true;
}

BookingListEntry BatchTarget::KeptEntry() const { return EntryOfBatchBooking(last_.data()); }

bool BatchTarget::TakeBackBooking(long id, std::vector<char>& out) {
  BatchRecord r;
  bool found = false;
  if (!ReadBatchBooking(id, r, found)) return false;
  if (!found) {
    ShowMessage(msg::kBookingNotPosted);
    return false;
  }
  // Its open items are settled already: changed, they would no longer
  // agree with the personal account.
  if (layouts::GetNumber(r.data(), bat::kNoOpenItem) != 0) {
    ShowMessage(msg::kSettlementNotUndone);
    return false;
  }
  if (batch_ == layouts::stapel::kDebitorSettlementBatch &&
      layouts::FieldBytes(r.data(), bat::kSettlementReference)[0] != '\0')
    ShowMessage(msg::kTaxReclassificationWarning);
  out = std::move(r);
  marked_ = id;
  return true;
}

}  // namespace talvera
