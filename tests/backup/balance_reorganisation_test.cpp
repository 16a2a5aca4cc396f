// The balance reorganisation against deliberately corrupted totals: the
// journal is the truth, the consistency checks are the oracle.
#include "backup/balance_reorganisation.h"
#include "backup/year_backup.h"
#include "backup_fixture.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "posting/books_check.h"
#include "posting/invariants.h"

namespace talvera::testing {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;
namespace kore = layouts::kore;

class BalanceReorganisationTest : public BackupTest {
 protected:
  // Overwrites one amount field of a record of the working year.
  void Corrupt(int slot, const char* key, layouts::Field field, const char* amount) {
    std::vector<char> r(static_cast<std::size_t>(RecordLength(slot) > 0 ? RecordLength(slot) : 1000));
    char number[9];
    std::snprintf(number, sizeof number, "%7s", key);
    bool found = false;
    ASSERT_TRUE(GetEqual(r.data(), KeyValue(number, 8), found, MakeFileId(slot, 0)));
    ASSERT_TRUE(found) << key;
    layouts::SetRawText(r.data(), field, amount);
    ASSERT_TRUE(Update(r.data(), MakeFileId(slot, 0)));
  }

  std::vector<std::string> Findings() {
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckBooks(findings));
    EXPECT_TRUE(SwitchWorkingYear("2026"));
    return findings;
  }

  void CorruptBothYears() {
    for (const char* year : {"2025", "2026"}) {
      ASSERT_TRUE(SwitchWorkingYear(year));
      Corrupt(kSlotSako, "1200", sako::kPeriodDebit.At(2), "000000001,00");
      Corrupt(kSlotSako, "8400", sako::kPeriodCredit.At(2), "000000000,00");
      Corrupt(kSlotDebi, "10000", personal::kPeriodDebit.At(5), "000000999,99");
      Corrupt(kSlotKred, "70000", personal::kClosingCredit, "000000012,34");
      Corrupt(kSlotKore, "100", kore::kPeriodAmount.At(2), "000000000,00");
      Corrupt(kSlotKore, "200", kore::kPeriodAmount.At(7), "000000050,00");
    }
    ASSERT_TRUE(SwitchWorkingYear("2026"));
  }
};

TEST_F(BalanceReorganisationTest, RepairsCorruptedTotalsInBothYears) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  ASSERT_TRUE(Findings().empty());
  const Fingerprint sound = FingerprintOf(data_.path());
  ASSERT_NO_FATAL_FAILURE(CorruptBothYears());
  std::vector<std::string> findings = Findings();
  bool costCentreFound = false;
  for (const std::string& f : findings) costCentreFound = costCentreFound || f.find("Kostenstelle 200") != std::string::npos;
  EXPECT_TRUE(costCentreFound) << "the check does not see the cost centres";

  BalanceRebuildResult r = RebuildBalances({kRebuildAllKinds, true}, nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.accountsChanged, 12);
  for (const std::string& f : Findings()) ADD_FAILURE() << f;
  EXPECT_EQ(FingerprintOf(data_.path()), sound);
  EXPECT_EQ(WorkingYear(), "2026");

  // Sound books: nothing is written.
  EXPECT_EQ(RebuildBalances({kRebuildAllKinds, true}, nullptr).accountsChanged, 0);
}

