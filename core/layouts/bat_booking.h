// A Booking to and from the bytes of a bat record (bat.h).
#pragma once

#include <string>

#include "core/booking.h"

namespace talvera::layouts {

// Writes the booking into `record` (bat's record length). False, with the
// record unchanged, when the booking has more than ten lines or an amount
// beyond the amount text's range.
bool EncodeBooking(const Booking& booking, void* record);

// Reads the booking of a bat record: the lines up to the first whose debit
// and credit account are both empty. False when an amount of a read line or
// the home amount is no amount text; `why` (may be null) then names the
// field in German.
bool DecodeBooking(const void* record, Booking& booking, std::string* why = nullptr);

}  // namespace talvera::layouts
