// A restore killed 50 times from the same books, half of them before a
// random file change of the database (when it makes any), the others at a
// random moment of the whole run (joining the files, the replacement,
// what follows it): afterwards the year holds exactly what it held before or exactly the
// backup, and the year's checks pass.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "backup/year_backup.h"
#include "backup_fixture.h"
#include "posting/books_check.h"
#include "posting/crash_vfs.h"
#include "support/child_run.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;
constexpr int kKills = 50;

class RestoreCrashTest : public BackupTest {
 protected:
  void Restore(const std::string& saved) {
    CloseAll();
    recman::Shutdown();
    fs::remove_all(data_.path());
    fs::copy(saved, data_.path(), fs::copy_options::recursive);
  }

  int RestoreInChild(long limit, long* ticks = nullptr) {
    std::string tickFile = target_.path() + "/ticks";
    int status = RunCrashingChild(limit, [&] {
      RestoreOutcome r = RestoreYear({target_.path() + "/backup", {}}, nullptr);
      std::ofstream(tickFile) << CrashVfs::Ticks();
      return r.status == BackupOutcome::kDone ? 0 : 1;
    });
    if (ticks) std::ifstream(tickFile) >> *ticks;
    return status;
  }

  // The restore in a child that the parent kills after `delay`; the
  // child's status, or minus the signal.
  int RestoreKilledAfter(std::chrono::microseconds delay) {
    CloseAll();
    recman::Shutdown();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (!OpenMainFiles()) _exit(100);
      RestoreOutcome r = RestoreYear({target_.path() + "/backup", {}}, nullptr);
      CloseAll();
      recman::Shutdown();
      _exit(r.status == BackupOutcome::kDone ? 0 : 1);
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }

  void ExpectYearConsistent() {
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckYearBooks("2026", false, findings));
    for (const std::string& f : findings) ADD_FAILURE() << f;
  }

  TempDir target_, saved_;
};

// Cause: the restore copied the files back one by one into the year's
// directory and did not roll back, so a failure left a half-replaced year.
TEST_F(RestoreCrashTest, KilledRestoreLeavesTheYearAsItWasOrRestored) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const Fingerprint backedUp = FingerprintOf(data_.path(), {"2026"});
  ASSERT_EQ(BackupYear({target_.path() + "/backup", "2026", {}, FreeSpace}, nullptr), BackupOutcome::kDone);
  for (int i = 0; i < 3; ++i) PostSomethingElse();
  const Fingerprint before = FingerprintOf(data_.path(), {"2026"});
  ASSERT_NE(before, backedUp);
  const std::string template_ = saved_.path() + "/root";
  CloseAll();
  recman::Shutdown();
  fs::copy(data_.path(), template_, fs::copy_options::recursive);

  long ticks = 0;
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RestoreInChild(0, &ticks), 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(FingerprintOf(data_.path(), {"2026"}), backedUp);
  // A year saved whole is swapped in by a rename, without a write through
  // SQLite before it: then every kill falls at a random moment.
  const bool writesThroughSqlite = ticks > 0;

  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> point(1, std::max(ticks, 1L));
  std::uniform_int_distribution<long> moment(0, whole.count());
  int oldYear = 0, restoredYear = 0;
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    Restore(template_);
    ASSERT_TRUE(OpenMainFiles());
    int result;
    std::string trace;
    if (writesThroughSqlite && kill % 2 == 0) {
      // The last kills of this kind fall on the commit.
      long limit = kill >= kKills - 10 ? ticks - (kKills - 2 - kill) / 2 : point(random);
      trace = "killed before file change " + std::to_string(limit) + " of " + std::to_string(ticks);
      result = RestoreInChild(limit);
    } else {
      std::chrono::microseconds delay(moment(random));
      trace = "killed after " + std::to_string(delay.count()) + " of " + std::to_string(whole.count()) + " µs";
      result = RestoreKilledAfter(delay);
      ASSERT_TRUE(OpenMainFiles());
    }
    SCOPED_TRACE(trace);
    ASSERT_TRUE(result == -SIGKILL || result == 0) << "the restore ended with " << result;
    Fingerprint now = FingerprintOf(data_.path(), {"2026"});
    if (now == before) {
      ++oldYear;
    } else {
      ++restoredYear;
      EXPECT_EQ(now, backedUp) << "neither the year before nor the restored one";
    }
    ExpectYearConsistent();
  }
  EXPECT_GT(oldYear, 0);
  EXPECT_GT(restoredYear, 0);
}

}  // namespace
}  // namespace talvera::testing
