// "talvi-cli pruefen": the consistency checks of posting/books_check.h over
// the Mandant opened by the command line.
#pragma once

#include <string>
#include <vector>

namespace talvera::cli {

// False when a check could not run (the store failed); findings go to
// `findings` either way.
bool CheckBooks(std::vector<std::string>& findings);

}  // namespace talvera::cli
