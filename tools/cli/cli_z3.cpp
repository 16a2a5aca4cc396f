/*
 * Checks that the year is four digits, runs the audit export into the directory, and prints each
 * file written and the number of journal rows.
 */
#include "tools/cli/cli_z3.h"

#include <cstdio>

#include "interchange/z3_export.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

int ExportForAudit(const std::string& year, const std::string& directory, std::string& error) {
  // Anything but exactly four digits is a usage error, raised before any export.
  if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string::npos) {
    error = "Ungültiges Geschäftsjahr \"" + year + "\".";
    return kExitUsage;
  }
  z3::Result result;
  if (!z3::Export({year, directory}, result, error)) return kExitRefused;
  for (const std::string& file : result.files) std::printf("%s\n", file.c_str());
  std::printf("%ld Journalsätze des Geschäftsjahres %s exportiert.\n", result.journalRows, year.c_str());
  return kExitOk;
}

}  // namespace talvera::cli
