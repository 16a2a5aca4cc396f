// talvi-cli on a Mandant with users and passwords, as the screen guards
// it: who is not let in, or lacks the right of the menu command a call
// stands for, is refused with a German reason and leaves the books as they
// were, record for record.
#include "cli/cli_fixture.h"

#include <poll.h>
#include <pty.h>

#include <set>

#include "bankstatements/dbase_fixture.h"
#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/layouts/scramble.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "users/rights.h"
#include "users/user_file.h"

namespace talvera::testing {
namespace {

namespace F = layouts::fista;

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
};

class RightsCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    // Something to cancel, to pay and to report on, posted before the
    // Mandant has users.
    std::string csv = WriteFile("vorher.csv",
                                "Datum;Beleg;Soll;Haben;Betrag;Text\n"
                                "02.03.2026;AR1;10000;8400;1.190,00;Rechnung\n"
                                "03.03.2026;BA1;1200;0800;5.000,00;Einlage\n");
    ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", csv}).status, 0);
    csv_ = WriteFile("buchungen.csv", "Datum;Beleg;Soll;Haben;Betrag;Text\n04.03.2026;KA1;1000;1200;50,00;Kasse\n");
  }
  void TearDown() override {
    for (const char* variable : {"TALVERA_PASSWORT", "TALVERA_FIBU_PASSWORT", "TALVERA_AUSWERTUNGSPASSWORT"})
      ::unsetenv(variable);
    CliTest::TearDown();
  }

  void AddUsers() {
    ASSERT_TRUE(LoadMandant(1));
    ASSERT_TRUE(OpenUserFile(1));
    for (UserRecord user : {UserRecord{0, "Chef", kEveryRight, "geheim"}, UserRecord{0, "Gast", 0, "gast"},
                            UserRecord{0, "Erfasser", kRightEnterPostings, ""}})
      ASSERT_TRUE(InsertUser(user)) << user.name;
    CloseUserFile();
    CloseAll();
    recman::Shutdown();
  }
  void SetPasswords(const char* fibu, const char* evaluations) {
    ASSERT_TRUE(ChangeMandantRecord(1, [&](void* record) {
      layouts::SetPassword(record, F::kAccessPassword, fibu);
      layouts::SetPassword(record, F::kEvaluationPassword, evaluations);
      layouts::SetNumber(record, F::kPasswordOn, 1);
      return true;
    }));
    CloseAll();
    recman::Shutdown();
  }
  std::map<std::string, std::string> Books() { return BooksSnapshot(data_.path(), settings_ / "TALVI.INI"); }

  // Runs the call as `user` (none: no --benutzer) with `password` in the
  // environment (nullptr: not set).
  CliResult RunAs(std::vector<std::string> args, const char* user, const char* password,
                  const std::string& launcher = "") {
    if (user) args.insert(args.end(), {"--benutzer", user});
    if (password) ::setenv("TALVERA_PASSWORT", password, 1);
    else ::unsetenv("TALVERA_PASSWORT");
    return Run(args, launcher);
  }

  std::string csv_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every command of talvi-cli, run by a user without any right: refused
