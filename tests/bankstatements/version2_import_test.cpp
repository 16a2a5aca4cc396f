// The import of accounts from version 2.0 dBase files into the small
// posting Mandant: what is created, what is refused with which line of the
// error file, and the outcomes that stop before any record.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bankstatements/version2_balances.h"
#include "bankstatements/version2_import.h"
#include "core/account_lookup.h"
#include "core/message_numbers.h"
#include "dbase_fixture.h"
#include "posting/invariants.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using namespace talvera::bankstatements;
namespace personal = layouts::personal;

// Columns and widths of a Debitor or Kreditor file with no records; tests copy it and fill in
// their own records.
const DbaseSample kPersonsColumns{{{"KONTONR", 10}, {"KUERZEL", 10}, {"NAME", 25}, {"BLZ", 9}, {"BANKKTO", 12}}, {}};

class Version2Import : public PostingTest {
 protected:
  // Writes the sample into the per-process folder, creating the folder first. Files written side
  // by side, such as DEBI.DBF and ADRESSEN.DBF, therefore share one folder.
  std::string Write(const std::string& name, DbaseSample sample) {
    std::filesystem::create_directories(dir_);
    std::string path = dir_ + "/" + name;
    WriteDbase(path, sample);
    return path;
  }
  // Reads in binary so that the CR LF line ends of the error file reach the comparison unchanged.
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The lookup call must succeed even for a number with no account; the kind it reports is then
  // kNoAccount.
  static AccountKind KindOf(const char* number) {
    AccountKind kind = kNoAccount;
    char key[8];
    // The "%7s" format pads on the left, so "4711" becomes "   4711". The 8-byte key holds 7
    // characters plus the terminator.
    std::snprintf(key, sizeof key, "%7s", number);
    EXPECT_TRUE(LookUpAccount(key, kind));
    return kind;
  }
  // The process id in the folder name keeps test programs that run at the same time apart.
  std::string dir_ = std::string(::testing::TempDir()) + "/v2-" + std::to_string(::getpid());
  // The base class tears down first, then the folder and every file written into it are removed.
  void TearDown() override {
    PostingTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
};

TEST_F(Version2Import, DebitorenWithAddressesAreCreatedAndEveryRefusalIsLogged) {
  DbaseSample debitors = kPersonsColumns;
  // The leading "*" is the deletion mark and shifts the other fields by one. Record numbers in the
  // error file count from 1 and include the deleted record, so the empty number is record 6 and
  // the long one is record 7.
  debitors.records = {
      {"10000", "Meier", "Meier GmbH", "12345678", "1"},      // exists already
      {"10100", "Schulz", "Schulz KG", "12345678", "4711"},   // new, with address
      {"*", "10200", "Alt", "Gelöscht", "12345678", "1"},     // deleted: skipped
      {"10300", "Meier", "Zweiter Meier", "12345678", "1"},   // short code of 10000
      {"10400", "Kurz", "Kurz", "123", "1"},                  // bank code of 3 digits
      {"", "Leer", "Ohne Nummer", "12345678", "1"},
      {"123456789", "Lang", "Zu lang", "12345678", "1"},
      {"10500", "Ohne", "Ohne Adresse", "12345678", "2"},     // new, no address found
  };
  std::string path = Write("DEBI.DBF", debitors);
  Write("ADRESSEN.DBF", {{{"KONTONR", 10}, {"NAME2", 20}, {"STRASSE", 20}, {"PLZ", 5}, {"ORT", 20}, {"KDNR", 6}},
                         {{"10100", "", "Hauptstr. 1", "12345", "Musterstadt", "4711"}}});

  // The third field asks for addresses to be read from the address file.
  Version2Outcome out = ImportVersion2({path, Version2Kind::kDebitoren, true});
  EXPECT_EQ(out.message, 0);
  EXPECT_FALSE(out.fatal);
  // Only 10100 and 10500 are created; the missing address for 10500 is a warning, not a refusal.
  EXPECT_EQ(out.created, 2);
  EXPECT_EQ(KindOf("10100"), kDebitor);
  EXPECT_EQ(KindOf("10500"), kDebitor);
  for (const char* refused : {"10200", "10300", "10400"}) EXPECT_EQ(KindOf(refused), kNoAccount) << refused;

  std::vector<char> schulz = Account(8, "10100");
  EXPECT_EQ(J(schulz, personal::kStreet), "Hauptstr. 1");
  EXPECT_EQ(J(schulz, personal::kTown), "Musterstadt");
  EXPECT_EQ(J(schulz, personal::kNameExtra), "Kdnr.: 4711");
  EXPECT_EQ(J(schulz, personal::kBankCode), "12345678");

  // The error file takes the import file's name with the extension ERR, in the same folder.
  ASSERT_EQ(out.errorFile, dir_ + "/DEBI.ERR");
  // The lines appear in record order, and the deleted record leaves no line.
  EXPECT_EQ(Text(out.errorFile),
            "(Konto: 10000) WARNUNG: Das Konto ist bereits vorhanden und bleibt unverändert.\r\n"
            "(Konto: 10300) WARNUNG: Das Kürzel Meier ist bereits vergeben.\r\n"
            "(Konto: 10400) WARNUNG: falsche Bankleitzahl (keine 8 Stellen): 123\r\n"
            "WARNUNG: Datensatz 6: fehlende Kontonummer.\r\n"
            "WARNUNG: Datensatz 7: Kontonummer '123456789' ist zu lang!\r\n"
            "(Konto: 10500) WARNUNG: Adresse konnte nicht korrekt ermittelt werden\r\n");
}

TEST_F(Version2Import, OutcomesThatStopTheImport) {
  DbaseSample sako{{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}}, {{"4711", "Neu", "Neues Konto"}}};
  DbaseSample allDeleted = sako;
  // The only record carries the deletion mark, so no usable record remains.
  allDeleted.records = {{"*", "4712", "X", "Weg"}};
  struct Case {
    const char* name;
    Version2Kind kind;
    bool addresses;
    std::function<std::string()> file;
    int message;
    // When errorLine is empty, no error file may remain and the outcome names none. Otherwise the
    // outcome must be fatal and the file must contain this text.
    const char* errorLine;  // "" when no error file must remain
  } cases[] = {
      {"a file not there", Version2Kind::kSachkonten, false, [&] { return dir_ + "/FEHLT.DBF"; },
       msg::kFileNotOpened, ""},
      {"only deleted records", Version2Kind::kSachkonten, false, [&] { return Write("LEER.DBF", allDeleted); },
       msg::kNoUsableRecords, ""},
      {"a clean import leaves no error file", Version2Kind::kSachkonten, false,
       [&] { return Write("SAKO.DBF", sako); }, 0, ""},
      {"a wrong record size is fatal", Version2Kind::kSachkonten, false,
       [&] {
         std::string p = Write("KAPUTT.DBF", sako);
         std::string b = Text(p);
         // Byte 10 of a dBase header is the low byte of the record length. Setting it to 99 makes
         // the header disagree with the columns.
         b[10] = 99;
         // The temporary stream truncates the file and closes at the end of the statement, before
         // the import reads it.
         std::ofstream(p, std::ios::binary) << b;
         return p;
       },
       0, "FATALER FEHLER: Falsche Datei bzw. Datensatzgröße!"},
      {"a missing address file is fatal", Version2Kind::kKreditoren, true,
       [&] { return Write("KRED.DBF", DbaseSample{kPersonsColumns.columns, {{"70100", "L", "L", "12345678", "1"}}}); },
       0, "FATALER FEHLER: Adressdatei existiert nicht"},
  };
  for (const Case& c : cases) {
    std::string path = c.file();
    Version2Outcome out = ImportVersion2({path, c.kind, c.addresses});
    EXPECT_EQ(out.message, c.message) << c.name;
    // The error file name is derived from the path rather than taken from the outcome, so a file
    // left behind is found even when the outcome names none.
    std::string errorFile = Version2ErrorFile(path);
    if (*c.errorLine == '\0') {
      EXPECT_FALSE(std::filesystem::exists(errorFile)) << c.name;
      EXPECT_EQ(out.errorFile, "") << c.name;
    } else {
      EXPECT_TRUE(out.fatal) << c.name;
      EXPECT_NE(Text(errorFile).find(c.errorLine), std::string::npos) << c.name << ": " << Text(errorFile);
    }
  }
  // The clean case created 4711.
  EXPECT_EQ(KindOf("4711"), kSachkonto);
  // The missing address file stops the Kreditor import before 70100 is created.
  EXPECT_EQ(KindOf("70100"), kNoAccount);
}

