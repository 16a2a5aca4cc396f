// Festschreibung: the books of a Mandant closed for good up to a day.
//
// Unlike the posting lock (posting_lock.h), which a dialog may pass after a
// question and the VAT return moves, a festgeschriebener period takes no
// change at all and the date never moves back. The gate sits where every
// change of the books passes: PostBooking (entry dialogs, batch runs,
// storno, imports, settlements) and UpdateAccountTotals (every change of an
// account's period totals, opening postings included), so no path can go
// around it.
#pragma once

#include <string>
#include <string_view>

#include "posting/booking_controls.h"

namespace talvera {

// The last day festgeschrieben (DDPPYY), empty when none.
const char* FestschreibungDate();
// While one lives, FestschreibungDate() reads the stored date only once: a
// booking's own gate and the gates of the totals it changes see the same
// day, and the settings file is not read again for every line. Between two
// bookings it is read anew, so another workstation's Festschreibung counts
// from the next booking on.
class FestschreibungReadOnce {
 public:
  FestschreibungReadOnce();
  ~FestschreibungReadOnce();
  FestschreibungReadOnce(const FestschreibungReadOnce&) = delete;
  FestschreibungReadOnce& operator=(const FestschreibungReadOnce&) = delete;
};
// Whether a day (DDPPYY) lies in the festgeschriebenen period; a text that
// is no date is not (the engine refuses it for what it is).
bool IsFestgeschrieben(const char* date);

// The gate of a booking dated `postingDate`: refuses it (message 5460 naming
// `bookingName`) when the day is festgeschrieben.
CheckResult CheckFestschreibung(const char* postingDate, std::string_view bookingName);
// The gate of a change of period totals: refuses it with message 5461.
CheckResult CheckFestschreibungOfTotals(const char* postingDate);

// Festschreibt the books up to and including `lastDay` (DDPPYY), which must
// be the last day of a month (5463) and not before the date already stored
// (5462: it cannot be undone). The same date again passes and changes
// nothing. Stored per Mandant; on failure (5464) nothing changes.
CheckResult Festschreiben(const char* lastDay);

// The last day of the month before `today` (DD.MM.YYYY), empty for a text
// that is no such date: what the dialog offers, the month whose VAT return
// is due next.
std::string LastDayOfPreviousMonth(const std::string& today);

}  // namespace talvera
