// The year change killed at random points of its file writes, syncs and
// deletes (its share of the kill loops' kills, from the same books):
// afterwards the data root holds exactly the books before the change or
// exactly those after it, and the common checks after a kill pass.
#include <filesystem>
#include <map>
#include <random>
#include <algorithm>

#include "core/layouts/sako.h"
#include "posting/crash_vfs.h"
#include "support/kill_loop.h"
#include "year_change_fixture.h"
#include "yearend/year_change.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;
constexpr int S = 2, K = 4, D = 8;

// Every record of every record file under the data root, hashed per file.
using Fingerprint = std::map<std::string, std::uint64_t>;

std::uint64_t HashOfFile(const std::string& path) {
  std::uint64_t h = 1469598103934665603ull;
  if (!OpenPath(path, kSlotScratch)) return 0;
  std::vector<char> r(static_cast<std::size_t>(RecordLength(kSlotScratch)));
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotScratch);
  while (ok && found) {
    for (char c : r) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    ok = GetNextFound(r.data(), found, kSlotScratch);
  }
  CloseSlot(kSlotScratch);
  return ok ? h : 0;
}

Fingerprint FingerprintOf(const std::string& root) {
  Fingerprint f;
  std::vector<std::string> dirs = {root};
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory()) dirs.push_back(e.path().string());
  for (const std::string& dir : dirs)
    for (const std::string& file : recman::ListFiles(dir))
      f[fs::path(dir).filename().string() + "/" + file] = HashOfFile(dir + "/" + file);
  return f;
}

class YearChangeCrashTest : public YearChangeTest {
 protected:
  // Books with something of every kind the change carries: balances on
  // balance-sheet, P&L, customer and vendor accounts in both years, a cost
  // centre, a side file, a pending batch booking.
  void MakeBooks() {
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_TRUE(layouts::CreateFile(YearDirectory("2026"), "bankiban"));
    for (const char* year : {"45", "46"}) {
      std::string d = std::string("15") + "03" + year;
      ASSERT_TRUE(Booking(d.c_str()).Line("1200", S, "0800", S, "000005000,00").Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00").Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("3400", S, "70000", K, "000000238,00", "000000200,00", 2, 2, "19,00").Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("4210", S, "1200", S, "000000500,00").CostCentres("    100", "").Post());
    }
    // The previous year's result stands on the P&L carry-forward account:
    // booked out onto the capital, as the change wants it.
    std::vector<char> result = Account(S, "0860");
    ASSERT_STREQ(layouts::FieldBytes(result.data(), layouts::sako::kOpeningDebit), "000000600,00");
    ASSERT_TRUE(Booking("310346").Line("0800", S, "0860", S, "000000600,00").Post());
    std::vector<char> b(layouts::bat::kLayout.recordLength);
    layouts::InitRecord(layouts::bat::kLayout, b.data());
    layouts::SetNumber(b.data(), layouts::bat::kBatchNo, 16);
    ASSERT_TRUE(Insert(b.data(), kSlotBat));
    CloseAll();
  }

  // Puts the saved books back in place of the data root's.
  void Restore(const std::string& saved) {
    CloseAll();
    recman::Shutdown();
    fs::remove_all(data_.path());
    fs::copy(saved, data_.path(), fs::copy_options::recursive);
  }

  // A change in a child, killed before its `limit`-th file change (0 never);
  // it brings `lines` journal lines.
  ChildEnd ChangeInChild(KillLoop& loop, long limit, long lines) {
    return loop.RunKilledAtChange(limit, [&] {
      CommitLedger::Pending(lines);
      int result = ChangeYear(nullptr) == YearChangeResult::kDone ? 0 : 1;
      if (result == 0) CommitLedger::Committed();
      for (const MessageRequest& m : messages_.shown) std::fprintf(stderr, "message %d %s\n", m.number, m.text.c_str());
      return result;
    });
  }

  // The books as the program finds them when it opens the Mandant again.
  Fingerprint Reopened() {
    CloseAll();
    EXPECT_TRUE(LoadMandant(1));
    RemoveUnfinishedYears(1, CurrentMandant().currentYear);
    EXPECT_TRUE(OpenMainFiles());
    return FingerprintOf(data_.path());
  }

  TempDir saved_;
};

// Cause: the change used to write its steps one by one and delete the moved
// files after the master record already named the new year.
TEST_F(YearChangeCrashTest, KilledChangeLeavesTheOldBooksOrTheNewOnes) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const Fingerprint before = FingerprintOf(data_.path());
  const std::string template_ = saved_ / "root";
  recman::Shutdown();
  fs::copy(data_.path(), template_, fs::copy_options::recursive);

  ASSERT_TRUE(LoadMandant(1));
  ASSERT_TRUE(OpenMainFiles());
  const long linesBefore = JournalLinesOfAllYears();
  KillLoop loop(KillPath::kYearChange);
  // A first change that is not killed counts the file changes to kill at.
  ChildEnd clean = ChangeInChild(loop, 0, 0);
  ASSERT_EQ(clean.status, 0);
  const long ticks = CommitLedger::ticks();
  const Fingerprint after = Reopened();
  const long lines = JournalLinesOfAllYears() - linesBefore;
  ASSERT_NE(before, after);
  ASSERT_STREQ(CurrentMandant().currentYear, "2027");
  ExpectBothChecksPass();
  ASSERT_GT(ticks, 20);

  // Kill points at random over the whole change, and each of the last
  // ones (a fifth of them), where the commit writes, syncs and deletes its
  // journals.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> point(1, ticks);
  std::vector<long> limits;
  for (long last = std::max(1L, ticks - loop.planned() / 5 + 1); last <= ticks; ++last) limits.push_back(last);
  while (static_cast<int>(limits.size()) < loop.planned()) limits.push_back(point(random));
  for (long limit : limits) {
    if (HasFailure()) break;
    SCOPED_TRACE("killed before file change " + std::to_string(limit) + " of " + std::to_string(ticks));
    Restore(template_);
    ASSERT_TRUE(LoadMandant(1));
    ASSERT_TRUE(OpenMainFiles());
    ChildEnd end = ChangeInChild(loop, limit, lines);
    ASSERT_TRUE(end.killed() || end.status == 0) << "the change ended with " << end.status;
    Fingerprint now = Reopened();
    if (now == before) {
      EXPECT_STREQ(CurrentMandant().currentYear, "2026");
      EXPECT_FALSE(fs::exists(YearDirectory("2027")));
    } else {
      EXPECT_EQ(now, after) << "neither the books before nor those after the change";
    }
    loop.ExpectSound(end, now == before ? BooksState::kOld : BooksState::kNew);
  }
  // The kills fell before and after the commit.
  EXPECT_GT(loop.states(BooksState::kOld), 0);
  EXPECT_GT(loop.states(BooksState::kNew), 0);
}

}  // namespace
}  // namespace talvera::testing
