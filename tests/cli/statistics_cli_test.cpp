// talvi-cli's sales statistics and cost evaluations on a Mandant posted
// through talvi-cli itself: the dialogs' choices as options, the messages
// as refusals.
#include "cli/cli_fixture.h"

#include <fstream>
#include <string>
#include <vector>

#include "accounts/account_store.h"
#include "core/layouts/kore.h"

namespace talvera::testing {
namespace {

// True when part occurs anywhere in text, so an empty part always matches.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every test starts from the Mandant and postings built in SetUp, so the expected figures below
// all come from those four CSV lines.
class StatisticsCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // Cost accounting on: the postings keep their cost centres.
    std::ofstream(settings_ / "TALVI.INI", std::ios::app) << "KR=J\n";
    CreateMandant({{"debi", "10000", "Mueller", "Müller KG", "DE", ""},
                   {"debi", "10001", "Gutschr", "Gutschrift AG", "AT", ""},
                   {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""}});
    // The two cost centres are written straight into the Mandant's files, then everything is
    // closed and the Mandant left before talvi-cli runs as a call of its own.
    ASSERT_TRUE(OpenMandant(1));
    namespace k = layouts::kore;
    // One buffer serves both records; InitRecord clears it each turn so nothing of the first
    // centre stays in the second.
    std::vector<char> r(k::kLayout.recordLength);
    // The numbers are given right-aligned in seven characters, as they are put in raw.
    for (auto [number, name] : {std::pair{"    100", "Verwaltung"}, std::pair{"    200", "Vertrieb"}}) {
      layouts::InitRecord(k::kLayout, r.data());
      layouts::SetRawText(r.data(), k::kNumber, number);
      layouts::SetText(r.data(), k::kShortCode, name);
      layouts::SetText(r.data(), k::kName, name);
      ASSERT_TRUE(SaveNewAccount(AccountFile::kKore, r.data(), false));
    }
    CloseAll();
    recman::Shutdown();
    LeaveMandant();
    // Customer 10000 has 1.190,00 of sales; 10001 has 119,00 less a credit note of 357,00, i.e.
    // -238,00. ER1 is 119,00 gross at 19 %, so its net is 100,00 on centres 100 and 200.
    const std::string path = WriteFile("buchungen.csv",
                                       "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung;KoSt1;KoSt2;KoArt\n"
                                       "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;;;;\n"
                                       "04.03.2026;AR2;10001;8400;119,00;;;Rechnung;;;;\n"
                                       "05.03.2026;GS1;10001;8400;-357,00;;;Gutschrift;;;;\n"
                                       "10.03.2026;ER1;4930;70000;119,00;19,00;;Büromaterial;;100;200;fix\n");
    CliResult posted = Run({"buchen", "--mandant", "1", "--csv", path});
    ASSERT_EQ(posted.status, 0) << posted.err;
  }
};

TEST_F(StatisticsCliTest, SalesStatisticsTakeTheDialogsChoices) {
  CliResult r = Run({"auswertung", "umsatzstatistik", "--mandant", "1", "--jahr", "2026", "--periode", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without a minimum the credit-note customer is listed, last.
  const std::size_t mueller = r.out.find("Müller KG"), credit = r.out.find("Gutschrift AG");
  ASSERT_NE(credit, std::string::npos) << r.out;
  EXPECT_LT(mueller, credit) << r.out;
  EXPECT_TRUE(Contains(r.out, "-238,00")) << r.out;
  // 952,00 is the sum of both customers, 1.190,00 + -238,00, and 1.190,00 / 952,00 gives 125 %.
  EXPECT_TRUE(Contains(r.out, "125,00 %")) << r.out;  // 1.190,00 of 952,00

  // Gutschrift AG falls below the minimum of 0,00 and is also in AT, not DE; the header repeats
  // both choices.
  r = Run({"auswertung", "umsatzstatistik", "--mandant", "1", "--jahr", "2026", "--periode", "Q1", "--mindestumsatz",
           "0,00", "--land", "DE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Contains(r.out, "Gutschrift AG")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Mindestumsatz: 0,00   Land: DE")) << r.out;

  // With --kreditoren only the vendor's ER1 counts, shown as its 119,00.
  r = Run({"auswertung", "umsatzstatistik", "--mandant", "1", "--jahr", "2026", "--periode", "3", "--kreditoren"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Umsatzstatistik Kreditoren")) << r.out;
  EXPECT_TRUE(Contains(r.out, "119,00")) << r.out;
}

// Each evaluation is called as auswertung with the case's words plus --mandant 1.
TEST_F(StatisticsCliTest, CostEvaluations) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  } cases[] = {
      {{"kostenstellen", "--kuerzel"}, {"Anzahl Kostenstellen:  2"}},
      {{"kostensalden", "--jahr", "2026", "--periode", "Q1"}, {"Kostensalden 1. Quartal 2026", "Summe:        200,00"}},
      {{"kostenjournal", "--von", "01.03.2026", "--bis", "31.03.2026"}, {"ER1", "100,00"}},
      {{"kostenaufteilung", "--jahr", "2026", "--periode", "3", "--kostenstelle", "200", "--alle-guv-konten"},
       {"Kostenaufteilung KoSt. 200, \"Vertrieb\"", "Bürobedarf"}},
  };
  // 200,00 in the balances is twice the net 100,00 of ER1, once for each of its two centres.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"auswertung"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--mandant", "1"});
    CliResult r = Run(args);
    SCOPED_TRACE(c.args.front());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& s : c.shown) EXPECT_TRUE(Contains(r.out, s)) << s << "\n" << r.out;
    // Every cost figure must come from the net amount, never the gross 119,00 of ER1.
    EXPECT_FALSE(Contains(r.out, "119,00")) << "the gross amount reached a cost figure:\n" << r.out;
  }
}

// Status 2 is for options that are not understood or that clash, and 1 for a refusal with the
// program's message. Period 4 has no postings at all, and 99.999,00 is above every customer's
// sales.
TEST_F(StatisticsCliTest, RefusalsNameTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;
  } cases[] = {
      {{"umsatzstatistik", "--periode", "3", "--mindestumsatz", "99.999,00"}, 1, "geforderten Bedingungen"},
      {{"umsatzstatistik", "--periode", "3", "--mindestumsatz", "viel"}, 2, "--mindestumsatz"},
      {{"umsatzstatistik", "--periode", "3", "--debitoren", "--kreditoren"}, 2, "schließen einander aus"},
      {{"kostenjournal", "--periode", "4"}, 1, "keine bebuchten Kostenstellen"},
      {{"kostenaufteilung", "--periode", "4"}, 1, "keine bebuchten Kostenstellen"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"auswertung"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // --jahr 2026 is added to each case, so the refusals come only from the options of the case.
    args.insert(args.end(), {"--mandant", "1", "--jahr", "2026"});
    CliResult r = Run(args);
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.error)) << r.err;
  }
}

}  // namespace
}  // namespace talvera::testing