// Blank text counts as zero, and a third decimal place is accepted only as a trailing zero:
// "1.230" gives 123 cents, while "1.234" is refused. A comma, an inner space, a lone sign or
// point, two points, and any value above 999999999.99 are all refused.
TEST(Version2Amount, DbaseNumbersToCents) {
  struct Row {
    const char* text;
    std::optional<long long> cents;
  } rows[] = {
      {"1234.56", 123456}, {"  -0.5", -50},   {"", 0},           {"   ", 0},          {"12", 1200},
      {"+7.10", 710},      {"1.230", 123},    {"1.234", {}},     {"1,50", {}},       {"abc", {}},
      {"-", {}},           {".", {}},         {"1.2.3", {}},     {"1 000.00", {}},   {"999999999.99", 99999999999},
      {"1000000000.00", {}},
  };
  for (const Row& row : rows) {
    std::optional<Money> amount = Version2Amount(row.text);
    // ASSERT ends the loop on a mismatch, so an empty expected value is never dereferenced below.
    ASSERT_EQ(amount.has_value(), row.cents.has_value()) << row.text;
    if (amount) {
      EXPECT_EQ(amount->cents(), *row.cents) << row.text;
    }
  }
}

// Balances of new accounts: opening values as opening postings, period
// values on their months' last days, closing values as closing postings;
// opening values against 9000, the others against the totals carry-forward
// account 9090, so that 9000's period totals are not moved by them; the
// collective account moves with the Debitor.
class Version2BalanceImport : public Version2Import {
 protected:
  // Parses the money text stored in a raw record field. Text that is not a number fails the test
  // and yields 0.
  static long long Cents(const std::vector<char>& record, const layouts::Field& field) {
    std::optional<Money> m = Money::FromText(layouts::FieldBytes(record.data(), field));
    EXPECT_TRUE(m.has_value());
    return m ? m->cents() : 0;
  }
  // Kind 2 reads the Sachkonto fields and any other kind reads the personal-account fields. Side 0
  // is debit and 1 is credit. Periods count from 1: period 3 reads At(2).
  long long Period(int kind, const char* account, int period, int side) {
    std::vector<char> r = Account(kind, account);
    if (kind == 2) return Cents(r, (side ? layouts::sako::kPeriodCredit : layouts::sako::kPeriodDebit).At(period - 1));
    return Cents(r, (side ? personal::kPeriodCredit : personal::kPeriodDebit).At(period - 1));
  }
  // Debit minus credit of every figure of every Sachkonto: zero in balanced books.
  long long TrialBalance() {
    namespace s = layouts::sako;
    long long sum = 0;
    // The buffer is sized for one Sachkonto record.
    std::vector<char> r(s::kLayout.recordLength);
    bool found = false;
    bool ok = GetFirstFound(r.data(), found, kSlotSako);
    // The loop stops at the first failed read or once no further record is found.
    while (ok && found) {
      sum += Cents(r, s::kOpeningDebit) - Cents(r, s::kOpeningCredit) + Cents(r, s::kClosingDebit) -
             Cents(r, s::kClosingCredit);
      for (int p = 0; p < 12; ++p) sum += Cents(r, s::kPeriodDebit.At(p)) - Cents(r, s::kPeriodCredit.At(p));
      ok = GetNextFound(r.data(), found, kSlotSako);
    }
    // A run that ends because records ran out leaves ok true; false means a read failed.
    EXPECT_TRUE(ok);
    return sum;
  }
};

