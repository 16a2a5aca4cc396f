/*
 * Records any DATEV identity given on the command line for the Mandant, then exports the date
 * range and prints each written file and the booking-row count.
 */
#include "tools/cli/cli_datev.h"

#include <cstdio>

#include "interchange/datev_extf_export.h"
#include "interchange/datev_settings.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

int RunDatevExport(const DatevCliRequest& request, std::string& error) {
  if (!datev::TakeGivenDatevIdentity({request.adviser, request.client, request.accountLength},
                                     "geben Sie sie einmal mit --berater und --datev-mandant an.", error))
    return kExitRefused;
  datev::ExtfRequest r{request.from, request.to, request.directory, request.masterData};
  datev::ExtfResult result;
  if (!datev::ExportExtf(r, result, error)) {
    // ExportExtf can fail without giving a reason, so a fixed text keeps the caller's message from
    // being empty.
    if (error.empty()) error = "Der DATEV-Export wurde abgebrochen.";
    return kExitRefused;
  }
  for (const std::string& file : result.files) std::printf("%s\n", file.c_str());
  std::printf("%d Buchungszeilen exportiert.\n", result.rows);
  return kExitOk;
}

}  // namespace talvera::cli
