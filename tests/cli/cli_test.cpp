// talvi-cli as its users call it: a real Mandant in a temporary data root,
// the program run as a process, its output and its exit status.
#include "cli/cli_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>

#include "core/amount.h"
#include "core/layouts/bat.h"
#include "core/layouts/open_item.h"
#include "core/layouts/sako.h"
#include "core/text_helpers.h"
#include "posting/posting_engine.h"
#include "support/post_record.h"

namespace talvera::testing {
namespace {

// One customer and one vendor, so CSV lines on 10000 or 70000 create open items.
const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
};

// The last column, Buchung, joins lines with the same value into one split booking; with it empty,
// each line is a booking of its own.
constexpr char kHeader[] = "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The balance row of an account in the trial balance: the balance in the
// debit or the credit column, then "Saldo".
std::string BalanceRow(const std::string& list, const std::string& account) {
  // The first mention of the account, then the first "Saldo" line after it.
  std::size_t at = list.find(account);
  // If the account is absent, at is npos and end stays npos, so the result is empty.
  std::size_t end = at == std::string::npos ? at : list.find("Saldo\n", at);
  if (end == std::string::npos) return "";
  // The newline before end starts the line; on the report's first line rfind gives npos, and npos
  // + 1 wraps to 0.
  std::size_t begin = list.rfind('\n', end) + 1;
  // end + 5 keeps "Saldo" and leaves out its newline.
  return list.substr(begin, end + 5 - begin);
}
std::string DebitBalanceRow(const std::string& amount) {
  // A debit balance right-aligned to column 48, an empty credit column of 16 blanks, then "Saldo":
  // "357,00" gets 42 leading blanks. A settled account leaves both columns blank, 64 blanks in
  // all.
  return std::string(48 - amount.size(), ' ') + amount + std::string(16, ' ') + "Saldo";
}

// What a shell command writes to its standard output.
std::string CommandOutput(const std::string& command) {
  // Unlike RunShell, the exit status is ignored, and a failing popen gives an empty string.
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

class CliCommandTest : public CliTest {
 protected:
  // Each test starts with Mandant 1, its two personal accounts and no bookings.
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
  }
  // The header is put in front and buchungen.csv is overwritten on every call, so the body's first
  // line is reported as "Zeile 2".
  CliResult Post(const std::string& body, bool dryRun = false) {
    std::string path = WriteFile("buchungen.csv", kHeader + body);
    std::vector<std::string> args = {"buchen", "--mandant", "1", "--csv", path};
    if (dryRun) args.push_back("--dry-run");
    return Run(args);
  }
  // The journal of period 3 of 2026; it exits 1 when the period has no bookings, which the tests
  // use as proof that nothing was posted.
  CliResult Journal() { return Run({"auswertung", "journal", "--mandant", "1", "--jahr", "2026", "--periode", "3"}); }
};

TEST_F(CliCommandTest, ARefusedLinePostsNothingOfTheFile) {
  const std::string body =
      "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
      "03.03.2026;ER1;3400;70000;476,00;;;Ware;\n"
      "04.03.2026;ER2;4711;70000;100,00;;;Ware;\n"
      "05.03.2026;ER3;3400;70000;0,00;;;Ware;\n";
  CliResult r = Post(body);
  // One refused line fails the whole file with status 1.
  EXPECT_EQ(r.status, 1);
  // Every refusal is named, not only the first.
  EXPECT_TRUE(Contains(r.err, "Zeile 4, Feld Soll: Das angegebene Sollkonto existiert nicht.")) << r.err;
  EXPECT_TRUE(Contains(r.err, "Zeile 5, Feld Betrag: Geben Sie bitte einen Betrag ungleich 0,00 ein.")) << r.err;
  EXPECT_TRUE(Contains(r.err, "Nichts gebucht")) << r.err;
  // An empty journal shows that the two valid lines were not posted either.
  CliResult journal = Journal();
  EXPECT_EQ(journal.status, 1);
  EXPECT_TRUE(Contains(journal.err, "In dem angegebenen Zeitraum wurden keine Buchungen getätigt.")) << journal.err;

  // --dry-run checks the good lines and still posts nothing.
  const std::string good = body.substr(0, body.find("04.03"));
  // The dry run reports them as checked, and the journal after it is still empty.
  r = Post(good, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "2 Buchungen (2 Zeilen) geprüft")) << r.out;
  EXPECT_EQ(Journal().status, 1);

  r = Post(good);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "2 Buchungen (2 Zeilen) gebucht.")) << r.out;
  journal = Journal();
  EXPECT_EQ(journal.status, 0) << journal.err;
  // The count line is matched with its exact spacing.
  EXPECT_TRUE(Contains(journal.out, "Anzahl Buchungen :                        2")) << journal.out;
}