// with the right it lacks and the books unchanged, unless its menu command
// needs no right. A command the help lists must have its row here.
TEST_F(RightsCliTest, EveryCommandRefusesAUserWithoutItsRight) {
  AddUsers();
  const std::string xml = data_ / "ustva.xml";
  const char* locked = "Die Auswertungen sind für den Benutzer \"Gast\" gesperrt: ihm fehlt das Recht \"Auswerten\"";
  TempDir oldFiles;  // outside the books: the import writes its error file beside
  const std::string oldAccounts = oldFiles / "SAKO.DBF";  // holds only 1200, which exists
  WriteDbase(oldAccounts, {{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}}, {{"1200", "Bank", "Bank"}}});
  struct Row {
    std::vector<std::string> args;
    const char* expected;  // nullptr: the call runs
  };
  const Row rows[] = {
      {{"buchen", "--csv", csv_},
       "Der Benutzer \"Gast\" hat nicht die Rechte \"Verbuchen\", \"Buchungen erfassen\" "
       "(Buchen › Laufende Geschäftsvorfälle); nichts geändert."},
      {{"stornieren", "--beleg", "AR1"}, "hat nicht die Rechte \"Verbuchen\", \"Buchungen erfassen\" (Buchen › Stornieren)"},
      {{"jahreswechsel"}, "hat nicht das Recht \"Jahreswechsel\" (Datei › Jahreswechsel)"},
      {{"op", "zahlung", "--konto", "10000", "--beleg", "AR1", "--betrag", "1.190,00", "--datum", "05.03.2026",
        "--bank", "1200"},
       "hat nicht das Recht \"Buchungen erfassen\" (Offene Posten › OP-Kartei Debitoren)"},
      {{"op", "mahnlauf", "--datum", "31.03.2026", "--ziel", data_.path()},
       "hat nicht das Recht \"Buchungen erfassen\" (Offene Posten › OP-Kartei Debitoren)"},
      {{"op", "liste"}, locked},
      {{"auswertung", "saldenliste", "--bis", "31.03.2026"}, locked},
      {{"auswertung", "kontenblatt", "--konto", "1200", "--jahr", "2026", "--periode", "3"}, locked},
      {{"auswertung", "ustva", "--jahr", "2026", "--periode", "3", "--xml", xml}, locked},
      {{"auswertung", "zm", "--jahr", "2026", "--periode", "Q1"}, locked},
      {{"auswertung", "guv", "--jahr", "2026", "--periode", "3"}, locked},
      {{"auswertung", "bilanz", "--bis", "31.03.2026"}, locked},
      {{"auswertung", "bwa", "--jahr", "2026", "--erste", "guv", "--zweite", "aktiva"}, locked},
      {{"auswertung", "verprobung", "--jahr", "2026", "--periode", "3"},
       "hat nicht das Recht \"Auswerten\" (Umsatzsteuer › Umsatzsteuer-Verprobung)"},
      // The journal and the check of the totals need no right on the screen either.
      {{"auswertung", "journal", "--jahr", "2026", "--periode", "3"}, nullptr},
      {{"pruefen"}, nullptr},
      {{"datev", "--von", "01.03.2026", "--bis", "31.03.2026", "--ziel", data_ / "datev"},
       "hat nicht das Recht \"Daten exportieren\""},
      {{"sichern", "--ziel", data_ / "sicherung"}, "hat nicht das Recht"},
      // Rebuilding the totals of consistent books changes nothing; the menu asks no right.
      {{"reorganisieren"}, nullptr},
      {{"import", "--art", "buchungen", "--datei", csv_}, "hat keines der Rechte \"Verbuchen\", \"Buchungen erfassen\", \"Konten verwalten\""},
      {{"export", "--art", "buchungen", "--datei", data_ / "export.txt"}, "hat nicht das Recht \"Daten exportieren\""},
      {{"festschreiben", "--bis", "28.02.2026"}, "hat nicht das Recht \"Jahreswechsel\" (Buchen › Festschreiben)"},
      // The change log is read as the check of the books is: no right on the screen either.
      {{"protokoll"}, nullptr},
      {{"z3", "--jahr", "2026", "--ziel", data_ / "z3"}, "hat nicht das Recht \"Daten exportieren\""},
      {{"sepa", "export", "--bank", "1200", "--ziel", data_ / "sepa"}, "hat nicht das Recht \"Daten exportieren\""},
      {{"kontoauszug", "--bank", "1200", "--datei", data_ / "auszug.xml"},
       "hat keines der Rechte \"Verbuchen\", \"Buchungen erfassen\" (Datei › QIF-Import)"},
      // It creates accounts and posts their balances, as the ASCII import does.
      {{"altimport", "--art", "sachkonten", "--datei", oldAccounts},
       "hat keines der Rechte \"Verbuchen\", \"Buchungen erfassen\", \"Konten verwalten\" (Datei › Import aus Version 2.0)"},
      {{"bankverbindung", "--konto", "70000", "--iban", "DE89370400440532013000"},
       "hat nicht das Recht \"Konten verwalten\" (Bankverbindung eines Personenkontos)"},
      {{"banken", "anlegen", "--konto", "1210", "--blz", "37040044", "--kontonr", "1", "--name", "Bank"},
       "hat nicht das Recht \"Konten verwalten\" (Datei › Einstellungen › Bankenverwaltung)"},
  };
  const auto before = Books();
  // They open no Mandant ("zuruecksichern" logs in only where the Mandant has users: its own test).
  std::set<std::string> covered = {"mandanten", "mandant", "zuruecksichern"};
  for (const Row& row : rows) {
    covered.insert(row.args.front());
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"--mandant", "1"});
    CliResult r = RunAs(args, "Gast", "gast");
    if (row.expected) {
      EXPECT_EQ(r.status, 2) << row.args[0] << " " << row.args[1] << "\n" << r.err;
      EXPECT_TRUE(Contains(r.err, row.expected)) << row.expected << "\n" << r.err;
      EXPECT_EQ(r.out, "") << row.args[0];
    } else {
      EXPECT_EQ(r.status, 0) << row.args[0] << "\n" << r.err;
    }
    EXPECT_EQ(Books(), before) << row.args[0] << " " << (row.args.size() > 1 ? row.args[1] : "");
  }
  EXPECT_FALSE(std::filesystem::exists(xml));

  CliResult help = Run({"--help"});
  std::size_t at = 0;
  while ((at = help.out.find("  talvi-cli ", at)) != std::string::npos) {
    at += 12;
    std::string command = help.out.substr(at, help.out.find_first_of(" \n", at) - at);
    EXPECT_TRUE(covered.count(command)) << "no row for \"" << command << "\"";
  }
}

