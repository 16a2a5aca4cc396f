// A year of a small trading company through talvi-cli alone, from "mandant
// anlegen" to the archive on a fresh data root: every figure is the one
// worked out by hand in month/handel_nord_jahr_2026.md.
#include <filesystem>

#include "cli/cli_fixture.h"
#include "cli/year_returns.h"
#include "support/golden_report.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

std::string MonthFile(const char* name) { return std::string(TALVERA_MONTH_DIR) + "/" + name; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The transfer file needs the IBANs of the vendors it pays.
const std::pair<const char*, const char*> kVendorIbans[] = {{"70000", "DE89370400440532013000"},
                                                            {"70001", "NL91ABNA0417164300"}};

class YearTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ::setenv("TALVERA_TODAY", "31.12.2026", 1);
    ResetDayToday();
  }

  void PointAt(const std::string& root) {
    std::ofstream(settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << root << "\nLand=DE\n";
  }

  CliResult Post(const std::string& csv) {
    CliResult r = Run({"buchen", "--mandant", "1", "--csv", csv});
    EXPECT_EQ(r.status, 0) << csv << "\n" << r.err;
    return r;
  }

  // The bank account's connection as the bank administration keeps it,
  // then the vendors' IBANs as a user types them into their accounts.
  void AddBankDetailsOfTheYear() {
    CliResult bank = Run({"banken", "anlegen", "--mandant", "1", "--konto", "1200", "--blz", "50010517", "--kontonr",
                          "5407324931", "--name", "Nordbank", "--iban", "DE44500105175407324931"});
    ASSERT_EQ(bank.status, 0) << bank.err;
    for (auto [account, iban] : kVendorIbans) {
      CliResult r = Run({"bankverbindung", "--mandant", "1", "--konto", account, "--iban", iban});
      ASSERT_EQ(r.status, 0) << account << ": " << r.err;
    }
  }

  // Customers and vendors from the text files beside the month, as a user
  // reads them in.
  void ImportPeople() {
    const std::pair<const char*, const char*> files[] = {
        {"debitoren", "handel_nord_debitoren.txt"},
        {"debitoren", "handel_nord_debitoren_jahr.txt"},
        {"kreditoren", "handel_nord_kreditoren.txt"},
    };
    for (const auto& [kind, name] : files) {
      // A copy: the import writes its protocol and error file beside it.
      std::string file = data_ / name;
      fs::copy_file(MonthFile(name), file);
      CliResult r = Run({"import", "--mandant", "1", "--art", kind, "--datei", file});
      ASSERT_EQ(r.status, 0) << name << ": " << r.out << r.err;
      ASSERT_TRUE(Contains(r.out, "0 fehlerhaft")) << name << ": " << r.out;
    }
  }

  // A copy of a month's file without the lines of the given vouchers: their
  // payments are settled against the open items here instead.
  std::string Without(const char* name, const std::vector<std::string>& vouchers) {
    std::vector<std::string> parts;
    for (const std::string& v : vouchers) parts.push_back(";" + v + ";");
    return WriteFile(std::string("ohne_") + name, WithoutLinesContaining(ReadWhole(MonthFile(name)), parts));
  }

  struct Payment {
    const char* account;
    const char* voucher;  // of the item it settles
    const char* amount;
    const char* discount;
    const char* date;
  };
  void Settle(const std::vector<Payment>& payments) {
    for (const Payment& p : payments) {
      std::vector<std::string> args = {"op", "zahlung", "--mandant", "1", "--konto", p.account, "--beleg", p.voucher,
                                       "--betrag", p.amount, "--datum", p.date, "--bank", "1200"};
      if (*p.discount) args.insert(args.end(), {"--skonto", p.discount});
      CliResult r = Run(args);
      ASSERT_EQ(r.status, 0) << p.voucher << ": " << r.err;
      EXPECT_EQ(r.out, "Der offene Posten " + std::string(p.voucher) + " ist ausgeglichen.\n");
    }
  }

  // January to December of 2026 as a user works through them: the
  // invoices from the files, each payment settled against its item.
  void PostTheYear() {
    Post(MonthFile("handel_nord_jahr_2026.csv"));
    Post(Without("handel_nord_maerz_2026.csv", {"ZE1001", "ZA2001", "ZE1002", "ZA2003", "ZA2004", "ZE1003"}));
    ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
    ASSERT_NO_FATAL_FAILURE(Settle({
        {"10000", "AR1001", "1.166,20", "23,80", "12.03.2026"},
        {"70000", "ER2001", "4.664,80", "95,20", "13.03.2026"},
        {"10001", "AR1002", "2.380,00", "", "25.03.2026"},
        {"70000", "ER2003", "856,00", "", "27.03.2026"},
        {"70001", "ER2004", "5.000,00", "", "28.03.2026"},
        {"10000", "AR1005", "535,00", "", "31.03.2026"},
        {"10003", "AR1011", "2.332,40", "47,60", "20.04.2026"},  // within ten days, less 2 %
        {"10002", "AR1010", "4.000,00", "", "20.05.2026"},
        {"70002", "ER2005", "2.000,00", "", "28.05.2026"},
        {"10001", "AR1013", "1.070,00", "", "25.07.2026"},
    }));

    // Every vendor item due by the end of October goes out in one transfer
    // file, executed on 16.11.
    CliResult r = Run({"sepa", "vorschlag", "--mandant", "1", "--bank", "1200", "--bis", "31.10.2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "8 Überweisungsaufträge angelegt.")) << r.out;
    std::string bank = data_ / "bank";
    fs::create_directories(bank);
    r = Run({"sepa", "export", "--mandant", "1", "--bank", "1200", "--ziel", bank, "--datum", "16.11.2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    sepaFile_ = ReadWhole(r.out.substr(0, r.out.find('\n')));

    // November's statement: Weber's payment of AR1014 less the 2 % it is
    // entitled to, Müller's three invoices, and the transfers of the file,
    // each found by its voucher.
    r = Run({"kontoauszug", "--mandant", "1", "--bank", "1200", "--datei",
             MonthFile("handel_nord_november_2026.camt053.xml"), "--buchen"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "") << "the statement's balances are the books'";
    EXPECT_TRUE(Contains(r.out, "Übernommen: 12 mit offenen Posten ausgeglichen, 0 auf das Verrechnungskonto; "
                                "0 bereits früher übernommen, 0 nicht übernommen."))
        << r.out;

    // December: the wholesaler was paid by the transfer file already.
    Post(Without("handel_nord_dezember_2026.csv", {"ZE1004", "ZA2005"}));
    ASSERT_NO_FATAL_FAILURE(Settle({
        {"10001", "AR1006", "1.070,00", "", "15.12.2026"},
        {"10001", "AR1004", "3.570,00", "", "15.12.2026"},
        {"10001", "AR1009", "428,00", "", "15.12.2026"},
    }));
  }

  std::string sepaFile_;
};

TEST_F(YearTest, YearFromTheCommandLineAgreesWithTheHandCalculation) {
  MakeCliMandant();
  ASSERT_NO_FATAL_FAILURE(ImportPeople());
  ASSERT_NO_FATAL_FAILURE(AddBankDetailsOfTheYear());
  ASSERT_NO_FATAL_FAILURE(PostTheYear());

  // The transfer file: the eight vendor items due by 31.10., 11.829,00.
  EXPECT_TRUE(Contains(sepaFile_, "<NbOfTxs>8</NbOfTxs>")) << sepaFile_;
  EXPECT_TRUE(Contains(sepaFile_, "<CtrlSum>11829.00</CtrlSum>")) << sepaFile_;
  EXPECT_TRUE(Contains(sepaFile_, "<IBAN>NL91ABNA0417164300</IBAN>")) << sepaFile_;
  // Every item settled but Lumière's September supply.
  CliResult r = Run({"op", "liste", "--mandant", "1"});
  EXPECT_EQ(r.out,
            "Konto\tBeleg\tFällig\tBetrag\tAusstand\tMahnstufe\n"
            "10002\tAR1015\t04.10.2026\t2.500,00\t2.500,00\t0\n"
            "OP-Summe\t\t\t\t2.500,00\n");

  ExpectGolden(TALVERA_GOLDEN_DIR, "jahr_saldenliste", Report({"saldenliste", "--bis", "31.12.2026", "--arten", "SKD"}));
  std::string guv = Report({"guv", "--jahr", "2026", "--periode", "jahr"});
  std::string bilanz = Report({"bilanz", "--bis", "31.12.2026"});
  ExpectGolden(TALVERA_GOLDEN_DIR, "jahr_guv", guv);
  ExpectGolden(TALVERA_GOLDEN_DIR, "jahr_bilanz", bilanz);
  EXPECT_TRUE(Contains(guv, " Gewinn/Verlust :                    14.435,00 S")) << guv;
  EXPECT_TRUE(Contains(bilanz, " Summe Aktiva                          14.664,70")) << bilanz;
  EXPECT_TRUE(Contains(bilanz, " Summe Passiva                         14.664,70")) << bilanz;

  for (const MonthReturn& row : kYearReturns) {
    std::string xml = data_ / "ustva.xml";
    r = Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", std::to_string(row.month),
             "--xml", xml});
    ASSERT_EQ(r.status, 0) << row.month << ": " << r.err;
    std::string upload = ReadWhole(xml);
    for (const std::string& field : row.fields) EXPECT_TRUE(Contains(upload, field)) << row.month << ": " << field;
  }
  // The quarterly EC sales list: Lumière's supplies, nothing in Q1 and Q4.
  for (const auto& [quarter, lines] : kYearZmQuarters) {
    std::string csv = data_ / "zm.csv";
    r = Run({"auswertung", "zm", "--mandant", "1", "--jahr", "2026", "--periode", quarter, "--csv", csv});
    ASSERT_EQ(r.status, 0) << quarter << ": " << r.err;
    EXPECT_EQ(ReadWhole(csv), std::string("#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n") + lines) << quarter;
  }

  // The dunning run of 31.12.: one letter, Lumière's item at level 1.
  std::string letters = data_ / "mahnungen";
  fs::create_directories(letters);
  r = Run({"op", "mahnlauf", "--mandant", "1", "--datum", "31.12.2026", "--ziel", letters});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "10002\tLumière SARL\t1\t1\t2.500,00\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "1 Mahnbrief(e) geschrieben.")) << r.out;
  std::string written = ReadWhole(letters + "/Mahnung-10002-2026-12-31.txt");
  EXPECT_TRUE(Contains(written, "Lumière SARL") && Contains(written, "AR1015")) << written;
  r = Run({"op", "liste", "--mandant", "1", "--debitoren"});
  EXPECT_TRUE(Contains(r.out, "10002\tAR1015\t04.10.2026\t2.500,00\t2.500,00\t1\n")) << r.out;

  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// After the year: the change into 2027, a bill of December found later and
// posted into the old year (its carry-forward moves 2027's openings), the
// old year fixed, handed to the tax adviser and the auditor, and the whole
// Mandant saved and restored on a fresh data root.
TEST_F(YearTest, ClosedYearIsCorrectedFixedExportedAndRestored) {
  MakeCliMandant();
  ASSERT_NO_FATAL_FAILURE(ImportPeople());
  ASSERT_NO_FATAL_FAILURE(AddBankDetailsOfTheYear());
  ASSERT_NO_FATAL_FAILURE(PostTheYear());
  ::setenv("TALVERA_TODAY", "15.01.2027", 1);

  CliResult r = Run({"jahreswechsel", "--mandant", "1", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "davon 14 Saldovortragsbuchungen")) << r.out;
  EXPECT_TRUE(Contains(r.out, "14.435,00 Verlust (Soll)")) << r.out;
  r = Run({"jahreswechsel", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Jahreswechsel durchgeführt: aktuelles Geschäftsjahr 2027, Vorjahr 2026.\n");
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  Post(WriteFile("nachtrag.csv",
                 "Datum;Beleg;Soll;Haben;Betrag;Text\n30.12.2026;ER2014;4930;1200;119,00;Toner Dezember\n"));
  std::string openings = Report({"saldenliste", "--bis", "31.01.2027", "--arten", "SKD"});
  ExpectGolden(TALVERA_GOLDEN_DIR, "jahr_eroeffnung_2027", openings);
  for (const char* line : {"   0869  Gewinn-/Verlustvortrag        14.535,00          0,00  EB-Werte",
                           "   1200  Bank                           4.897,40          0,00  EB-Werte",
                           "   1576  Abziehbare Vorsteuer 19 %      3.997,60          0,00  EB-Werte",
                           "         Summen:                       30.099,70     30.099,70  EB-Werte"})
    EXPECT_TRUE(Contains(openings, line)) << line << "\n" << openings;
  std::string xml = data_ / "ustva.xml";
  r = Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", "12", "--xml", xml});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(ReadWhole(xml), "<Kz66>209.00</Kz66>")) << ReadWhole(xml);
  EXPECT_TRUE(Contains(ReadWhole(xml), "<Kz83>-209.00</Kz83>")) << ReadWhole(xml);

  r = Run({"festschreiben", "--mandant", "1", "--bis", "31.12.2026"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"buchen", "--mandant", "1", "--csv",
           WriteFile("spaet.csv", "Datum;Beleg;Soll;Haben;Betrag;Text\n30.12.2026;ER2015;4930;1200;11,90;Zu spät\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "festgeschriebenen Zeitraum")) << r.err;
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  // EXTF: one row a booking line, 88: the 87 lines of the year (split
  // and discount lines each a row) and the bill of December.
  std::string datev = data_ / "datev";
  fs::create_directories(datev);
  r = Run({"datev", "--mandant", "1", "--von", "01.01.2026", "--bis", "31.12.2026", "--ziel", datev, "--berater",
           "1001", "--datev-mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "88 Buchungszeilen exportiert.")) << r.out;
  std::string extf = ReadWhole(datev + "/EXTF_Buchungsstapel_20260101_20261231.csv");
  EXPECT_EQ(extf.substr(0, 6), "\"EXTF\"");
  EXPECT_TRUE(Contains(extf, "ER2014")) << "the correction is in the old year's batch";
  // Z3: the journal records of 2026, 148: the 88 lines, 57 records on the
  // collective accounts for the lines on personal accounts, and the three
  // reverse-charge records (ER2004, ER2005, ER2011).
  std::string z3 = data_ / "z3";
  fs::create_directories(z3);
  r = Run({"z3", "--mandant", "1", "--jahr", "2026", "--ziel", z3});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "148 Journalsätze des Geschäftsjahres 2026 exportiert.")) << r.out;
  EXPECT_TRUE(fs::exists(z3 + "/index.xml"));

  // Saved, then restored where there was nothing: the same books.
  TempDir usb, fresh;
  r = Run({"sichern", "--mandant", "1", "--ziel", usb.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string archive = usb.path() + "/TALVERA-1-2027-01-15.tar.zst";
  ASSERT_TRUE(fs::exists(archive)) << r.out;
  const std::vector<std::string> lastYear = {"saldenliste", "--jahr", "2026", "--periode", "12", "--arten", "SKD"};
  std::string before = Report(lastYear);
  PointAt(fresh.path());
  r = Run({"zuruecksichern", "--datei", archive});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Report({"saldenliste", "--bis", "31.01.2027", "--arten", "SKD"}), openings);
  EXPECT_EQ(Report(lastYear), before);
  EXPECT_TRUE(Contains(before, "4.897,40")) << before;
}

}  // namespace
}  // namespace talvera::testing
