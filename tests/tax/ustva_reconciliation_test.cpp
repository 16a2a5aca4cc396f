// The VAT reconciliation: groups by the form's Kennzahl, the return's own
// parts beside them, the tax-account sections, and the list.
#include <gtest/gtest.h>

#include "support/golden_report.h"
#include "tax/ustva_fixture.h"
#include "tax/ustva_reconciliation.h"

namespace talvera::testing {
namespace {

TEST(ReconciliationGroups, KeysGroupedByKennzahlWithTheirSums) {
  // Two accounts with 81 and one with 86 give two groups; a key the form
  // lacks is listed apart under its stored key.
  std::vector<ReconciliationAccount> keyed = {{"8400", 51, 81, 100000},
                                              {"8300", 86, 86, 20000},
                                              {"8410", 81, 81, 5050},
                                              {"8500", 33, 0, 7000}};
  UstvaReconciliation rec = BuildReconciliation(keyed, {}, {}, UstvaReturn{});
  ASSERT_EQ(rec.groups.size(), 2u);
  EXPECT_EQ(rec.groups[0].number, 81);
  ASSERT_EQ(rec.groups[0].accounts.size(), 2u);
  EXPECT_EQ(rec.groups[0].accounts[0].account, "8400");
  EXPECT_EQ(rec.groups[0].accounts[1].account, "8410");
  EXPECT_EQ(rec.groups[0].sum, 105050);
  EXPECT_EQ(rec.groups[1].number, 86);
  EXPECT_EQ(rec.groups[1].sum, 20000);
  ASSERT_EQ(rec.unmapped.size(), 1u);
  EXPECT_EQ(rec.unmapped[0].number, 33);
}

TEST(ReconciliationGroups, TaxAccountNamedTwiceIsListedOnceInItsSection) {
  std::vector<TaxAccountPair> pairs = {{"1776", "1576"}, {"1771", "1571"}, {"1776", "1576"}, {"1774", ""}};
  std::vector<ReconciliationAccount> moved = {{"1776", 0, 0, 190000}, {"1771", 0, 0, 7000},
                                              {"1576", 0, 0, -50000}, {"1774", 0, 0, 950}};
  UstvaReconciliation rec = BuildReconciliation({}, pairs, moved, UstvaReturn{});
  ASSERT_EQ(rec.firstTaxAccounts.size(), 3u);
  EXPECT_EQ(rec.firstTaxAccounts[0].account, "1771");
  EXPECT_EQ(rec.firstTaxAccounts[1].account, "1774");
  EXPECT_EQ(rec.firstTaxAccounts[2].account, "1776");
  EXPECT_EQ(rec.firstTaxSum, 197950);
  ASSERT_EQ(rec.secondTaxAccounts.size(), 2u);  // the empty second account is skipped
  EXPECT_EQ(rec.secondTaxSum, -50000);
}

class ReconciliationTest : public UstvaTest {
 protected:
  void SetUp() override {
    OpenMandant("09.12.2026", "2026", "2025");
    BookMarch2026();
  }
};

// Every figure of the return is its group's sum (on the form's side) plus
// the return's own part: the month reconciles line by line.
TEST_F(ReconciliationTest, MarchAgreesWithItsReturnFigureByFigure) {
  UstvaReturn ret = Compute(3, 2026);
  UstvaReconciliation rec;
  std::string error;
  ASSERT_TRUE(ComputeUstvaReconciliation(ret, rec, error)) << error;
  std::map<int, long long> parts;
  for (const ReconciliationPart& p : rec.returnParts) parts[p.kennzahl] = p.Difference();
  for (const ReconciliationGroup& g : rec.groups) {
    const UstvaLine* line = ret.form->Line(g.number);
    ASSERT_NE(line, nullptr) << g.number;
    long long onForm = line->debitPositive ? -g.sum : g.sum;
    auto part = parts.find(g.number);
    EXPECT_EQ(onForm + (part == parts.end() ? 0 : part->second), ret.amounts[g.number]) << "Kennzahl " << g.number;
  }
  // Hand-worked parts: the bases 9.500,50 (81) and 2.000,99 (86) are cut
  // to whole euros; 200,00 of input tax reclassified off 1576 still count
  // in 66 (the list shows it as a debit, like the account).
  std::map<int, long long> expected = {{81, -50}, {86, -99}, {66, 20000}};
  EXPECT_EQ(parts, expected);
  for (const ReconciliationPart& p : rec.returnParts) {
    if (p.kennzahl == 66) {
      EXPECT_EQ(p.ListedDifference(), -20000);
    }
  }
  ASSERT_EQ(rec.unmapped.size(), 1u);
  EXPECT_EQ(rec.unmapped[0].accounts[0].account, "8500");
}

TEST_F(ReconciliationTest, MarchList) {
  UstvaReturn ret = Compute(3, 2026);
  UstvaReconciliation rec;
  std::string error;
  ASSERT_TRUE(ComputeUstvaReconciliation(ret, rec, error)) << error;
  int lines = 0;
  ASSERT_TRUE(BuildReconciliationList(rec, ret.period, {"Muster GmbH", "09.12.2026"}, lines));
  EXPECT_EQ(lines, TheReportBuffer().LineCount());
  ExpectGolden(TALVERA_GOLDEN, "verprobung_2026_03", GoldenText(TheReportBuffer(), 40));
}

// Printed on pages of 20 lines: each page opens with the heading and its
// number, and no sum line opens a page away from its group's last entry.
TEST_F(ReconciliationTest, MarchPrintedOnPages) {
  UstvaReturn ret = Compute(3, 2026);
  UstvaReconciliation rec;
  std::string error;
  ASSERT_TRUE(ComputeUstvaReconciliation(ret, rec, error)) << error;
  int lines = 0;
  ASSERT_TRUE(BuildReconciliationList(rec, ret.period, {"Muster GmbH", "09.12.2026"}, lines, 20));
  std::string text = GoldenText(TheReportBuffer(), 60);
  ExpectGolden(TALVERA_GOLDEN, "verprobung_2026_03_gedruckt", text);
  const std::string pageBreak = "~~~ Seitenwechsel ~~~";
  int pages = 1;
  for (std::size_t at = text.find(pageBreak); at != std::string::npos; at = text.find(pageBreak, at + 1)) {
    ++pages;
    std::size_t heading = text.find("Kennziffer", at);
    ASSERT_NE(heading, std::string::npos);
    std::size_t firstLine = text.find('\n', heading) + 1;
    EXPECT_EQ(text.substr(firstLine, text.find('\n', firstLine) - firstLine).find("Summe:"), std::string::npos)
        << "page " << pages;
  }
  EXPECT_GT(pages, 5);
  char last[24];
  std::snprintf(last, sizeof last, "Seite : %5d", pages);
  EXPECT_NE(text.find(last), std::string::npos) << text;
}

}  // namespace
}  // namespace talvera::testing