TEST_F(CliCommandTest, RefusalsNameLineFieldAndMessage) {
  struct Case {
    const char* name;
    std::string file;  // header and lines
    const char* expected;
  };
  const std::string h = kHeader;
  // Each file fails on one point. "too many fields" has ten semicolons, so 11 fields against 9
  // header columns; "text too long" has 36 characters against a limit of 35; "split without a
  // shared account" pairs 1200/8400 with 1000/8300, which share neither side.
  const Case cases[] = {
      {"bad day", h + "31.02.2026;AR1;10000;8400;10,00;;;;\n", "Zeile 2, Feld Datum: Unzulässige Tagesangabe!"},
      {"closed year", h + "01.03.2024;AR1;10000;8400;10,00;;;;\n",
       "Zeile 2, Feld Datum: Das Datum muss innerhalb der bebuchbaren Geschäftsjahre liegen."},
      {"no document number", h + "02.03.2026;;10000;8400;10,00;;;;\n",
       "Zeile 2, Feld Beleg: Zur weiteren Bearbeitung müssen Sie"},
      {"same accounts", h + "02.03.2026;X1;1200;1200;10,00;;;;\n",
       "Zeile 2, Feld Soll: Die Soll- und Habenkontonummer müssen verschieden sein!"},
      {"collective account", h + "02.03.2026;X1;1200;1400;10,00;;;;\n",
       "Zeile 2, Feld Haben: Die Konten für Forderungen und Verbindlichkeiten dürfen nicht direkt bebucht werden!"},
      {"malformed amount", h + "02.03.2026;X1;1200;8400;12x;;;;\n", "Zeile 2, Feld Betrag: "},
      {"tax above gross", h + "02.03.2026;X1;1200;8400;10,00;19,00;20,00;;\n",
       "Zeile 2, Feld Steuer: Der Steuerbetrag darf nicht größer als der Bruttobetrag sein!"},
      {"text too long", h + "02.03.2026;X1;1200;8400;10,00;;;" + std::string(36, 'x') + ";\n",
       "Zeile 2, Feld Text: Der Buchungstext hat mehr als 35 Zeichen."},
      {"split without a shared account", h + "02.03.2026;X1;1200;8400;10,00;;;;1\n02.03.2026;X1;1000;8300;10,00;;;;1\n",
       "Zeile 2, Feld Buchung: Die Zeilen einer Buchung müssen ein gemeinsames Soll- oder Habenkonto haben."},
      {"split line with an unknown account", h + "02.03.2026;X1;1200;8400;10,00;;;;1\n02.03.2026;X1;1200;9999;5,00;;;;1\n",
       "Zeile 3, Feld Haben: Das angegebene Habenkonto existiert nicht."},
      {"unknown column", "Datum;Beleg;Konto;Haben;Betrag\n", "Zeile 1, Feld Konto: Unbekannte Spalte \"Konto\"."},
      {"missing column", "Datum;Beleg;Soll;Haben\n", "Zeile 1, Feld Betrag: Die Kopfzeile nennt die Spalte \"Betrag\" nicht."},
      {"too many fields", h + "02.03.2026;X1;1200;8400;10,00;;;;;;\n", "Zeile 2: Die Zeile hat 11 Felder"},
      {"open quote", h + "02.03.2026;X1;1200;8400;10,00;;;\"Text;\n", "Zeile 2: Ein Anführungszeichen wird nicht geschlossen."},
  };
  // Each case overwrites fall.csv and runs with --dry-run, so no case can post or disturb the
  // next.
  for (const Case& c : cases) {
    std::string path = WriteFile("fall.csv", c.file);
    CliResult r = Run({"buchen", "--mandant", "1", "--csv", path, "--dry-run"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(Contains(r.err, c.expected)) << c.name << ":\n" << r.err;
  }
}

TEST_F(CliCommandTest, SplitBookingAndQuotedText) {
  // A customer's payment less cash discount: one credit account, two debits.
  CliResult r = Post(
      "02.03.2026;AR1;10000;8400;1.190,00;;;\"Rechnung; März\";\n"
      "12.03.2026;ZE1;1200;10000;1.166,20;;;Zahlung AR1;z\n"
      "12.03.2026;ZE1;8736;10000;23,80;;;Zahlung AR1;z\n");
  // The quoted text contains a semicolon and still stays one field. The split ZE1 credits 10000
  // with 1.166,20 + 23,80 = 1.190,00.
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"auswertung", "kontenblatt", "--mandant", "1", "--konto", "10000", "--jahr", "2026", "--periode", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Rechnung; März")) << r.out;
  EXPECT_TRUE(Contains(r.out, "1.166,20")) << r.out;
  EXPECT_TRUE(Contains(r.out, "23,80")) << r.out;
  r = Run({"auswertung", "saldenliste", "--mandant", "1", "--arten", "D"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The invoice and its split payment cancel each other, so both columns of the balance row are
  // blank.
  EXPECT_EQ(BalanceRow(r.out, "10000  Müller KG"), std::string(64, ' ') + "Saldo") << "settled in full:\n"
                                                                                 << r.out;
}

TEST_F(CliCommandTest, OpenItemsWithoutTheirDeductionAccountsRefuseTheFile) {
  // Another user's settings: the data root, but not the Mandant's deduction accounts.
  auto settings = [&](const std::string& extra) {
    std::ofstream(settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << data_.path() << "\nLand=DE\n" << extra;
  };
  settings("");
  const std::string body =
      "01.03.2026;K1;1200;8400;119,00;;;Barverkauf;\n"
      "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
      "03.03.2026;ER1;3400;70000;476,00;;;Ware;\n";
  // The dry run and the real run must refuse alike, before anything is posted.
  for (bool dryRun : {true, false}) {
    CliResult r = Post(body, dryRun);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.err, "zuerst die Buchung in Zeile 3")) << r.err;
    EXPECT_TRUE(Contains(r.err, "fehlen die Abzugskonten Ab2 (erhaltene Skonti, voller Satz), "
                                "Ab5 (gewährte Skonti, voller Satz).")) << r.err;
    EXPECT_TRUE(Contains(r.err, "\"Offene Posten\" › \"Abzugskonten\"")) << r.err;
    // The message names the settings file the user has to edit.
    EXPECT_TRUE(Contains(r.err, settings_ / "TALVI.INI")) << r.err;
    EXPECT_FALSE(Contains(r.err, "OP-Belege")) << r.err;
    EXPECT_EQ(Journal().status, 1) << "nothing of the file is posted";
  }
  // The two accounts these bookings use are enough.
  settings("Ab2=3736\nAb5=8736\n");
  // With Ab2 and Ab5 in the settings, the same file posts without any message.
  CliResult r = Post(body);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  SetDataRoot(data_.path());
  ASSERT_TRUE(OpenMandant(1));
  namespace op = layouts::open_item;
  // Each open-item slot must hold an item: one from the customer invoice, one from the vendor
  // invoice.
  for (int slot : {kSlotOpdebi, kSlotOpkred}) {
    std::vector<char> item(op::kLayout.recordLength);
    bool found = false;
    ASSERT_TRUE(GetFirstFound(item.data(), found, slot));
    EXPECT_TRUE(found) << "an open item in slot " << slot;
  }
}

TEST_F(CliCommandTest, StornoByDocumentNumber) {
  // AR1 is one booking and AR2 two, which makes AR2 ambiguous as a storno key.
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
                 "03.03.2026;AR2;10000;8400;119,00;;;Rechnung;\n"
                 "04.03.2026;AR2;10000;8400;238,00;;;Rechnung;\n").status, 0);
  struct Case {
    const char* number;
    int status;
    const char* expected;  // on standard error; empty: none
  };
  // The order matters: the second AR1 finds the first one already reversed.
  const Case cases[] = {
      {"AR1", 0, ""},
      {"AR1", 1, "Eine Buchung mit dem Beleg AR1 ist bereits storniert"},
      {"AR9", 1, "Im Geschäftsjahr 2026 gibt es keine Buchung mit dem Beleg AR9."},
      {"AR2", 1, "Den Beleg AR2 tragen 2 Buchungen"},
  };
  for (const Case& c : cases) {
    CliResult r = Run({"stornieren", "--mandant", "1", "--beleg", c.number});
    EXPECT_EQ(r.status, c.status) << c.number << r.err;
    EXPECT_TRUE(Contains(r.err, c.expected)) << c.expected << ":\n" << r.err;
  }
  CliResult r = Run({"auswertung", "saldenliste", "--mandant", "1", "--arten", "D"});
  // With AR1's 1.190,00 reversed, 119,00 + 238,00 = 357,00 remain on the customer.
  EXPECT_EQ(BalanceRow(r.out, "10000  Müller KG"), DebitBalanceRow("357,00")) << r.out;
}

TEST_F(CliCommandTest, FestschreibenClosesMonthsForGood) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  struct Case {
    const char* until;
    int status;
    const char* expected;  // on standard output for 0, else on standard error
  };
  // The cases build on each other: once the first has fixed the books, a mid-month day, an earlier
  // month end and month 13 are all refused, and the last case extends the fixed range through
  // March.
  const Case cases[] = {
      {"28.02.2026", 0, "Die Bücher sind bis 28.02.2026 festgeschrieben."},
      {"15.03.2026", 1, "bis zum letzten Tag eines Monats"},
      {"31.01.2026", 1, "kann nicht zurückgenommen werden: die Bücher sind bereits bis 28.02.2026"},
      {"31.13.2026", 1, "Ungültiges Datum \"31.13.2026\""},
      {"31.03.2026", 0, "Die Bücher sind bis 31.03.2026 festgeschrieben."},
  };
  for (const Case& c : cases) {
    CliResult r = Run({"festschreiben", "--mandant", "1", "--bis", c.until});
    EXPECT_EQ(r.status, c.status) << c.until << r.err;
    // A success message is looked for on standard output, a refusal on standard error.
    EXPECT_TRUE(Contains(c.status == 0 ? r.out : r.err, c.expected)) << c.expected << ":\n" << r.out << r.err;
  }
  // The closed March takes neither a booking nor the storno of one.
  CliResult posted = Post("10.03.2026;AR2;10000;8400;119,00;;;Rechnung;\n");
  EXPECT_EQ(posted.status, 1);
  EXPECT_TRUE(Contains(posted.err, "im festgeschriebenen Zeitraum")) << posted.err;
  CliResult storno = Run({"stornieren", "--mandant", "1", "--beleg", "AR1"});
  EXPECT_EQ(storno.status, 1);
  EXPECT_TRUE(Contains(storno.err, "im festgeschriebenen Zeitraum")) << storno.err;
  CliResult r = Run({"auswertung", "saldenliste", "--mandant", "1", "--arten", "D"});
  // The customer still shows 1.190,00: nothing was posted and nothing reversed.
  EXPECT_EQ(BalanceRow(r.out, "10000  Müller KG"), DebitBalanceRow("1.190,00")) << r.out;
}

