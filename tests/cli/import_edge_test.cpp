// What talvi-cli buchen refuses at the edge of the books: files it cannot
// read without guessing, a file posted before, a store busy with another
// posting. A refused file leaves every byte of the books as it was.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "cli/cli_fixture.h"
#include "core/content_hash.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
};

const std::string kHeader = "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung\n";
const std::string kGoodLine = "05.03.2026;K2;1200;8400;59,50;;;Barverkauf;\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliImportTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
  }

  // The files are written outside the data root, so that the books are
  // the data root and nothing else.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = files_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  CliResult Post(const std::string& path, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"buchen", "--mandant", "1", "--csv", path};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  // Every file of the data root with the hash of its bytes.
  std::map<std::string, std::string> Books() {
    std::map<std::string, std::string> books;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path())) {
      if (!entry.is_regular_file()) continue;
      std::string hash;
      EXPECT_TRUE(HashOfFile(entry.path().string(), hash)) << entry.path();
      books[entry.path().string()] = hash;
    }
    return books;
  }
  std::string Journal() {
    return Run({"auswertung", "journal", "--mandant", "1", "--jahr", "2026", "--periode", "3"}).out;
  }

  TempDir files_;
};

// Each file is refused as a whole, naming line and column, and the books
// are byte for byte what they were before.
TEST_F(CliImportTest, MalformedFilesAreRefusedAndLeaveTheBooksAsTheyWere) {
  ASSERT_EQ(Post(Write("vorher.csv", kHeader + "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n")).status, 0);
  struct Case {
    const char* name;
    std::string body;  // after the header and one good line
    const char* expected;
  };
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"dot as decimal point", "06.03.2026;K3;1200;8400;119.00;;;Bar;\n",
       "Zeile 3, Feld Betrag: Der Wert \"119.00\" ist kein Betrag"},
      {"dot before one digit", "06.03.2026;K3;1200;8400;1.1;;;Bar;\n", "Zeile 3, Feld Betrag: Der Wert \"1.1\""},
      {"groups too short", "06.03.2026;K3;1200;8400;12.3.4;;;Bar;\n", "Zeile 3, Feld Betrag: Der Wert \"12.3.4\""},
      {"blank as thousands separator", "06.03.2026;K3;1200;8400;1 190,00;;;Bar;\n",
       "Zeile 3, Feld Betrag: Der Wert \"1 190,00\""},
      {"three decimals", "06.03.2026;K3;1200;8400;1,190;;;Bar;\n", "Zeile 3, Feld Betrag: Der Wert \"1,190\""},
      {"rate with a decimal point", "06.03.2026;K3;1200;8400;119,00;19.0;;Bar;\n",
       "Zeile 3, Feld Satz: Der Wert \"19.0\""},
      {"tax with a misplaced dot", "06.03.2026;K3;1200;8400;1.190,00;;1.90,00;Bar;\n",
       "Zeile 3, Feld Steuer: Der Wert \"1.90,00\""},
      {"last line cut inside its amount", "06.03.2026;K3;1200;8400;25",
       "Zeile 3: Die Zeile hat 5 Felder, die Kopfzeile nennt 9 Spalten."},
      {"line cut short before others", "06.03.2026;K3;1200;8400;25\n" + kGoodLine,
       "Zeile 3: Die Zeile hat 5 Felder, die Kopfzeile nennt 9 Spalten."},
      {"field too many", "06.03.2026;K3;1200;8400;25,00;;;Bar;;\n", "Zeile 3: Die Zeile hat 10 Felder"},
      {"NUL inside the text", "06.03.2026;K3;1200;8400;119,00;;;Bar" + nul + "verkauf;\n",
       "Zeile 3, Feld Text: Das Feld enthält das Steuerzeichen 0x00 an Stelle 4"},
      {"NUL inside the amount", "06.03.2026;K3;1200;8400;119" + nul + ",00;;;Bar;\n",
       "Zeile 3, Feld Betrag: Das Feld enthält das Steuerzeichen 0x00 an Stelle 4"},
      {"line break inside a quoted text", "06.03.2026;K3;1200;8400;119,00;;;\"Bar\nverkauf\";\n",
       "Zeile 3, Feld Text: Das Feld enthält einen Zeilenumbruch an Stelle 4"},
      {"tab inside the document number", "06.03.2026;K\t3;1200;8400;119,00;;;Bar;\n",
       "Zeile 3, Feld Beleg: Das Feld enthält einen Tabulator an Stelle 2"},
      {"C1 control inside the text", "06.03.2026;K3;1200;8400;119,00;;;B\xC2\x85r;\n",
       "Zeile 3, Feld Text: Das Feld enthält das Steuerzeichen 0x85 an Stelle 2"},
      // The reader took any lead byte's length on trust: C0 AF passed as "/".
      {"overlong UTF-8 read as a slash", "06.03.2026;K3;1200;8400;119,00;;;Bar\xC0\xAF;\n",
       "Zeile 3: Die Zeile ist nicht in UTF-8 geschrieben."},
      {"tax the rate cannot give", "06.03.2026;K3;1200;8400;119,00;19;5,00;Bar;\n",
       "Zeile 3, Feld Steuer: Der Steuerbetrag 5,00 passt nicht zum Steuersatz 19,00 %: aus dem Bruttobetrag "
       "119,00 ergeben sich 19,00 Steuer."},
      {"no tax where the rate gives some", "06.03.2026;K3;1200;8400;119,00;;0,00;Bar;\n",
       "Zeile 3, Feld Steuer: Der Steuerbetrag 0,00 passt nicht zum Steuersatz 19,00 %"},
      {"split line's tax two cents off", "06.03.2026;K3;1200;8400;119,00;;19,02;Bar;s\n"
                                         "06.03.2026;K3;1200;8300;107,00;;;Bar;s\n",
       "Zeile 3, Feld Steuer: Der Steuerbetrag 19,02 passt nicht zum Steuersatz 19,00 %"},
  };
  const std::map<std::string, std::string> before = Books();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliResult r = Post(Write("fall.csv", kHeader + kGoodLine + c.body));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.err, c.expected)) << r.err;
    EXPECT_TRUE(Contains(r.err, "Nichts gebucht")) << r.err;
    EXPECT_TRUE(Books() == before) << "the books changed";
  }
  // A cent of rounding per line is not a difference.
  CliResult r = Post(Write("cent.csv", kHeader + "06.03.2026;K3;1200;8400;119,00;19;19,01;Bar;\n"));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(CliImportTest, AFilePostedBeforeIsRefusedUnlessPostedAgainOnPurpose) {
  const std::string body = "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n"
                           "03.03.2026;ER1;3400;70000;476,00;;;Ware;\n";
  ASSERT_EQ(::setenv("TALVERA_TODAY", "12.03.2026", 1), 0);
  CliResult r = Post(Write("maerz.csv", kHeader + body));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(::setenv("TALVERA_TODAY", "31.03.2026", 1), 0);

  // The same bytes under another name: recognised by content, whether
  // checked only or posted.
  const std::map<std::string, std::string> before = Books();
  std::string copy = Write("kopie.csv", kHeader + body);
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--dry-run"}}) {
    r = Post(copy, extra);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "Diese Datei wurde bereits am 12.03.2026 gebucht (2 Buchungen, als maerz.csv)"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "--erneut")) << r.err;
    EXPECT_TRUE(Books() == before);
  }

  // On purpose: posted, each booking pointed out as looking posted before.
  r = Post(copy, {"--erneut"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "Warnung: Zeile 2: Eine Buchung mit dem Beleg AR1, dem Datum 02.03.2026 und dem "
                              "Betrag 1.190,00 steht schon im Journal.")) << r.err;
  EXPECT_TRUE(Contains(r.err, "Warnung: Zeile 3: Eine Buchung mit dem Beleg ER1")) << r.err;
  EXPECT_TRUE(Contains(Journal(), "Anzahl Buchungen :                        4")) << Journal();

  // A third time names the last posting and how often.
  r = Post(copy);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "bereits am 31.03.2026 gebucht (2 Buchungen, als kopie.csv), insgesamt 2-mal")) << r.err;
}

