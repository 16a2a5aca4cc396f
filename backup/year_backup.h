// Backup and restore of one fiscal year of the open Mandant on a directory
// or a series of media (TQSICHERN, TQHOLEN). Every medium carries DISK.DAT
// and its part list; the first carries the manifest, which names every
// saved file with its size and checksum.
//
// The backup is read from one snapshot of the year's files, so that it is
// consistent while another workstation posts. The restore joins the files
// into a staging directory, takes only what the manifest confirms, and
// replaces the year in one transaction under the Mandant lock after the
// restored year has passed the consistency checks: an interrupted or
// refused restore leaves the year as it was.
#pragma once

#include <string>
#include <vector>

#include "core/progress.h"
#include "core/target_directory.h"

namespace talvera {

struct YearBackupRequest {
  std::string target;  // the first medium's directory
  std::string year;    // the current or the previous year
  // The next medium when one is full; empty for a directory, which is never
  // split (a full disk is a write failure there).
  MediumQuestion nextMedium;
  MediumSpace space = FreeSpace;
};

enum class BackupOutcome { kDone, kRefused, kCancelled, kFailed };

// Writes the backup; every failure shows its message (703, 72, 65, 723).
// The question 905 about files already in the target is the caller's (see
// TargetHoldsFiles, RemoveEarlierBackup).
BackupOutcome BackupYear(const YearBackupRequest& request, ProgressObserver* progress);

// Whether `directory` holds any file or directory at all.
bool TargetHoldsFiles(const std::string& directory);
// Deletes from `directory` the files an earlier backup of this program put
// there (labels, part list, manifest, saved record files) and nothing else.
bool RemoveEarlierBackup(const std::string& directory);

struct YearRestoreRequest {
  std::string source;     // the directory of the first medium
  MediumQuestion ask;     // the directory of medium n (209); may be empty
};

struct RestoreOutcome {
  BackupOutcome status = BackupOutcome::kFailed;
  std::string year;  // the restored year
  // Restored, but figures disagree with the journal: the year's own totals
  // (as they were when saved), or the carried figures between the restored
  // year and the other open one. The balance reorganisation "auch im
  // Vorjahr" brings them in line.
  bool balancesStale = false;
  std::vector<std::string> disagreements;  // the year's own totals against its journal
  std::vector<std::string> damage;         // of a damaged database that refused the restore
};

// Restores a year backup; asks 100 (other Mandant) and 200 (replace the
// year) and refuses with 751 (other fiscal-year start), with 786 anything
// that is not a backup of this program, with 787 a backup that still holds
// the year-independent files of a year that is no longer the current one,
// with 788 a damaged file and with 795 a damaged database.
RestoreOutcome RestoreYear(const YearRestoreRequest& request, ProgressObserver* progress);

}  // namespace talvera
