// A restore killed again and again from the same books (its share of the
// kill loops' kills), half of them before a random file change of the
// database (when it makes any), the others at a random moment of the whole
// run (joining the files, the replacement, what follows it): afterwards the
// year holds exactly what it held before or exactly the backup, and the
// common checks after a kill pass.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "backup/mandant_archive.h"
#include "backup/year_backup.h"
#include "backup_fixture.h"
#include "support/kill_loop.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

class RestoreCrashTest : public BackupTest {
 protected:
  void Restore(const std::string& saved) {
    CloseAll();
    recman::Shutdown();
    fs::remove_all(data_.path());
    fs::copy(saved, data_.path(), fs::copy_options::recursive);
  }

  // `restore` in a child, killed before its `limit`-th file change (0
  // never) or at `moment`; it takes back `lines` journal lines.
  ChildEnd RestoreInChild(KillLoop& loop, const std::function<RestoreOutcome()>& restore, long limit,
                          std::optional<std::chrono::microseconds> moment, long lines) {
    auto work = [&] {
      CommitLedger::Pending(lines);
      if (restore().status != BackupOutcome::kDone) return 1;
      CommitLedger::Committed();
      return 0;
    };
    return moment ? loop.RunKilledAfter(*moment, work) : loop.RunKilledAtChange(limit, work);
  }

  // Kills `restore` again and again, each time from the books as they are
  // now (3 bookings after the backup): afterwards the year holds exactly
  // what it held before or exactly what `restore` brings back
  // (`backedUp`), and the common checks after a kill pass.
  void KillAgainAndAgain(const std::function<RestoreOutcome()>& restore, const Fingerprint& backedUp);

  TempDir target_, saved_;
};

// Cause: the restore copied the files back one by one into the year's
// directory and did not roll back, so a failure left a half-replaced year.
TEST_F(RestoreCrashTest, KilledRestoreLeavesTheYearAsItWasOrRestored) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const Fingerprint backedUp = FingerprintOf(data_.path(), {"2026"});
  ASSERT_EQ(BackupYear({target_.path() + "/backup", "2026", {}, FreeSpace}, nullptr), BackupOutcome::kDone);
  for (int i = 0; i < 3; ++i) PostSomethingElse();
  KillAgainAndAgain([this] { return RestoreYear({target_.path() + "/backup", {}}, nullptr); }, backedUp);
}

// The whole Mandant from its archive file (both years, the company's
// entry, the side files) is replaced in one step too.
TEST_F(RestoreCrashTest, KilledArchiveRestoreLeavesTheMandantAsItWasOrRestored) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const Fingerprint backedUp = FingerprintOf(data_.path(), {"2026"});
  const std::string archive = WriteMandantArchive(target_.path(), nullptr);
  ASSERT_FALSE(archive.empty());
  for (int i = 0; i < 3; ++i) PostSomethingElse();
  KillAgainAndAgain([archive] { return RestoreMandantArchive(archive, nullptr); }, backedUp);
}

void RestoreCrashTest::KillAgainAndAgain(const std::function<RestoreOutcome()>& restore, const Fingerprint& backedUp) {
  const Fingerprint before = FingerprintOf(data_.path(), {"2026"});
  ASSERT_NE(before, backedUp);
  const std::string template_ = saved_.path() + "/root";
  CloseAll();
  recman::Shutdown();
  fs::copy(data_.path(), template_, fs::copy_options::recursive);

  ASSERT_TRUE(OpenMainFiles());
  const long linesBefore = JournalLinesOfAllYears();
  KillLoop loop(KillPath::kRestore);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RestoreInChild(loop, restore, 0, std::nullopt, 0).status, 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const long ticks = CommitLedger::ticks();
  ASSERT_EQ(FingerprintOf(data_.path(), {"2026"}), backedUp);
  const long lines = JournalLinesOfAllYears() - linesBefore;
  ASSERT_LT(lines, 0);
  // A year saved whole is swapped in by a rename, without a write through
  // SQLite before it: then every kill falls at a random moment.
  const bool writesThroughSqlite = ticks > 0;

  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> point(1, std::max(ticks, 1L));
  std::uniform_int_distribution<long> moment(0, whole.count());
  // A kill at a moment after the restore's end is no kill: the runs go on
  // until the path's kills are made.
  for (int run = 0; !loop.done() && !HasFailure(); ++run) {
    ASSERT_LT(run, 4 * loop.planned()) << "the kills come after the restore";
    Restore(template_);
    ASSERT_TRUE(OpenMainFiles());
    ChildEnd end;
    std::string trace;
    if (writesThroughSqlite && run % 2 == 0) {
      // The last kills of this kind fall on the commit.
      const int left = loop.planned() - loop.kills();
      long limit = left <= 10 ? ticks - std::max(0, left - 2) / 2 : point(random);
      trace = "killed before file change " + std::to_string(limit) + " of " + std::to_string(ticks);
      end = RestoreInChild(loop, restore, limit, std::nullopt, lines);
    } else {
      std::chrono::microseconds delay(moment(random));
      trace = "killed after " + std::to_string(delay.count()) + " of " + std::to_string(whole.count()) + " µs";
      end = RestoreInChild(loop, restore, 0, delay, lines);
    }
    SCOPED_TRACE(trace);
    ASSERT_TRUE(end.killed() || end.status == 0) << "the restore ended with " << end.status;
    Fingerprint now = FingerprintOf(data_.path(), {"2026"});
    if (now != before) EXPECT_EQ(now, backedUp) << "neither the year before nor the restored one";
    loop.ExpectSound(end, now == before ? BooksState::kOld : BooksState::kNew);
  }
  EXPECT_GT(loop.states(BooksState::kOld), 0);
  EXPECT_GT(loop.states(BooksState::kNew), 0);
}

}  // namespace
}  // namespace talvera::testing
