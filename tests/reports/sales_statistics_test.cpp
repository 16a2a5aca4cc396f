// The sales statistics on the statistics Mandant (support/statistics_mandant.h
// holds the hand figures): fiscal year 2026/27 from July, Q1 = July to
// September.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layouts/personal.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/sales_statistics.h"
#include "support/golden_report.h"
#include "support/statistics_mandant.h"

using namespace talvera;

namespace {

class SalesStatisticsTest : public talvera::testing::StatisticsMandantTest {
 protected:
  // Options for the fiscal periods `first`..`last` of 2026/27.
  SalesStatisticsOptions Periods(int first, int last, AccountKind kind = kDebitor) {
    SalesStatisticsOptions o;
    o.kind = kind;
    MakePeriodDate(o.first, 1, first, 46);
    MakePeriodDate(o.last, DaysInPeriod(last, 46), last, 46);
    return o;
  }

  static std::vector<std::string> Listed(const SalesStatistics& s) {
    std::vector<std::string> numbers;
    for (const SalesEntry& e : s.listed) numbers.push_back(e.number);
    return numbers;
  }
};

struct GoldenCase {
  const char* golden;
  int first, last;
  AccountKind kind;
  const char* minimum;  // nullptr: none entered
  const char* postalArea;
  int linesPerPage;
};

// Q1 with the preset minimum of 0,00; July of the Munich area printed on
// short pages; the Kreditoren of the year without a minimum.
TEST_F(SalesStatisticsTest, Goldens) {
  const GoldenCase cases[] = {
      {"umsatzstatistik_debitoren_q1", 1, 3, kDebitor, "0", "", 0},
      {"umsatzstatistik_debitoren_q1_druck", 1, 3, kDebitor, nullptr, "", 12},
      {"umsatzstatistik_debitoren_juli_plz", 1, 1, kDebitor, nullptr, "80", 0},
      {"umsatzstatistik_kreditoren_jahr", 1, 12, kKreditor, nullptr, "", 0},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.golden);
    SalesStatisticsOptions o = Periods(c.first, c.last, c.kind);
    o.withMinimum = c.minimum != nullptr;
    o.postalArea = c.postalArea;
    o.linesPerPage = c.linesPerPage;
    SalesStatistics s;
    ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
    int lines = BuildSalesStatisticsReport(o, s);
    ASSERT_GT(lines, 0);
    talvera::testing::ExpectGolden(TALVERA_GOLDEN_DIR, c.golden,
                                   talvera::testing::GoldenText(TheReportBuffer(), ReportWidth(kReportUmsatzstatistik)));
  }
}

// Cause: the amount texts were compared as text, where "000000238-00"
// (-238,00) sorts above every positive amount: a Debitor with more credit
// notes than invoices passed every minimum and came first.
TEST_F(SalesStatisticsTest, NegativeTurnoverPassesNoMinimumAndSortsLast) {
  SalesStatisticsOptions o = Periods(1, 3);
  SalesStatistics s;
  ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
  EXPECT_EQ(Listed(s), (std::vector<std::string>{"  10001", "  10002", "  10004", "  10000", "  10003"}));
  EXPECT_EQ(s.listed.back().turnover, -23800);
  o.withMinimum = true;
  o.minimum = 0;
  ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
  EXPECT_EQ(Listed(s), (std::vector<std::string>{"  10001", "  10002", "  10004"}));
}

struct FilterCase {
  const char* name;
  long long minimum;  // -1: none
  const char* country;
  const char* area;
  std::vector<std::string> listed;
};

