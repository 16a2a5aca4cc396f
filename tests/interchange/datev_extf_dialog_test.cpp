// The DATEV-Format export from the screen, typed as a user types it: the
// month of tests/cli/month written through the DATEV dialog must be the
// very files talvi-cli datev writes for the same Mandant and range, and a
// range talvi-cli refuses is refused with the same message, writing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "cli/cli_fixture.h"
#include "core/mandant/open_mandant.h"
#include "interchange/datev_dialogs.h"
#include "interchange/datev_settings.h"
#include "support/mnemonic.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
    {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
};

void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, key, m);
  else ADD_FAILURE() << "no control has the focus for key " << key;
}
void Type(const std::string& text) {
  if (QWidget* w = QApplication::focusWidget()) QTest::keyClicks(w, QString::fromStdString(text));
  else ADD_FAILURE() << "no control has the focus for \"" << text << "\"";
}

// What the user types into the DATEV-Format dialog, field by field in tab
// order; Enter confirms.
struct Typed {
  std::string from, to, adviser, client;
  bool masterData = false;
  std::string directory;
};

void Activate(QWidget* w) {
  QApplication::setActiveWindow(w);
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(w, 2000));
}

// Types `t` into the dialog, over the text of "Von" (it has the focus
// already) and of each field Tab selects; the Sachkonten length keeps what
// the Mandant has.
void TypeInto(TalviDialog& d, const Typed& t) {
  Activate(&d);
  Key(Qt::Key_V, Qt::AltModifier);
  Key(Qt::Key_A, Qt::ControlModifier);
  Type(t.from);
  for (const std::string& value : {t.to, t.adviser, t.client}) {
    Key(Qt::Key_Tab);
    Type(value);
  }
  Key(Qt::Key_Tab);  // Sachkontenlänge
  Key(Qt::Key_Tab);
  if (t.masterData) Key(Qt::Key_Space);
  Key(Qt::Key_Tab);
  Type(t.directory);
  Key(Qt::Key_Return);
}

// Opens the DATEV-Format dialog from the DATEV dialog with Alt+E and types
// `t` into it; true when it closed (the export was done).
bool ExportFromScreen(const Typed& t) {
  DatevExportDialog parent(nullptr, false);
  parent.show();
  Activate(&parent);
  bool seen = false, closed = false;
  auto* timer = new QTimer(&parent);
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TalviDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != "DATEVEXTF" || !d->isVisible()) return;
    timer->stop();
    seen = true;
    QPointer<TalviDialog> dialog(d);
    TypeInto(*d, t);
    closed = !dialog || !dialog->isVisible();
    if (dialog && dialog->isVisible()) dialog->reject();
  });
  timer->start(10);
  PressMnemonic(Qt::Key_E);
  for (int i = 0; i < 400 && !seen; ++i) QTest::qWait(5);
  EXPECT_TRUE(seen) << "Alt+E did not open the DATEV-Format dialog";
  return closed;
}

// The files of a directory by name, the creation stamp of each header
// ("Erzeugt am", to the millisecond) blanked: the one field two runs differ in.
std::map<std::string, std::string> ExportedFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string bytes = ReadWhole(entry.path());
    std::size_t stamp = 0;
    for (int field = 0; field < 5 && stamp != std::string::npos; ++field) stamp = bytes.find(';', stamp) + 1;
    if (stamp != std::string::npos && stamp + 17 <= bytes.size()) bytes.replace(stamp, 17, 17, '#');
    files[entry.path().filename()] = bytes;
  }
  return files;
}

// The line where two files part, for the failure message.
std::string FirstDifference(const std::string& name, const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
  line = line == std::string::npos ? 0 : line + 1;
  return name + " differs at byte " + std::to_string(at) + ":\n  screen: " + a.substr(line, a.find('\n', at) - line) +
         "\n  cli:    " + b.substr(line, b.find('\n', at) - line);
}

class DatevExtfDialogTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv"})
                  .status,
              0);
    ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
    screen_ = data_ / "bildschirm";
    cli_ = data_ / "cli";
    std::filesystem::create_directories(screen_);
    std::filesystem::create_directories(cli_);
  }
  void OpenBooks() { ASSERT_TRUE(OpenMandant(1)); }
  // The program's own process takes the books over afterwards.
  void CloseBooks() {
    CloseAll();
    recman::Shutdown();
    LeaveMandant();
  }
  std::string screen_, cli_;
};

TEST_F(DatevExtfDialogTest, ScreenWritesTheFilesTalviCliWrites) {
  OpenBooks();
  messages_.Clear();
  EXPECT_TRUE(ExportFromScreen({"01.03.2026", "31.03.2026", "1234567", "10001", true, screen_}));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("41 Buchungszeilen exportiert"), std::string::npos)
      << messages_.shown[0].text;
  CloseBooks();

  // Without --berater: the numbers typed at the screen are the Mandant's now.
  CliResult r = Run({"datev", "--mandant", "1", "--von", "01.03.2026", "--bis", "31.03.2026", "--ziel", cli_,
                     "--stammdaten"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> screen = ExportedFiles(screen_), cli = ExportedFiles(cli_);
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_TRUE(screen.count("EXTF_Buchungsstapel_20260301_20260331.csv"));
  ASSERT_EQ(screen.size(), cli.size());
  for (const auto& [name, bytes] : cli) EXPECT_TRUE(screen[name] == bytes) << FirstDifference(name, screen[name], bytes);
}

// Each range talvi-cli refuses is refused at the screen with the message
// talvi-cli prints; neither writes a file, and the dialog stays open.
TEST_F(DatevExtfDialogTest, RefusedRangeShowsTheCliMessageAndWritesNothing) {
  struct Row {
    const char* name;
    const char* from;
    const char* to;
  } rows[] = {
      {"from after to", "31.03.2026", "01.03.2026"},
      {"across the fiscal year", "01.12.2026", "31.01.2027"},
  };
  std::vector<std::string> cliErrors;
  for (const Row& row : rows) {
    CliResult r = Run({"datev", "--mandant", "1", "--von", row.from, "--bis", row.to, "--ziel", cli_, "--berater",
                       "1234567", "--datev-mandant", "10001"});
    EXPECT_EQ(r.status, 1) << row.name;
    cliErrors.push_back(r.err);
  }
  OpenBooks();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    messages_.Clear();
    EXPECT_FALSE(ExportFromScreen({rows[i].from, rows[i].to, "1234567", "10001", true, screen_})) << rows[i].name;
    ASSERT_EQ(messages_.shown.size(), 1u) << rows[i].name;
    const std::string& text = messages_.shown[0].text;
    EXPECT_FALSE(text.empty()) << rows[i].name;
    EXPECT_NE(cliErrors[i].find(text), std::string::npos) << rows[i].name << "\nscreen: " << text
                                                        << "\ncli: " << cliErrors[i];
  }
  CloseBooks();
  EXPECT_TRUE(std::filesystem::is_empty(screen_));
  EXPECT_TRUE(std::filesystem::is_empty(cli_));
}

// Without the adviser's and the client's number the dialog says where they
// go and stays open; nothing is written, nothing kept.
TEST_F(DatevExtfDialogTest, MissingNumbersAreAskedForInTheirFields) {
  OpenBooks();
  messages_.Clear();
  EXPECT_FALSE(ExportFromScreen({"01.03.2026", "31.03.2026", "", "", false, screen_}));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("in den Feldern Beraternummer und Mandantennummer"), std::string::npos)
      << messages_.shown[0].text;
  EXPECT_TRUE(datev::ReadDatevIdentity().adviser.empty());
  CloseBooks();
  EXPECT_TRUE(std::filesystem::is_empty(screen_));
}

}  // namespace
}  // namespace talvera::testing
