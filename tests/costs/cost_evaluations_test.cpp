// The cost evaluations on the statistics Mandant (support/statistics_mandant.h
// holds the bookings and their hand figures): fiscal year 2026/27 from July.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/layouts/bube.h"
#include "core/layouts/kore.h"
#include "core/layouts/sako.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "costs/cost_allocation.h"
#include "costs/cost_centre_lists.h"
#include "costs/cost_journal.h"
#include "posting/cost_centre_amount.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "support/golden_report.h"
#include "support/journal_records.h"
#include "support/statistics_mandant.h"

using namespace talvera;

namespace {

class CostEvaluationsTest : public talvera::testing::StatisticsMandantTest {
 protected:
  // The first and last day of fiscal periods `first`..`last` of 2026/27.
  static void Range(int first, int last, char* from, char* to) {
    MakePeriodDate(from, 1, first, 46);
    MakePeriodDate(to, DaysInPeriod(last, 46), last, 46);
  }

  static std::string Text(int width) { return talvera::testing::GoldenText(TheReportBuffer(), width); }
  static void Expect(const char* golden, const CostReportResult& r, int width) {
    ASSERT_GT(r.lines, 0) << golden << ": message " << r.message;
    EXPECT_EQ(r.lines, TheReportBuffer().LineCount());
    talvera::testing::ExpectGolden(TALVERA_GOLDEN_DIR, golden, Text(width));
  }