// The change log and the audit export from the command line: the
// Festschreibung is listed with its author, the export writes the index,
// its DTD and the journal.
TEST_F(CliCommandTest, ChangeLogAndAuditExport) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  // Fixing the books writes the Festschreibung entry that the log is filtered for.
  ASSERT_EQ(Run({"festschreiben", "--mandant", "1", "--bis", "31.01.2026"}).status, 0);
  CliResult log = Run({"protokoll", "--mandant", "1", "--art", "Festschreibung"});
  EXPECT_EQ(log.status, 0) << log.err;
  // The entry has an empty value before and the new fixed day after.
  EXPECT_TRUE(Contains(log.out, "\tFestschreibung\tBücher\tvorher: \tnachher: 31.01.2026")) << log.out;
  // A range without entries prints "Keine Einträge".
  EXPECT_TRUE(Contains(Run({"protokoll", "--mandant", "1", "--von", "01.01.2020", "--bis", "31.12.2020"}).out,
                       "Keine Einträge"));
  // A --von that is not a date is a usage error.
  EXPECT_EQ(Run({"protokoll", "--mandant", "1", "--von", "gestern"}).status, 2);

  const std::string target = data_ / "pruefung";
  std::filesystem::create_directories(target);
  // The export goes into a directory that already exists and must leave the index, its DTD, the
  // journal and the change log there.
  CliResult z3 = Run({"z3", "--mandant", "1", "--jahr", "2026", "--ziel", target});
  ASSERT_EQ(z3.status, 0) << z3.err;
  for (const char* file : {"index.xml", "gdpdu-01-09-2004.dtd", "buchungen.csv", "aenderungsprotokoll.csv"})
    EXPECT_TRUE(std::filesystem::exists(target + "/" + file)) << file;
  EXPECT_TRUE(Contains(z3.out, "Journalsätze des Geschäftsjahres 2026 exportiert.")) << z3.out;
  // A year that is not a number is refused with status 2.
  EXPECT_EQ(Run({"z3", "--mandant", "1", "--jahr", "20x6", "--ziel", target}).status, 2);
}

