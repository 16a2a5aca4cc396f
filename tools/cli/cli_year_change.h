// talvi-cli jahreswechsel: the year change of the open Mandant, or with
// --dry-run what it would carry and whether it would be refused.
#pragma once

#include <string>

namespace talvera::cli {

// Exit status: kExitOk done (or, dry, it would be done), kExitRefused
// refused or failed (the program's message says why, nothing changed).
int RunYearChange(bool dryRun);

// Makes an archived year the working year when `year` names one, for an
// evaluation of it; true when `year` is none (or an open year).
bool SelectArchivedYear(const std::string& year, std::string& error);

}  // namespace talvera::cli
