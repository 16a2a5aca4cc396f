// The bookings of a statement taken over into the books, recorded in the
// books themselves: each as a mark in the import progress of the current
// year, written in the same transaction as its posting. A run killed at any
// moment has either posted a booking and marked it, or done neither, so
// the next run of the same statement posts every booking exactly once.
#pragma once

#include <string>

namespace talvera::bankstatements {

// Makes sure the progress file exists; outside any transaction.
bool PrepareTakenOverMarks();
// Whether the booking with this fingerprint was taken over. False after a
// store failure.
bool ReadTakenOverMark(const std::string& fingerprint, bool& taken);
// Marks it, inside the caller's transaction. `description` says what it
// was (kept for whoever looks at the file). False after a store failure.
bool WriteTakenOverMark(const std::string& fingerprint, const std::string& description);

}  // namespace talvera::bankstatements