TEST_F(CliCommandTest, CallsThatCannotRun) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* expected;
  };
  // Status 2 where the call itself cannot be parsed (option, command, value form); status 1 where
  // it parses but the data refuse it (file missing, unknown group, equal comparison pair, a range
  // across fiscal years).
  const Case cases[] = {
      {{"buchen", "--csv", "x.csv"}, 2, "Geben Sie den Mandanten mit --mandant NR an."},
      {{"buchen", "--mandant", "7", "--csv", "x.csv"}, 2, "Den Mandanten 7 gibt es"},
      {{"buchen", "--mandant", "1", "--csv", "/nicht/da.csv"}, 1, "Die Datei /nicht/da.csv kann nicht gelesen werden."},
      {{"auswertung", "guv", "--mandant", "1", "--tiefe", "4"}, 2, "--tiefe nimmt 1, 2 oder 3."},
      {{"auswertung", "bilanz", "--mandant", "1", "--konten", "einige"}, 2, "--konten nimmt keine, bebucht oder alle."},
      {{"auswertung", "bilanz", "--mandant", "1", "--darstellung", "bunt"}, 2, "--darstellung nimmt ohne"},
      {{"auswertung", "bwa", "--mandant", "1", "--erste", "guv"}, 2, "geben Sie --erste und --zweite an."},
      {{"auswertung", "bwa", "--mandant", "1", "--erste", "kasse", "--zweite", "guv"}, 2,
       "Die Seite \"kasse\" beginnt nicht mit guv, aktiva oder passiva."},
      {{"auswertung", "bwa", "--mandant", "1", "--erste", "guv:Nichts", "--zweite", "guv"}, 1,
       "gibt es weder eine Gruppe noch ein Konto \"Nichts\""},
      {{"auswertung", "bwa", "--mandant", "1", "--erste", "guv", "--zweite", "guv"}, 1,
       "Die Vergleichspaare müssen sich unterscheiden!"},
      {{"auswertung", "journal", "--mandant", "1", "--periode", "13"}, 2, "Unbekannter Zeitraum \"13\""},
      {{"auswertung", "journal", "--mandant", "1", "--von", "01.12.2026", "--bis", "05.01.2027"}, 1,
       "Die Datumsangaben müssen innerhalb eines Geschäftsjahres liegen."},
      {{"auswertung", "saldenliste", "--mandant", "1", "--farbe", "rot"}, 2, "Unbekannte Option --farbe"},
      {{"auswertung", "umsatz", "--mandant", "1"}, 2, "Unbekannte Auswertung \"umsatz\"."},
      {{"loeschen"}, 2, "Unbekannter Befehl \"loeschen\"."},
      // A line break in a value would stand in a record and split every
      // list that shows it.
      {{"banken", "anlegen", "--mandant", "1", "--konto", "1210", "--blz", "37040044", "--kontonr", "1", "--name",
        "Nord\nbank"},
       2, "Die Option --name: Das Feld enthält einen Zeilenumbruch an Stelle 5; erlaubt sind nur druckbare Zeichen."},
      {{"stornieren", "--mandant", "1", "--beleg=AR\x7f" "1"}, 2, "Die Option --beleg: Das Feld enthält das Steuerzeichen 0x7F"},
  };
  for (const Case& c : cases) {
    CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.expected;
    EXPECT_TRUE(Contains(r.err, c.expected)) << c.expected << ":\n" << r.err;
  }
  // Each listed command answers --help with status 0 and its usage line on standard output.
  for (const char* command : {"mandanten", "buchen", "auswertung", "stornieren", "pruefen"}) {
    CliResult r = Run({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(Contains(r.out, std::string("Aufruf: talvi-cli ") + command)) << r.out;
  }
  CliResult list = Run({"mandanten"});
  EXPECT_EQ(list.status, 0);
  // The Mandant list shows the number right-aligned, then the name.
  EXPECT_TRUE(Contains(list.out, "  1  Handel Nord GmbH")) << list.out;
}

TEST_F(CliCommandTest, PrintingTheReturnLocksItsMonth) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  std::string pdf = data_ / "ustva.pdf", xml = data_ / "ustva.xml";
  // The March return is written as a PDF list and an XML upload; taking it also sets the booking
  // lock.
  CliResult r = Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", "3", "--pdf", pdf,
                     "--xml", xml});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWhole(pdf).substr(0, 4), "%PDF");
  std::string upload = ReadWhole(xml);
  // 1.190,00 gross at 19 % gives the net 1000 in Kz81, written without decimals, and the tax
  // 190.00 in Kz83.
  EXPECT_TRUE(Contains(upload, "<Kz81>1000</Kz81>")) << upload;
  EXPECT_TRUE(Contains(upload, "<Kz83>190.00</Kz83>")) << upload;
  EXPECT_TRUE(Contains(r.err, "Buchungssperre bis 01.04.2026 gesetzt")) << r.err;
  // March is locked now: a late March document is refused by name.
  r = Post("20.03.2026;AR2;10000;8400;119,00;;;Nachzügler;\n");
  EXPECT_EQ(r.status, 1);
  // A March document is refused by its number because it falls in the locked range.
  EXPECT_TRUE(Contains(r.err, "Zeile 2, Feld Datum: Die Buchung AR2 liegt innerhalb des gesperrten Zeitraumes")) << r.err;
  // An April document is taken, because the lock ends where April begins.
  EXPECT_EQ(Post("01.04.2026;AR2;10000;8400;119,00;;;April;\n").status, 0);
}