// Filtered-out accounts still count in the total turnover of Q1 (1.785,00).
TEST_F(SalesStatisticsTest, FiltersKeepTheTotal) {
  const FilterCase cases[] = {
      {"turnover equal to the minimum is not listed", 59500, "", "", {"  10001"}},
      {"minimum below a negative turnover", -30000, "", "", {"  10001", "  10002", "  10004", "  10000", "  10003"}},
      {"country exactly", -1, "A", "", {"  10004"}},
      {"area of two characters is a prefix", -1, "", "80", {"  10001", "  10002"}},
      {"area of four characters", -1, "", "8099", {"  10002"}},
      {"area of five characters compares all five", -1, "", "80331", {"  10001"}},
      {"country and area together", -1, "D", "1", {"  10003"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    SalesStatisticsOptions o = Periods(1, 3);
    o.withMinimum = c.minimum != -1;
    o.minimum = c.minimum;
    o.country = c.country;
    o.postalArea = c.area;
    SalesStatistics s;
    ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
    EXPECT_EQ(Listed(s), c.listed);
    EXPECT_EQ(s.total, 178500);
  }
}

// The periods of a fiscal year that starts in July: Q1 is July to
// September, October is period 4, the year sums all twelve.
TEST_F(SalesStatisticsTest, PeriodsFollowTheFiscalYear) {
  struct Case {
    int first, last;
    long long schmidt, total;
  } cases[] = {{1, 1, 119000, 202300}, {2, 2, 0, -23800}, {1, 3, 119000, 178500}, {4, 4, 11900, 11900},
               {1, 12, 130900, 190400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first * 100 + c.last);
    SalesStatisticsOptions o = Periods(c.first, c.last);
    SalesStatistics s;
    ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
    EXPECT_EQ(s.total, c.total);
    for (const SalesEntry& e : s.listed)
      if (e.number == "  10001") {
        EXPECT_EQ(e.turnover, c.schmidt);
      }
  }
}

TEST(SalesShare, IntegerCentsRoundedHalfAwayFromZero) {
  struct Case {
    long long part, total;
    const char* text;
  } cases[] = {
      {1, 3, "33,33 %"},      {2, 3, "66,67 %"},       {1, 8, "12,50 %"},  {1, 20000, "0,01 %"},
      {1, 40000, "0,00 %"},   {-1, 20000, "-0,01 %"},  {-23800, 178500, "-13,33 %"},
      {202300, 178500, "113,33 %"}, {5, 5, "100,00 %"}, {5, 0, "--- %"},    {5, -10, "--- %"},
  };
  for (const auto& c : cases) EXPECT_EQ(TurnoverShareText(c.part, c.total), c.text) << c.part << "/" << c.total;
}

TEST(SalesPostalArea, PrefixOfTheLengthTyped) {
  struct Case {
    const char* area;
    const char* code;
    bool holds;
  } cases[] = {{"", "80331", true}, {"8", "80331", true}, {"80331", "80331", true}, {"80331", "80332", false},
               {"803311", "80331", false}, {"80", "8", false}, {" 80 ", "80995", true}, {"1", "", false}};
  for (const auto& c : cases) EXPECT_EQ(PostalAreaHolds(c.area, c.code), c.holds) << c.area << " " << c.code;
}

// 725 when no account passes, 727 when the list outgrows what a run may
// keep, 722 when an account cannot be read.
TEST_F(SalesStatisticsTest, FailuresGiveTheirOutcome) {
  SalesStatisticsOptions o = Periods(1, 3);
  SalesStatistics s;
  o.withMinimum = true;
  o.minimum = 1000000;
  EXPECT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kNoAccount);
  o = Periods(1, 3);
  o.entryLimit = 2;
  EXPECT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kTooLarge);
  EXPECT_TRUE(s.listed.empty());

  namespace p = layouts::personal;
  char r[p::kLayout.recordLength];
  bool found = false;
  ASSERT_TRUE(GetEqual(r, KeyValue("  10002", 8), found, MakeFileId(kSlotDebi, 0)) && found);
  layouts::SetRawText(r, p::kPeriodDebit.At(0), "kein Betrag");
  ASSERT_TRUE(Update(r, MakeFileId(kSlotDebi, 0)));
  EXPECT_EQ(ComputeSalesStatistics(Periods(1, 3), s), SalesOutcome::kFailed);
}

// The chart shows the largest turnovers in the list's order.
TEST_F(SalesStatisticsTest, ChartShowsTheLargestTurnovers) {
  SalesStatisticsOptions o = Periods(1, 3);
  SalesStatistics s;
  ASSERT_EQ(ComputeSalesStatistics(o, s), SalesOutcome::kBuilt);
  ReportChart chart = SalesChart(o, s);
  ASSERT_EQ(chart.series.size(), 1u);
  EXPECT_EQ(chart.categories.front(), "10001 Schmidt Bau");
  EXPECT_EQ(chart.series[0].cents, (std::vector<long long>{119000, 59500, 23800, 0, -23800}));
}

}  // namespace