TEST_F(Version2BalanceImport, NewAccountsGetTheirFiguresAndTheBooksStayBalanced) {
  ASSERT_EQ(KindOf("1205"), kNoAccount);
  // The fixture's books already hold figures, so the test compares differences against values
  // taken before the import.
  const long long balanceBefore = TrialBalance();
  // The sides taken are the counter sides of the imported 1205 figures: credit against debits in
  // periods 1 and 2, debit against the credit in period 3.
  const long long carryP1 = Period(2, "9000", 1, 1), carryP2 = Period(2, "9000", 2, 1),
                  carryP3 = Period(2, "9000", 3, 0);
  const long long totalsP1 = Period(2, "9090", 1, 1), totalsP2 = Period(2, "9090", 2, 1),
                  totalsP3 = Period(2, "9090", 3, 0);
  const long long carryClosing = Cents(Account(2, "9000"), layouts::sako::kClosingDebit);
  const long long collectiveP2 = Period(2, "1400", 2, 0);
  const long long collectiveOpening = Cents(Account(2, "1400"), layouts::sako::kOpeningDebit);
  const std::size_t itemsBefore = OpenItems(kSlotOpdebi).size();

  // EBSOLL is the opening debit, SOLL01 the period-1 debit, HABEN03 the period-3 credit and
  // ABHABEN the closing credit. 1000.00 becomes 100000 cents.
  std::string sako = Write("SAKO.DBF", {{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}, {"EBSOLL", 12}, {"SOLL01", 12},
                                         {"HABEN03", 12}, {"ABHABEN", 12}},
                                        {{"1205", "ZwBank", "Zweitbank", "1000.00", "250.50", "100.25", "40.00"}}});
  Version2Outcome out = ImportVersion2({sako, Version2Kind::kSachkonten, false});
  EXPECT_EQ(out.created, 1);
  // An empty name means nothing was warned; on failure, the message shows the file's text.
  EXPECT_EQ(out.errorFile, "") << Text(out.errorFile);

  DbaseSample debitors{{{"KONTONR", 10}, {"KUERZEL", 10}, {"NAME", 25}, {"BLZ", 9}, {"BANKKTO", 12}, {"EBSOLL", 12},
                        {"SOLL02", 12}},
                       {{"10100", "Schulz", "Schulz KG", "12345678", "4711", "300.00", "119.00"}}};
  out = ImportVersion2({Write("DEBI.DBF", debitors), Version2Kind::kDebitoren, false});
  EXPECT_EQ(out.created, 1);

  std::vector<char> bank = Account(2, "1205");
  EXPECT_EQ(Cents(bank, layouts::sako::kOpeningDebit), 100000);
  EXPECT_EQ(Period(2, "1205", 1, 0), 25050);
  EXPECT_EQ(Period(2, "1205", 3, 1), 10025);
  EXPECT_EQ(Cents(bank, layouts::sako::kClosingCredit), 4000);
  std::vector<char> schulz = Account(8, "10100");
  EXPECT_EQ(Cents(schulz, personal::kOpeningDebit), 30000);
  EXPECT_EQ(Period(8, "10100", 2, 0), 11900);
  // The Debitor's 300.00 opening value also raises the collective account 1400's opening debit by
  // 30000.
  EXPECT_EQ(Cents(Account(2, "1400"), layouts::sako::kOpeningDebit) - collectiveOpening, 30000);
  EXPECT_EQ(Period(2, "1400", 2, 0) - collectiveP2, 11900);
  // 9000 takes the opening values only (1.000,00 + 300,00 in period 1, as
  // every opening posting); 9090 the period values 250,50, 119,00 and
  // 100,25 and the closing value 40,00.
  EXPECT_EQ(Period(2, "9000", 1, 1) - carryP1, 130000);
  EXPECT_EQ(Period(2, "9000", 2, 1) - carryP2, 0);
  EXPECT_EQ(Period(2, "9000", 3, 0) - carryP3, 0);
  EXPECT_EQ(Cents(Account(2, "9000"), layouts::sako::kClosingDebit) - carryClosing, 0);
  EXPECT_EQ(Period(2, "9090", 1, 1) - totalsP1, 25050);
  EXPECT_EQ(Period(2, "9090", 2, 1) - totalsP2, 11900);
  EXPECT_EQ(Period(2, "9090", 3, 0) - totalsP3, 10025);
  EXPECT_EQ(Cents(Account(2, "9090"), layouts::sako::kClosingDebit), 4000);
  // Every imported figure has a counter figure, so debit minus credit over all Sachkonten is
  // unchanged.
  EXPECT_EQ(TrialBalance(), balanceBefore);

  // The opening values are opening postings; the Debitor's period value makes no open item.
  int opening = 0;
  // Opening postings are recognised by the mark in the journal record's request byte.
  for (const std::vector<char>& r : Journal())
    if (JN(r, bube::kRequestByte) == bube::kOpeningPostingMark) ++opening;
  EXPECT_EQ(opening, 3);  // 1205, 10100 and its collective record
  EXPECT_EQ(OpenItems(kSlotOpdebi).size() - itemsBefore, 1u);  // the opening balance's "EB" only
  std::vector<std::string> problems;
  // Compares the accounts' totals with what the journal holds.
  ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
  // GoogleTest evaluates problems.front() only when the check fails, so it is never evaluated on
  // an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// 10000 already exists in the fixture's books. Each row imports it again with one balance column,
