// talvi-cli op mahnlauf: the dunning run of the open-item card from a
// script. One letter per customer with items due, the levels raised once
// the letters are in place and only once a day; a call that is refused
// leaves the books and the directory as they were.
#include <filesystem>

#include "cli/cli_fixture.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

// Two debtors with no further data; the invoices posted in SetUp name them as debit accounts, so
// 10000 gets AR1 and AR3 and 10001 gets AR2.
const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts with Mandant 1 holding the three posted invoices and an empty letters directory
// inside the data root.
class DunningCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    // A fatal failure while creating the Mandant would make the posting fail as well, so SetUp
    // stops here and the first cause is the one reported.
    if (HasFatalFailure()) return;
    // Due 14 days after their dates: AR1 and AR2 are overdue on 25.03., AR3 is not.
    std::string csv = WriteFile("rechnungen.csv",
                                "Datum;Beleg;Soll;Haben;Betrag;Text\n"
                                "02.03.2026;AR1;10000;8400;1.190,00;Rechnung\n"
                                "05.03.2026;AR2;10001;8400;595,00;Rechnung\n"
                                "20.03.2026;AR3;10000;8400;119,00;Rechnung\n");
    ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", csv}).status, 0);
    letters_ = data_ / "briefe";
    fs::create_directories(letters_);
  }

  // Takes the arguments by value so the subcommand and Mandant can be put in front without
  // touching the caller's vector.
  CliResult Dun(std::vector<std::string> args) {
    args.insert(args.begin(), {"op", "mahnlauf", "--mandant", "1"});
    return Run(args);
  }
  // The debtors' open-item list, compared as whole text; its last column is checked below as the
  // dunning level.
  std::string Levels() { return Run({"op", "liste", "--mandant", "1", "--debitoren"}).out; }
  std::map<std::string, std::string> Books() { return BooksSnapshot(data_.path(), settings_ / "TALVI.INI"); }
  // Counts every entry in the letters directory, whatever its name, so any stray file a run leaves
  // there shows up.
  std::size_t LetterCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(letters_), fs::directory_iterator()));
  }

  std::string letters_;
};

TEST_F(DunningCliTest, RunWritesOneLetterPerCustomerAndRaisesTheLevelsOnce) {
  const std::string unraised = Levels();
  CliResult dry = Dun({"--datum", "25.03.2026", "--dry-run", "--ziel", letters_});
  ASSERT_EQ(dry.status, 0) << dry.err;
  // On a dry run the last column, the letter's path, stays empty, and the closing line counts two
  // letters.
  EXPECT_EQ(dry.out,
            "10000\tMüller KG\t1\t1\t1.190,00\t\n"
            "10001\tSchmidt OHG\t1\t1\t595,00\t\n"
            "2 Mahnbrief(e) wären zu schreiben; nichts geschrieben, keine Mahnstufe erhöht.\n");
  EXPECT_EQ(LetterCount(), 0u);
  EXPECT_EQ(Levels(), unraised);

  CliResult run = Dun({"--datum", "25.03.2026", "--ziel", letters_});
  ASSERT_EQ(run.status, 0) << run.err;
  // The letter is named after the account and the run's date in year-month-day order.
  const std::string first = letters_ + "/Mahnung-10000-2026-03-25.txt";
  EXPECT_EQ(run.out, "10000\tMüller KG\t1\t1\t1.190,00\t" + first + "\n10001\tSchmidt OHG\t1\t1\t595,00\t" + letters_ +
                         "/Mahnung-10001-2026-03-25.txt\n2 Mahnbrief(e) geschrieben.\n");
  const std::string letter = ReadWhole(first);
  for (const char* part : {"Müller KG", "Datum: 25.03.2026", "Zahlungserinnerung", "AR1", "02.03.2026", "1.190,00",
                           "Zu zahlender Betrag"})
    EXPECT_TRUE(Contains(letter, part)) << part << "\n" << letter;
  EXPECT_FALSE(Contains(letter, "AR3")) << "not yet overdue";
  const std::string raised = Levels();
  // Due dates are 14 days after the invoice date: 02.03. gives 16.03. and 05.03. gives 19.03.,
  // both before 25.03., so their level goes from 0 to 1.
  EXPECT_TRUE(Contains(raised, "10000\tAR1\t16.03.2026\t1.190,00\t1.190,00\t1\n")) << raised;
  EXPECT_TRUE(Contains(raised, "10001\tAR2\t19.03.2026\t595,00\t595,00\t1\n")) << raised;
  // AR3 is due 20.03. + 14 = 03.04., after the run's day, so it keeps level 0 and appears in no
  // letter.
  EXPECT_TRUE(Contains(raised, "10000\tAR3\t03.04.2026\t119,00\t119,00\t0\n")) << raised;

  // A second run of the day dunns nothing again.
  CliResult again = Dun({"--datum", "25.03.2026", "--ziel", letters_});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Es existieren keine offenen Posten, die gemahnt werden könnten.\n");
  // Still two: the second run wrote nothing, and the first run's letters remain.
  EXPECT_EQ(LetterCount(), 2u);
  EXPECT_EQ(Levels(), raised);
}

TEST_F(DunningCliTest, RefusedRunChangesNothing) {
  const auto before = Books();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      {"no day", {"--ziel", "."}, "Geben Sie den Tag des Mahnlaufs mit --datum DATUM an."},
      {"no date", {"--datum", "32.03.2026"}, "Ungültiges Datum \"32.03.2026\"."},
      {"no directory", {"--datum", "25.03.2026", "--ziel", "/nirgends/briefe"}, "ist nicht vorhanden"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CliResult r = Dun(row.args);
    // Each refused call exits with 2, says why on stderr and prints nothing on stdout.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, row.says)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The books are compared once, after all three refused calls.
  EXPECT_EQ(Books(), before);
  EXPECT_EQ(LetterCount(), 0u);
}

}  // namespace
}  // namespace talvera::testing
