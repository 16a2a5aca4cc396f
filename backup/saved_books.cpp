#include "backup/saved_books.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "core/mandant/file_roles.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "posting/books_check.h"
#include "posting/invariants.h"
#include "recman/file_ops.h"
#include "recman/maintenance.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace fs = std::filesystem;

std::string RecordPath(const std::string& directory, const std::string& file) {
  return directory + "/" + file + ".btr";
}

bool PrepareYearDirectory(const std::string& directory) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return false;
  return recman::PrepareDirectory(directory) == recman::kOk;
}

bool ReplaceFilesOfYear(const YearToReplace& y) {
  std::string directory = YearDirectory(y.year);
  for (const MandantFile* f : FilesOfYear(y.currentYear)) {
    std::string path = RecordPath(directory, f->name);
    bool saved = false;
    for (const std::string& name : y.files) saved = saved || name == f->name;
    int status = saved ? recman::LoadFile(path, y.staging + "/" + SavedName(f->name))
                 : recman::FileExists(path) ? recman::DeleteFile(path)
                                            : recman::kOk;
    if (status != recman::kOk) {
      ReportDatabaseStatus(status);
      return false;
    }
  }
  return true;
}

// Totals, collective accounts and cost centres of one year against the
// sums of its journal; false only when the store failed.
bool CompareYearTotals(const std::string& year, JournalSums sums, std::vector<std::string>& disagreements) {
  if (!SwitchWorkingYear(year)) return false;
  std::vector<std::string> problems;
  bool ok = CheckTotalsOfYear(std::move(sums.totals), problems);
  ok = CheckCostCentres(std::move(sums.costCentres), problems) && ok;
  for (const std::string& p : problems) disagreements.push_back("Jahr " + year + ": " + p);
  return ok;
}

bool CheckYearTotals(const std::string& year, std::vector<std::string>& disagreements) {
  JournalSums sums;
  return SwitchWorkingYear(year) && SumJournalOnce(sums) && CompareYearTotals(year, std::move(sums), disagreements);
}

// The database of a directory: SQLite's integrity check of all of it, and
// the general ledger's indexes and stored keys.
bool DatabaseSound(const std::string& directory, const std::string& year, std::vector<std::string>& damage,
                   recman::CheckDepth depth = recman::CheckDepth::kFull) {
  std::vector<std::string> problems;
  int status = recman::CheckFile(directory + "/sako.btr", &problems, depth);
  for (const std::string& p : problems) damage.push_back("Jahr " + year + ": " + p);
  return status == recman::kOk && problems.empty();
}

// The checks of a restored year's database where it lies, two at a time:
// SQLite's check of every page (the larger part) on a second thread with a
// connection of its own, and on this one the stored keys and, when `sums`
// holds a value, the sums of the journal, which the totals are compared
// with once the database is the year's (`sums` is emptied when they cannot
// be taken). One after the other these took about as long as the fetch of
// a large year.
bool ImageSound(const std::string& staging, const std::string& year, std::vector<std::string>& damage,
                std::optional<JournalSums>& sums) {
  std::vector<std::string> pageProblems;
  int pageStatus = recman::kOk;
  auto checkPages = [&] {
    pageStatus = recman::CheckDatabasePages(staging, recman::CheckDepth::kQuick, &pageProblems);
  };
  struct Joined {
    std::thread thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } pages;
  try {
    pages.thread = std::thread(checkPages);
  } catch (const std::system_error&) {
    checkPages();  // no second thread to be had: one after the other
  }
  std::vector<std::string> keyDamage;
  bool keysSound = DatabaseSound(staging, year, keyDamage, recman::CheckDepth::kKeysOnly);
  if (sums && !SumJournalOnce(RecordPath(staging, SlotFileName(kSlotBube)), *sums)) sums.reset();
  if (pages.thread.joinable()) pages.thread.join();
  for (const std::string& p : pageProblems) damage.push_back("Jahr " + year + ": " + p);
  damage.insert(damage.end(), keyDamage.begin(), keyDamage.end());
  return keysSound && pageStatus == recman::kOk && pageProblems.empty();
}

bool IsOpenYear(const std::string& year) {
  const MandantValues& m = CurrentMandant();
  return year == m.currentYear || year == m.previousYear;
}

}  // namespace

std::vector<std::string> FilesToSave(const std::string& year, bool currentYear, std::string& missing) {
  std::vector<std::string> names;
  missing.clear();
  std::string directory = YearDirectory(year);
  for (const MandantFile* f : FilesOfYear(currentYear)) {
    if (recman::FileExists(RecordPath(directory, f->name))) {
      names.push_back(f->name);
    } else if (!MayBeMissing(*f, 0) && missing.empty()) {
      missing = RecordPath(directory, f->name);
    }
  }
  return names;
}

