// "talvi-cli festschreiben": closes the books of the open Mandant for good
// up to a month's last day (Buchen › Festschreiben…).
#pragma once

#include <string>

namespace talvera::cli {

// Festschreibt up to the date as typed (DD.MM.YYYY, the last day of a
// month). An exit status; `error` says why when the program's own messages
// have not, `shown` is the date now festgeschrieben (DD.MM.YYYY).
int FestschreibenBis(const std::string& typed, std::string& shown, std::string& error);

}  // namespace talvera::cli