// Cause: the upload file was written before the sheet's master data were
// checked; a refused sheet then left it behind and the month unlocked.
TEST_F(CliCommandTest, AReturnLeavesAllItsFilesAndTheLockOrNone) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  // The upload file, the optional form sheet and the list PDF; a refused return must leave none of
  // them new or changed.
  const std::string xml = data_ / "ustva.xml", sheet = data_ / "kennzahlen.pdf", list = data_ / "liste.pdf";
  struct Case {
    const char* name;
    // Alters the company master before the run; nullptr leaves it as it is.
    std::function<void(CompanyMaster&)> change;
    std::string sheetPath;
    const char* error;
  } cases[] = {
      {"NoPhoneForTheSheet", [](CompanyMaster& m) { m.phone.clear(); }, sheet,
       "In den Firmenstammdaten fehlt die Telefonnummer."},
      {"TownWithoutPostcode", [](CompanyMaster& m) { m.town = "Hamburg"; }, sheet,
       "In den Firmenstammdaten fehlt die Postleitzahl der Firmenanschrift."},
      {"SheetIntoAMissingDirectory", nullptr, data_.path() + "/fehlt/kennzahlen.pdf", "kann nicht geschrieben werden"},
  };
  // late numbers the check documents AR101, AR102 and AR103, one per case.
  int late = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The altered master is saved in-process, then the books are released so talvi-cli can open
    // them.
    ASSERT_TRUE(OpenMandant(1));
    CompanyMaster master = CurrentCompanyMaster();
    CompanyMaster before = master;
    if (c.change) c.change(master);
    ASSERT_TRUE(SaveCompanyMaster(master));
    CloseAll();
    recman::Shutdown();
    // An old upload file with the content "alt" must survive a refused return unchanged.
    WriteFile("ustva.xml", "alt");
    CliResult r = Run({"auswertung", "ustva", "--mandant", "1", "--jahr", "2026", "--periode", "3", "--xml", xml,
                       "--formular", c.sheetPath, "--pdf", list});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, c.error)) << r.err;
    EXPECT_EQ(ReadWhole(xml), "alt");
    EXPECT_FALSE(std::filesystem::exists(sheet));
    EXPECT_FALSE(std::filesystem::exists(list));
    // No temporary file and no copy of the old upload file is left.
    for (const auto& e : std::filesystem::directory_iterator(data_.path())) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(Contains(name, ".part") || Contains(name, ".alt")) << e.path();
    }
    // March is not locked: a late March document is still taken.
    std::string document = "AR" + std::to_string(100 + ++late);
    // A late March document is still taken, so the refused return did not set the lock.
    EXPECT_EQ(Post("20.03.2026;" + document + ";10000;8400;119,00;;;Nachzügler;\n").status, 0);
    ASSERT_TRUE(OpenMandant(1));
    // The original master is saved back, so the next case changes only its own field.
    ASSERT_TRUE(SaveCompanyMaster(before));
    CloseAll();
    recman::Shutdown();
  }
}

