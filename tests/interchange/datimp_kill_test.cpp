// An import of 20,000 voucher lines killed at random points of its commits
// (its share of the kill loops' kills), taken up by the next run each time:
// after every kill the common checks pass and no voucher is in part or
// twice in the journal; at the end every voucher is there exactly once.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/layouts/impstand.h"
#include "interchange/datimp.h"
#include "interchange/import_protocol.h"
#include "posting/batch_fixture.h"
#include "support/kill_loop.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

constexpr int kLines = 20000;

class DatimpKillTest : public BatchTest {
 protected:
  // The lines the import's progress record counts as stored: it is written
  // in the transaction of those lines, so it says what was committed.
  static long StoredByImport() {
    // None before the first run.
    if (!OpenPath(ImportProgressPath(), kSlotScratch)) return 0;
    std::vector<char> r(layouts::impstand::kLayout.recordLength);
    bool found = false;
    long stored = 0;
    if (GetFirstFound(r.data(), found, kSlotScratch) && found)
      stored = layouts::GetNumber(r.data(), layouts::impstand::kStored);
    CloseSlot(kSlotScratch);
    return stored;
  }

  // Journal records per document number.
  std::map<std::string, int> RecordsByVoucher() {
    std::map<std::string, int> counts;
    for (const auto& r : Journal()) ++counts[J(r, bube::kVoucherNo)];
    return counts;
  }
};

TEST_F(DatimpKillTest, EveryLineIsPostedOnceAcrossTheKills) {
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

  KillLoop loop(KillPath::kImport);
  // 4 file changes per line before the first kill tells better.
  SpreadKills limits(4, 20261213);
  int done = 0;
  for (int run = 0;; ++run) {
    ASSERT_LT(run, loop.planned() + 20) << "the import does not get on";
    // The last run goes to the end.
    long limit = limits.Next(kLines - done, loop.planned() - loop.kills());
    // 0: the import ended complete; 2: there was nothing left to import (a
    // run killed after its last commit had finished it); else the message.
    // Each voucher worked is stamped, for the kill points of the next runs;
    // what was committed is what the import's progress record says.
    const long storedBefore = StoredByImport();
    ChildEnd end = loop.RunKilledAtChange(limit, [&] {
      ImportOutcome o = interchange::ImportTextFile(request, {}, [](long, long) { CommitLedger::Stamp(); });
      if (o.end == ImportOutcome::kComplete && o.message == 406) return 0;
      if (o.end == ImportOutcome::kNotStarted && !std::filesystem::exists(request.path)) return 2;
      return 10 + o.message % 200;
    });
    CommitLedger::Recorded(StoredByImport() - storedBefore);
    ASSERT_TRUE(end.status == 0 || end.status == 2 || end.killed()) << "run " << run << " ended with " << end.status;
    std::map<std::string, int> posted = RecordsByVoucher();
    int now = 0;
    for (const auto& [voucher, records] : posted) {
      auto it = expected.find(voucher);
      if (it == expected.end()) continue;
      // Nothing twice, and no voucher in part.
      ASSERT_EQ(records, it->second) << voucher << " after " << loop.kills() << " kills";
      now += records;
    }
    loop.ExpectSound(end, now == done ? BooksState::kOld : now == kLines ? BooksState::kNew : BooksState::kBetween);
    if (HasFailure()) return;
    if (!end.killed()) {
      EXPECT_EQ(now, kLines);
      break;
    }
    limits.Killed();
    done = now;
  }
  EXPECT_GE(loop.kills(), loop.planned());
}

}  // namespace
}  // namespace talvera::testing
