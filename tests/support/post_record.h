// Posting a booking record (layout of bat) built field by field in a test:
// decoded, posted, its messages shown afterwards as a dialog shows them, and
// the record made the booking as posted (kinds, tax classes, home amounts).
#pragma once

#include "core/layouts/bat_booking.h"
#include "posting/posting_engine.h"

namespace talvera::testing {

inline bool PostRecord(void* record, const PostingOptions& options = {}, long* postingNumber = nullptr) {
  Booking booking;
  if (!layouts::DecodeBooking(record, booking)) return false;
  PostResult result = PostBooking(booking, options);
  ShowPostMessages(result);
  if (result.status == PostStatus::kPosted) layouts::EncodeBooking(result.booking, record);
  if (postingNumber) *postingNumber = result.postingNumber;
  return result.ok();
}

inline PostingOptions InMode(PostingMode mode) {
  PostingOptions options;
  options.mode = mode;
  return options;
}

}  // namespace talvera::testing
