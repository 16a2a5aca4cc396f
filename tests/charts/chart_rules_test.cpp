// Broken sources must be refused with a message that names the fault, so
// that a wrong key number or a lost account never reaches a template.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/layouts/structure.h"
#include "core/structure_file.h"
#include "tools/chart_builder/chart_rules.h"
#include "tools/chart_builder/ustva_kinds.h"

using namespace talvera::charts;

namespace {

// Throws with the number when no row matches, so a source that lacks the account fails the case
// with that number named.
AccountRow& AccountOf(ChartSource& s, const char* number) {
  auto it = std::find_if(s.accounts.begin(), s.accounts.end(),
                         [&](const AccountRow& a) { return a.number == AccountNumber(number); });
  if (it == s.accounts.end()) throw std::runtime_error(number);
  return *it;
}

// Matches the class and the exact rate text. A record with no rate is found with "".
RateRow& RateOf(ChartSource& s, int rateClass, const char* rate) {
  auto it = std::find_if(s.rates.begin(), s.rates.end(),
                         [&](const RateRow& r) { return r.rateClass == rateClass && r.rate == rate; });
  if (it == s.rates.end()) throw std::runtime_error(rate);
  return *it;
}

// Keeps the first keep rows of the class in source order and erases the rest; keep 0 erases the
// whole class. Because && short-circuits, seen counts only rows of that class. With 8 reduced-rate
// rows and keep 5, the last 3 go.
void EraseRates(ChartSource& s, int rateClass, size_t keep) {
  size_t seen = 0;
  std::erase_if(s.rates, [&](const RateRow& r) { return r.rateClass == rateClass && seen++ >= keep; });
}

// Every rule a prepared chart goes through, on sources already read.
Diagnostics CheckEverything(const ChartDefinition& chart, const ChartSource& s) {
  // Every check appends to d, so one call collects the messages of all rules; the strings label
  // the file each message names.
  Diagnostics d;
  CheckAccounts(s.accounts, "sako", d);
  CheckChartAccounts(chart, s.accounts, "sako", d);
  CheckRates(s.rates, s.accounts, "steke", d);
  CheckTaxKeys(s.accounts, s.rates, "sako", d);
  CheckUstvaKeys(chart, s.accounts, s.rates, "sako", d);
  for (int t = 0; t < kTreeCount; ++t)
    BuildTreeNodes(static_cast<TreeId>(t), s.trees[t], s.accounts, "tree", d);
  return d;
}

// The name becomes the test's name; breakIt changes a source that passes every check.
struct BrokenChart {
  const char* name;
  std::function<void(ChartSource&)> breakIt;
  // The fault message need only contain this text.
  const char* expected;  // part of the message
};

const BrokenChart kBrokenCharts[] = {
    {"TurnoverKeyOnExpenseAccount", [](ChartSource& s) { AccountOf(s, "3400").ustvaKey = 81; },
     "Kennziffer 81 auf Konto 3400"},
    {"StandardRateKeyOnReducedRevenue", [](ChartSource& s) { AccountOf(s, "8300").ustvaKey = 81; },
     "Kennziffer 81 auf Konto 8300"},
    {"InputTaxKeyOnRevenue", [](ChartSource& s) { AccountOf(s, "8400").ustvaKey = 66; },
     "Kennziffer 66 auf Konto 8400"},
    {"OtherRateTaxOnStandardOutputTaxCountsTwice",
     [](ChartSource& s) { AccountOf(s, "1776").ustvaKey = 36; }, "Kennziffer 36 auf Konto 1776"},
    {"InputTaxKeyOnEcInputTaxCountsTwice", [](ChartSource& s) { AccountOf(s, "1572").ustvaKey = 66; },
     "Kennziffer 66 auf Konto 1572"},
    {"StandardAcquisitionAtReducedRate", [](ChartSource& s) { AccountOf(s, "3425").rate = "07,00"; },
     "Kennziffer 89 auf Konto 3425"},
    {"RecipientTaxBaseOnOrdinaryPurchase", [](ChartSource& s) { AccountOf(s, "3400").ustvaKey = 84; },
     "Kennziffer 84 auf Konto 3400"},
    {"RecipientInputTaxKeyOnOrdinaryInputTax",
     [](ChartSource& s) { AccountOf(s, "1576").ustvaKey = 67; }, "Kennziffer 67 auf Konto 1576"},
    {"AcquisitionInputTaxKeyOnRecipientInputTax",
     [](ChartSource& s) { AccountOf(s, "1577").ustvaKey = 61; }, "Kennziffer 61 auf Konto 1577"},
    {"RecipientTaxRecordsMissing", [](ChartSource& s) { EraseRates(s, kReverseChargeRate, 0); },
     "keinen Steuersatz"},
    {"ImportVatKeyOnOtherAccount", [](ChartSource& s) { AccountOf(s, "1571").ustvaKey = 62; },
     "Kennziffer 62 auf Konto 1571"},
    {"KeyTheReturnDoesNotKnow", [](ChartSource& s) { AccountOf(s, "8400").ustvaKey = 22; },
     "kennt die Voranmeldung nicht"},
    {"RevenueAccountWithoutKey", [](ChartSource& s) { AccountOf(s, "8400").ustvaKey = 0; },
     "Erlöskonto"},
    {"OwnRateOnStandardRateAccount", [](ChartSource& s) { AccountOf(s, "8400").rate = "19,00"; },
     "eigenen Satz"},
    {"DuplicateShortCode", [](ChartSource& s) { AccountOf(s, "1010").shortCode = "Kasse"; },
     "Kürzel Kasse doppelt"},
    {"BookingTemplateCodeMissing", [](ChartSource& s) { AccountOf(s, "8400").shortCode = "Erl19"; },
     "Kürzel Erl.vo"},
    {"ChartDefaultMissing",
     [](ChartSource& s) { std::erase_if(s.accounts, [](auto& a) { return a.number == "   0869"; }); },
     "0869 fehlt"},
    {"TaxKeyWithoutRateRecords", [](ChartSource& s) { EraseRates(s, kEcRate, 0); },
     "keinen Steuersatz"},
    {"ReducedRateDatesDifferFromStandard", [](ChartSource& s) { EraseRates(s, kReducedRate, 5); },
     "dieselben Gültigkeitstage"},
    {"OtherRateRecordWithARate",
     [](ChartSource& s) { RateOf(s, kOtherRate, "").rate = "16,00"; },
     "der sonstige keinen"},
    {"TwoEcPairsForOneRateOnOneDay",
     [](ChartSource& s) {
       // A copy of the EC record for 7% with another output account gives the class two records
       // with the same rate and day.
       RateRow twin = RateOf(s, kEcRate, "07,00");
       twin.outputAccount = AccountNumber("1774");
       s.rates.push_back(twin);
     },
     "zwei Sätze derselben Klasse vom selben Tag"},
    {"RateRecordWithMissingTaxAccount",
     [](ChartSource& s) { s.rates.front().outputAccount = AccountNumber("1798"); },
     "Steuerkonto 1798"},
    {"AccountInNoGroup",
     [](ChartSource& s) {
       // The copy gets a new short code so that only the missing tree place is reported, not a
       // duplicate short code.
       AccountRow a = AccountOf(s, "4900");
       a.number = AccountNumber("5555");
       a.shortCode = "Neu";
       s.accounts.push_back(a);
     },
     "Konto 5555 hängt in keiner Gruppe"},
    {"AccountOnTheWrongSide", [](ChartSource& s) { AccountOf(s, "0010").accountClass = kLiability; },
     "Konto 0010 hängt in keiner Gruppe"},
};

class BrokenChartTest : public ::testing::TestWithParam<BrokenChart> {};

// The source is read afresh for each case, so one case's break does not carry into the next.
TEST_P(BrokenChartTest, IsRefusedWithItsFault) {
  const ChartDefinition& skr03 = *ChartByLetter('3');
  ChartSource source;
  Diagnostics read;
  ASSERT_TRUE(ReadChartSource(TALVERA_CHART_SOURCES, skr03.folder, source, read));
  // The clean source must raise no message, so any message found afterwards comes from the break.
  ASSERT_TRUE(CheckEverything(skr03, source).empty());
  GetParam().breakIt(source);
  Diagnostics found = CheckEverything(skr03, source);
  EXPECT_TRUE(found.Mentions(GetParam().expected)) << ::testing::PrintToString(found.lines());
}

// The parameter's name becomes the test's name, so each name must be a valid GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Rules, BrokenChartTest, ::testing::ValuesIn(kBrokenCharts),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenLine {
  const char* name;
  const char* text;
  const char* expected;
};

