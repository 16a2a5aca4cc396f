// Account statements in the older SWIFT MT940 form with the German
// structured details (field 86 with its "?nn" subfields and SEPA keys).
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

// Reads every statement of the file (a file may hold several days). The
// text may be UTF-8 or Windows-1252 (what German banks write); the result
// is UTF-8. False with a German text naming the line in `error` when a
// balance or an entry cannot be read; `out` is then left empty.
bool ReadMt940(const std::string& text, std::vector<BankStatement>& out, std::string& error);

}  // namespace talvera::bankstatements