TEST_F(CliImportTest, BookingsThatLookPostedBeforeAreWarnedAboutNotRefused) {
  ASSERT_EQ(Post(Write("a.csv", kHeader + "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n")).status, 0);
  CliResult r = Post(Write("b.csv", kHeader +
                                        "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung nochmals;\n"  // journal
                                        "02.03.2026;AR1;10000;8400;119,00;;;anderer Betrag;\n"
                                        "03.03.2026;AR1;10000;8400;1.190,00;;;anderer Tag;\n"
                                        "04.03.2026;K7;1200;8400;10,00;;;Kasse;\n"
                                        "04.03.2026;K7;1200;8400;10,00;;;Kasse;\n"));  // in the file
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "Warnung: Zeile 2: Eine Buchung mit dem Beleg AR1, dem Datum 02.03.2026 und dem "
                              "Betrag 1.190,00 steht schon im Journal.")) << r.err;
  EXPECT_TRUE(Contains(r.err, "Warnung: Zeile 6: Eine Buchung mit demselben Beleg, Datum und Betrag steht schon "
                              "in Zeile 5.")) << r.err;
  EXPECT_FALSE(Contains(r.err, "Zeile 3:")) << r.err;
  EXPECT_FALSE(Contains(r.err, "Zeile 4:")) << r.err;
  // Line 5 is posted by the time line 6 is read: the file's own bookings
  // are no lookalikes in the journal.
  EXPECT_FALSE(Contains(r.err, "Zeile 6: Eine Buchung mit dem Beleg K7")) << r.err;
  EXPECT_TRUE(Contains(r.out, "5 Buchungen (5 Zeilen) gebucht.")) << r.out;
}

