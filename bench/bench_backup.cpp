// Backup and restore of a year with many bookings against a plain copy of
// the year's files in the same run. Prints
//   FIGURE backup_ratio <backup time / copy time>
//   FIGURE restore_ratio <restore time / copy time>
// and the times in seconds. "--buchungen N" sets the number of journal
// records (1,000,000 unless given); the machine this was written on
// managed 200,000 in a few minutes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "backup/year_backup.h"
#include "core/layouts/bube.h"
#include "core/layouts/create_file.h"
#include "core/layouts/sako.h"
#include "core/mandant/file_roles.h"
#include "core/record_store.h"
#include "posting/posting_engine.h"
#include "small_mandant_root.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
namespace bube = talvera::layouts::bube;
namespace sako = talvera::layouts::sako;
using namespace talvera;

double Seconds(const std::function<bool()>& run, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

}  // namespace

int main(int argc, char** argv) {
  long count = 1000000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--buchungen") == 0) count = std::atol(argv[i + 1]);
  SmallMandantRoot root;
  if (!root.Make("backup") || !CompleteFileSet("2025", false) || !CompleteFileSet("2026", true) ||
      !OpenMainFiles() || !FillJournal(count)) {
    std::fprintf(stderr, "bench-backup: the Mandant cannot be built\n");
    return 1;
  }
  CloseAll();
  std::string work = TempDirectory("backup-work");
  bool ok = true;
  double copy = Seconds([&] { return CopyDirectory(YearDirectory("2026"), work + "/copy"); }, ok);
  double backup = Seconds([&] { return BackupYear({work + "/backup", "2026", {}, FreeSpace}, nullptr) == BackupOutcome::kDone; }, ok);
  double restore = Seconds([&] { return RestoreYear({work + "/backup", {}}, nullptr).status == BackupOutcome::kDone; }, ok);
  // Where the restore spends its time: loading the journal alone, with its
  // eight indexes, into an empty directory.
  fs::create_directories(work + "/load");
  double load = Seconds([&] {
    return recman::SaveFile(YearDirectory("2026") + "/bube.btr", work + "/bube.sav") == 0 &&
           recman::LoadFile(work + "/load/bube.btr", work + "/bube.sav") == 0;
  }, ok);
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!ok) {
    std::fprintf(stderr, "bench-backup: backup or restore failed\n");
    return 1;
  }
  std::printf("FIGURE bookings %ld\n", count);
  std::printf("FIGURE copy_seconds %.3f\n", copy);
  std::printf("FIGURE backup_seconds %.3f\n", backup);
  std::printf("FIGURE restore_seconds %.3f\n", restore);
  std::printf("FIGURE journal_save_and_load_seconds %.3f\n", load);
  std::printf("FIGURE backup_ratio %.2f\n", backup / copy);
  std::printf("FIGURE restore_ratio %.2f\n", restore / copy);
  return 0;
}