// and each run writes exactly one warning. The journal must not grow.
TEST_F(Version2BalanceImport, ExistingAccountsAreComparedAndLeftAlone) {
  struct Row {
    const char* name;
    const char* column;
    const char* value;
    const char* warning;
  } rows[] = {
      {"the same figures", "SOLL05", "", "Das Konto ist bereits vorhanden und bleibt unverändert."},
      {"another opening value", "EBSOLL", "5.00",
       "Unterschiedliche Eröffnungswerte von importierten und existierenden Daten!"},
      {"another closing value", "ABHABEN", "5.00",
       "Unterschiedliche Abschlußwerte von importierten und existierenden Daten!"},
      {"another month", "SOLL05", "7.00", "Unterschiedliche Salden im Monat Mai 2026 von importierten und existierenden Daten!"},
      {"no amount", "HABEN12", "7,00", "Betrag '7,00' in Spalte HABEN12 ist keine Zahl."},
  };
  const auto journalBefore = Journal().size();
  for (const Row& row : rows) {
    // The column under test is the sixth. Each pass overwrites DEBI.DBF and writes the error file
    // anew.
    DbaseSample file{{{"KONTONR", 10}, {"KUERZEL", 10}, {"NAME", 25}, {"BLZ", 9}, {"BANKKTO", 12}, {row.column, 12}},
                     {{"10000", "Meier", "Meier GmbH", "12345678", "1", row.value}}};
    Version2Outcome out = ImportVersion2({Write("DEBI.DBF", file), Version2Kind::kDebitoren, false});
    EXPECT_EQ(out.created, 0) << row.name;
    // SOLL05 is period 5, named Mai in the warning. "7,00" is refused because the amount parser
    // takes no comma.
    EXPECT_EQ(Text(out.errorFile), std::string("(Konto: 10000) WARNUNG: ") + row.warning + "\r\n") << row.name;
  }
  // None of the five imports posted anything.
  EXPECT_EQ(Journal().size(), journalBefore);
}