TEST_F(CliCommandTest, AccountSheetsPrintIntoOnePdf) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
                 "03.03.2026;ER1;3400;70000;476,00;;;Ware;\n").status, 0);
  std::string pdf = data_ / "blaetter.pdf";
  CliResult r = Run({"auswertung", "kontenblatt", "--mandant", "1", "--arten", "SKD", "--jahr", "2026", "--periode",
                     "Q1", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes = ReadWhole(pdf);
  EXPECT_EQ(bytes.substr(0, 4), "%PDF");
  // One document, one page per sheet: 1400 1576 1600 1776 3400 8400 70000 10000.
  std::size_t pages = 0;
  // ++at starts the next search past this match, so the same match is not counted twice.
  for (std::size_t at = 0; (at = bytes.find("/Type /Page\n", at)) != std::string::npos; ++at) ++pages;
  // If no "/Type /Page" is followed by a newline, every "/Type /Page" is counted except those that
  // spell "/Type /Pages", which the 12-character compare excludes.
  if (pages == 0)
    for (std::size_t at = 0; (at = bytes.find("/Type /Page", at)) != std::string::npos; ++at)
      if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  // Eight accounts have bookings in Q1, so there are eight sheets and eight pages.
  EXPECT_EQ(pages, 8u);
}

// Cause: the PDF path made a QApplication on the offscreen platform, and
// Qt wrote its own notes (no XDG_RUNTIME_DIR, propagateSizeHints) to stderr.
TEST_F(CliCommandTest, QtNotesStayOffStandardErrorWithoutAnyEnvironment) {
  // env -i empties the environment; only the settings directory and the fixed day are handed on,
  // so no XDG_RUNTIME_DIR and no display is set.
  const std::string bare = "env -i TALVERA_WINDIR='" + settings_.path() + "' TALVERA_TODAY=31.03.2026";
  // Even posting runs in the bare environment, which shows that it needs no other variable.
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv",
                 WriteFile("b.csv", std::string(kHeader) + "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n")},
                bare).status,
            0);
  struct Call {
    const char* name;
    std::vector<std::string> args;
  };
  const std::string pdf = data_ / "blatt.pdf";
  const Call calls[] = {
      {"trial balance as text", {"auswertung", "saldenliste", "--mandant", "1", "--bis", "31.03.2026"}},
      {"account sheets as PDF",
       {"auswertung", "kontenblatt", "--mandant", "1", "--konto", "8400", "--jahr", "2026", "--periode", "Q1", "--pdf",
        pdf}},
      {"check", {"pruefen", "--mandant", "1"}},
  };
  // Each call must succeed and leave standard error empty, the PDF path included.
  for (const Call& call : calls) {
    CliResult r = Run(call.args, bare);
    EXPECT_EQ(r.status, 0) << call.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << call.name;
  }
  EXPECT_EQ(ReadWhole(pdf).substr(0, 4), "%PDF");
}