  // Overwrites a field of the record `number` of kore with bytes that are
  // no amount.
  static void DamageCostCentre(const char* number) {
    namespace k = layouts::kore;
    char r[k::kLayout.recordLength];
    bool found = false;
    ASSERT_TRUE(GetEqual(r, KeyValue(number, 8), found, MakeFileId(kSlotKore, 0)) && found);
    layouts::SetRawText(r, k::kPeriodAmount.At(0), "kein Betrag");
    ASSERT_TRUE(Update(r, MakeFileId(kSlotKore, 0)));
  }
};

TEST_F(CostEvaluationsTest, ListGoldens) {
  struct Case {
    const char* golden;
    bool byNumber;
    int linesPerPage;
  } cases[] = {{"kostenstellen_nummer", true, 0}, {"kostenstellen_kuerzel_druck", false, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Expect(c.golden, BuildCostCentreList({c.byNumber, c.linesPerPage}), ReportWidth(kReportKostenstellen));
  }
}

// July: ER-1 100,00 each on 100 and 200, the cash sale -200,00 on 100, the
// rent of 28.07. (posted 02.08.) 500,00 on 200. The year adds September's
// 80,00 twice on 300 and the 50,00 to 100 without a P&L account.
TEST_F(CostEvaluationsTest, BalanceGoldens) {
  struct Case {
    const char* golden;
    PeriodSelector selector;
    int first, last;
    bool byNumber;
    int linesPerPage;
  } cases[] = {{"kostensalden_juli", 1, 1, 1, true, 0},
               {"kostensalden_august", 2, 2, 2, true, 0},
               {"kostensalden_jahr_kuerzel_druck", kWholeYear, 1, 12, false, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CostBalanceOptions o;
    o.selector = c.selector;
    Range(c.first, c.last, o.first, o.last);
    o.byNumber = c.byNumber;
    o.linesPerPage = c.linesPerPage;
    Expect(c.golden, BuildCostBalances(o), ReportWidth(kReportKostensalden));
  }
}

TEST_F(CostEvaluationsTest, JournalGoldens) {
  struct Case {
    const char* golden;
    PeriodSelector selector;
    int first, last;
    int linesPerPage;
  } cases[] = {{"kostenjournal_q1", 13, 1, 3, 0}, {"kostenjournal_q1_druck", 13, 1, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CostJournalOptions o;
    o.selector = c.selector;
    Range(c.first, c.last, o.first, o.last);
    o.linesPerPage = c.linesPerPage;
    Expect(c.golden, BuildCostJournal(o), kCostJournalWidth);
  }
}

TEST_F(CostEvaluationsTest, AllocationGoldens) {
  struct Case {
    const char* golden;
    PeriodSelector selector;
    int first, last;
    const char* single;
    bool allCostTypes;
    int linesPerPage;
  } cases[] = {
      {"kostenaufteilung_alle_q1", 13, 1, 3, "", false, 0},
      {"kostenaufteilung_alle_q1_druck", 13, 1, 3, "", false, 40},
      // a cost centre without postings in July: its heads and zero totals
      {"kostenaufteilung_einzeln_300_juli", 1, 1, 1, "300", false, 0},
      {"kostenaufteilung_einzeln_fremd_juli", 1, 1, 1, "999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CostAllocationOptions o;
    o.selector = c.selector;
    Range(c.first, c.last, o.first, o.last);
    o.single = c.single;
    o.allCostTypes = c.allCostTypes;
    o.linesPerPage = c.linesPerPage;
    Expect(c.golden, BuildCostAllocation(o), ReportWidth(kReportKostenaufteilung));
  }
}

// "mit allen GuV-Konten" lists every class-8 Sachkonto of the chart, the
// unposted ones with zeros.
TEST_F(CostEvaluationsTest, AllocationWithAllCostTypesListsUnpostedAccounts) {
  CostAllocationOptions o;
  o.selector = 1;
  Range(1, 1, o.first, o.last);
  o.single = "100";
  const int posted = BuildCostAllocation(o).lines;
  o.allCostTypes = true;
  CostAllocation a;
  ASSERT_EQ(ComputeCostAllocation(o.first, o.last, a), 0);
  EXPECT_EQ(BuildCostAllocation(o).lines, posted + static_cast<int>(a.types.size()) - 2);
}

// Cause: the journal took "the larger of debit and credit", the gross
// 119,00, while the cost centres hold the net 100,00; journal, balances and
// allocation now show the P&L side's net amount alike.
TEST_F(CostEvaluationsTest, GrossExpenseShowsItsNetAmountEverywhere) {
  char first[7], last[7];
  Range(1, 1, first, last);
  CostJournalOptions j;
  j.selector = 1;
  std::memcpy(j.first, first, 7);
  std::memcpy(j.last, last, 7);
  ASSERT_GT(BuildCostJournal(j).lines, 0);
  const std::string journal = Text(kCostJournalWidth);
  const std::size_t er1 = journal.find("ER-1");
  ASSERT_NE(er1, std::string::npos);
  const std::string line = journal.substr(er1, journal.find('\n', er1) - er1);
  EXPECT_NE(line.find("100,00"), std::string::npos) << line;
  EXPECT_EQ(line.find("119,00"), std::string::npos) << line;

  std::vector<CostCentre> centres;
  ASSERT_TRUE(ReadCostCentres(true, centres));
  EXPECT_EQ(CostCentreAmount(centres[0], 1, 1), 10000 - 20000);  // ER-1 less the cash sale
  CostAllocation a;
  ASSERT_EQ(ComputeCostAllocation(first, last, a), 0);
  const int type = static_cast<int>(std::find_if(a.types.begin(), a.types.end(),
                                                 [](const CostType& t) { return t.number == "   4930"; }) -
                                    a.types.begin());
  ASSERT_LT(type, static_cast<int>(a.types.size()));
  EXPECT_EQ(a.At(0, type).fixedDebit, 10000);
  EXPECT_EQ(a.At(1, type).fixedDebit, 10000);
}

// The balances are the engine's postings: per cost centre and document
// month the sum over the journal by the one rule, each named cost centre
// counted (twice when named twice).
TEST_F(CostEvaluationsTest, BalancesEqualTheJournalSummedByTheOneRule) {
  std::map<std::pair<std::string, int>, long long> fromJournal;
  for (const std::vector<char>& r : JournalRecords()) {
    posting::CostCentreAmount c;
    if (!posting::CostCentreAmountOf(r.data(), c)) continue;
    for (const std::string& centre : {c.centre1, c.centre2})
      if (!centre.empty()) fromJournal[{CostCentreShown(centre), c.month}] += c.cents;
  }
  std::vector<CostCentre> centres;
  ASSERT_TRUE(ReadCostCentres(true, centres));
  ASSERT_EQ(centres.size(), 3u);
  for (const CostCentre& c : centres)
    for (int month = 1; month <= 12; ++month) {
      auto it = fromJournal.find({CostCentreShown(c.number), month});
      EXPECT_EQ(c.periods[month - 1], it == fromJournal.end() ? 0 : it->second) << c.number << " " << month;
    }
  // Hand figures: 100 in July -100,00 and September 50,00; 200 in July
  // 600,00 (the rent by its document date); 300 in September 160,00.
  EXPECT_EQ(CostCentreAmount(centres[0], 1, 12), -5000);
  EXPECT_EQ(CostCentreAmount(centres[1], 1, 1), 60000);
  EXPECT_EQ(CostCentreAmount(centres[1], 2, 2), 0);
  EXPECT_EQ(CostCentreAmount(centres[2], 3, 3), 16000);
}

// The edge cases of the allocation: a cost centre named twice counts twice,
// a posting without a P&L account reaches no cost type.
TEST_F(CostEvaluationsTest, AllocationCountsTwiceNamedCentresAndSkipsPostingsWithoutCostType) {
  char first[7], last[7];
  Range(3, 3, first, last);
  CostAllocation a;
  ASSERT_EQ(ComputeCostAllocation(first, last, a), 0);
  ASSERT_EQ(a.centres.size(), 3u);
  long long centre100 = 0, centre300 = 0;
  for (std::size_t t = 0; t < a.types.size(); ++t) {
    const CostCell& c100 = a.At(0, t);
    centre100 += c100.fixedDebit + c100.variableDebit + c100.fixedCredit + c100.variableCredit;
    if (a.types[t].number == "   4930") {
      EXPECT_EQ(a.At(2, t).variableDebit, 16000);
    }
    centre300 += a.At(2, t).variableDebit;
  }
  EXPECT_EQ(centre300, 16000);
  EXPECT_EQ(centre100, 0);  // U-1 (1000 / 1200) is in the journal only
  CostJournalOptions j;
  j.selector = 3;
  std::memcpy(j.first, first, 7);
  std::memcpy(j.last, last, 7);
  ASSERT_GT(BuildCostJournal(j).lines, 0);
  EXPECT_NE(Text(kCostJournalWidth).find("U-1"), std::string::npos);
}

// The messages of the four reports when there is nothing to show or the
// books cannot be read.
TEST_F(CostEvaluationsTest, MessagesWhenNothingToShow) {
  char first[7], last[7];
  Range(5, 5, first, last);  // November: no cost postings
  CostJournalOptions j;
  j.selector = 5;
  std::memcpy(j.first, first, 7);
  std::memcpy(j.last, last, 7);
  EXPECT_EQ(BuildCostJournal(j).message, msg::kNoPostedCostCentres);
  CostAllocationOptions all;
  all.selector = 5;
  std::memcpy(all.first, first, 7);
  std::memcpy(all.last, last, 7);
  EXPECT_EQ(BuildCostAllocation(all).message, msg::kNoPostedCostCentres);
  EXPECT_EQ(TheReportBuffer().LineCount(), 0);

  // No cost types: no Sachkonto of class 8.
  namespace s = layouts::sako;
  char r[s::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, MakeFileId(kSlotSako, 0));
  while (ok && found) {
    if (layouts::GetNumber(r, s::kAccountClass) == 8) {
      layouts::SetNumber(r, s::kAccountClass, 2);
      ASSERT_TRUE(Update(r, MakeFileId(kSlotSako, 0)));
    }
    ok = GetNextFound(r, found, MakeFileId(kSlotSako, 0));
  }
  ASSERT_TRUE(ok);
  EXPECT_EQ(BuildCostAllocation(all).message, msg::kNoCostTypes);
}

TEST_F(CostEvaluationsTest, MessagesWhenTheBooksCannotBeRead) {
  CostBalanceOptions balances;
  Range(1, 12, balances.first, balances.last);
  CostAllocationOptions allocation;
  Range(1, 12, allocation.first, allocation.last);
  CostJournalOptions journal;
  Range(1, 12, journal.first, journal.last);

  // A journal record that names cost centres but holds no amount.
  namespace b = layouts::bube;
  std::vector<std::vector<char>> records = JournalRecords();
  auto er1 = std::find_if(records.begin(), records.end(), [](const std::vector<char>& r) {
    return std::string(layouts::FieldBytes(r.data(), b::kVoucherNo)) == "ER-1" &&
           layouts::GetNumber(r.data(), b::kCostCentreKind) != 0;
  });
  ASSERT_NE(er1, records.end());
  std::vector<char> damaged = *er1;
  layouts::SetRawText(damaged.data(), b::kDebitAmount, "kein Betrag");
  layouts::SetRawText(damaged.data(), b::kCreditAmount, "kein Betrag");
  std::vector<char> current(damaged.size());
  bool found = false;
  ASSERT_TRUE(GetEqual(current.data(), KeyValue(layouts::FieldBytes(damaged.data(), b::kPostingKey), 10), found,
                       MakeFileId(kSlotBube, 0)) &&
              found);
  ASSERT_TRUE(Update(damaged.data(), MakeFileId(kSlotBube, 0)));
  EXPECT_EQ(BuildCostJournal(journal).message, msg::kCostJournalFailed);
  EXPECT_EQ(BuildCostAllocation(allocation).message, msg::kCostAllocationFailed);

  DamageCostCentre("    200");
  EXPECT_EQ(BuildCostCentreList({true, 0}).message, msg::kCostCentreListFailed);
  EXPECT_EQ(BuildCostBalances(balances).message, msg::kCostBalancesFailed);
  EXPECT_EQ(BuildCostAllocation(allocation).message, msg::kCostAllocationFailed);
}

TEST_F(CostEvaluationsTest, NoCostCentres) {
  namespace k = layouts::kore;
  char r[k::kLayout.recordLength];
  bool found = false;
  while (GetFirstFound(r, found, MakeFileId(kSlotKore, 0)) && found) ASSERT_TRUE(Delete(kSlotKore));
  CostBalanceOptions balances;
  Range(1, 12, balances.first, balances.last);
  CostAllocationOptions allocation;
  Range(1, 12, allocation.first, allocation.last);
  EXPECT_EQ(BuildCostCentreList({true, 0}).message, msg::kNoCostCentres);
  EXPECT_EQ(BuildCostBalances(balances).message, msg::kNoCostCentres);
  EXPECT_EQ(BuildCostAllocation(allocation).message, msg::kNoCostCentres);
}

// The chart of the balances: one line per cost centre over the twelve
// months of the fiscal year, July first.
TEST_F(CostEvaluationsTest, BalanceChartByMonth) {
  ReportChart chart = CostBalanceChart();
  ASSERT_EQ(chart.categories.size(), 12u);
  EXPECT_EQ(chart.categories.front(), "Jul");
  EXPECT_EQ(chart.categories[8], "Mär");
  ASSERT_EQ(chart.series.size(), 3u);
  EXPECT_EQ(chart.series[1].name, "200 Vertrieb");
  EXPECT_EQ(chart.series[1].cents[0], 60000);
  EXPECT_EQ(chart.series[2].cents[2], 16000);
}

}  // namespace