// The header names ten columns separated by "|"; each broken line is appended as the only data
// line.
const char kAccountHeader[] = "konto | kürzel | bezeichnung | klasse | steuer | satz | erlös | kz | kostenart | av\n";

// A valid line has ten fields, ending in two empty ones. "MissingColumn" drops the final separator
// and leaves nine.
const BrokenLine kBrokenAccountLines[] = {
    {"NameTooLong", "8400 | Erl | Erlöse aus Lieferungen 19 % | G | R | | x | 50 | |", "Bezeichnung"},
    {"NameOutsideCodePage", "8400 | Erl | Erlöse Łódź | G | R | | x | 50 | |", "Bezeichnung"},
    {"ShortCodeTooLong", "8400 | Erlöse19 % | Erlöse | G | R | | x | 50 | |", "Kürzel"},
    {"NumberWithLetters", "84A0 | Erl | Erlöse | G | R | | x | 50 | |", "Kontonummer"},
    {"UnknownClass", "8400 | Erl | Erlöse | X | R | | x | 50 | |", "Klasse"},
    {"UnknownTaxKey", "8400 | Erl | Erlöse | G | VX | | x | 50 | |", "Steuerschlüssel"},
    {"KeyNumberAbove100", "8400 | Erl | Erlöse | G | R | | x | 101 | |", "Kennziffer"},
    {"MissingColumn", "8400 | Erl | Erlöse | G | R | | x | 50 |", "10 Spalten"},
};

