/*
 * Checks how a list of incoming bookings is stepped through while bookings are taken over. The
 * optional second constructor argument marks bookings already taken over by an earlier statement,
 * and a shorter flag list leaves the later bookings waiting. Taking over the current booking moves
 * the position to the next booking that still waits, wrapping to the start. Previous and Next pass
 * over every booking. takenCount counts only those taken over in this run.
 */
#include <gtest/gtest.h>

#include "bankstatements/take_over_list.h"

namespace talvera::bankstatements {
namespace {

// Amounts rise by one unit per booking, so each booking differs: n = 3 gives 100, 200 and 300
// cents.
std::vector<IncomingBooking> Bookings(int n) {
  std::vector<IncomingBooking> out(n);
  for (int i = 0; i < n; ++i) out[i].amount = Money::FromCents(100 * (i + 1));
  return out;
}

TEST(TakeOverList, StepsThroughWhatWaitsAndCounts) {
  // The second booking came with an earlier statement.
  TakeOverList list(Bookings(4), {false, true});
  EXPECT_EQ(list.position(), 0u);
  EXPECT_FALSE(list.CurrentNeedsQuestion());
  ASSERT_TRUE(list.MarkCurrentTaken());
  // Booking 0 is taken over, booking 1 was flagged by an earlier statement, so the next waiting
  // booking is 2.
  EXPECT_EQ(list.position(), 2u) << "the one taken over before is passed by";
  EXPECT_EQ(list.takenCount(), 1u);

  ASSERT_TRUE(list.Previous());
  EXPECT_TRUE(list.CurrentNeedsQuestion()) << "taken over by an earlier run";
  ASSERT_TRUE(list.Previous());
  EXPECT_TRUE(list.CurrentNeedsQuestion()) << "taken over in this run";
  EXPECT_FALSE(list.Previous());

  ASSERT_TRUE(list.Next());
  ASSERT_TRUE(list.Next());
  EXPECT_TRUE(list.EndingNeedsQuestion());
  list.MarkCurrentTaken();
  EXPECT_EQ(list.position(), 3u);
  list.MarkCurrentTaken();
  EXPECT_FALSE(list.Waiting());
  EXPECT_FALSE(list.EndingNeedsQuestion());
  // Bookings 0, 2 and 3 were taken over in this run; booking 1 does not count, which gives 3.
  EXPECT_EQ(list.takenCount(), 3u);
  EXPECT_FALSE(list.Next());
}

TEST(TakeOverList, TakingTheLastGoesBackToOneThatWaits) {
  TakeOverList list(Bookings(3));
  list.Next();
  list.Next();
  list.MarkCurrentTaken();
  // Nothing after index 2 waits, so the position wraps back to index 0.
  EXPECT_EQ(list.position(), 0u);
}

TEST(TakeOverList, AllTakenBeforeStartsWithNothingWaiting) {
  TakeOverList list(Bookings(2), {true, true});
  EXPECT_FALSE(list.Waiting());
  EXPECT_TRUE(list.CurrentNeedsQuestion());
  TakeOverList none({});
  // With no bookings there is nothing to take over, and the call reports false.
  EXPECT_FALSE(none.MarkCurrentTaken());
  EXPECT_FALSE(none.Waiting());
}

}  // namespace
}  // namespace talvera::bankstatements
