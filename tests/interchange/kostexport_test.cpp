// The cost export on the small posting Mandant (cost centres 100 and 200):
// the cost journal's amounts by the one cost rule, its exported marks, the
// cost types, the table and the kept old file.
#include "interchange/kostexport.h"

#include <filesystem>

#include "core/layouts/sako.h"
#include "posting/batch_fixture.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;
using interchange::CostExportKind;
using interchange::CostExportRequest;
using interchange::ExportCosts;

class KostexportTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // An expense of 119,00 gross at 19 % on cost centre 100, variable; a
    // revenue of 238,00 gross on 200, and a credit note of it.
    Booking expense("150346", "Büro", "K-1");
    expense.Line("4930", 2, "1200", 2, "000000119,00", "000000100,00", 2, 34, "19,00").CostCentres("    100", "", 2);
    ASSERT_TRUE(expense.Post());
    Booking revenue("160346", "Verkauf", "K-2");
    revenue.Line("1200", 2, "8400", 2, "000000238,00", "000000200,00", 1, 2, "19,00").CostCentres("    200", "");
    ASSERT_TRUE(revenue.Post());
    Booking credit("170346", "Gutschrift", "K-3");
    credit.Line("1200", 2, "8400", 2, "000000119-00", "000000100-00", 1, 2, "19,00").CostCentres("    200", "");
    ASSERT_TRUE(credit.Post());
  }
  CostExportRequest Request(CostExportKind kind) {
    CostExportRequest r;
    r.kind = kind;
    r.path = data_ / "KOSTEN.TXT";
    r.period = 3;
    return r;
  }
};

TEST_F(KostexportTest, CostJournalWritesTheNetAmountAndMarksWhatItWrote) {
  CostExportRequest r = Request(CostExportKind::kJournal);
  r.onlyNew = true;
  long lines = 0;
  ASSERT_EQ(ExportCosts(r, &lines), 133);
  EXPECT_EQ(lines, 3);
  // Net amounts, revenue negative and its credit note positive, compared as
  // numbers: "-200,00" is the smaller amount, not the text that sorts last.
  EXPECT_EQ(Read(r.path),
            "Kostenart;Belegdatum;Belegnr.;KoSt.1;KoSt.2;Betrag;F/V\r\n"
            "4930;15.03.2026;K-1;100;;100,00;V\r\n"
            "8400;16.03.2026;K-2;200;;-200,00;F\r\n"
            "8400;17.03.2026;K-3;200;;100,00;F\r\n");
  // Marked: only new postings finds none now, and the old file is kept.
  EXPECT_EQ(ExportCosts(r), 527);
  EXPECT_FALSE(fs::exists(data_ / "KOSTEN.bak"));
  r.onlyNew = false;
  r.separator = '\t';
  ASSERT_EQ(ExportCosts(r), 133);
  EXPECT_TRUE(fs::exists(data_ / "KOSTEN.bak"));
  EXPECT_EQ(Read(r.path).substr(0, 20), "Kostenart\tBelegdatum");
}

TEST_F(KostexportTest, TableSumsEachCostTypeByCostCentre) {
  CostExportRequest r = Request(CostExportKind::kTable);
  r.allPnlAccounts = true;
  r.onlyPostedCentres = true;
  ASSERT_EQ(ExportCosts(r), 133);
  std::string text = Read(r.path);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Kostenart;Zeitraum;100;200");
  EXPECT_NE(text.find("\r\n4930;3;100,00;0,00\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n8400;3;0,00;-100,00\r\n"), std::string::npos) << text;
}

TEST_F(KostexportTest, CostTypesSumDebitMinusCreditOfTheChosenPeriods) {
  // 4930 made a cost type: its net expense of March.
  std::vector<char> account(layouts::sako::kLayout.recordLength);
  bool found = false;
  ASSERT_TRUE(GetEqual(account.data(), KeyValue("   4930", 8), found, MakeFileId(kSlotSako, 0)) && found);
  layouts::SetNumber(account.data(), layouts::sako::kCostType, 1);
  ASSERT_TRUE(Update(account.data(), MakeFileId(kSlotSako, 0)));
  CostExportRequest r = Request(CostExportKind::kCostTypes);
  ASSERT_EQ(ExportCosts(r), 133);
  std::string text = Read(r.path);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Kostenart;Bezeichnung;Zeitraum;Betrag");
  std::size_t line = text.find("\r\n4930;");
  ASSERT_NE(line, std::string::npos) << text;
  std::string row = text.substr(line + 2, text.find("\r\n", line + 2) - line - 2);
  EXPECT_EQ(row.substr(row.size() - 9), ";3;100,00") << row;
}

TEST_F(KostexportTest, NothingToExportSaysWhy) {
  CostExportRequest r = Request(CostExportKind::kJournal);
  r.period = 5;
  EXPECT_EQ(ExportCosts(r), 744);
  EXPECT_FALSE(fs::exists(r.path));
}

}  // namespace
}  // namespace talvera::testing
