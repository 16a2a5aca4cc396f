// Backup and restore of a year with many bookings against a plain copy of
// the year's files in the same run. Prints
//   FIGURE backup_ratio <backup time / copy time>
//   FIGURE restore_ratio <restore time / copy time>
// and the same against a durable copy (each copied file synced to the
// disk, as a backup must be): backup_durable_ratio, restore_durable_ratio.
// The limits a backup and a restore are held to (at most twice and three
// times a copy of the files) are taken against the plain copy, the first
// pair: it is what a user compares with. That copy stays in the page cache
// and is never synced, while the backup syncs what it writes, so the
// durable pair shows how much of a difference the syncing makes. Wall times
// need a quiet machine: on a busy one the processor times are the figures
// to compare.
// Every step prints its wall time (<step>_seconds) and the processor time
// of this process (<step>_cpu_seconds); the steps the backup and the
// restore go through print theirs as step_<n>_seconds with their text.
// "--buchungen N" sets the number of journal records (1,000,000 unless
// given); "--daten DIR" keeps the Mandant in DIR and uses it again on the
// next run with the same number, since building a million bookings takes
// many minutes; "--mit-laden" adds loading the journal record by record.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/year_backup.h"
#include "core/layouts/bube.h"
#include "core/layouts/create_file.h"
#include "core/layouts/sako.h"
#include "core/mandant/file_roles.h"
#include "core/progress.h"
#include "core/record_store.h"
#include "posting/books_check.h"
#include "posting/posting_engine.h"
#include "recman/maintenance.h"
#include "small_mandant_root.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
namespace bube = talvera::layouts::bube;
namespace sako = talvera::layouts::sako;
using namespace talvera;

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall time of `run`, printed with the processor time it took.
double Seconds(const char* name, const std::function<bool()>& run, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  double cpu = ProcessorSeconds();
  ok = run() && ok;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("FIGURE %s_seconds %.3f\n", name, wall);
  std::printf("FIGURE %s_cpu_seconds %.3f\n", name, ProcessorSeconds() - cpu);
  return wall;
}

// The time between the steps a backup or restore announces.
class StepClock : public ProgressObserver {
 public:
  explicit StepClock(std::string run) : run_(std::move(run)) {}
  ~StepClock() override { Close(); }
  void Started(long) override {}
  void ShowStep(std::string_view text) override {
    Close();
    step_ = std::string(text);
    start_ = std::chrono::steady_clock::now();
    cpu_ = ProcessorSeconds();
  }
  void ShowCounter(int, std::string_view) override {}
  bool Advanced(long) override { return true; }
  // The last step ends with the run.
  void Close() {
    if (step_.empty()) return;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::printf("FIGURE %s_step_%d_seconds %.3f  (%s; Prozessor %.3f s)\n", run_.c_str(), ++number_, wall,
                step_.c_str(), ProcessorSeconds() - cpu_);
    step_.clear();
  }

 private:
  std::string run_, step_;
  int number_ = 0;
  std::chrono::steady_clock::time_point start_;
  double cpu_ = 0;
};

// The rest of the file set, empty, so that the backup finds every file.
bool CompleteFileSet(const std::string& year, bool current) {
  for (const MandantFile* f : FilesOfYear(current))
    if (!f->sideFile && !recman::FileExists(YearDirectory(year) + "/" + f->name + ".btr") &&
        !layouts::CreateFile(YearDirectory(year), f->name))
      return false;
  return true;
}

// N journal records of one cent from 1200 to 0800 spread over the year,
// and the two accounts' period totals that go with them.
bool FillJournal(long count) {
  long perPeriod[12] = {};
  char j[bube::kLayout.recordLength];
  for (long i = 0; i < count;) {
    StoreTransaction transaction;
    if (!transaction.began()) return false;
    for (long n = 0; n < 5000 && i < count; ++n, ++i) {
      int period = static_cast<int>(i % 12) + 1, day = static_cast<int>((i / 12) % 28) + 1;
      char date[7];
      std::snprintf(date, sizeof date, "%02d%02d46", day, period);
      layouts::InitRecord(bube::kLayout, j);
      char key[11];
      if (!NextJournalKey(date, key)) return false;
      layouts::SetRawText(j, bube::kPostingKey, key);
      layouts::SetRawText(j, bube::kPostingDate, date);
      layouts::SetRawText(j, bube::kVoucherDate, date);
      layouts::SetRawText(j, bube::kDebitAccount, "   1200");
      layouts::SetRawText(j, bube::kCreditAccount, "   0800");
      layouts::SetRawText(j, bube::kDebitAmount, "000000000,01");
      layouts::SetRawText(j, bube::kCreditAmount, "000000000,01");
      layouts::SetText(j, bube::kText, "Messbuchung");
      if (!Insert(j, kSlotBube)) return false;
      ++perPeriod[period - 1];
    }
    if (!transaction.Commit()) return false;
  }
  StoreTransaction transaction;
  for (auto [account, side] : {std::pair{"   1200", 0}, std::pair{"   0800", 1}}) {
    char r[sako::kLayout.recordLength];
    bool found = false;
    if (!GetEqual(r, KeyValue(account, 8), found, kSlotSako) || !found) return false;
    for (int p = 0; p < 12; ++p)
      if (!AmountFromCents(layouts::FieldBytes(r, (side == 0 ? sako::kPeriodDebit : sako::kPeriodCredit).At(p)),
                           perPeriod[p]))
        return false;
    if (!Update(r, kSlotSako)) return false;
  }
  return transaction.Commit();
}

