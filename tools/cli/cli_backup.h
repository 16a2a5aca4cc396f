// talvi-cli sichern / zuruecksichern / reorganisieren: the archive of a
// whole Mandant for scheduled backups, its restore, and the balance
// reorganisation.
#pragma once

#include <string>

#include "tools/cli/cli_login.h"

namespace talvera::cli {

// The open Mandant as one archive file in `directory`; prints its path.
int RunArchiveBackup(const std::string& directory);
// Restores an archive into the data root (the data root must be open). A
// Mandant of the data root that has users is replaced only for a user
// who logs in (`access`) with the right to restore.
int RunArchiveRestore(const std::string& file, const Access& access, CliPresenter& presenter);
// Rebuilds the balances of the open Mandant's working year (and the
// previous year with `previousYear`), then runs the checks.
int RunBalanceRebuild(bool previousYear);

}  // namespace talvera::cli
