// Account statements in the ISO 20022 camt.053 form (versions 001.02 to
// 001.08), as German banks deliver them.
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

// Reads every statement of the document. Only booked entries are taken
// (pending or informational ones are no bookings yet); an entry whose
// details carry several transactions with their own amounts becomes one
// incoming booking per transaction. False with a German text in `error`
// when the document is no camt.053 statement or an entry cannot be read;
// `out` is then left empty, so nothing of a half-read file is taken over.
bool ReadCamt053(const std::string& document, std::vector<BankStatement>& out,
                 std::string& error);

}  // namespace talvera::bankstatements
