// A month of a small trading company, posted through talvi-cli on a fresh
// SKR 03 Mandant: the trial balance, the journal and the VAT return must
// agree with the figures worked out by hand in month/handel_nord_maerz_2026.md.
#include "cli/cli_fixture.h"
#include "support/golden_report.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson>& kPeople = kMonthPeople;

const std::string kMonth = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";

// The month's reports as talvi-cli prints them.
class MonthReportsTest : public CliTest {};

class MonthTest : public MonthReportsTest {
 protected:
  void SetUp() override {
    MonthReportsTest::SetUp();
    CreateMandant(kPeople);
  }
};

TEST_F(MonthTest, MarchAgreesWithTheHandCalculation) {
  CliResult r = Run({"buchen", "--mandant", "1", "--csv", kMonth});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "37 Buchungen (40 Zeilen) gebucht.\n");
  r = Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"});
  ASSERT_EQ(r.status, 0) << r.err;

  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_saldenliste",
               Report({"saldenliste", "--bis", "31.03.2026", "--arten", "SKD"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_journal", Report({"journal", "--jahr", "2026", "--periode", "3"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_ustva", Report({"ustva", "--jahr", "2026", "--periode", "3"}));
  // The reconciliation lays the accounts beside the same figures: 81 and 86
  // are whole euros already, so nothing but the accounts makes them.
  std::string verprobung = Report({"verprobung", "--jahr", "2026", "--periode", "3"});
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_verprobung", verprobung);
  // Group sums (credit minus debit) of 81, 86, 89, 61 and 66, and the tax
  // accounts' sums, against the return above: 1.573,20 + 136,50 + 950,00
  // output tax, 1.747,10 + 950,00 input tax.
  for (const char* sum : {"Summe:        8.280,00", "Summe:        1.950,00", "Summe:       -5.000,00",
                          "Summe:         -950,00", "Summe:       -1.747,10", "Summe:        2.659,70",
                          "Summe:       -2.697,10"})
    EXPECT_NE(verprobung.find(sum), std::string::npos) << sum;
  EXPECT_EQ(verprobung.find("Umbuchungen, Ist-Versteuerung"), std::string::npos) << verprobung;

  // What the tax office gets: the file for the portal and the Kennzahlen sheet.
  std::string xml = data_ / "ustva.xml", sheet = data_ / "kennzahlen.pdf";
  r = Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", "3", "--xml", xml, "--formular",
           sheet});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadWhole(sheet).substr(0, 4), "%PDF");
  std::string upload = ReadWhole(xml);
  // The Kennzahlen of the hand calculation, as the portal takes them.
  for (const char* field : {"<Kz81>8280</Kz81>", "<Kz86>1950</Kz86>", "<Kz89>5000</Kz89>", "<Kz61>950.00</Kz61>",
                            "<Kz66>1747.10</Kz66>", "<Kz83>-37.40</Kz83>"})
    EXPECT_NE(upload.find(field), std::string::npos) << field << "\n" << upload;

  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out;
}

// The statements of the month from the command line: the P&L's loss is the
// hand calculation's (revenues 1.950 + 8.300 + 80 discounts received =
// 10.330,00 against expenses 22.202,50), and the balance sheet carries the
// same loss and balances.
TEST_F(MonthTest, StatementsOfMarchShowTheHandCalculatedLoss) {
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", kMonth}).status, 0);
  ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
  std::string guv = Report({"guv", "--jahr", "2026", "--periode", "3"});
  std::string bilanz = Report({"bilanz", "--bis", "31.03.2026"});
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_guv", guv);
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_bilanz", bilanz);
  EXPECT_NE(guv.find(" Gewinn/Verlust :                    11.872,50 S"), std::string::npos) << guv;
  // Per a date: the values of its month, the same loss.
  std::string perDate = Report({"guv", "--bis", "31.03.2026"});
  EXPECT_NE(perDate.find(" Gewinn/Verlust :                    11.872,50 S"), std::string::npos) << perDate;
  EXPECT_NE(bilanz.find(" Summe Aktiva                          19.511,20"), std::string::npos) << bilanz;
  EXPECT_NE(bilanz.find(" Summe Passiva                         19.511,20"), std::string::npos) << bilanz;
  EXPECT_NE(bilanz.find("Jahresüb./-fehlbetrag             -11.872,50"), std::string::npos) << bilanz;
  // The BWA of revenues against material: (−10.230 − 13.520) ÷ 13.520 = −175,67 %.
  std::string bwa = Report({"bwa", "--jahr", "2026", "--erste", "guv:1. Umsatz", "--zweite", "guv:5. Material"});
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_bwa", bwa);
  EXPECT_NE(bwa.find(" März           -10.230,00               13.520,00       -175,67 %"), std::string::npos) << bwa;
}