// Stops after the first record, as "Abbrechen" in the progress window does.
class StopAfterFirst : public ProgressObserver {
 public:
  void Started(long total) override { this->total = total; }
  void ShowStep(std::string_view) override {}
  void ShowCounter(int index, std::string_view value) override { accounts.emplace_back(std::to_string(index) + ":" + std::string(value)); }
  // Returning false once one record is done asks the import to stop.
  bool Advanced(long done) override { return done < 1; }
  long total = -1;
  std::vector<std::string> accounts;
};

TEST_F(Version2BalanceImport, StoppedImportKeepsTheAccountsDoneWithTheirBalances) {
  std::string path = Write("SAKO.DBF", {{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}, {"SOLL02", 12}},
                                        {{"1205", "Erst", "Erstes", "10.00"},
                                         {"*", "1206", "Weg", "Gelöscht", "1.00"},
                                         {"1207", "Zweit", "Zweites", "20.00"}}});
  StopAfterFirst progress;
  Version2Outcome out = ImportVersion2({path, Version2Kind::kSachkonten, false}, &progress);
  EXPECT_TRUE(out.stopped);
  EXPECT_FALSE(out.fatal);
  // The total counts only the two records without the deletion mark.
  EXPECT_EQ(progress.total, 2);
  // The counter shows the account number right-aligned with its index from 0.
  EXPECT_EQ(progress.accounts, std::vector<std::string>{"0:   1205"});
  // The first account keeps its SOLL02 10.00 as a period-2 debit of 1000 cents.
  EXPECT_EQ(Period(2, "1205", 2, 0), 1000);
  // The import stopped before the third record.
  EXPECT_EQ(KindOf("1207"), kNoAccount);
}

}  // namespace
}  // namespace talvera::testing