int SaveSnapshot(const std::vector<SnapshotFile>& files, const std::string& staging,
                 std::vector<ManifestFile>& described) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const SnapshotFile& f : files) {
    std::string target = staging + "/" + f.savedName;
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    pairs.emplace_back(f.recordPath, target);
  }
  if (int status = recman::SaveFiles(pairs)) return status;
  for (const SnapshotFile& f : files) {
    std::optional<ManifestFile> d = DescribeFile(staging + "/" + f.savedName, f.savedName);
    if (!d) return recman::kIoError;
    described.push_back(*d);
  }
  return recman::kOk;
}

bool ReplaceYears(const std::vector<YearToReplace>& years, std::vector<std::string>& damage,
                  std::vector<std::string>& disagreements, const std::function<bool()>& alsoInTransaction) {
  const std::string working = WorkingYear();
  CloseAll();
  // Everything the transaction touches is attached before it begins.
  recman::UseDirectory(DataRoot());  // the company master, when the root has one
  for (const YearToReplace& y : years)
    if (!PrepareYearDirectory(YearDirectory(y.year))) return false;
  bool ok = false;
  {
    StoreTransaction transaction;
    if (!transaction.began()) return false;
    ok = !alsoInTransaction || alsoInTransaction();
    for (const YearToReplace& y : years) ok = ok && ReplaceFilesOfYear(y);
    for (const YearToReplace& y : years) {
      if (!ok) break;
      ok = DatabaseSound(YearDirectory(y.year), y.year, damage);
      if (ok && IsOpenYear(y.year)) ok = CheckYearTotals(y.year, disagreements);
    }
    // Nothing of the year stays open across the end of the transaction.
    CloseAll();
    ok = ok && transaction.Commit();
  }
  CloseAll();
  SwitchWorkingYear(working);
  CloseAll();
  return ok;
}

int SaveYearImage(const std::string& year, const std::string& staging, std::vector<ManifestFile>& described) {
  std::string image = staging + "/" + kYearImageName;
  // The checksum is taken as the image is written: reading it once more
  // would cost nearly as much as the copy.
  FileChecksum sum;
  if (int status = recman::SaveDirectoryImages(
          {{YearDirectory(year), image}}, [&](std::size_t, const char* data, std::size_t n) { sum.Add(data, n); }))
    return status;
  described.push_back(sum.Of(kYearImageName));
  return recman::kOk;
}

bool ReplaceYearByImage(const std::string& year, const std::string& staging, std::vector<std::string>& damage,
                        std::vector<std::string>& disagreements) {
  const std::string working = WorkingYear();
  CloseAll();
  // The image is checked where it lies: a damaged one never replaces the year.
  std::string image = staging + "/" + recman::kDirectoryDatabase;
  std::error_code ec;
  fs::rename(staging + "/" + kYearImageName, image, ec);
  // The image is the backup's page copy of the year, its checksum just
  // matched: the quick check finds a page or record damaged since, the
  // stored keys one changed behind the record manager's back. Whether every
  // index holds exactly its table's rows is the full check's business (the
  // books check), which costs more than the whole restore.
  std::optional<JournalSums> sums;
  if (IsOpenYear(year)) sums.emplace();
  bool sound = !ec && ImageSound(staging, year, damage, sums);
  if (!sound) {
    // Nothing of the refused image may stay attached under the staging
    // name, where the next restore puts its own.
    recman::ReleaseDirectory(staging);
    return false;
  }
  if (!PrepareYearDirectory(YearDirectory(year))) return false;
  if (int status = recman::PutDirectoryImage(YearDirectory(year), image)) {
    ReportDatabaseStatus(status);
    return false;
  }
  // Disagreeing totals are what the books held when they were saved: they
  // are told, and the balance reorganisation repairs them. The year is
  // replaced by now, so totals that cannot be read are told the same way.
  // Journal sums that could not be taken from the image are taken here.
  bool compared = !IsOpenYear(year) || (sums ? CompareYearTotals(year, std::move(*sums), disagreements)
                                              : CheckYearTotals(year, disagreements));
  if (!compared)
    disagreements.push_back("Jahr " + year + ": die Summen konnten nicht gegen das Journal geprüft werden");
  CloseAll();
  SwitchWorkingYear(working);
  CloseAll();
  return true;
}

std::string FreshStaging(const std::string& name) {
  fs::path staging = fs::path(DataRoot()) / ("." + name + MandantSuffix());
  RemoveStaging(staging.string());
  std::error_code ec;
  fs::create_directories(staging, ec);
  return ec ? std::string() : staging.string();
}

void RemoveStaging(const std::string& staging) {
  // The directory is ours alone (a hidden name under the data root): it
  // holds nothing but what a backup or restore put there.
  std::error_code ec;
  fs::remove_all(staging, ec);
}

}  // namespace talvera
