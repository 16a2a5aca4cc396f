// A restore killed at random points of its file writes, syncs and deletes
// (50 runs from the same books): afterwards the year holds exactly what it
// held before or exactly the backup, and the year's checks pass.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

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
  ASSERT_EQ(RestoreInChild(0, &ticks), 0);
  ASSERT_EQ(FingerprintOf(data_.path(), {"2026"}), backedUp);
  ASSERT_GT(ticks, 10);

  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> point(1, ticks);
  int oldYear = 0, restoredYear = 0;
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    // The last ten kills fall on the commit.
    long limit = kill >= kKills - 10 ? ticks - (kKills - 1 - kill) : point(random);
    SCOPED_TRACE("killed before file change " + std::to_string(limit) + " of " + std::to_string(ticks));
    Restore(template_);
    ASSERT_TRUE(OpenMainFiles());
    int result = RestoreInChild(limit);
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
