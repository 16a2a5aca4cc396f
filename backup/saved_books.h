// The record files of a backup as plain files, and back: saved from one
// snapshot of the Mandant's files into a staging directory, and put back in
// place of a year's files in one transaction that is committed only when
// the restored year passes the consistency checks. Both the year backup on
// media and the archive of a whole Mandant go through here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backup/backup_manifest.h"

namespace talvera {

// The record files (names without extension) a backup of `year` takes: the
// year's files, and for the current year the year-independent ones too,
// as the file-role table lists them. A file the Mandant may lack (a side
// file, a file of a later version) is left out when it is not there; a
// missing one that belongs there is named in `missing`.
std::vector<std::string> FilesToSave(const std::string& year, bool currentYear, std::string& missing);

// One file of a snapshot: the record file and its name in the backup.
struct SnapshotFile {
  std::string recordPath;
  std::string savedName;  // may hold one directory: "2026/sako.sav"
};

// Saves the files from one snapshot into `staging` under their saved names
// and describes each for the manifest. The record manager's status, 0 for
// success.
int SaveSnapshot(const std::vector<SnapshotFile>& files, const std::string& staging,
                 std::vector<ManifestFile>& described);

// The whole database of a year, page by page from one snapshot, as
// `kYearImageName` in `staging`, described for the manifest. Only for a
// data root in SQLite (the record manager refuses one on the server).
int SaveYearImage(const std::string& year, const std::string& staging, std::vector<ManifestFile>& described);

// Puts the year's database saved by SaveYearImage (in `staging`) in place
// of the year's: checked first (integrity, indexes, stored keys; what is
// wrong goes to `damage` and the year stays as it was), then swapped in
// whole. Totals that disagree with the journal go to `disagreements` as in
// ReplaceYears. False when the image is refused or cannot be swapped in:
// the year stays as it was. Closes every file; the caller opens the main
// files again.
bool ReplaceYearByImage(const std::string& year, const std::string& staging, std::vector<std::string>& damage,
                        std::vector<std::string>& disagreements);

// A year to put back: its saved files ("<file>.sav") in `staging`.
struct YearToReplace {
  std::string year;
  std::string staging;
  std::vector<std::string> files;  // names without extension
  bool currentYear = false;        // the year-independent files belong to it
};

// Replaces the files of the years by the saved ones in one transaction:
// each year's set of files becomes exactly the saved set. Before the commit
// every year is checked on its own. A damaged database (its integrity, its
// indexes, its stored keys) goes to `damage` and rolls everything back, as
// does any failure: the years stay as they were. Totals that disagree with
// the journal go to `disagreements` and do not stop the restore: they are
// what the books held when they were saved, and the balance reorganisation
// repairs them. Closes every file; the caller opens the main files again.
// `alsoInTransaction` (may be empty) writes what belongs with them (the
// company master entry of a restored Mandant).
bool ReplaceYears(const std::vector<YearToReplace>& years, std::vector<std::string>& damage,
                  std::vector<std::string>& disagreements, const std::function<bool()>& alsoInTransaction = {});

// A hidden working directory of the data root, emptied of what an earlier
// (maybe killed) run left there; "" when it cannot be made.
std::string FreshStaging(const std::string& name);
void RemoveStaging(const std::string& staging);

}  // namespace talvera