// Dunning and a vendor's bank details need a right beyond their menu
// command's, as the card's dunning button and the keeping of accounts do.
TEST_F(RightsCliTest, DunningAndBankDetailsNeedTheirOwnRight) {
  AddUsers();
  const std::string letters = data_ / "briefe";
  std::filesystem::create_directories(letters);
  const std::vector<std::string> dun = {"op", "mahnlauf", "--mandant", "1", "--datum", "31.03.2026", "--ziel", letters};
  const std::vector<std::string> bank = {"bankverbindung", "--mandant", "1", "--konto", "70000", "--iban",
                                         "DE89370400440532013000"};
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* user;
    const char* password;
    int status;
    const char* expected;  // in the error output
  } rows[] = {
      {"dunning by who may enter postings", dun, "Erfasser", "", 2,
       "Der Benutzer \"Erfasser\" hat nicht das Recht \"OPs mahnen\" (Offene Posten › OP-Kartei Debitoren › Mahnen); "
       "nichts geändert."},
      {"bank details by who may enter postings", bank, "Erfasser", "", 2, "hat nicht das Recht \"Konten verwalten\""},
      {"dunning by the administrator", dun, "Chef", "geheim", 0, ""},
      {"bank details by the administrator", bank, "Chef", "geheim", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto before = Books();
    CliResult r = RunAs(row.args, row.user, row.password);
    EXPECT_EQ(r.status, row.status) << r.err << r.out;
    EXPECT_TRUE(Contains(r.err, row.expected)) << r.err;
    if (row.status != 0) {
      EXPECT_EQ(Books(), before);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(letters + "/Mahnung-10000-2026-03-31.txt"));
}

// Cause: the restore from the command line replaced a Mandant with users
// without anybody logging in. Now it needs a user with the right to restore.
TEST_F(RightsCliTest, RestoreOverAMandantWithUsersNeedsTheirLogin) {
  AddUsers();
  const std::string usb = data_ / "usb";
  CliResult saved = RunAs({"sichern", "--mandant", "1", "--ziel", usb}, "Chef", "geheim");
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::string archive;
  for (const auto& e : std::filesystem::directory_iterator(usb)) archive = e.path().string();
  const auto before = Books();
  struct Row {
    const char* name;
    const char* user;
    const char* password;
    int status;
    const char* expected;  // in the error output
  } rows[] = {
      {"nobody named", nullptr, nullptr, 2, "hat Benutzer: geben Sie --benutzer NAME an"},
      {"a user without the right", "Gast", "gast", 2, "hat nicht das Recht \"Holen\""},
      {"a wrong password", "Chef", "falsch", 2, ""},
      {"the administrator", "Chef", "geheim", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CliResult r = RunAs({"zuruecksichern", "--datei", archive}, row.user, row.password);
    EXPECT_EQ(r.status, row.status) << r.err << r.out;
    EXPECT_TRUE(Contains(r.err, row.expected)) << r.err;
    if (row.status != 0) EXPECT_EQ(Books(), before);
  }
}

// Posting needs "Verbuchen": a user who may only enter bookings (into a
// batch) posts nothing. Its holder posts.
TEST_F(RightsCliTest, PostingNeedsVerbuchen) {
  AddUsers();
  const auto before = Books();
  CliResult r = RunAs({"buchen", "--mandant", "1", "--csv", csv_}, "Erfasser", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "Der Benutzer \"Erfasser\" hat nicht das Recht \"Verbuchen\"")) << r.err;
  EXPECT_EQ(Books(), before);
  // A bank statement is posted at once as well; reading it is allowed.
  r = RunAs({"kontoauszug", "--mandant", "1", "--bank", "1200", "--datei", data_ / "auszug.xml", "--buchen"},
            "Erfasser", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "Der Benutzer \"Erfasser\" hat nicht das Recht \"Verbuchen\"")) << r.err;
  EXPECT_EQ(Books(), before);
  r = RunAs({"buchen", "--mandant", "1", "--csv", csv_}, "Chef", "geheim");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 Buchungen (1 Zeilen) gebucht.\n");
}