// A file may end without its last line end; it is posted, but the user
// hears that it may have been cut.
TEST_F(CliImportTest, ALastLineWithoutItsLineEndIsAWarning) {
  CliResult r = Post(Write("ohne_ende.csv", kHeader + "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "Warnung: Die letzte Zeile der Datei endet ohne Zeilenende")) << r.err;
  EXPECT_TRUE(Contains(r.out, "1 Buchungen (1 Zeilen) gebucht.")) << r.out;
}

TEST_F(CliImportTest, AHeaderWithoutBookingsIsAWarning) {
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--dry-run"}}) {
    CliResult r = Post(Write("leer.csv", kHeader), extra);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "Warnung: ")) << r.err;
    EXPECT_TRUE(Contains(r.err, "0 Buchungen")) << r.err;
  }
}

// Another program holds the books for its own posting: the file is refused
// with what happened, nothing of it is posted, and it can be posted later.
TEST_F(CliImportTest, APostingInProgressElsewhereRefusesTheFileByName) {
  std::string file = Write("maerz.csv", kHeader + "02.03.2026;AR1;10000;8400;1.190,00;;;Rechnung;\n");
  ASSERT_EQ(::setenv("TALVERA_RECMAN_BUSY_MS", "200", 1), 0);
  SetDataRoot(data_.path());
  ASSERT_TRUE(OpenMandant(1));
  {
    StoreTransaction elsewhere;
    ASSERT_TRUE(elsewhere.began());
    CliResult r = Post(file);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "Auf dem Mandanten bucht gerade ein anderer Arbeitsplatz oder ein anderes "
                                "Programm. Von der Datei wurde nichts gebucht")) << r.err;
    EXPECT_FALSE(Contains(r.err, "Die Transaktion kann nicht begonnen werden.")) << r.err;
  }
  CloseAll();
  recman::Shutdown();
  ::unsetenv("TALVERA_RECMAN_BUSY_MS");
  CliResult r = Post(file);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "the first try left no trace of the file";
}


// Runs talvi-cli buchen on the file and kills it with SIGKILL when its
// progress has announced `announcements` lines about bookings posted: in
// the middle of the posting transaction. True when it was killed, false
// when it had finished already (a slow reader on a busy machine).
bool KillWhilePosting(const std::string& file, int announcements) {
  int err[2];
  if (::pipe(err) != 0) return false;
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    std::string bin = std::string(TALVERA_BIN_DIR) + "/talvi-cli";
    ::execl(bin.c_str(), bin.c_str(), "buchen", "--mandant", "1", "--csv", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  std::string seen;
  char buffer[512];
  int heard = 0;
  ssize_t n;
  while (heard < announcements && (n = ::read(err[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, static_cast<std::size_t>(n));
    heard = 0;
    for (std::size_t at = 0; (at = seen.find("Buchungen gebucht ...", at)) != std::string::npos; ++at) ++heard;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(err[0]);
  EXPECT_EQ(heard, announcements) << seen;
  return WIFSIGNALED(status);
}

// A posting killed in the middle leaves neither bookings nor the file's
// fingerprint: the file is then posted as new, once, in full.
TEST_F(CliImportTest, APostingKilledMidwayLeavesNeitherBookingsNorTheFilesFingerprint) {
  std::string body = kHeader;
  constexpr int kBookings = 10500;  // long enough for the progress to be announced
  for (int i = 1; i <= kBookings; ++i)
    body += (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + ".03.2026;K" + std::to_string(i) +
            ";1200;8400;10,00;;;Kasse;\n";
  std::string file = Write("gross.csv", body);
  auto holdsAll = [](const std::string& journal) {
    std::size_t at = journal.find("Anzahl Buchungen :");
    return at != std::string::npos && journal.find_first_not_of(' ', at + 18) == journal.find("10500", at);
  };
  bool posted = false;
  for (int announcements : {1, 5}) {
    SCOPED_TRACE(announcements);
    posted = !KillWhilePosting(file, announcements);
    CliResult journal = Run({"auswertung", "journal", "--mandant", "1", "--jahr", "2026", "--periode", "3"});
    if (posted) {
      EXPECT_TRUE(holdsAll(journal.out)) << "finished before the kill: all of it\n" << journal.out;
      break;
    }
    EXPECT_TRUE(Contains(journal.err, "keine Buchungen")) << "killed: nothing of it\n" << journal.out;
  }
  if (!posted) {
    CliResult r = Post(file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "10500 Buchungen (10500 Zeilen) gebucht.")) << r.out;
  }
  CliResult r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Post(file).status, 1) << "the fingerprint came with the bookings";
}

}  // namespace
}  // namespace talvera::testing