// talvi-cli loads no printing: PDF comes from its helper beside it. A copy
// without the helper says what is missing and writes nothing; its text
// output needs no helper.
TEST_F(CliCommandTest, PdfWithoutTheHelperIsRefusedPlainly) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  const std::string lone = data_ / "lone", pdf = data_ / "liste.pdf", err = data_ / "err.txt";
  // A copy of the program alone in its own directory, with no helper beside it.
  ASSERT_EQ(RunShell("mkdir -p '" + lone + "' && cp '" + CliProgram() + "' '" + lone + "/'").status, 0);
  const std::string program = "'" + lone + "/talvi-cli' auswertung saldenliste --mandant 1 --bis 31.03.2026";

  // Text output works from the lone copy.
  CliResult text = RunShell(program + " 2>'" + err + "'");
  EXPECT_EQ(text.status, 0) << ReadWhole(err);
  EXPECT_TRUE(Contains(text.out, "8400")) << text.out;

  // Asking it for PDF gives status 2, names the missing helper and writes no file.
  CliResult printed = RunShell(program + " --pdf '" + pdf + "' 2>'" + err + "'");
  EXPECT_EQ(printed.status, 2);
  EXPECT_TRUE(Contains(ReadWhole(err), "talvi-cli-print fehlt")) << ReadWhole(err);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Every call paid for the server client, the XML parser, the archive, PDF
// and hash libraries (some thirty libraries in all) before reading a record.
// The dynamic loader lists what it maps at the start when asked.
TEST_F(CliCommandTest, StartMapsNoLibraryOnlyOtherCommandsNeed) {
  // With LD_TRACE_LOADED_OBJECTS=1, the glibc dynamic loader prints the libraries it would map and
  // exits without running the program, hence status 0.
  CliResult mapped = RunShell("LD_TRACE_LOADED_OBJECTS=1 '" + CliProgram() + "'");
  ASSERT_EQ(mapped.status, 0);
  // sqlite must appear, which shows that the loader's list was really produced.
  ASSERT_TRUE(Contains(mapped.out, "libsqlite3")) << mapped.out;
  // None of these may be mapped at the start.
  for (const char* library : {"libpq", "libxml2", "libarchive", "libhpdf", "libfontconfig", "libcrypto", "libQt6"})
    EXPECT_FALSE(Contains(mapped.out, library)) << library << " at the start:\n" << mapped.out;
}

// Cause: P&L, balance sheet and VAT list put their heading in the first
// line, which printing passes over as the screen's, so page 1 lacked it.
TEST_F(CliCommandTest, FirstPrintedPageCarriesTheHeading) {
  // CommandOutput is empty when the shell finds no pdftotext.
  if (CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
                 "03.03.2026;ER1;3400;70000;476,00;;;Ware;\n").status, 0);
  const std::string pdf = data_ / "bericht.pdf", sheet = data_ / "kennzahlen.pdf";
  // \b after the 1 keeps "Seite : 10" from matching.
  const std::regex pageOne(R"((Seite|Blatt)\s*:\s*1\b)");
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "auswertung"; --pdf is added
    std::string read;               // the PDF whose page 1 is checked
    bool pageLine;                  // "Seite : 1" (an account sheet: "Blatt : 1") belongs to the heading
    bool taxNumber;                 // the tax number belongs to the heading
  };
  const Case cases[] = {
      {"TrialBalance", {"saldenliste", "--jahr", "2026", "--periode", "3", "--arten", "SKD"}, pdf, true, false},
      {"Journal", {"journal", "--jahr", "2026", "--periode", "3"}, pdf, true, false},
      {"AccountSheets", {"kontenblatt", "--arten", "S", "--jahr", "2026", "--periode", "3"}, pdf, true, false},
      {"ProfitAndLoss", {"guv", "--jahr", "2026", "--periode", "3"}, pdf, true, false},
      {"BalanceSheet", {"bilanz", "--jahr", "2026", "--periode", "3"}, pdf, true, false},
      {"Bwa", {"bwa", "--jahr", "2026", "--erste", "guv", "--zweite", "aktiva"}, pdf, false, false},
      {"VatReturnList", {"ustva", "--jahr", "2026", "--periode", "1"}, pdf, false, true},
      {"VatReturnSheet", {"ustva", "--jahr", "2026", "--periode", "2", "--formular", sheet}, sheet, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both PDFs are removed first, so a file left by an earlier case cannot pass this one.
    std::filesystem::remove(pdf);
    std::filesystem::remove(sheet);
    // The evaluation name comes first, then the Mandant, then the case's other options, then
    // --pdf.
    std::vector<std::string> args = {"auswertung"};
    args.push_back(c.args.front());
    args.insert(args.end(), {"--mandant", "1"});
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    args.insert(args.end(), {"--pdf", pdf});
    CliResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Only page 1, as text laid out like the page.
    const std::string page = CommandOutput("pdftotext -f 1 -l 1 -layout '" + c.read + "' -");
    EXPECT_TRUE(Contains(page, "Handel Nord GmbH")) << page;
    if (c.pageLine) EXPECT_TRUE(std::regex_search(page, pageOne)) << page;
    if (c.taxNumber) EXPECT_TRUE(Contains(page, "123/456/78901")) << page;
  }
}

