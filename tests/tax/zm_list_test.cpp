// The EC sales list: the period window, which customers and amounts are
// listed, and the portal's import file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/report_buffer.h"
#include "support/golden_report.h"
#include "tax/zm_list.h"

namespace talvera::testing {
namespace {

bool AllOpen(int) { return true; }

TEST(ZmPeriod, ChoicesMapOntoFiscalPeriods) {
  struct Row {
    const char* name;
    int choice, year, startMonth;
    std::vector<ZmPeriodSpan> spans;
    const char* text;
  };
  const Row rows[] = {
      {"month of a calendar fiscal year", 3, 2026, 1, {{2026, 3, 3}}, "März 2026"},
      // The month buttons are the fiscal year's: with a July start the
      // first is July, the seventh the January of the next calendar year.
      {"first fiscal month with a July start", 1, 1997, 7, {{1997, 1, 1}}, "Juli 1997"},
      {"seventh fiscal month with a July start", 7, 1996, 7, {{1996, 7, 7}}, "Januar 1997"},
      {"last fiscal month with a July start", 12, 1996, 7, {{1996, 12, 12}}, "Juni 1997"},
      {"July start, first quarter 1997", kZmFirstQuarter, 1997, 7, {{1996, 7, 9}}, "1. Quartal 1997"},
      {"July start, third quarter", kZmFirstQuarter + 2, 1997, 7, {{1997, 1, 3}}, "3. Quartal 1997"},
      {"quarter across two fiscal years", kZmFirstQuarter, 2026, 2, {{2025, 12, 12}, {2026, 1, 2}},
       "1. Quartal 2026"},
      {"calendar year, July start", kZmCalendarYear, 2026, 7, {{2025, 7, 12}, {2026, 1, 6}},
       "Kalenderjahr 2026"},
      {"calendar year is the fiscal year", kZmCalendarYear, 2026, 1, {{2026, 1, 12}}, "2026"},
  };
  for (const Row& row : rows) {
    ZmPeriod p;
    ASSERT_TRUE(ResolveZmPeriod(row.choice, row.year, row.startMonth, AllOpen, p)) << row.name;
    ASSERT_EQ(p.spans.size(), row.spans.size()) << row.name;
    for (std::size_t i = 0; i < row.spans.size(); ++i) {
      EXPECT_EQ(p.spans[i].fiscalYear, row.spans[i].fiscalYear) << row.name;
      EXPECT_EQ(p.spans[i].firstPeriod, row.spans[i].firstPeriod) << row.name;
      EXPECT_EQ(p.spans[i].lastPeriod, row.spans[i].lastPeriod) << row.name;
    }
    EXPECT_EQ(p.text, row.text) << row.name;
  }
}

TEST(ZmPeriod, RangeInAYearThatIsNotThereCannotBePlaced) {
  ZmPeriod p;
  // A fiscal month lies in the fiscal year entered, even when its calendar
  // month is in the next calendar year.
  EXPECT_FALSE(ResolveZmPeriod(7, 2026, 7, [](int fy) { return fy == 2027; }, p));
  EXPECT_TRUE(ResolveZmPeriod(7, 2026, 7, [](int fy) { return fy == 2026; }, p));
  EXPECT_EQ(p.calendarYear, 2027);
  EXPECT_EQ(p.firstMonth, 1);
  // July start: the third quarter of 2026 lies in the fiscal year 2026/27.
  EXPECT_FALSE(ResolveZmPeriod(kZmFirstQuarter + 2, 2026, 7, [](int fy) { return fy == 2025; }, p));
  // The first quarter lies wholly in the year before (an archive may hold it).
  EXPECT_TRUE(ResolveZmPeriod(kZmFirstQuarter, 2026, 7, [](int fy) { return fy == 2025; }, p));
}

TEST(ZmCustomers, OnlyForeignVatIdsAreListed) {
  struct Row {
    const char* name;
    const char* vatId;
    const char* ownVatId;
    const char* ownCountry;
    bool listed;
  };
  const Row rows[] = {
      {"EU customer", "ATU12345678", "DE123456789", "DE", true},
      {"customer of the own country", "DE987654321", "DE123456789", "DE", false},
      {"no own VAT id: the Mandant's country decides", "DE987654321", "", "DE", false},
      {"no own VAT id, Austrian Mandant", "ATU12345678", "", "AT", false},
      {"no own VAT id, Austrian Mandant, German customer", "DE987654321", "", "AT", true},
      {"lower case and blanks", " nl 123456789B01", "DE123456789", "DE", true},
      {"no VAT id", "", "DE123456789", "DE", false},
  };
  for (const Row& row : rows) EXPECT_EQ(ZmListsVatId(row.vatId, row.ownVatId, row.ownCountry), row.listed) << row.name;
}

// The hand-worked quarter: a supply to Austria (5.000,00, a credit note of
// 400,50 back), a triangular deal to the Netherlands (2.300,00), a § 3a
// service to France (1.200,99), a domestic sale with VAT to the Austrian
// customer (not a ZM kind), a German customer with a VAT id.
std::vector<ZmLine> HandWorkedQuarter() {
  std::vector<ZmCustomer> customers = {{"10100", "ATU12345678", "Wiener Handel GmbH"},
                                       {"10101", "NL123456789B01", "Van Dijk B.V."},
                                       {"10102", "FR12345678901", "Lumière SARL"},
                                       {"10000", "DE987654321", "Müller KG"}};
  std::vector<ZmMovement> movements = {
      {"10100", ZmKindOfKennzahl(41, false), 500000},
      {"10100", ZmKindOfKennzahl(41, false), -40050},  // credit note
      {"10100", ZmKindOfKennzahl(81, false), 100000},  // domestic sale with VAT
      {"10101", ZmKindOfKennzahl(41, true), 230000},   // the Debitor is marked triangular
      {"10102", ZmKindOfKennzahl(21, false), 120099},
      {"10000", ZmKindOfKennzahl(41, false), 90000},   // own country: never listed
  };
  return BuildZmLines(customers, movements, "DE123456789", "DE");
}

TEST(ZmLines, HandWorkedQuarter) {
  std::vector<ZmLine> lines = HandWorkedQuarter();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].vatId, "ATU12345678");
  EXPECT_EQ(lines[0].kind, ZmKind::kSupply);
  EXPECT_EQ(lines[0].net, 459950);
  EXPECT_EQ(lines[1].vatId, "FR12345678901");
  EXPECT_EQ(lines[1].kind, ZmKind::kService);
  EXPECT_EQ(lines[2].vatId, "NL123456789B01");
  EXPECT_EQ(lines[2].kind, ZmKind::kTriangular);
  // Whole euros, cut: 4.599,50 → 4599; 1.200,99 → 1200.
  EXPECT_EQ(ZmCsvText(lines),
            "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n"
            "ATU12345678,4599,L\r\nFR12345678901,1200,S\r\nNL123456789B01,2300,D\r\n");
}

