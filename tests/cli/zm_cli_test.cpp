// The EC sales list of a hand-worked quarter from the command line: the
// list and the portal's file hold the tax-free EU supplies, triangular
// deals and services per VAT id and kind, net of the credit note, and
// nothing else.
#include "cli/cli_fixture.h"
#include "support/golden_report.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", "DE987654321"},
    {"debi", "10100", "Wien", "Wiener Handel GmbH", "AT", "ATU12345678"},
    {"debi", "10101", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
    {"debi", "10102", "Lumiere", "Lumière SARL", "FR", "FR12345678901"},
};

// 8125 intra-EU supplies (41), 8130 triangular deals (42), 8336 services
// taxed in the customer's state (21), 8400 domestic sales at 19 %.
//   ATU12345678  L  5.000,00 − 400,50 credit note = 4.599,50 → 4599
//   NL123456789B01 D  2.300,00                              → 2300
//   NL123456789B01 L  1.000,00 and S 500,00 of one split invoice
//   FR12345678901  S  1.200,99                              → 1200
// Not listed: the domestic sale with VAT to the Austrian customer, the
// supply to the German customer with a VAT id, and April's supply.
const char kQuarter[] =
    "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n"
    "15.01.2026;AR2001;10100;8125;5.000,00;;;Lieferung Wien;\n"
    "10.02.2026;AR2002;10101;8130;2.300,00;;;Dreiecksgeschäft;\n"
    "20.02.2026;GS2001;8125;10100;400,50;;;Gutschrift Wien;\n"
    "05.03.2026;AR2003;10102;8336;1.200,99;;;Beratung Paris;\n"
    "12.03.2026;AR2004;10100;8400;1.190,00;19,00;;Inlandsverkauf;\n"
    "18.03.2026;AR2005;10000;8125;900,00;;;Lieferung Inland;\n"
    "25.03.2026;AR2007;10101;8125;1.000,00;;;Lieferung und Montage;s1\n"
    "25.03.2026;AR2007;10101;8336;500,00;;;Lieferung und Montage;s1\n"
    "14.04.2026;AR2006;10100;8125;777,00;;;Lieferung April;\n";

class ZmQuarterTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    CliResult r = Run({"buchen", "--mandant", "1", "--csv", WriteFile("quartal.csv", kQuarter)});
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(ZmQuarterTest, FirstQuarterGivesTheHandWorkedListAndFile) {
  std::string csv = data_ / "zm.csv";
  CliResult r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", "Q1", "--csv", csv,
                     "--text"});
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectGolden(TALVERA_GOLDEN_DIR, "zm_quartal", r.out);
  EXPECT_EQ(ReadWhole(csv),
            "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n"
            "ATU12345678,4599,L\r\nFR12345678901,1200,S\r\nNL123456789B01,2300,D\r\n"
            "NL123456789B01,1000,L\r\nNL123456789B01,500,S\r\n");
  // A month: only February's triangular deal and the credit note.
  r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", "2", "--csv", csv});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWhole(csv),
            "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n"
            "ATU12345678,-400,L\r\nNL123456789B01,2300,D\r\n");
}

// A supply on an ordinary intra-EU revenue account to a Debitor marked for
// triangular deals is listed as one (D); the unmarked customer's stays L.
TEST_F(CliTest, ZmSupplyToMarkedDebitorIsATriangularDeal) {
  CreateMandant({{"debi", "10103", "Roma", "Roma S.r.l.", "IT", "IT12345678901", true},
                 {"debi", "10100", "Wien", "Wiener Handel GmbH", "AT", "ATU12345678"}});
  CliResult r = Run({"buchen", "--mandant", "1", "--csv",
                     WriteFile("jan.csv", "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n"
                                          "12.01.2026;AR3001;10103;8125;1.000,00;;;Lieferung Rom;\n"
                                          "13.01.2026;AR3002;10100;8125;700,00;;;Lieferung Wien;\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string csv = data_ / "zm.csv";
  r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", "1", "--csv", csv});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWhole(csv),
            "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n"
            "ATU12345678,700,L\r\nIT12345678901,1000,D\r\n");
}

// A fiscal year from July: the calendar year 2026 lies half in the fiscal
// year 2025/26 and half in 2026/27. Two year changes later 2025/26 is
// archived; the list of the calendar year still reads its half.
TEST_F(CliTest, ZmCalendarYearReadsTheArchivedFiscalYearItReachesInto) {
  CreateMandant({{"debi", "10100", "Wien", "Wiener Handel GmbH", "AT", "ATU12345678"}}, "2025", 7);
  CliResult r = Run({"buchen", "--mandant", "1", "--csv",
                     WriteFile("feb.csv", "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n"
                                          "10.02.2026;AR4001;10100;8125;1.000,00;;;Lieferung Februar;\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"jahreswechsel", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The year's result leaves the carry-forward account before the next change.
  r = Run({"buchen", "--mandant", "1", "--csv",
           WriteFile("aug.csv", "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n"
                                "01.07.2026;UB1;0869;0860;1.000,00;;;Ergebnisvortrag;\n"
                                "10.08.2026;AR4002;10100;8125;250,00;;;Lieferung August;\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"jahreswechsel", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string csv = data_ / "zm.csv";
  r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", "jahr", "--csv", csv});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadWhole(csv), "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\nATU12345678,1250,L\r\n");
  // The archived half alone: the first quarter.
  r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", "Q1", "--csv", csv});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadWhole(csv), "#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\nATU12345678,1000,L\r\n");
}

TEST_F(ZmQuarterTest, RefusalsSayWhy) {
  const std::string csv = data_ / "x.csv";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"a year not open", {"zm", "--jahr", "2030", "--periode", "Q1"}, "bebuchbaren Geschäftsjahre"},
      {"--csv with another evaluation", {"ustva", "--jahr", "2026", "--periode", "3", "--csv", csv},
       "nur für die Zusammenfassende"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"auswertung", "--mandant", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = Run(args);
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << ": " << r.out << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(csv));
}

}  // namespace
}  // namespace talvera::testing