// A service of an EU company under § 13b: the recipient owes its tax
// (Kennzahl 47) and deducts it again (67), so the return owes nothing for it.
TEST_F(MonthTest, ServiceUnderReverseChargeOwesAndDeductsItsTax) {
  std::string csv = WriteFile("13b.csv",
                              "Datum;Beleg;Soll;Haben;Betrag;Text\n"
                              "11.03.2026;ER2005;3123;70002;2.000,00;Beratung § 13b\n");
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", csv}).status, 0);
  std::string xml = data_ / "ustva.xml";
  ASSERT_EQ(Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", "3", "--xml", xml}).status, 0);
  std::string upload = ReadWhole(xml);
  for (const char* field : {"<Kz46>2000</Kz46>", "<Kz47>380.00</Kz47>", "<Kz67>380.00</Kz67>", "<Kz83>0.00</Kz83>"})
    EXPECT_NE(upload.find(field), std::string::npos) << field << "\n" << upload;
}

}  // namespace
}  // namespace talvera::testing

namespace talvera::testing {
namespace {

// The customer payment of 12.03. (1.166,20 less 23,80 discount on AR1001)
// settled through "op zahlung" instead of being posted from the file: the
// trial balance is the hand calculation's all the same, AR1001 leaves the
// open items, and the books check clean.
TEST_F(MonthTest, CustomerPaymentSettledThroughTheOpenItems) {
  std::string withoutPayment = WithoutLinesContaining(ReadWhole(kMonth), {";ZE1001;"});
  CliResult r = Run({"buchen", "--mandant", "1", "--csv", WriteFile("ohne_ze1001.csv", withoutPayment)});
  ASSERT_EQ(r.status, 0) << r.err;

  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Row refused[] = {
      {"unknown voucher", {"--konto", "10000", "--beleg", "AR9999", "--betrag", "1,00"}, 1},
      {"more than the outstanding amount", {"--konto", "10000", "--beleg", "AR1001", "--betrag", "1.190,01"}, 1},
      {"bad amount", {"--konto", "10000", "--beleg", "AR1001", "--betrag", "12x"}, 2},
  };
  for (const Row& row : refused) {
    std::vector<std::string> args = {"op", "zahlung", "--mandant", "1", "--datum", "12.03.2026", "--bank", "1200"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    r = Run(args);
    EXPECT_EQ(r.status, row.status) << row.name << r.err;
    EXPECT_FALSE(r.err.empty()) << row.name;
  }

  r = Run({"op", "zahlung", "--mandant", "1", "--konto", "10000", "--beleg", "AR1001", "--betrag", "1.166,20",
           "--skonto", "23,80", "--datum", "12.03.2026", "--bank", "1200"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Der offene Posten AR1001 ist ausgeglichen.\n");
  r = Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"});
  ASSERT_EQ(r.status, 0) << r.err;

  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_saldenliste",
               Report({"saldenliste", "--bis", "31.03.2026", "--arten", "SKD"}));
  r = Run({"op", "liste", "--mandant", "1", "--debitoren"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("\tAR1001\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\tAR1003\t"), std::string::npos) << r.out;
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
}  // namespace talvera::testing

namespace talvera::testing {
namespace {

// The same month without the screen at all: the Mandant made by "mandant
// anlegen", its customers and vendors read from the text files beside the
// month, the month posted from its CSV. Every report is the hand-worked
// one, byte for byte.
TEST_F(MonthReportsTest, MonthFromTheCommandLineAloneGivesTheHandWorkedReports) {
  MakeCliMandant();
  ASSERT_FALSE(HasFatalFailure());
  struct People {
    const char* kind;
    const char* file;
    const char* says;
  };
  const People people[] = {
      {"debitoren", "handel_nord_debitoren.txt", "2 Zeilen gelesen, 2 übernommen, 0 fehlerhaft.\n"},
      {"kreditoren", "handel_nord_kreditoren.txt", "3 Zeilen gelesen, 3 übernommen, 0 fehlerhaft.\n"},
  };
  for (const People& row : people) {
    // A copy: the import writes its protocol and error file beside the file.
    std::string file = data_ / row.file;
    std::filesystem::copy_file(std::string(TALVERA_MONTH_DIR) + "/" + row.file, file);
    CliResult r = Run({"import", "--mandant", "1", "--art", row.kind, "--datei", file});
    ASSERT_EQ(r.status, 0) << row.kind << ": " << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), row.says) << r.out;
  }
  CliResult r = Run({"buchen", "--mandant", "1", "--csv", kMonth});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "37 Buchungen (40 Zeilen) gebucht.\n");
  ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);

  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_saldenliste",
               Report({"saldenliste", "--bis", "31.03.2026", "--arten", "SKD"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_journal", Report({"journal", "--jahr", "2026", "--periode", "3"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_ustva", Report({"ustva", "--jahr", "2026", "--periode", "3"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_verprobung", Report({"verprobung", "--jahr", "2026", "--periode", "3"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_guv", Report({"guv", "--jahr", "2026", "--periode", "3"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_bilanz", Report({"bilanz", "--bis", "31.03.2026"}));
  ExpectGolden(TALVERA_GOLDEN_DIR, "maerz_bwa",
               Report({"bwa", "--jahr", "2026", "--erste", "guv:1. Umsatz", "--zweite", "guv:5. Material"}));
  EXPECT_EQ(Run({"pruefen", "--mandant", "1"}).status, 0);
}

}  // namespace
}  // namespace talvera::testing
