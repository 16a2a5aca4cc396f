/*
 * Keeps a cursor over a list of incoming bookings and, for each, whether it was taken over in this
 * run. A booking waits while it is neither taken now nor marked before. The constructor and
 * MarkCurrentTaken move the cursor to waiting bookings, while Next and Previous step one place
 * without regard to that.
 */
#include "bankstatements/take_over_list.h"

namespace talvera::bankstatements {

TakeOverList::TakeOverList(std::vector<IncomingBooking> bookings, std::vector<bool> takenBefore)
    : bookings_(std::move(bookings)), takenBefore_(std::move(takenBefore)), takenNow_(bookings_.size(), false) {
  // Start at the first booking that waits.
  while (position_ + 1 < bookings_.size() && !Waits(position_)) ++position_;
}

std::size_t TakeOverList::takenCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bookings_.size(); ++i)
    if (takenNow_[i]) ++n;
  return n;
}

bool TakeOverList::MarkCurrentTaken() {
  if (bookings_.empty()) return false;
  takenNow_[position_] = true;
  for (std::size_t i = position_ + 1; i < bookings_.size(); ++i)
    if (Waits(i)) {
      position_ = i;
      return true;
    }
  // Wraps around to a waiting booking before the current one.
  for (std::size_t i = 0; i < position_; ++i)
    if (Waits(i)) {
      position_ = i;
      return true;
    }
  return true;  // all done: the list stays on the last one taken
}

bool TakeOverList::Next() {
  if (position_ + 1 >= bookings_.size()) return false;
  ++position_;
  return true;
}

bool TakeOverList::Previous() {
  if (position_ == 0) return false;
  --position_;
  return true;
}

bool TakeOverList::Waiting() const {
  for (std::size_t i = 0; i < bookings_.size(); ++i)
    if (Waits(i)) return true;
  return false;
}

}  // namespace talvera::bankstatements
