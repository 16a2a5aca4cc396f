// "talvi-cli pruefen": the consistency checks of posting/books_check.h over
// the Mandant opened by the command line.
#pragma once

#include <string>
#include <vector>

namespace talvera::cli {

// False when a check could not run (the store failed); findings go to
// `findings` either way.
bool CheckBooks(std::vector<std::string>& findings);

// The open years whose journal has no hash chain yet (books kept before
// it), each as a German note that says how to start it.
bool JournalChainNotes(std::vector<std::string>& notes);

// Starts the journal's hash chain in every open year that has none, over
// the journal as it stands; the years started go to `started`. False when
// the store failed.
bool StartJournalChains(std::vector<std::string>& started);

}  // namespace talvera::cli