TEST(ZmLines, CreditNoteThatCancelsTheSupplyLeavesNoLine) {
  std::vector<ZmLine> lines = BuildZmLines({{"10100", "ATU12345678", ""}},
                                           {{"10100", ZmKind::kSupply, 1000}, {"10100", ZmKind::kSupply, -1000},
                                            {"10100", ZmKind::kService, -2500}},
                                           "DE123456789", "DE");
  ASSERT_EQ(lines.size(), 1u);  // a correction stays, negative
  EXPECT_EQ(ZmCsvText(lines), "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\nATU12345678,-25,S\r\n");
}

TEST(ZmLines, AmountBeyondNineDigitsIsRefusedNotTruncated) {
  std::vector<ZmLine> lines = {{"ATU12345678", ZmKind::kSupply, 100000000000LL, ""}};
  EXPECT_EQ(ZmCsvText(lines), "");
  std::string error;
  std::string path = (std::filesystem::temp_directory_path() / "zm_too_big.csv").string();
  std::filesystem::remove(path);
  EXPECT_FALSE(WriteZmCsv(path, lines, error));
  EXPECT_NE(error.find("neun Stellen"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Printed, each page opens with the heading and its page number; the
// screen shows the heading once, without a number.
TEST(ZmListPages, PrintedPagesCarryTheHeadingAndTheirNumber) {
  std::vector<ZmLine> lines;
  for (int i = 0; i < 7; ++i) lines.push_back({"ATU1234567" + std::to_string(i), ZmKind::kSupply, 10000 + i, "Kunde"});
  ZmPeriod period;
  ASSERT_TRUE(ResolveZmPeriod(kZmFirstQuarter, 2026, 1, AllOpen, period));
  int count = 0;
  ASSERT_TRUE(BuildZmList(lines, period, {"Muster GmbH", "09.12.2026"}, count));
  std::string screen = GoldenText(TheReportBuffer(), 60);
  EXPECT_EQ(screen.find("Seite"), std::string::npos) << screen;

  // Five heading lines and three entries a page: three pages.
  ASSERT_TRUE(BuildZmList(lines, period, {"Muster GmbH", "09.12.2026"}, count, 8));
  std::string printed = GoldenText(TheReportBuffer(), 120);
  std::istringstream in(printed);
  int pages = 0, entriesOnPage = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Zusammenfassende Meldung vom 09.12.2026") != std::string::npos) {
      ++pages;
      entriesOnPage = 0;
      EXPECT_NE(line.find("Seite :    " + std::to_string(pages)), std::string::npos) << line;
    } else if (line.find("ATU1234567") != std::string::npos) {
      EXPECT_LT(++entriesOnPage, 4) << printed;
    }
  }
  EXPECT_EQ(pages, 3) << printed;
}

TEST(ZmCsvFile, ReplacesOnlyItsOwnEarlierFile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "zm_csv_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "zm.csv").string();
  std::string error;
  ASSERT_TRUE(WriteZmCsv(path, HandWorkedQuarter(), error)) << error;
  ASSERT_TRUE(WriteZmCsv(path, HandWorkedQuarter(), error)) << error;  // an earlier one of ours
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), ZmCsvText(HandWorkedQuarter()));
  // Someone else's file under the name is kept.
  std::string other = (dir / "notes.csv").string();
  std::ofstream(other) << "Kundenliste\n";
  EXPECT_FALSE(WriteZmCsv(other, HandWorkedQuarter(), error));
  EXPECT_NE(error.find("nicht überschrieben"), std::string::npos);
  std::ifstream kept(other);
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "Kundenliste");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvera::testing
