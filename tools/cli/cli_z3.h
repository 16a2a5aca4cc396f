// "talvi-cli z3": the data export for the tax audit of one fiscal year of
// the open Mandant into a directory (index.xml, its DTD, one file a table).
#pragma once

#include <string>

namespace talvera::cli {

// An exit status; `error` says why when it is not kExitOk.
int ExportForAudit(const std::string& year, const std::string& directory, std::string& error);

}  // namespace talvera::cli
