// talvi-cli sichern / zuruecksichern / reorganisieren: the archive of a
// whole Mandant for scheduled backups, its restore, and the balance
// reorganisation.
#pragma once

#include <string>

namespace talvera::cli {

// The open Mandant as one archive file in `directory`; prints its path.
int RunArchiveBackup(const std::string& directory);
// Restores an archive into the data root (the data root must be open).
int RunArchiveRestore(const std::string& file);
// Rebuilds the balances of the open Mandant's working year (and the
// previous year with `previousYear`), then runs the checks.
int RunBalanceRebuild(bool previousYear);

}  // namespace talvera::cli
