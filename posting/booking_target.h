// Where the entry dialog hands its confirmed bookings: to the journal (the
// current-postings dialog, one booking pending at a time) or into a batch
// (batch_target.h). The dialog only sees this interface, so that the same dialog
// serves both.
#pragma once

#include <string>
#include <vector>

#include "core/booking.h"
#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "posting/booking_list.h"
#include "posting/pending_booking.h"

namespace talvera {

class BookingTarget {
 public:
  virtual ~BookingTarget() = default;

  // Whether a confirmed booking still waits (it can be taken back).
  virtual bool HasPending() const = 0;
  virtual const void* PendingRecord() const = 0;
  // Hands the waiting booking on for good, posted with `options`; not ok()
  // keeps it waiting. The result's messages are the caller's to show; its
  // postingNumber is the first journal record's number, 0 when the target
  // keeps no journal.
  virtual PostResult Commit(const PostingOptions& options) = 0;
  // The confirmed booking starts to wait.
  bool Keep(const Booking& booking);
  // The same for a booking as the bat file stores it (one taken back).
  virtual bool Keep(const void* booking) = 0;
  // Takes the waiting booking back into `out`; false when it stays.
  virtual bool TakeBack(std::vector<char>& out) = 0;
  // A booking left by an ended program, offered when the dialog opens
  // (posted with `options` when the user wants it posted).
  virtual RecoveredBooking Recover(const PostingOptions& options) = 0;
  // The list entry of the booking just kept.
  virtual BookingListEntry KeptEntry() const { return EntryOfBooking(PendingRecord()); }
};

// The bat layout is how a waiting booking is kept: it becomes one here.
inline bool BookingTarget::Keep(const Booking& booking) {
  std::vector<char> record(layouts::bat::kLayout.recordLength);
  return layouts::EncodeBooking(booking, record.data()) && Keep(static_cast<const void*>(record.data()));
}

// The journal: the booking waits as the pending booking of the user and is
// posted by the engine when the next is confirmed or the dialog ends.
class JournalTarget : public BookingTarget {
 public:
  explicit JournalTarget(std::string user) : pending_(std::move(user)) {}

  bool HasPending() const override { return pending_.has(); }
  const void* PendingRecord() const override { return pending_.record(); }
  PostResult Commit(const PostingOptions& options) override { return pending_.Post(options); }
  using BookingTarget::Keep;
  bool Keep(const void* booking) override { return pending_.Keep(booking); }
  bool TakeBack(std::vector<char>& out) override { return pending_.TakeBack(out); }
  RecoveredBooking Recover(const PostingOptions& options) override {
    return OfferRecoveredBooking(pending_, options);
  }

 private:
  PendingBooking pending_;
};

}  // namespace talvera
