// talvi-cli sepa on the March of Handel Nord: the vendor items due become
// transfer orders, and the export writes a pain.001 file the schema takes,
// with each vendor's IBAN; nothing is exported twice and nothing is lost.
#include <filesystem>

#include "cli/cli_fixture.h"
#include "payments/schema_check.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson>& kPeople = kMonthPeople;

const std::string kMonth = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";

class SepaCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    if (HasFatalFailure()) return;
    target_ = data_ / "bank";
    std::filesystem::create_directories(target_);
  }

  // The vendors' and the bank account's IBANs.
  void AddIbans(bool vanDijk) {
    AddBankDetails({{"70000", "DE89370400440532013000"}, {"70001", vanDijk ? "NL91ABNA0417164300" : ""}});
  }

  // The month with Van Dijk's invoice left to be paid by transfer: the
  // file pays it by a plain booking.
  std::string MonthWithoutVanDijksPayment() {
    return WriteFile("maerz.csv", WithoutLinesContaining(ReadWhole(kMonth), {"ZA2004"}));
  }

  // One call of talvi-cli: its arguments after the command words, the
  // exit status, and a text on standard output when it runs, on standard
  // error when it is refused.
  struct CallRow {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  };

  // Runs the rows in turn as `command args --mandant 1`; a refused call
  // leaves the books and TALVI.INI as they were.
  void ExpectCalls(const std::vector<std::string>& command, const std::vector<CallRow>& rows) {
    for (const CallRow& row : rows) {
      SCOPED_TRACE(row.name);
      std::vector<std::string> args = command;
      args.insert(args.end(), row.args.begin(), row.args.end());
      args.insert(args.end(), {"--mandant", "1"});
      const auto before = BooksSnapshot(data_.path(), settings_ / "TALVI.INI");
      CliResult r = Run(args);
      EXPECT_EQ(r.status, row.status) << r.err;
      EXPECT_NE((row.status == 0 ? r.out : r.err).find(row.says), std::string::npos) << r.out << r.err;
      if (row.status != 0) {
        EXPECT_EQ(BooksSnapshot(data_.path(), settings_ / "TALVI.INI"), before);
      }
    }
  }

  CliResult Sepa(std::vector<std::string> args) {
    args.insert(args.end(), {"--mandant", "1", "--bank", "1200"});
    return Run(args);
  }

  std::string target_;
};