TEST_F(CliCommandTest, CheckingFindsATotalThatDisagreesWithTheJournal) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  CliResult r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "Keine Abweichungen gefunden.")) << r.out;

  // A March credit total of 8400 changed behind the journal's back.
  SetDataRoot(data_.path());
  ASSERT_TRUE(OpenMandant(1));
  namespace sako = layouts::sako;
  std::vector<char> account(sako::kLayout.recordLength);
  bool found = false;
  // The 8400 ledger record is read in-process to be changed without a posting.
  ASSERT_TRUE(GetEqual(account.data(), KeyValue("   8400", 8), found, MakeFileId(kSlotSako, 0)));
  ASSERT_TRUE(found);
  // 99.900 cents, i.e. 999,00, go into one period's credit total, while the journal holds 1.000,00
  // net on 8400.
  AmountFromCents(layouts::FieldBytes(account.data(), sako::kPeriodCredit.At(2)), 99900);
  ASSERT_TRUE(Update(account.data(), MakeFileId(kSlotSako, 0)));
  CloseAll();
  recman::Shutdown();

  r = Run({"pruefen", "--mandant", "1"});
  // One disagreement makes the check exit 1 and name the year and the account.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "Jahr 2026:")) << r.out;
  EXPECT_TRUE(Contains(r.out, "8400")) << r.out;
  EXPECT_TRUE(Contains(r.out, "1 Abweichungen gefunden.")) << r.out;
}

// Cause: "pruefen" compared every account with the journal only, never a
// collective account with the sum of its personal accounts.
TEST_F(CliCommandTest, CheckingFindsACollectiveAccountApartFromItsPersonalAccounts) {
  ASSERT_EQ(Post("02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n").status, 0);
  // A vendor invoice posted without its collective-account record (the
  // import's option): the Kreditor and 1600 part, each in step with the journal.
  SetDataRoot(data_.path());
  ASSERT_TRUE(OpenMandant(1));
  namespace bat = layouts::bat;
  // Places a field in the first line of the posting record.
  auto line = [](const layouts::Field& f) { return bat::kLine.In(0, f); };
  std::vector<char> b(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, b.data());
  layouts::SetRawText(b.data(), bat::kPostingDate, "030346");
  layouts::SetRawText(b.data(), bat::kVoucherDate, "030346");
  layouts::SetRawText(b.data(), bat::kVoucherNo, "ER1");
  layouts::SetText(b.data(), bat::kText, "Ware");
  layouts::SetRawText(b.data(), line(layouts::bat_line::kDebitAccount), "   3400");
  layouts::SetRawText(b.data(), line(layouts::bat_line::kCreditAccount), "  70000");
  layouts::SetNumber(b.data(), line(layouts::bat_line::kDebitKind), kSachkonto);
  layouts::SetNumber(b.data(), line(layouts::bat_line::kCreditKind), kKreditor);
  // 476,00 gross is 400,00 net plus 76,00 tax at 19 %.
  layouts::SetRawText(b.data(), line(layouts::bat_line::kGross), "000000476,00");
  layouts::SetRawText(b.data(), line(layouts::bat_line::kNet), "000000400,00");
  layouts::SetNumber(b.data(), line(layouts::bat_line::kTaxSide), 2);
  layouts::SetNumber(b.data(), line(layouts::bat_line::kTaxClass), 2);
  layouts::SetRawText(b.data(), line(layouts::bat_line::kRate), "19,00");
  // suppressCollectiveRecords posts the Kreditor and the journal but leaves the collective account
  // 1600 untouched.
  PostingOptions import;
  import.suppressCollectiveRecords = true;
  ASSERT_TRUE(PostRecord(b.data(), import));
  CloseAll();
  recman::Shutdown();

  CliResult r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 1);
  // 1600 stays at 0,00 in period 3 while the vendors add up to 476,00 credit, so the check reports
  // it.
  EXPECT_TRUE(Contains(r.out, "Jahr 2026: Sammelkonto 1600, Periode 3 des Jahres 2026: Sammelkonto 0,00, "
                              "Summe der Kreditoren 476,00 Haben"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "1 Abweichungen gefunden.")) << r.out;
}

}  // namespace
}  // namespace talvera::testing
