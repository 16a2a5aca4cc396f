// talvi-cli datev: the DATEV-Format files of a date range for the tax
// adviser, with the Mandant's adviser and client numbers.
#pragma once

#include <string>

namespace talvera::cli {

struct DatevCliRequest {
  std::string from, to, directory;
  bool masterData = false;
  // When given, kept for the Mandant before the export.
  std::string adviser, client, accountLength;
};

// Exit status: kExitOk written (the files on standard output), kExitRefused
// refused with the reason in `error` (nothing written).
int RunDatevExport(const DatevCliRequest& request, std::string& error);

}  // namespace talvera::cli