// A leading number opens a group at that level, "konten" hangs single accounts or a range in the
// group above, and brackets hold attributes.
const BrokenLine kBrokenTreeLines[] = {
    {"LevelSkipped", "1 A\n3 B\n", "Ebene 3 folgt auf Ebene 1"},
    {"AccountsBeforeAnyGroup", "konten 1000\n1 A\n", "vor der ersten Gruppe"},
    {"UnknownAttribute", "1 A [kursiv]\n", "unbekanntes Attribut"},
    {"GroupTextTooLong", "1 Sonstige betriebliche Aufwendungen\n", "Gruppenbezeichnung"},
    {"RangeBackwards", "1 A\nkonten 1999-1000\n", "Spanne"},
    {"UnknownLine", "gruppe A\n", "beginnt nicht"},
    {"AccountsInAComputedLine", "1 A\nkonten 4000\n1 Summe [fett summe]\nkonten 4010\n", "gerechnete Zeile"},
};

class BrokenLineTest : public ::testing::TestWithParam<BrokenLine> {};

TEST_P(BrokenLineTest, AccountLineIsRefused) {
  std::vector<AccountRow> rows;
  Diagnostics d;
  ParseAccounts(std::string(kAccountHeader) + GetParam().text, "sako", rows, d);
  // A refused line yields no row at all.
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(d.Mentions(GetParam().expected)) << ::testing::PrintToString(d.lines());
}

INSTANTIATE_TEST_SUITE_P(Accounts, BrokenLineTest, ::testing::ValuesIn(kBrokenAccountLines),
                         [](const auto& info) { return std::string(info.param.name); });

class BrokenTreeLineTest : public ::testing::TestWithParam<BrokenLine> {};

TEST_P(BrokenTreeLineTest, TreeLineIsRefused) {
  std::vector<TreeLine> lines;
  Diagnostics d;
  ParseTree(GetParam().text, "guvauf", lines, d);
  // Only the message is checked, not which tree lines were kept.
  EXPECT_TRUE(d.Mentions(GetParam().expected)) << ::testing::PrintToString(d.lines());
}

INSTANTIATE_TEST_SUITE_P(Trees, BrokenTreeLineTest, ::testing::ValuesIn(kBrokenTreeLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Placement rules that need accounts: overlapping ranges, alternatives in
// the P&L, and a single number that wins over a range.
TEST(TreePlacement, RangesSinglesAndAlternatives) {
  // Two P&L accounts and one asset account, enough for the range, single and alternative rules.
  std::vector<AccountRow> accounts(3);
  accounts[0].number = AccountNumber("4000"), accounts[0].accountClass = kProfitAndLoss;
  accounts[1].number = AccountNumber("4010"), accounts[1].accountClass = kProfitAndLoss;
  accounts[2].number = AccountNumber("1200"), accounts[2].accountClass = kAsset;
  // Parsing and building both report into the same d.
  auto build = [&](const char* text, TreeId tree, Diagnostics& d) {
    std::vector<TreeLine> lines;
    ParseTree(text, "t", lines, d);
    return BuildTreeNodes(tree, lines, accounts, "t", d);
  };

  Diagnostics overlap;
  // Among the three accounts, only 4010 lies in both 4000-4010 and 4005-4099, so it alone is
  // named.
  build("1 A\nkonten 4000-4010\n1 B\nkonten 4005-4099\n", kProfitAndLossTree, overlap);
  EXPECT_TRUE(overlap.Mentions("4010 liegt in zwei Spannen"));

  Diagnostics alternative;
  // The asset account 1200 is named as an alternative in the P&L tree, which the rules allow only
  // in the balance sheet.
  build("1 A\nkonten 4000-4099\nausweich 1200\n", kProfitAndLossTree, alternative);
  EXPECT_TRUE(alternative.Mentions("nur in der Bilanz"));

  Diagnostics fine;
  // 4010 lies in A's range but is also named alone under B; S is a computed line.
  talvera::StructureTree tree = build("1 A\nkonten 4000-4099\n2 B [fett]\nkonten 4010\n1 S [fett summe]\n",
                                      kProfitAndLossTree, fine);
  ASSERT_TRUE(fine.empty()) << ::testing::PrintToString(fine.lines());
  // Header, A, leaf 4000, B, leaf 4010: 4010 went to B although A's range
  // covers it; then the computed line S with its attribute bit.
  std::vector<talvera::StructureRecord> nodes = talvera::StructureRecords(tree);
  // Header, A, 4000, B, 4010 and S make six nodes.
  ASSERT_EQ(nodes.size(), 6u);
  // The level and the attribute bits share one word: level 1 with the bold and sum-above bits.
  EXPECT_EQ(nodes[5].levelWord, talvera::layouts::structure::LevelWord(1, kBold | kSumAbove));
  EXPECT_EQ(nodes[2].label, AccountNumber("4000"));
  EXPECT_EQ(nodes[3].label, "B");
  EXPECT_EQ(nodes[3].levelWord, talvera::layouts::structure::LevelWord(2, kBold));
  EXPECT_EQ(nodes[4].label, AccountNumber("4010"));
}

}  // namespace