TEST_F(SepaCliTest, MonthsVendorItemsGoOutAsOneValidCreditTransferFile) {
  AddIbans(true);
  CliResult posted = Run({"buchen", "--mandant", "1", "--csv", MonthWithoutVanDijksPayment()});
  ASSERT_EQ(posted.status, 0) << posted.err;
  CliResult proposed = Sepa({"sepa", "vorschlag", "--bis", "31.03.2026"});
  ASSERT_EQ(proposed.status, 0) << proposed.err;
  EXPECT_NE(proposed.out.find("Überweisungsaufträge angelegt"), std::string::npos) << proposed.out;
  // Proposing again before the bank statement settles the items: each had
  // a second order and would have been paid twice.
  CliResult twice = Sepa({"sepa", "vorschlag", "--bis", "31.03.2026"});
  ASSERT_EQ(twice.status, 0) << twice.err;
  EXPECT_NE(twice.out.find("schon einen Überweisungsauftrag"), std::string::npos) << twice.out;
  EXPECT_EQ(twice.out.find("angelegt"), std::string::npos) << twice.out;

  CliResult exported = Sepa({"sepa", "export", "--ziel", target_, "--datum", "02.04.2026"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string path = exported.out.substr(0, exported.out.find('\n'));
  EXPECT_EQ(path, target_ + "/SEPA-Ueberweisungen-1200-20260331-1.xml");
  const std::string xml = ReadWhole(path);
  EXPECT_EQ(SchemaCheck(xml, "pain.001.001.09.xsd"), 0);
  EXPECT_NE(xml.find("<IBAN>DE89370400440532013000</IBAN>"), std::string::npos);
  EXPECT_NE(xml.find("<IBAN>NL91ABNA0417164300</IBAN>"), std::string::npos);
  EXPECT_NE(xml.find("<Nm>Grosshandel Sued GmbH</Nm>"), std::string::npos) << "umlauts spelt out";
  EXPECT_NE(xml.find("<Dt>2026-04-02</Dt>"), std::string::npos);

  // Exported orders stay listed with their export; a second run has nothing left.
  CliResult listed = Sepa({"sepa", "auftraege"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.find("\toffen\n"), std::string::npos) << listed.out;
  CliResult again = Sepa({"sepa", "export", "--ziel", target_});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("keine offenen Aufträge"), std::string::npos) << again.err;
}

// A script's call: the items due become orders and go out in the file it
// names; a file of that name already there is never replaced.
TEST_F(SepaCliTest, ScriptNamesItsFileAndTheDueItemsBecomeOrdersFirst) {
  AddIbans(true);
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", MonthWithoutVanDijksPayment()}).status, 0);
  const std::string file = target_ + "/maerz.xml";
  CliResult exported = Sepa({"sepa", "--datei", file, "--faellig-bis", "31.03.2026", "--datum", "02.04.2026"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("Überweisungsaufträge angelegt"), std::string::npos) << exported.out;
  const std::string xml = ReadWhole(file);
  EXPECT_EQ(SchemaCheck(xml, "pain.001.001.09.xsd"), 0);
  EXPECT_NE(xml.find("<IBAN>NL91ABNA0417164300</IBAN>"), std::string::npos);
  EXPECT_EQ(Sepa({"sepa", "auftraege"}).out.find("\toffen\n"), std::string::npos);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"file there", {"sepa", "--datei", file, "--faellig-bis", "31.03.2026"}, 1, "gibt es schon"},
      {"directory and file", {"sepa", "export", "--ziel", target_, "--datei", target_ + "/b.xml"}, 2, "--datei"},
      {"debits with proposal", {"sepa", "--datei", target_ + "/c.xml", "--lastschriften", "--faellig-bis", "31.03.2026"},
       2, "--lastschriften"},
  };
  for (const Case& c : cases) {
    CliResult r = Sepa(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_EQ(ReadWhole(file), xml) << "the file of the first export stays as it was";
  EXPECT_FALSE(std::filesystem::exists(target_ + "/c.xml"));
}

TEST_F(SepaCliTest, VendorWithoutIbanStopsTheExportAndKeepsEveryOrderOpen) {
  AddIbans(false);
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", MonthWithoutVanDijksPayment()}).status, 0);
  ASSERT_EQ(Sepa({"sepa", "vorschlag", "--bis", "31.03.2026"}).status, 0);
  CliResult exported = Sepa({"sepa", "export", "--ziel", target_});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("Van Dijk B.V."), std::string::npos) << exported.err;
  EXPECT_TRUE(std::filesystem::is_empty(target_));
  const std::string listed = Sepa({"sepa", "auftraege"}).out;
  EXPECT_NE(listed.find("\toffen\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("exportiert"), std::string::npos) << listed;
}

TEST_F(SepaCliTest, CreditorIdAndMandateAreCheckedBeforeTheyAreKept) {
  const std::vector<CallRow> rows = {
      {"valid id", {"sepa", "glaeubiger-id", "--id", "DE98 ZZZ 0999 9999 999"}, 0, "DE98ZZZ09999999999"},
      {"wrong check digits", {"sepa", "glaeubiger-id", "--id", "DE97ZZZ09999999999"}, 2, "ungültig"},
      {"mandate", {"sepa", "mandat", "--konto", "10000", "--referenz", "M-1", "--unterschrieben", "02.01.2026"}, 0,
       "Mandat M-1"},
      {"no such Debitor", {"sepa", "mandat", "--konto", "10999", "--referenz", "M-2", "--unterschrieben", "02.01.2026"},
       1, "nicht vorhanden"},
      {"no date", {"sepa", "mandat", "--konto", "10000", "--referenz", "M-3", "--unterschrieben", "32.01.2026"}, 2,
       "Ungültiges Datum"},
      // The export would drop the umlaut and send a reference the customer never signed.
      {"reference outside the SEPA set",
       {"sepa", "mandat", "--konto", "10000", "--referenz", "MÄ-4", "--unterschrieben", "02.01.2026"}, 1,
       "Mandatsreferenz"},
  };
  ExpectCalls({}, rows);
}

// Cause: the proposal passed over a vendor's payments booked without
// settling an item, so invoices paid that way were transferred again.
TEST_F(SepaCliTest, InvoicesPaidByPlainBookingsAreNotProposedAgain) {
  AddIbans(true);
  // ZA2001 (4.664,80 and 95,20 discount) paid ER2001, ZA2003 ER2003 and
  // ZA2004 Van Dijk's ER2004, all without settling the items.
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", kMonth}).status, 0);
  CliResult proposed = Sepa({"sepa", "vorschlag", "--bis", "31.03.2026"});
  ASSERT_EQ(proposed.status, 0) << proposed.err;
  for (const char* line : {"ER2001: 4.760,00 durch Zahlungen oder Gutschriften ohne Zuordnung gedeckt, nicht vorgeschlagen",
                           "ER2003: 856,00 durch Zahlungen oder Gutschriften ohne Zuordnung gedeckt, nicht vorgeschlagen",
                           "ER2004: 5.000,00 durch Zahlungen oder Gutschriften ohne Zuordnung gedeckt, nicht vorgeschlagen"})
    EXPECT_TRUE(proposed.out.find(line) != std::string::npos) << line << "\n" << proposed.out;
  const std::string orders = Sepa({"sepa", "auftraege"}).out;
  for (const char* paid : {"ER2001", "ER2003", "ER2004"})
    EXPECT_EQ(orders.find(paid), std::string::npos) << paid << "\n" << orders;
  for (const char* open : {"ER2002", "ER2007", "ER2008", "ER2009"})
    EXPECT_NE(orders.find(open), std::string::npos) << open << "\n" << orders;
}

// The bank details of a customer or vendor as its change dialog takes them:
// a refused IBAN or BIC gives the dialog's message and changes nothing; a
// stored one is in the change log.
TEST_F(SepaCliTest, BankDetailsAreCheckedAsTheAccountDialogChecksThem) {
  const std::vector<CallRow> rows = {
      {"vendor, typed in groups", {"--konto", "70000", "--iban", "de89 3704 0044 0532 0130 00", "--bic", "cobadeffxxx"}, 0,
       "Bankverbindung des Kreditors 70000: IBAN DE89370400440532013000, BIC COBADEFFXXX."},
      {"customer without BIC", {"--konto", "10000", "--iban", "DE44500105175407324931"}, 0,
       "Bankverbindung des Debitors 10000: IBAN DE44500105175407324931."},
      {"check digits", {"--konto", "70001", "--iban", "NL92ABNA0417164300"}, 1, "Die Prüfziffern der IBAN stimmen nicht."},
      {"length", {"--konto", "70001", "--iban", "NL91ABNA041716430"}, 1,
       "Die IBAN hat nicht die vorgeschriebene Länge (NL: 18 Stellen)."},
      {"country", {"--konto", "70001", "--iban", "XY91ABNA0417164300"}, 1, "Für das Land \"XY\" gibt es keine IBAN."},
      {"characters", {"--konto", "70001", "--iban", "NL91-ABNA-0417"}, 1, "nur aus Buchstaben und Ziffern"},
      {"BIC", {"--konto", "70001", "--iban", "NL91ABNA0417164300", "--bic", "ABNA"}, 1, "Eine BIC besteht aus 8 oder 11 Zeichen"},
      {"no such account", {"--konto", "71234", "--iban", "NL91ABNA0417164300"}, 1,
       "Das Konto 71234 ist weder Debitor noch Kreditor."},
      {"no IBAN", {"--konto", "70001"}, 2, "Geben Sie --iban an."},
  };
  ExpectCalls({"bankverbindung"}, rows);
  const std::string log = Run({"protokoll", "--mandant", "1"}).out;
  EXPECT_NE(log.find("DE89370400440532013000"), std::string::npos) << log;
  EXPECT_NE(log.find("DE44500105175407324931"), std::string::npos) << log;
  EXPECT_EQ(log.find("NL91ABNA0417164300"), std::string::npos) << log;
}

// The Mandant's own bank accounts as the bank administration keeps them:
// each step in turn, with the administration's checks and messages; a
// refused step changes nothing, a change keeps what it does not name, and
// a bank account whose transfers wait cannot be deleted.
TEST_F(SepaCliTest, OwnBankAccountsAreKeptAsTheBankAdministrationKeepsThem) {
  const std::vector<CallRow> steps = {
      {"new account in groups",
       {"anlegen", "--konto", "1210", "--blz", "37040044", "--kontonr", "532013000", "--name", "Commerzbank Köln",
        "--iban", "de89 3704 0044 0532 0130 00", "--bic", "cobadeffxxx"},
       0, "1210\t37040044\t532013000\tCommerzbank Köln\t<direkt verbuchen>\tDE89 3704 0044 0532 0130 00\tCOBADEFFXXX\n"},
      {"second bank record of the account", {"anlegen", "--konto", "1210", "--blz", "37040044", "--kontonr", "1", "--name", "X"},
       1, "Sie haben für das Konto bereits eine Bankverbindung angegeben."},
      {"no such account", {"anlegen", "--konto", "1299", "--blz", "37040044", "--kontonr", "1", "--name", "X"}, 1,
       "Das angegebene Konto existiert nicht."},
      {"a vendor's account", {"anlegen", "--konto", "70000", "--blz", "37040044", "--kontonr", "1", "--name", "X"}, 1,
       "Die Kontonummer bezieht sich auf ein Kreditoren/Debitoren - Konto."},
      {"bank code of seven digits", {"anlegen", "--konto", "1220", "--blz", "3704004", "--kontonr", "1", "--name", "X"},
       1, "Eine Bankleitzahl setzt sich aus genau 8 Ziffern zusammen."},
      {"letters in the account number", {"anlegen", "--konto", "1220", "--blz", "37040044", "--kontonr", "12A", "--name", "X"},
       1, "Sie dürfen in das markierte Feld nur Ziffern eingeben."},
      // Nobody is there to say yes to the question.
      {"no bank name", {"anlegen", "--konto", "1220", "--blz", "37040044", "--kontonr", "1"}, 1,
       "Zum Überweisungsdruck wird ein Bankname benötigt."},
      {"IBAN check digits", {"aendern", "--konto", "1210", "--iban", "DE88370400440532013000"}, 1,
       "Die Prüfziffern der IBAN stimmen nicht."},
      {"unknown batch", {"aendern", "--konto", "1210", "--stapel", "Kontoauszüge"}, 1,
       "Einen Buchungsstapel \"Kontoauszüge\" gibt es nicht."},
      {"change of the name keeps the rest", {"aendern", "--konto", "1210", "--name", "Commerzbank"}, 0,
       "1210\t37040044\t532013000\tCommerzbank\t<direkt verbuchen>\tDE89 3704 0044 0532 0130 00\tCOBADEFFXXX\n"},
      {"IBAN and BIC cleared, account moved", {"aendern", "--konto", "1210", "--neues-konto", "1220", "--iban", "", "--bic", ""},
       0, "1220\t37040044\t532013000\tCommerzbank\t<direkt verbuchen>\t\t\n"},
      {"change of an account without bank", {"aendern", "--konto", "1210", "--name", "X"}, 1,
       "Das Konto 1210 hat keine Bankverbindung."},
      {"deleted", {"loeschen", "--konto", "1220"}, 0, "Bankverbindung des Kontos 1220 gelöscht."},
      {"no word", {}, 2, "Geben Sie liste, anlegen, aendern oder loeschen an."},
      {"no account", {"anlegen", "--blz", "37040044"}, 2, "Geben Sie --konto an."},
  };
  ExpectCalls({"banken"}, steps);
  EXPECT_EQ(Run({"banken", "liste", "--mandant", "1"}).out.find("1220"), std::string::npos);
  const std::string log = Run({"protokoll", "--mandant", "1"}).out;
  EXPECT_NE(log.find("Commerzbank Köln"), std::string::npos) << log;

  // The transfers of 1200 wait: its bank record stays.
  AddIbans(true);
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", MonthWithoutVanDijksPayment()}).status, 0);
  ASSERT_EQ(Sepa({"sepa", "vorschlag", "--bis", "31.03.2026"}).status, 0);
  const auto before = BooksSnapshot(data_.path(), settings_ / "TALVI.INI");
  CliResult refused = Run({"banken", "loeschen", "--mandant", "1", "--konto", "1200"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("noch ausstehende Überweisungsaufträge"), std::string::npos) << refused.err;
  EXPECT_EQ(BooksSnapshot(data_.path(), settings_ / "TALVI.INI"), before);
  EXPECT_NE(Run({"banken", "liste", "--mandant", "1"}).out.find("1200\t50010517\t5407324931\tNordbank"), std::string::npos);
}

}  // namespace
}  // namespace talvera::testing