// The check after a restore reads the journal once for the totals and the
// cost centres together: it must find exactly what the two checks find on
// their own, in the same order, in sound and in corrupted books.
TEST_F(BalanceReorganisationTest, OneJournalPassFindsWhatTheSeparateChecksFind) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  auto separately = [] {
    std::vector<std::string> totals, centres;
    EXPECT_TRUE(CheckTotalsOfYear(totals));
    EXPECT_TRUE(CheckCostCentres(centres));
    totals.insert(totals.end(), centres.begin(), centres.end());
    return totals;
  };
  std::vector<std::string> together;
  ASSERT_TRUE(CheckTotalsAndCostCentres(together));
  EXPECT_TRUE(together.empty());

  ASSERT_NO_FATAL_FAILURE(CorruptBothYears());
  for (const char* year : {"2025", "2026"}) {
    ASSERT_TRUE(SwitchWorkingYear(year));
    together.clear();
    ASSERT_TRUE(CheckTotalsAndCostCentres(together));
    EXPECT_EQ(together, separately()) << year;
    bool account = false, centre = false;
    for (const std::string& f : together) {
      account = account || f.rfind("Konto ", 0) == 0;
      centre = centre || f.rfind("Kostenstelle ", 0) == 0;
    }
    EXPECT_TRUE(account && centre) << year << ": both kinds of findings expected";
  }
}

TEST_F(BalanceReorganisationTest, RebuildsOnlyTheKindsChosen) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  ASSERT_NO_FATAL_FAILURE(CorruptBothYears());
  struct Row {
    const char* name;
    unsigned kinds;
    bool previousYear;
    int changed;
  } rows[] = {
      {"cost centres of the working year", kRebuildCostCentres, false, 2},
      {"Sachkonten, also in the previous year", kRebuildSachkonten, true, 4},
      {"Kreditoren and Debitoren of the working year", kRebuildKreditoren | kRebuildDebitoren, false, 2},
  };
  for (const Row& row : rows) EXPECT_EQ(RebuildBalances({row.kinds, row.previousYear}, nullptr).accountsChanged, row.changed) << row.name;
}

// The restore takes the journal's sums from the saved database while it is
// still being checked and compares them once it is the year's: what it
// reports must be exactly what the check of the restored year finds.
TEST_F(BalanceReorganisationTest, RestoreNamesTheTotalsTheSavedYearHeldWrong) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  ASSERT_NO_FATAL_FAILURE(CorruptBothYears());
  TempDir target;
  ASSERT_EQ(BackupYear({target.path(), "2026", {}, FreeSpace}, nullptr), BackupOutcome::kDone);
  ASSERT_TRUE(RebuildBalances({kRebuildAllKinds, false}, nullptr).ok);

  RestoreOutcome restored = RestoreYear({target.path(), {}}, nullptr);
  ASSERT_EQ(restored.status, BackupOutcome::kDone);
  EXPECT_TRUE(restored.balancesStale);
  ASSERT_TRUE(SwitchWorkingYear("2026"));
  std::vector<std::string> expected;
  ASSERT_TRUE(CheckTotalsAndCostCentres(expected));
  ASSERT_FALSE(expected.empty());
  for (std::string& e : expected) e = "Jahr 2026: " + e;
  EXPECT_EQ(restored.disagreements, expected);
}

// Cause: the rebuild brought only the carry-forward posting of the
// following year in line, not its account records, so after restoring an
// older backup of the previous year the previous-year figures and opening
// balances of the current year stayed those of the books replaced.
TEST_F(BalanceReorganisationTest, CarriedFiguresFollowARestoredPreviousYear) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  TempDir target;
  ASSERT_EQ(BackupYear({target.path(), "2025", {}, FreeSpace}, nullptr), BackupOutcome::kDone);
  // Late postings into the previous year, carried into the current one.
  ASSERT_TRUE(SwitchWorkingYear("2025"));
  ASSERT_TRUE(Booking("200345").Line("4210", S, "1200", S, "000000300,00").CostCentres("    100", "").Post());
  ASSERT_TRUE(Booking("200345").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00").Post());
  ASSERT_TRUE(SwitchWorkingYear("2026"));
  ASSERT_TRUE(Findings().empty());

  RestoreOutcome restored = RestoreYear({target.path(), {}}, nullptr);
  ASSERT_EQ(restored.status, BackupOutcome::kDone);
  EXPECT_TRUE(restored.balancesStale);
  ASSERT_FALSE(Findings().empty());

  ASSERT_TRUE(RebuildBalances({kRebuildAllKinds, true}, nullptr).ok);
  for (const std::string& f : Findings()) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace talvera::testing
