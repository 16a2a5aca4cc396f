// Which incoming bookings were taken over into the books already, so that
// reading the same statement again, or one that overlaps it, takes
// nothing twice without a question. A booking is known by its
// fingerprint: bank account, date, amount, number and counterparty. Two
// bookings of one file that are alike in all of these (two equal
// transfers on one day) are told apart by their order among the alike.
// The marks of the bookings taken over are kept in the books themselves,
// in the posting's transaction (taken_over_marks.h).
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

// The fingerprints of a list, in its order.
std::vector<std::string> Fingerprints(const std::string& bankAccount,
                                      const std::vector<IncomingBooking>& bookings);

}  // namespace talvera::bankstatements
