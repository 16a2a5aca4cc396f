// The take-over of incoming bookings into the books, without its screen:
// the list is stepped through one booking at a time, each is taken over
// directly or into a batch, and the counters ("Buchung n von m",
// "übernommen") follow. A booking taken over before, in this run or in an
// earlier one of the same statement, is only edited again after a
// question; ending while bookings wait asks first as well. While a list
// has bookings waiting, the entry of current postings stays closed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

class TakeOverList {
 public:
  // `takenBefore[i]`: booking i was taken over by an earlier run (its
  // fingerprint is in the log). Shorter or empty: none was.
  TakeOverList(std::vector<IncomingBooking> bookings, std::vector<bool> takenBefore = {});

  std::size_t size() const { return bookings_.size(); }
  bool empty() const { return bookings_.empty(); }
  std::size_t position() const { return position_; }  // 0-based
  std::size_t takenCount() const;
  const IncomingBooking& Current() const { return bookings_.at(position_); }

  bool TakenBefore(std::size_t i) const { return i < takenBefore_.size() && takenBefore_[i]; }
  bool TakenNow(std::size_t i) const { return takenNow_.at(i); }
  // Taking over the current booking needs the question "already taken over"
  // first.
  bool CurrentNeedsQuestion() const { return TakenBefore(position_) || TakenNow(position_); }

  // The current booking was posted or stored in a batch: it counts as
  // taken over and the list moves to the next one still waiting after it
  // (or before it, when none waits after it). False when the list is empty.
  bool MarkCurrentTaken();
  bool Next();
  bool Previous();

  // Ending now needs the question "not all taken over".
  bool EndingNeedsQuestion() const { return Waiting(); }
  // Bookings wait: neither taken over in this run nor before.
  bool Waiting() const;

 private:
  bool Waits(std::size_t i) const { return !takenNow_[i] && !TakenBefore(i); }

  std::vector<IncomingBooking> bookings_;
  std::vector<bool> takenBefore_;
  std::vector<bool> takenNow_;
  std::size_t position_ = 0;
};

}  // namespace talvera::bankstatements
