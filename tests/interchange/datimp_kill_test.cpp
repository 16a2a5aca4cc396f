// An import of 20,000 voucher lines killed 50 times at random points of
// its commits, taken up by the next run each time: at the end every
// voucher is in the journal exactly once, the two-line vouchers whole.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "interchange/datimp.h"
#include "posting/batch_fixture.h"
#include "posting/invariants.h"
#include "support/child_run.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

constexpr int kLines = 20000, kKills = 50;

class DatimpKillTest : public BatchTest {
 protected:
  // Journal records per document number.
  std::map<std::string, int> RecordsByVoucher() {
    std::map<std::string, int> counts;
    for (const auto& r : Journal()) ++counts[J(r, bube::kVoucherNo)];
    return counts;
  }
};

TEST_F(DatimpKillTest, EveryLineIsPostedOnceAcrossFiftyKills) {
  interchange::ImportRequest request;
  request.kind = interchange::ImportKind::kBuchungen;
  request.path = data_ / "massen.txt";
  // Every tenth voucher has two lines, which must go in together.
  std::string text;
  std::map<std::string, int> expected;
  for (int n = 0, line = 0; line < kLines; ++n) {
    std::string voucher = "M" + std::to_string(n);
    int lines = n % 10 == 0 ? 2 : 1;
    for (int i = 0; i < lines && line < kLines; ++i, ++line) {
      // Spread over March: a day holds at most 10,000 journal records.
      std::string day = std::to_string(10 + n % 19);
      text += "L;" + day + ".03.2026;" + voucher + ";4210;1200;Miete;" + std::to_string(1 + line % 97) + ",00\r\n";
      ++expected[voucher];
    }
  }
  Put(request.path, text);

  std::mt19937 random(20261213);
  // File changes per line: the least a killed run gives (its start is
  // counted in, so this is never below the truth), 4 before the first.
  double changesPerLine = 4, least = 0;
  int kills = 0, done = 0;
  for (int run = 0;; ++run) {
    ASSERT_LT(run, kKills + 20) << "the import does not get on";
    int left = kLines - done, killsLeft = kKills - kills;
    long limit = 0;  // the last run goes to the end
    if (killsLeft > 0) {
      // At most the file changes of this run's share of the lines left, so
      // that every kill falls inside the import.
      double span = changesPerLine * left / (killsLeft + 1);
      limit = std::uniform_int_distribution<long>(1, std::max(2L, static_cast<long>(span)))(random);
    }
    // 0: the import ended complete; 2: there was nothing left to import (a
    // run killed after its last commit had finished it); else the message.
    int status = RunCrashingChild(limit, [&] {
      ImportOutcome o = interchange::ImportTextFile(request);
      if (o.end == ImportOutcome::kComplete && o.message == 406) return 0;
      if (o.end == ImportOutcome::kNotStarted && !std::filesystem::exists(request.path)) return 2;
      return 10 + o.message % 200;
    });
    ASSERT_TRUE(status == 0 || status == 2 || status == -SIGKILL) << "run " << run << " ended with " << status;
    std::map<std::string, int> posted = RecordsByVoucher();
    int now = 0;
    for (const auto& [voucher, records] : posted) {
      auto it = expected.find(voucher);
      if (it == expected.end()) continue;
      // Nothing twice, and no voucher in part.
      ASSERT_EQ(records, it->second) << voucher << " after " << kills << " kills";
      now += records;
    }
    if (status != -SIGKILL) {
      EXPECT_EQ(now, kLines);
      break;
    }
    if (now > done && limit > 0) {
      double ratio = double(limit) / (now - done);
      least = least == 0 ? ratio : std::min(least, ratio);
      changesPerLine = least;
    }
    done = now;
    ++kills;
  }
  EXPECT_GE(kills, kKills);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace talvera::testing