bool CopyDirectory(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive, ec);
  return !ec;
}

bool Synced(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// A copy that is on the disk when it returns: every file synced, and the
// directory that names them.
bool CopyDirectoryDurably(const std::string& from, const std::string& to) {
  if (!CopyDirectory(from, to)) return false;
  std::error_code ec;
  bool ok = true;
  for (const auto& entry : fs::recursive_directory_iterator(to, ec))
    ok = Synced(entry.path().string()) && ok;
  return !ec && Synced(to) && ok;
}

// A Mandant kept in `directory` from an earlier run with the same number
// of bookings, or built there now. The marker names the number.
bool KeptMandant(const std::string& directory, long count, bool& built) {
  std::string root = directory + "/daten", settings = directory + "/ini";
  std::string marker = directory + "/buchungen-" + std::to_string(count);
  std::error_code ec;
  built = !fs::exists(marker, ec);
  if (built) {
    fs::remove_all(directory, ec);
    fs::create_directories(root, ec);
    fs::create_directories(settings, ec);
  }
  ::setenv("TALVERA_WINDIR", settings.c_str(), 1);
  SetDataRoot(root);
  testing::SetSmallMandantValues("2026", "2025");
  if (!built) return OpenMainFiles();
  for (const char* year : {"2025", "2026"})
    if (!testing::BuildSmallMandantYear(TALVERA_CHARTS, year)) return false;
  if (!CompleteFileSet("2025", false) || !CompleteFileSet("2026", true) || !OpenMainFiles() || !FillJournal(count))
    return false;
  std::FILE* f = std::fopen(marker.c_str(), "w");
  return f && std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long count = 1000000;
  std::string kept;
  bool withLoad = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mit-laden") == 0) withLoad = true;
    if (i + 1 == argc) break;
    if (std::strcmp(argv[i], "--buchungen") == 0) count = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--daten") == 0) kept = argv[i + 1];
  }
  SmallMandantRoot root;
  bool built = true;
  bool made = kept.empty() ? root.Make("backup") && CompleteFileSet("2025", false) &&
                                 CompleteFileSet("2026", true) && OpenMainFiles() && FillJournal(count)
                           : KeptMandant(kept, count, built);
  if (!made) {
    std::fprintf(stderr, "bench-backup: the Mandant cannot be built\n");
    return 1;
  }
  std::printf("FIGURE bookings %ld\n", count);
  std::printf("FIGURE mandant_built %d\n", built ? 1 : 0);
  CloseAll();
  std::string work = TempDirectory("backup-work");
  bool ok = true;
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(YearDirectory("2026"), ec))
    if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
  std::printf("FIGURE year_megabytes %.1f\n", static_cast<double>(bytes) / (1 << 20));
  double copy = Seconds("copy", [&] { return CopyDirectory(YearDirectory("2026"), work + "/copy"); }, ok);
  double durable =
      Seconds("durable_copy", [&] { return CopyDirectoryDurably(YearDirectory("2026"), work + "/durable"); }, ok);
  double backup, restore;
  {
    StepClock steps("backup");
    backup = Seconds("backup", [&] {
      BackupOutcome out = BackupYear({work + "/backup", "2026", {}, FreeSpace}, &steps);
      steps.Close();
      return out == BackupOutcome::kDone;
    }, ok);
  }
  {
    StepClock steps("restore");
    restore = Seconds("restore", [&] {
      RestoreOutcome out = RestoreYear({work + "/backup", {}}, &steps);
      steps.Close();
      return out.status == BackupOutcome::kDone;
    }, ok);
  }
  // Where the restore spends its time: the checks of the restored year on
  // their own, and (with --mit-laden) loading the journal alone, with its
  // eight indexes, into an empty directory, as a restore record by record
  // would; at a million bookings that takes minutes.
  std::vector<std::string> problems;
  Seconds("quick_check", [&] {
    return recman::CheckFile(YearDirectory("2026") + "/sako.btr", &problems, recman::CheckDepth::kQuick) == 0;
  }, ok);
  Seconds("totals_and_cost_centres", [&] {
    bool checked = SwitchWorkingYear("2026") && CheckTotalsAndCostCentres(problems);
    CloseAll();
    return checked;
  }, ok);
  if (withLoad) {
    fs::create_directories(work + "/load");
    Seconds("journal_save_and_load", [&] {
      return recman::SaveFile(YearDirectory("2026") + "/bube.btr", work + "/bube.sav") == 0 &&
             recman::LoadFile(work + "/load/bube.btr", work + "/bube.sav") == 0;
    }, ok);
  }
  fs::remove_all(work, ec);
  if (!ok || !problems.empty()) {
    std::fprintf(stderr, "bench-backup: backup, restore or a check failed\n");
    return 1;
  }
  // The figure is against the plain copy, which stays in the page
  // cache; the durable copy is what a backup has to match.
  std::printf("FIGURE backup_ratio %.2f\n", backup / copy);
  std::printf("FIGURE restore_ratio %.2f\n", restore / copy);
  std::printf("FIGURE backup_durable_ratio %.2f\n", backup / durable);
  std::printf("FIGURE restore_durable_ratio %.2f\n", restore / durable);
  return 0;
}