// Who is not let in posts nothing: no user named, an unknown one, a wrong
// password, no password where nobody can be asked for it.
TEST_F(RightsCliTest, ALoginThatFailsChangesNothing) {
  AddUsers();
  const auto before = Books();
  struct Row {
    const char* name;
    const char* user;
    const char* password;
    const char* launcher;
    const char* expected;
  };
  const Row rows[] = {
      {"no user", nullptr, "geheim", "", "Der Mandant 1 hat Benutzer: geben Sie --benutzer NAME an"},
      {"unknown user", "Niemand", "geheim", "",
       "Die Anmeldung als \"Niemand\" ist abgewiesen: Benutzername unbekannt! Nichts geändert."},
      {"wrong password", "Chef", "gast", "", "Die Anmeldung als \"Chef\" ist abgewiesen: Falsches Passwort!"},
      {"no password, no terminal", "Chef", nullptr, "setsid -w",
       "Das Passwort des Benutzers \"Chef\" fehlt: setzen Sie TALVERA_PASSWORT"},
  };
  for (const Row& row : rows) {
    CliResult r = RunAs({"buchen", "--mandant", "1", "--csv", csv_}, row.user, row.password, row.launcher);
    EXPECT_EQ(r.status, 2) << row.name << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, row.expected)) << row.name << "\n" << r.err;
    EXPECT_EQ(Books(), before) << row.name;
  }
}

// Without TALVERA_PASSWORT the password is asked on the terminal, and what
// is typed is not shown.
TEST_F(RightsCliTest, APasswordAskedOnTheTerminalIsNotShown) {
  AddUsers();
  ::unsetenv("TALVERA_PASSWORT");
  const std::string program = CliProgram();
  int terminal = -1;
  pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(program.c_str(), "talvi-cli", "buchen", "--mandant", "1", "--csv", csv_.c_str(), "--benutzer", "Chef",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Everything the terminal shows until the program ends (the pty gives EIO then).
  std::string shown;
  bool answered = false;
  for (;;) {
    pollfd wait = {terminal, POLLIN, 0};
    if (::poll(&wait, 1, 20000) <= 0) break;
    char chunk[256];
    ssize_t n = ::read(terminal, chunk, sizeof chunk);
    if (n <= 0) break;
    shown.append(chunk, static_cast<std::size_t>(n));
    if (!answered && Contains(shown, "Passwort für Chef: ")) {
      ASSERT_EQ(::write(terminal, "geheim\n", 7), 7);
      answered = true;
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(answered) << shown;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_TRUE(Contains(shown, "1 Buchungen (1 Zeilen) gebucht.")) << shown;
  EXPECT_FALSE(Contains(shown, "geheim")) << shown;
}

// A Fibu password is given like a user's; the evaluations password opens
// the evaluations to a user without "Auswerten", as the password query does.
TEST_F(RightsCliTest, FibuAndEvaluationsPasswords) {
  SetPasswords("fibu1", "ausw1");
  const auto before = Books();
  const std::vector<std::string> journal = {"auswertung", "journal", "--mandant", "1", "--jahr", "2026",
                                            "--periode", "3"};
  CliResult r = Run(journal, "setsid -w");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "Der Mandant 1 ist durch ein Fibu-Passwort geschützt: setzen Sie TALVERA_FIBU_PASSWORT"))
      << r.err;
  ::setenv("TALVERA_FIBU_PASSWORT", "falsch", 1);
  r = Run(journal);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "Falsches Fibu-Passwort für den Mandanten 1; nichts geändert.")) << r.err;
  EXPECT_EQ(Books(), before);
  ::setenv("TALVERA_FIBU_PASSWORT", "fibu1", 1);
  r = Run(journal);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "AR1")) << r.out;

  AddUsers();
  const std::vector<std::string> list = {"auswertung", "saldenliste", "--mandant", "1", "--bis", "31.03.2026"};
  r = RunAs(list, "Gast", "gast");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "und das Auswertungspasswort (TALVERA_AUSWERTUNGSPASSWORT) fehlt oder ist falsch"))
      << r.err;
  ::setenv("TALVERA_AUSWERTUNGSPASSWORT", "ausw1", 1);
  r = RunAs(list, "Gast", "gast");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace talvera::testing
