// The month of "Handel Nord GmbH" (tests/cli/month) entered as a user enters
// it, through the main window's commands and keys: the Mandant made in the
// Mandant administration, the customers and vendors in the account windows,
// the bookings typed into the posting dialog (the splits in the split
// dialog, the rent in a recurring batch, the storno in the storno dialog),
// and the evaluations made in their dialogs. Their reports must be the very
// text talvi-cli prints for the month posted from the file
// (tests/cli/golden); printed, and the return's upload file, they must be
// what talvi-cli makes of that month. The year's invoices and costs are
// keyed in the same way month by month, with the same reports as talvi-cli;
// then the year once more as tests/cli/year_test.cpp works it, its payments
// settled on the open-item card, the transfers, the bank statement, the
// returns, the dunning run and the closing of the year in their dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accounts/account_checks.h"
#include "accounts/bank_connections.h"
#include "accounts/account_dialogs.h"
#include "accounts/account_window.h"
#include "cli/cli_fixture.h"
#include "cli/year_returns.h"
#include "core/layouts/bat.h"
#include "core/layouts/personal.h"
#include "core/mandant/company_master.h"
#include "core/mandant/create_mandant.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/mandant_seams.h"
#include "core/mandant/open_mandant.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "openitems/dunning_dialog.h"
#include "openitems/open_item.h"
#include "openitems/open_item_card_dialog.h"
#include "openitems/item_text.h"
#include "payments/payment_proposal_dialog.h"
#include "payments/transfer_export_dialog.h"
#include "backup/backup_dialogs.h"
#include "bankstatements/bank_statement_dialogs.h"
#include "posting/batch_bookings.h"
#include "posting/batch_dialog.h"
#include "posting/festschreibung.h"
#include "posting/invariants.h"
#include "posting/posting_lock.h"
#include "posting/posting_dialog.h"
#include "posting/posting_month_dialog.h"
#include "posting/select_batch.h"
#include "posting/split_dialog.h"
#include "posting/storno_dialog.h"
#include "recman/recman.h"
#include "reports/account_list_dialogs.h"
#include "posting/posting_list_dialog.h"
#include "reports/bwa_dialogs.h"
#include "reports/clipboard_text.h"
#include "reports/print_fixture.h"
#include "reports/printer_setting.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "reports/report_text.h"
#include "reports/report_window.h"
#include "reports/statement_dialogs.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "shell/mandant_dialogs.h"
#include "shell/settings_dialogs.h"
#include "shell/shell_state.h"
#include "support/file_dialog_answer.h"
#include "support/mnemonic.h"
#include "support/temp_dir.h"
#include "tax/evaluation_period_dialog_panel.h"
#include "users/login_state.h"
#include "users/users_dialogs.h"
#include "yearend/year_change_dialog.h"

namespace talvera::testing {
namespace {

namespace bat = layouts::bat;

// ---- the keyboard ------------------------------------------------------------

QWidget* Focus() { return QApplication::focusWidget(); }
// Key clicks of the text; a letter beyond ASCII ("ü", "ß") comes as the
// key event a German keyboard sends for it.
void TypeTo(QWidget* w, const std::string& text) {
  for (QChar c : QString::fromStdString(text)) {
    if (c.unicode() < 128) {
      QTest::keyClick(w, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}
// Keys go to the focused control; without one the test fails, not the program.
void Type(const std::string& text) {
  if (QWidget* w = Focus()) TypeTo(w, text);
  else ADD_FAILURE() << "no field has the focus for \"" << text << "\"";
}
void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  if (QWidget* w = Focus()) QTest::keyClick(w, key, m);
  else ADD_FAILURE() << "no field has the focus for key " << key;
}
// Types into one field of a dialog, as after a click into it.
void TypeInto(QWidget* field, const std::string& text) {
  field->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  TypeTo(field, text);
}
void Activate(QWidget* w) {
  QApplication::setActiveWindow(w);
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(w, 2000));
}
// Fields one after another, Tab (or the numeric pad's "+") between them.
void Fields(const std::vector<std::string>& values, bool keypadPlus = false) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) Key(keypadPlus ? Qt::Key_Plus : Qt::Key_Tab, keypadPlus ? Qt::KeypadModifier : Qt::NoModifier);
    Type(values[i]);
  }
}
// A button's mnemonic: the button shows itself pressed, then clicks.
void Button(Qt::Key key) { talvera::testing::PressMnemonic(key); }
// Runs `act` on the modal dialog `name` once an exec() shows it, active
// as the user sees it; closes it if `act` left it open.
void WhenModal(const char* name, std::function<void(TalviDialog&)> act) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, wanted = QString(name), act] {
    auto* d = qobject_cast<TalviDialog*>(QApplication::activeModalWidget());
    if (!d || d->objectName() != wanted || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    Activate(d);
    act(*d);
    if (d->isVisible()) {
      ADD_FAILURE() << wanted.toStdString() << " stayed open";
      d->reject();
    }
  });
  timer->start(5);
}

// A modal dialog nobody expected (a question, a login) would wait for a
// user forever: one still open at the next look, ten seconds on, fails the
// test and is closed, so the run goes on. The dialogs the test fills in
// are closed long before.
void WatchForStrayDialogs() {
  static QPointer<QWidget> seen;
  static bool watching = false;  // one watch for every fixture of the program
  if (watching) return;
  watching = true;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal == seen) {
      ADD_FAILURE() << "an unexpected dialog waits: " << modal->objectName().toStdString() << " \""
                    << modal->windowTitle().toStdString() << "\"";
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    }
    seen = modal;
  });
  timer->start(10000);
}

// ---- the month ------------------------------------------------------------------

// One booking of the month's file: a line, or the lines of a split.
struct MonthLine {
  std::string date, voucher, debit, credit, gross, text, group;
};
struct MonthBooking {
  std::vector<MonthLine> lines;
};

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ';') out.emplace_back();
    else if (c != '\r') out.back() += c;
  }
  return out;
}

std::vector<MonthBooking> ReadMonth(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;Buchung
  std::vector<MonthBooking> out;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f = SplitFields(line);
    f.resize(9);
    MonthLine l{f[0], f[1], f[2], f[3], f[4], f[7], f[8]};
    if (!l.group.empty() && !out.empty() && out.back().lines.front().group == l.group)
      out.back().lines.push_back(l);
    else
      out.push_back({{l}});
  }
  return out;
}

// "25.000,00" -> 2500000
long long Cents(const std::string& amount) {
  long long cents = 0;
  for (char c : amount)
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
  return cents;
}
// 119000 -> "1.190,00"
std::string Amount(long long cents) {
  std::string euros = std::to_string(cents / 100);
  for (int at = static_cast<int>(euros.size()) - 3; at > 0; at -= 3) euros.insert(static_cast<std::size_t>(at), ".");
  char rest[8];
  std::snprintf(rest, sizeof rest, ",%02lld", cents % 100);
  return euros + rest;
}
// Some accounts the user knows by their short codes and types so.
std::string AsTyped(const std::string& account) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"1000", "Kasse"}, {"1200", "Bank"}, {"10000", "Mueller"}, {"10001", "Schmidt"}, {"70000", "Gross"}};
  for (auto [number, code] : kCodes)
    if (account == number) return code;
  return account;
}
// "01.03.2026" as typed: "01.03.26".
std::string Typed(const std::string& date) { return date.substr(0, 6) + date.substr(8, 2); }

const std::string kMonthFile = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";

// The customers and vendors, as the command line's books have them.
const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
    {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
};

// Its rows as a user clicks them: the first whose name starts so.
void ClickEntry(QListWidget* list, const char* start) {
  int row = 0;
  while (row < list->count() && !list->item(row)->text().trimmed().startsWith(start)) ++row;
  ASSERT_LT(row, list->count()) << start;
  QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The evaluations of the month's end: the menu command, its dialog as the
// user fills it in, and the command line that makes the same report.
struct Evaluation {
  const char* golden;  // tests/cli/golden/<golden>.txt
  int kind;
  int command;
  const char* dialog;  // its resource name
  int printerRadio;
  std::function<void(TalviDialog&)> fill;
  const char* cli;     // talvi-cli auswertung ...
  std::vector<int> questions = {};  // asked, answered "Nein"
};

const Evaluation kEvaluations[] = {
    {"maerz_saldenliste", kReportSaldenliste, 3008, "KTOSAL", evalids::kPrinter,
     [](TalviDialog& d) {
       TypeInto(d.Edit(ktosal::kDate), "31.03.26");
       d.Check(evalids::kKreditoren)->click();
       d.Check(evalids::kDebitoren)->click();
       d.Radio(evalids::kByNumber)->click();
     },
     "saldenliste --bis 31.03.2026 --arten SKD"},
    {"maerz_journal", kReportJournal, 3015, "BUCJOU", evalids::kPrinter,
     [](TalviDialog& d) {
       d.Radio(periodids::kFirstMonth + 2)->click();
       TypeInto(d.Edit(periodids::kYear), "2026");
     },
     "journal --jahr 2026 --periode 3"},
    {"maerz_ustva", kReportUstva, 3012, "USTVA", period_panel::kPrinter,
     [](TalviDialog& d) {
       TypeInto(d.Edit(period_panel::kYear), "2026");
       d.Radio(period_panel::kFirstMonth + 2)->click();
     },
     "ustva --jahr 2026 --periode 3"},
    {"maerz_guv", kReportGuv, 3016, "GUVPER", evalids::kPrinter,
     [](TalviDialog& d) {
       d.Radio(periodids::kFirstMonth + 2)->click();
       TypeInto(d.Edit(periodids::kYear), "2026");
     },
     "guv --jahr 2026 --periode 3"},
    // The withdrawals (1800) stand in debit among the liabilities: "Nein"
    // to question 204 keeps them there, reducing the capital, as the command
    // line does.
    {"maerz_bilanz", kReportBilanz, 3044, "BILAKT", evalids::kPrinter,
     [](TalviDialog& d) { TypeInto(d.Edit(statementids::kDate), "31.03.26"); }, "bilanz --bis 31.03.2026", {204}},
    {"maerz_bwa", kReportAnalyse, 2091, "BWA", evalids::kPrinter,  // BWA › GuV / GuV
     [](TalviDialog& d) {
       TypeInto(d.Edit(bwa::kYear), "2026");
       ClickEntry(d.List(bwa::kEntries), "1. Umsatz");
       ClickEntry(d.List(bwa::kEntries + bwa::kSecondSide), "5. Material");
     },
     "bwa --jahr 2026 --erste 'guv:1. Umsatz' --zweite 'guv:5. Material'"},
};

// ---- the fixture: one Mandant, its month posted through the dialogs ------------------

class MonthDialogsTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    StartTheProgram("31.03.2026");
    if (::testing::Test::HasFatalFailure()) return;
    CreateTheMandant();
    if (::testing::Test::HasFatalFailure()) return;
    CreateThePeople(kPeople);
    if (::testing::Test::HasFatalFailure()) return;
    PostTheMonth();
  }
  // An installed program on an empty data root, its main window shown, on
  // the day `today`.
  static void StartTheProgram(const char* today) {
    ::setenv("TALVERA_TODAY", today, 1);
    ResetDayToday();
    settings_ = new TempSettingsDir;
    data_ = new TempDir;
    messages_ = new MessageRecorder;
    // An installed program: TALVI.INI names the data root, the chart
    // templates lie in it, the printer is a PDF file.
    std::ofstream(*settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << data_->path() << "\nLand=DE\nDrucker="
                                            << PrinterSettingForPdf(Pdf()) << "\n";
    ReadSettings();
    SetDataRoot(data_->path());
    for (const std::string& file : recman::ListFiles(TALVERA_CHARTS))
      ASSERT_EQ(recman::CopyFile(std::string(TALVERA_CHARTS) + "/" + file, data_->path() + "/" + file), recman::kOk);
    // The program's start: the Mandants, the main window with its
    // commands, the printer, the keys above all windows.
    PrepareMandants();
    InstallCurrencyConversion();
    frame_ = new MainFrame;
    RegisterCommands(*frame_);
    OpenPrinterAtStart();
    InstallListPrinting();
    keys_ = new KeyboardFilter(frame_, [](long) {});
    QApplication::instance()->installEventFilter(keys_);
    frame_->show();
    WatchForStrayDialogs();
  }
  static void TearDownTestSuite() {
    CloseAccountWindows();
    QApplication::instance()->removeEventFilter(keys_);
    delete keys_;
    delete frame_;
    CloseAll();
    recman::Shutdown();
    delete messages_;
    delete data_;
    delete settings_;
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(posted_) << "the month was not posted";
    messages_->Clear();
  }
  void TearDown() override {
    TheReportBuffer().Clear();
  }

  static std::string Pdf() { return *settings_ / "dialog.pdf"; }

  // A key on the main window: its menus' shortcuts and the keys above all windows.
  static void FrameKey(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Activate(frame_);
    QTest::keyClick(frame_, key, m);
  }

  // Mandant 1 from SKR 03 through "Anle&gen..." of the Mandant
  // administration (Ctrl+M), opened with OK, and its company master
  // completed (Ctrl+F): the keyboard only, Tab from field to field and
  // Enter for OK.
  static void CreateTheMandant() {
    WhenModal("MANDANT", [](TalviDialog& administration) {
      WhenModal("MANDANLEGEN", [](TalviDialog& d) {
        using namespace mandanlegen;
        EXPECT_EQ(Focus(), d.Control(kMonth));
        EXPECT_EQ(d.FieldText(kYear), "2026");
        EXPECT_TRUE(d.Checked(kSkr03));
        EXPECT_TRUE(d.Checked(kAccrual));
        Key(Qt::Key_Tab);  // January and this year stay
        Fields({"", "Handel Nord GmbH", "Finanzamt Nord", "123/456/78901", "DE123456789"});
        Key(Qt::Key_Return);
      });
      Button(Qt::Key_G);  // "Anle&gen..."
      EXPECT_EQ(messages_->Numbers(), std::vector<int>{510});  // "Der Mandant wurde installiert."
      messages_->Clear();
      ASSERT_EQ(administration.List(mandant::kList)->count(), 1);
      // OK opens it; its first login makes the user its administrator.
      WhenModal("BENUTZERLOGIN", [](TalviDialog&) {
        Type("anna");
        Key(Qt::Key_Return);
      });
      Activate(&administration);  // back from the creation
      Key(Qt::Key_Return);
    });
    FrameKey(Qt::Key_M, Qt::ControlModifier);  // Datei › Mandantenverwaltung
    ASSERT_TRUE(MainFilesOpen());
    ASSERT_EQ(CurrentMandant().number, 1);
    ASSERT_EQ(CurrentLogin().userName, "anna");
    ASSERT_EQ(CurrentShell().currentMandant, 1);

    WhenModal("STAMMDAT", [](TalviDialog& master) {
      using namespace stammdat;
      EXPECT_EQ(Focus(), master.Control(kName));
      Key(Qt::Key_Tab);
      Fields({"Großhandel für Bürobedarf", "Hafenstraße 1", "20457 Hamburg", "040 123456", "", "", "Steuerweg 2",
              "20095 Hamburg", "Bay"});
      Key(Qt::Key_Return);
    });
    FrameKey(Qt::Key_F, Qt::ControlModifier);  // Datei › Firmenstammdaten
    const CompanyMaster stored = CurrentCompanyMaster();
    EXPECT_EQ(stored.federalState, 2);  // Bayern
    EXPECT_EQ(stored.street, "Hafenstraße 1");
    EXPECT_EQ(stored.taxOfficeTown, "20095 Hamburg");
    EXPECT_EQ(stored.vatId, "DE123456789");
  }

  // The Debitoren (F7) and Kreditoren (F6) through their windows' "&Neu...".
  static void CreateThePeople(const std::vector<CliPerson>& people) {
    for (const CliPerson& p : people) {
      SCOPED_TRACE(p.number);
      bool debitor = std::string(p.file) == "debi";
      FrameKey(debitor ? Qt::Key_F7 : Qt::Key_F6);
      AccountWindow* window = OpenAccountWindow(debitor ? WindowKind::kDebitoren : WindowKind::kKreditoren);
      ASSERT_NE(window, nullptr);
      Activate(window);
      WhenModal(debitor ? "DEBINEU" : "KREDNEU", [&p](TalviDialog& d) {
        EXPECT_EQ(Focus(), d.Control(kontoneu::kNumber));
        // Number, short code, opening date (today), counter account, name,
        // supplement, street, postal code, town, country, currency, VAT id.
        Fields({p.number, p.shortCode, "", "", p.name, "", "", "", "", p.country, "", p.vatId});
        Key(Qt::Key_Return);
      });
      Button(Qt::Key_N);  // "&Neu..."
      EXPECT_EQ(window->SelectedNumber(), std::string(7 - std::strlen(p.number), ' ') + p.number);
    }
    CloseAccountWindows();
    EXPECT_EQ(messages_->Numbers(), std::vector<int>{});
  }

  // Types one booking into the focused entry dialog and confirms it.
  static void EnterBooking(PostingDialog& dialog, const MonthBooking& b) {
    using namespace buclau;
    const MonthLine& first = b.lines.front();
    SCOPED_TRACE(first.voucher);
    EXPECT_EQ(Focus(), dialog.Control(kDate));
    if (b.lines.size() == 1) {
      // The cash book (KA..) is typed on the numeric pad: "+" moves on.
      bool keypad = first.voucher.rfind("KA", 0) == 0;
      Fields({Typed(first.date), first.voucher, AsTyped(first.debit), AsTyped(first.credit), first.gross}, keypad);
    } else {
      // One fixed account on one side, the lines on the other.
      bool manyDebits = b.lines[1].credit == first.credit;
      long long total = 0;
      for (const MonthLine& l : b.lines) total += Cents(l.gross);
      Fields({Typed(first.date), first.voucher, manyDebits ? "" : first.debit, manyDebits ? first.credit : "",
              Amount(total)});
      Key(manyDebits ? Qt::Key_F11 : Qt::Key_F12);
      auto* split = dialog.findChild<SplitDialog*>();
      ASSERT_NE(split, nullptr);
      Activate(split);
      for (const MonthLine& l : b.lines) {
        EXPECT_EQ(Focus(), split->Control(split_dialog::kAccount));
        Fields({manyDebits ? l.debit : l.credit, l.gross});
        Key(Qt::Key_Return);
      }
      EXPECT_EQ(split->FieldText(split_dialog::kSum), Amount(total));
      Button(Qt::Key_O);
      QApplication::processEvents();
      Activate(&dialog);
    }
    Key(Qt::Key_X, Qt::AltModifier);
    Type(first.text);
    Key(Qt::Key_Return);
    EXPECT_EQ(messages_->Numbers(), std::vector<int>{}) << messages_->shown.front().text;
    messages_->Clear();
  }

  // "Buchungsmonat": March, today's month, stands chosen.
  static void ChooseMarch() {
    WhenModal("BUCPERIODE", [](TalviDialog& d) {
      EXPECT_TRUE(d.Checked(bucperiode::kFirstMonth + 2));
      Key(Qt::Key_Return);
    });
  }

  // Buchen › Laufende Geschäftsvorfälle (Ctrl+B): the month, then the
  // entry dialog beside the main window.
  static PostingDialog* OpenCurrentPostings() {
    ChooseMarch();
    FrameKey(Qt::Key_B, Qt::ControlModifier);
    PostingDialog* dialog = talvera::OpenPostingDialog();
    EXPECT_NE(dialog, nullptr);
    if (dialog) Activate(dialog);
    return dialog;
  }
  // "Buchen-&Ende": the last booking is posted, the dialog goes.
  static void EndPostings(PostingDialog* dialog) {
    Activate(dialog);
    Button(Qt::Key_E);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(talvera::OpenPostingDialog(), nullptr);
  }

  // The rent in a recurring batch of its own (Buchen › Stapelbuchungen,
  // Ctrl+C): made in the batch choice, entered in the batch dialog and
  // posted with "&Übernehmen".
  static void PostTheRent(const MonthBooking& rent) {
    WhenModal("STAPELWAHL", [](TalviDialog& choice) {
      Key(Qt::Key_N, Qt::AltModifier);  // "&Neuer Stapel:"
      Type("Miete");
      Button(Qt::Key_W);  // "&wiederkehrende Buchungen"
      EXPECT_TRUE(choice.Checked(stapelwahl::kRecurring));
      Button(Qt::Key_A);  // "&Anlegen"
      Key(Qt::Key_Return);
    });
    ChooseMarch();
    FrameKey(Qt::Key_C, Qt::ControlModifier);
    auto* dialog = dynamic_cast<BatchPostingDialog*>(talvera::OpenPostingDialog());
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Stapelbuchen - Miete [W] März 2026");
    rentBatch_ = dialog->header().number;
    EnterBooking(*dialog, rent);
    Button(Qt::Key_Udiaeresis);  // "&Übernehmen"
    EXPECT_EQ(messages_->Numbers(), std::vector<int>{89});  // all posted
    messages_->Clear();
    EndPostings(dialog);
  }

  // AR1007 cancelled on 31.03.2026 in Buchen › Stornieren.
  static void CancelAR1007() {
    WhenModal("BUCSTORNO", [](TalviDialog& d) {
      using namespace bucstorno;
      auto& storno = static_cast<StornoDialog&>(d);
      EXPECT_EQ(Focus(), storno.Control(kFrom));
      Fields({"01.03.26", "31.03.26", "AR1007"});
      Key(Qt::Key_Return);  // "&Liste" is the default button
      QListWidget* list = storno.List(kList);
      ASSERT_EQ(list->count(), 1);
      EXPECT_EQ(Focus(), list) << "the list found takes the focus";
      Key(Qt::Key_Space);  // selects the booking under the cursor
      ASSERT_EQ(list->selectedItems().size(), 1);
      Key(Qt::Key_U, Qt::AltModifier);  // "Stornodat&um:"
      Type("31.03.26");
      Button(Qt::Key_T);  // "S&tornieren"
      EXPECT_EQ(storno.lastRun().posted, 1);
      EXPECT_EQ(messages_->Numbers(), std::vector<int>{0}) << "the question, answered Ja";
      Button(Qt::Key_E);  // "Be&enden"
    });
    frame_->RunCommand(2098);
  }

  static void PostTheMonth() {
    std::vector<MonthBooking> month = ReadMonth(kMonthFile);
    ASSERT_EQ(month.size(), 37u);
    // The journal keeps the order of the file: the opening payment, the
    // rent from its batch, then the others in the entry dialog.
    ASSERT_EQ(month[1].lines.front().voucher, "MI03");
    PostingDialog* dialog = OpenCurrentPostings();
    ASSERT_NE(dialog, nullptr);
    EnterBooking(*dialog, month[0]);
    EndPostings(dialog);
    PostTheRent(month[1]);
    if (::testing::Test::HasFatalFailure()) return;
    dialog = OpenCurrentPostings();
    ASSERT_NE(dialog, nullptr);
    for (std::size_t i = 2; i < month.size(); ++i) {
      EnterBooking(*dialog, month[i]);
      if (::testing::Test::HasFatalFailure()) return;
    }
    EndPostings(dialog);
    CancelAR1007();
    posted_ = !::testing::Test::HasFailure();
  }

  // An evaluation from its menu command: the dialog filled in, "Drucker"
  // chosen when `printer`, OK; the main window's report window shows or
  // prints what it built.
  static void RunEvaluationCommand(const Evaluation& e, bool printer) {
    for (std::size_t i = 0; i < e.questions.size(); ++i) messages_->answers.push_back(kIdNo);
    WhenModal(e.dialog, [&e, printer](TalviDialog& d) {
      e.fill(d);
      if (printer) d.Radio(e.printerRadio)->click();
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(e.command);
  }

  // A report as the screen shows it, in the text talvi-cli prints.
  static std::string ScreenText(int kind) {
    const Report& r = frame_->reportWindow()->Shown();
    return ReportFixedText(*r.buffer, kind,
                           kind == kReportJournal ? JournalPeriodText(r.journalFirst, r.journalLast) : "");
  }
  // Compared with the command line's golden file, never rewritten here.
  static void ExpectCliGolden(const char* name, const std::string& text) {
    std::string path = std::string(TALVERA_GOLDEN_DIR) + "/" + name + ".txt";
    std::string golden = ReadWhole(path);
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(text, golden) << "differs from " << path;
  }

  static inline TempSettingsDir* settings_ = nullptr;
  static inline TempDir* data_ = nullptr;
  static inline MessageRecorder* messages_ = nullptr;
  static inline int rentBatch_ = 0;
  static inline bool posted_ = false;
  static inline MainFrame* frame_ = nullptr;
  static inline KeyboardFilter* keys_ = nullptr;
};

// ---- the tests -------------------------------------------------------------------------

TEST_F(MonthDialogsTest, TheBooksHoldTheMonthAndTheBatchTheNextRent) {
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The recurring batch moved on by one period: April's rent waits.
  std::vector<BatchRecord> records;
  ASSERT_TRUE(ListBatchBookings(rentBatch_, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(layouts::GetText(records[0].data(), bat::kVoucherNo), "MI03");
  EXPECT_EQ(std::string(layouts::FieldBytes(records[0].data(), bat::kPostingDate), 6), "010446");  // 01.04.2026
  // The Dutch vendor as typed: its country and VAT id make ER2004 an
  // intra-Community acquisition (its reverse-charge record is in the journal).
  std::vector<char> vendor;
  bool found = false;
  ASSERT_TRUE(ReadAccountRecord(WindowKind::kKreditoren, "  70001", vendor, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(layouts::GetText(vendor.data(), layouts::personal::kCountry), "NL");
  EXPECT_EQ(layouts::GetText(vendor.data(), layouts::personal::kVatId), "NL123456789B01");
}

// The evaluations of the month's end as the user fills in their dialogs,
// beside the command line that makes the same report.
TEST_F(MonthDialogsTest, ScreenReportsAreTheCommandLines) {
  for (const Evaluation& e : kEvaluations) {
    SCOPED_TRACE(e.golden);
    RunEvaluationCommand(e, false);
    EXPECT_EQ(messages_->Numbers(), e.questions);
    messages_->Clear();
    ExpectCliGolden(e.golden, ScreenText(e.kind));
  }
}

// Printed from the dialogs and printed by talvi-cli, every report reads
// the same; the return's upload file is the command line's byte for byte,
// its Kennzahlen sheet reads the same.
TEST_F(MonthDialogsTest, PrintedReportsAndTheUploadAreTheCommandLines) {
  if (!HavePoppler()) GTEST_SKIP() << "pdftotext is not installed";
  std::vector<std::string> texts;
  for (const Evaluation& e : kEvaluations) {
    SCOPED_TRACE(e.golden);
    std::remove(Pdf().c_str());
    RunEvaluationCommand(e, true);
    std::vector<int> shown = e.questions;
    if (e.kind == kReportUstva) shown.push_back(804);  // printed, the month is locked now
    EXPECT_EQ(messages_->Numbers(), shown);
    messages_->Clear();
    texts.push_back(RunCommand("pdftotext -layout '" + Pdf() + "' -"));
  }
  // "Datei &speichern..." of the return: the upload file and beside it the
  // Kennzahlen sheet.
  std::string xml = *settings_ / "maerz.xml";
  WhenModal("USTVA", [&xml](TalviDialog& d) {
    kEvaluations[2].fill(d);
    WhenFileDialog(xml);
    Button(Qt::Key_S);
    Activate(&d);  // back from the file dialog
    Key(Qt::Key_Escape);
  });
  frame_->RunCommand(3012);
  EXPECT_EQ(messages_->Numbers(), std::vector<int>{});
  std::string sheet = RunCommand("pdftotext -layout '" + (*settings_ / "maerz.pdf") + "' -");

  // The same month posted from its file by talvi-cli, in books of its own.
  CloseAll();
  recman::Shutdown();
  TempDir cliSettings, cliData;
  std::ofstream(cliSettings / "TALVI.INI") << "[TALVI]\nPfad=" << cliData.path() << "\nLand=DE\n";
  SetDataRoot(cliData.path());
  for (const std::string& file : recman::ListFiles(TALVERA_CHARTS))
    ASSERT_EQ(recman::CopyFile(std::string(TALVERA_CHARTS) + "/" + file, cliData / file), recman::kOk);
  ASSERT_TRUE(ConvertMasterFile());
  // Made where talvi-cli will read its settings (the Mandant's deduction
  // accounts are kept in TALVI.INI), without a login.
  ::setenv("TALVERA_WINDIR", cliSettings.path().c_str(), 1);
  MandantSeams screen = CurrentMandantSeams();
  SetMandantSeams({});
  CreateCliMandant(kPeople);
  SetMandantSeams(screen);
  ::setenv("TALVERA_WINDIR", settings_->path().c_str(), 1);
  const char* bin = std::getenv("TALVERA_BIN");
  const std::string program = std::string(bin ? bin : TALVERA_BIN_DIR) + "/talvi-cli ";
  std::string cli = "TALVERA_WINDIR='" + cliSettings.path() + "' " + program;
  // Everything it says, the messages of the books on standard error included.
  EXPECT_EQ(RunCommand(cli + "buchen --mandant 1 --csv '" + kMonthFile + "' 2>&1"),
            "37 Buchungen (40 Zeilen) gebucht.\n");
  EXPECT_EQ(RunCommand(cli + "stornieren --mandant 1 --beleg AR1007 --datum 31.03.2026 2>&1"),
            "Die Buchung AR1007 ist storniert.\n");
  // Both books pass the consistency checks (totals, journal, open items);
  // the screen's have their administrator, without a password.
  for (const std::string& settings : {cliSettings.path(), settings_->path()}) {
    std::string command = "TALVERA_WINDIR='" + settings + "' TALVERA_PASSWORT= " + program +
                          "pruefen --mandant 1 --benutzer anna >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  cli += "auswertung ";
  auto cliPdf = [&cli, &cliData](const std::string& args) {
    std::string pdf = cliData / "cli.pdf";
    std::string command = cli + args + " --mandant 1 --pdf '" + pdf + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return RunCommand("pdftotext -layout '" + pdf + "' -");
  };
  for (std::size_t i = 0; i < std::size(kEvaluations); ++i)
    EXPECT_EQ(texts[i], cliPdf(kEvaluations[i].cli)) << kEvaluations[i].golden;
  std::string cliXml = cliData / "cli.xml", cliSheet = cliData / "cli_kz.pdf";
  std::string command = cli + "ustva --mandant 1 --jahr 2026 --periode 3 --xml '" + cliXml + "' --formular '" +
                        cliSheet + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadWhole(xml), ReadWhole(cliXml));
  EXPECT_EQ(sheet, RunCommand("pdftotext -layout '" + cliSheet + "' -"));
  for (const char* field : {"<Kz81>8280</Kz81>", "<Kz86>1950</Kz86>", "<Kz89>5000</Kz89>", "<Kz61>950.00</Kz61>",
                            "<Kz66>1747.10</Kz66>", "<Kz83>-37.40</Kz83>"})
    EXPECT_NE(ReadWhole(xml).find(field), std::string::npos) << field;
  // The hand calculation's figures are there to compare at all.
  const char* figures[] = {"42.713,70", "85.879,30", "-37,40", "11.872,50", "19.511,20", "-175,67 %"};
  for (std::size_t i = 0; i < std::size(figures); ++i)
    EXPECT_NE(texts[i].find(figures[i]), std::string::npos) << kEvaluations[i].golden << "\n" << texts[i];

  // Back to the books of the dialogs.
  SetDataRoot(data_->path());
  ASSERT_TRUE(StartRecordManager());
  ASSERT_TRUE(OpenMandant(1));
}

// ---- the year -------------------------------------------------------------------------

// The invoices and costs of the year (tests/cli/month/handel_nord_jahr_2026.*)
// keyed in month by month, March and December as their files hold them,
// payments included as plain bookings (YearClosingDialogsTest settles
// them on the card instead).
const std::vector<CliPerson> kYearPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
    {"debi", "10002", "Lumiere", "Lumière SARL", "FR", "FR12345678901"},
    {"debi", "10003", "Weber", "Weber Bürotechnik GmbH", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
    {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
    {"kred", "70002", "Alpen", "Alpen Consulting GmbH", "AT", "ATU12345678"},
};
const std::string kYearFiles[] = {std::string(TALVERA_MONTH_DIR) + "/handel_nord_jahr_2026.csv", kMonthFile,
                                  std::string(TALVERA_MONTH_DIR) + "/handel_nord_dezember_2026.csv"};

const Evaluation kYearEvaluations[] = {
    {"saldenliste", kReportSaldenliste, 3008, "KTOSAL", evalids::kPrinter,
     [](TalviDialog& d) {
       TypeInto(d.Edit(ktosal::kDate), "31.12.26");
       d.Check(evalids::kKreditoren)->click();
       d.Check(evalids::kDebitoren)->click();
       d.Radio(evalids::kByNumber)->click();
     },
     "saldenliste --bis 31.12.2026 --arten SKD"},
    {"ustva", kReportUstva, 3012, "USTVA", period_panel::kPrinter,
     [](TalviDialog& d) {
       TypeInto(d.Edit(period_panel::kYear), "2026");
       d.Radio(period_panel::kFirstMonth + 10)->click();
     },
     "ustva --jahr 2026 --periode 11"},
    {"guv", kReportGuv, 3016, "GUVPER", evalids::kPrinter,
     [](TalviDialog& d) {
       d.Radio(periodids::kFirstMonth + 11)->click();
       TypeInto(d.Edit(periodids::kYear), "2026");
     },
     "guv --jahr 2026 --periode 12"},
    {"bilanz", kReportBilanz, 3044, "BILAKT", evalids::kPrinter,
     [](TalviDialog& d) { TypeInto(d.Edit(statementids::kDate), "31.12.26"); }, "bilanz --bis 31.12.2026", {204}},
};

class YearDialogsTest : public MonthDialogsTest {
 public:
  static void SetUpTestSuite() {
    StartTheProgram("31.12.2026");
    if (::testing::Test::HasFatalFailure()) return;
    CreateTheMandant();
    if (::testing::Test::HasFatalFailure()) return;
    CreateThePeople(kYearPeople);
    if (::testing::Test::HasFatalFailure()) return;
    PostTheYear();
  }

 protected:
  // Buchen › Laufende Geschäftsvorfälle for month `month`, chosen in
  // "Buchungsmonat".
  static PostingDialog* OpenPostingsOf(int month) {
    WhenModal("BUCPERIODE", [month](TalviDialog& d) {
      d.Radio(bucperiode::kFirstMonth + month - 1)->click();
      Key(Qt::Key_Return);
    });
    FrameKey(Qt::Key_B, Qt::ControlModifier);
    messages_->Clear();
    PostingDialog* dialog = talvera::OpenPostingDialog();
    EXPECT_NE(dialog, nullptr);
    if (dialog) Activate(dialog);
    return dialog;
  }

  static void PostTheYear() {
    std::vector<MonthBooking> year;
    for (const std::string& file : kYearFiles) {
      std::vector<MonthBooking> part = ReadMonth(file);
      year.insert(year.end(), part.begin(), part.end());
    }
    ASSERT_EQ(year.size(), 23u + 37u + 4u);
    for (int month = 1; month <= 12; ++month) {
      SCOPED_TRACE(month);
      PostingDialog* dialog = OpenPostingsOf(month);
      ASSERT_NE(dialog, nullptr);
      for (const MonthBooking& b : year) {
        if (std::stoi(b.lines.front().date.substr(3, 2)) != month) continue;
        EnterBooking(*dialog, b);
        if (::testing::Test::HasFatalFailure()) return;
      }
      EndPostings(dialog);
    }
    CancelAR1007();
    posted_ = !::testing::Test::HasFailure();
  }
};

// The year's reports as the screen shows them are the text talvi-cli
// prints for the same files posted by it, in books of its own.
TEST_F(YearDialogsTest, ScreenReportsOfTheYearAreTheCommandLines) {
  std::vector<int> none;
  std::vector<std::string> screen;
  for (const Evaluation& e : kYearEvaluations) {
    SCOPED_TRACE(e.golden);
    RunEvaluationCommand(e, false);
    EXPECT_EQ(messages_->Numbers(), e.questions);
    messages_->Clear();
    screen.push_back(ScreenText(e.kind));
  }
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));

  CloseAll();
  recman::Shutdown();
  TempDir cliSettings, cliData;
  std::ofstream(cliSettings / "TALVI.INI") << "[TALVI]\nPfad=" << cliData.path() << "\nLand=DE\n";
  SetDataRoot(cliData.path());
  for (const std::string& file : recman::ListFiles(TALVERA_CHARTS))
    ASSERT_EQ(recman::CopyFile(std::string(TALVERA_CHARTS) + "/" + file, cliData / file), recman::kOk);
  ASSERT_TRUE(ConvertMasterFile());
  ::setenv("TALVERA_WINDIR", cliSettings.path().c_str(), 1);
  MandantSeams seams = CurrentMandantSeams();
  SetMandantSeams({});
  CreateCliMandant(kYearPeople);
  SetMandantSeams(seams);
  ::setenv("TALVERA_WINDIR", settings_->path().c_str(), 1);
  const char* bin = std::getenv("TALVERA_BIN");
  const std::string cli =
      "TALVERA_WINDIR='" + cliSettings.path() + "' " + std::string(bin ? bin : TALVERA_BIN_DIR) + "/talvi-cli ";
  for (const std::string& file : kYearFiles)
    EXPECT_NE(RunCommand(cli + "buchen --mandant 1 --csv '" + file + "' 2>&1").find("gebucht."), std::string::npos);
  EXPECT_EQ(RunCommand(cli + "stornieren --mandant 1 --beleg AR1007 --datum 31.03.2026 2>&1"),
            "Die Buchung AR1007 ist storniert.\n");
  for (std::size_t i = 0; i < std::size(kYearEvaluations); ++i)
    EXPECT_EQ(screen[i], RunCommand(cli + "auswertung " + kYearEvaluations[i].cli + " --mandant 1 --text"))
        << kYearEvaluations[i].golden;
  // The hand-worked figures are there at all: the bank without the year's
  // own payments (8.838,90 in March − 9 rents of 1.190,00 + 331,50 in
  // December), November's return without Weber's discount (570,00 −
  // 190,00), December's loss (rent 1.000,00 and bank charges 12,50).
  EXPECT_NE(screen[0].find("1.539,60  Saldo"), std::string::npos) << screen[0];
  EXPECT_NE(screen[1].find(": 83    380,00 EUR"), std::string::npos) << screen[1];
  EXPECT_NE(screen[2].find("1.012,50 S"), std::string::npos) << screen[2];

  SetDataRoot(data_->path());
  ASSERT_TRUE(StartRecordManager());
  ASSERT_TRUE(OpenMandant(1));
}

// ---- the closing of the year -----------------------------------------------------------

// The year as tests/cli/year_test.cpp works it through talvi-cli, on the
// screen: the payments settled on the open-item card instead of the files'
// plain bookings.
const std::pair<const char*, const char*> kVendorIbans[] = {{"70000", "DE89370400440532013000"},
                                                            {"70001", "NL91ABNA0417164300"}};
// The files' payments the card settles instead.
const std::vector<std::string> kSettledVouchers = {"ZE1001", "ZA2001", "ZE1002", "ZA2003",
                                                   "ZA2004", "ZE1003", "ZE1004", "ZA2005"};
// A payment typed into the entry dialog, settled against one item on the
// card that opens for it; its voucher is the item's, as talvi-cli's.
struct CardPayment {
  const char* date;
  const char* account;
  const char* item;
  const char* amount;
  const char* discount;
};
const CardPayment kCardPayments[] = {
    {"12.03.2026", "10000", "AR1001", "1.166,20", "23,80"},
    {"13.03.2026", "70000", "ER2001", "4.664,80", "95,20"},
    {"25.03.2026", "10001", "AR1002", "2.380,00", ""},
    {"27.03.2026", "70000", "ER2003", "856,00", ""},
    {"28.03.2026", "70001", "ER2004", "5.000,00", ""},
    {"31.03.2026", "10000", "AR1005", "535,00", ""},
    {"20.04.2026", "10003", "AR1011", "2.332,40", "47,60"},
    {"20.05.2026", "10002", "AR1010", "4.000,00", ""},
    {"28.05.2026", "70002", "ER2005", "2.000,00", ""},
    {"25.07.2026", "10001", "AR1013", "1.070,00", ""},
    {"15.12.2026", "10001", "AR1006", "1.070,00", ""},
    {"15.12.2026", "10001", "AR1004", "3.570,00", ""},
    {"15.12.2026", "10001", "AR1009", "428,00", ""},
};

int MonthOf(const std::string& date) { return std::stoi(date.substr(3, 2)); }

class YearClosingDialogsTest : public YearDialogsTest {
 public:
  static void SetUpTestSuite() {
    StartTheProgram("31.12.2026");
    if (::testing::Test::HasFatalFailure()) return;
    CreateTheMandant();
    if (::testing::Test::HasFatalFailure()) return;
    CreateThePeople(kYearPeople);
    if (::testing::Test::HasFatalFailure()) return;
    AddTheBank();
    if (::testing::Test::HasFatalFailure()) return;
    AddTheVendorIbans();
    if (::testing::Test::HasFatalFailure()) return;
    SwitchTheCardsOn();
    if (::testing::Test::HasFatalFailure()) return;
    KeyMonths(1, 11);
    if (::testing::Test::HasFatalFailure()) return;
    PayTheVendorsBySepa();
    if (::testing::Test::HasFatalFailure()) return;
    TakeOverTheStatement();
    if (::testing::Test::HasFatalFailure()) return;
    KeyMonths(12, 12);
    if (::testing::Test::HasFatalFailure()) return;
    CancelAR1007();
    posted_ = !::testing::Test::HasFailure();
  }

 protected:
  // Stammdaten › Bankenverwaltung: the bank account 1200 with its
  // connection, "&Anlegen", "&Beenden".
  static void AddTheBank() {
    WhenModal("BANKENVERW", [](TalviDialog& d) {
      EXPECT_EQ(Focus(), d.Control(101)) << "\"&Kontonr.:\" takes the focus";
      Fields({"1200", "50010517", "5407324931", "Nordbank", "DE44500105175407324931"});
      Button(Qt::Key_A);
      EXPECT_EQ(messages_->Numbers(), std::vector<int>{});
      Button(Qt::Key_B);
    });
    frame_->RunCommand(3054);
    std::vector<BankConnection> banks;
    ASSERT_TRUE(ListBankConnections(banks));
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(std::string(banks[0].account), "   1200");
  }

  // The vendors' IBANs typed into their accounts (F6, "Än&dern...").
  static void AddTheVendorIbans() {
    FrameKey(Qt::Key_F6);
    AccountWindow* window = OpenAccountWindow(WindowKind::kKreditoren);
    ASSERT_NE(window, nullptr);
    for (auto [account, iban] : kVendorIbans) {
      SCOPED_TRACE(account);
      Activate(window);
      ASSERT_TRUE(window->SelectNumber(std::string(7 - std::strlen(account), ' ') + account));
      WhenModal("KREDAEN", [iban](TalviDialog&) {
        Key(Qt::Key_A, Qt::AltModifier);  // "IB&AN:"
        Type(iban);
        Key(Qt::Key_Return);
      });
      Button(Qt::Key_D);
    }
    CloseAccountWindows();
    EXPECT_EQ(messages_->Numbers(), std::vector<int>{});
    for (auto [account, iban] : kVendorIbans) {
      std::vector<char> vendor;
      bool found = false;
      ASSERT_TRUE(ReadAccountRecord(WindowKind::kKreditoren, std::string(7 - std::strlen(account), ' ') + account,
                                    vendor, found));
      ASSERT_TRUE(found);
      EXPECT_EQ(layouts::GetText(vendor.data(), layouts::personal::kIban), iban);
    }
  }

  // Einstellungen › Buchen: "&OPs erzeugen" for Debitoren and Kreditoren,
  // so that a payment typed against one opens its card.
  static void SwitchTheCardsOn() {
    WhenModal("EINSTBUCH", [](TalviDialog& d) {
      Key(Qt::Key_O, Qt::AltModifier);
      EXPECT_EQ(Focus(), d.Control(einstbuch::kOpDebitoren));
      Key(Qt::Key_Space);
      Key(Qt::Key_Tab);
      Key(Qt::Key_Space);
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(3096);
    EXPECT_EQ(CurrentSettings().opKartei, 12);
  }

  // The card that opens for a confirmed payment: the item found by its
  // voucher ("Belegnr." after the orders and the account), the payment and
  // its discount typed in, "OP-&Ende" posts the settlement in place of the
  // typed booking.
  static void WhenCardSettles(const CardPayment& p) {
    bool debitor = p.account[0] == '1';
    WhenModal(debitor ? "OPDEB" : "OPKRED", [p](TalviDialog& card) {
      using namespace opkartei;
      EXPECT_EQ(card.FieldText(kFilterAccount), p.account);
      EXPECT_EQ(Focus(), card.Control(kSortDiscount)) << "the orders come first";
      Key(Qt::Key_Tab);
      Key(Qt::Key_Tab);
      EXPECT_EQ(Focus(), card.Control(kFilterVoucher));
      Type(p.item);
      Button(Qt::Key_L);  // "&Liste"
      ASSERT_EQ(static_cast<OpenItemCard&>(card).model()->rowCount(), 1);
      Key(Qt::Key_Z, Qt::AltModifier);  // "&Zahlung:"
      Type(p.amount);
      Key(Qt::Key_S, Qt::AltModifier);  // "&Skontobetrag:"
      Type(*p.discount ? p.discount : "0,00");
      Key(Qt::Key_Return);
      EXPECT_EQ(card.FieldText(kShownRemainder), "0,00");
      EXPECT_EQ(card.FieldText(kRest), "0,00");
      Button(Qt::Key_E);  // "OP-&Ende"
    });
  }
  static void ExpectSettled(const CardPayment& p) {
    bool debitor = p.account[0] == '1';
    std::vector<openitems::OpenItem> items;
    ASSERT_TRUE(openitems::ReadOpenItems(debitor ? openitems::kDebitor : openitems::kKreditor,
                                         std::string(7 - std::strlen(p.account), ' ') + p.account, items));
    for (const openitems::OpenItem& i : items) EXPECT_NE(i.voucherNo, p.item) << "settled";
  }

  // A payment typed into the entry dialog, settled on its card.
  static void PayOnCard(PostingDialog& dialog, const CardPayment& p) {
    SCOPED_TRACE(p.item);
    bool debitor = p.account[0] == '1';
    WhenCardSettles(p);
    MonthBooking b{{{p.date, p.item, debitor ? "1200" : p.account, debitor ? p.account : "1200", p.amount,
                     std::string("Zahlung ") + p.item, ""}}};
    EnterBooking(dialog, b);
    Activate(&dialog);  // back from the card
    EXPECT_EQ(Focus(), dialog.Control(buclau::kDate)) << "the next booking starts at its date";
    ExpectSettled(p);
  }

  // Buchen › Überweisungen › Zahlungsvorschlag: every vendor item due by
  // the end of October, all ticked; then "e&xportieren..." writes them as
  // one SEPA file, executed on 16.11.
  static void PayTheVendorsBySepa() {
    WhenModal("ZAHLVORSCHLAG", [](TalviDialog& d) {
      using namespace payments::zahlvorschlag;
      EXPECT_EQ(d.Combo(kBank)->currentIndex(), 0) << "the one bank account stands chosen";
      Key(Qt::Key_F, Qt::AltModifier);  // "&Fällig bis:"
      Type("31.10.2026");
      Button(Qt::Key_Z);  // "An&zeigen"
      EXPECT_EQ(d.List(kList)->count(), 8);
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(10050);
    ASSERT_EQ(messages_->shown.size(), 1u);
    EXPECT_EQ(messages_->shown[0].text, "8 Überweisungsaufträge angelegt.");
    messages_->Clear();

    std::string bank = *data_ / "bank";
    std::filesystem::create_directories(bank);
    WhenModal("UEBERWEXP", [&bank](TalviDialog&) {
      Key(Qt::Key_A, Qt::AltModifier);  // "&Ausführungsdatum:"
      Type("16.11.2026");
      Key(Qt::Key_V, Qt::AltModifier);  // "&Verzeichnis:"
      Type(bank);
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(3055);
    EXPECT_EQ(messages_->shown.size(), 1u) << "the export's report";
    messages_->Clear();
    for (const auto& entry : std::filesystem::directory_iterator(bank)) sepaFile_ = ReadWhole(entry.path().string());
  }

  // Datei › QIF-Import of November's statement: each of its twelve
  // payments taken over ("&Übernehmen") into the entry dialog, the
  // customer or vendor typed as the other account, its item settled on the
  // card that follows, the entry dialog ended.
  static void TakeOverTheStatement() {
    struct StatementPayment {
      const char* account;
      const char* item;
      const char* amount;
      const char* discount;
    };
    static const StatementPayment kStatement[] = {
        {"10003", "AR1014", "3.498,60", "71,40"}, {"10000", "AR1003", "595,00", ""},
        {"10000", "AR1008", "1.785,00", ""},      {"10000", "AR1012", "2.380,00", ""},
        {"70000", "ER2009", "238,00", ""},        {"70000", "ER2008", "321,00", ""},
        {"70000", "ER2002", "1.190,00", ""},      {"70000", "ER2007", "2.975,00", ""},
        {"70000", "ER2010", "2.380,00", ""},      {"70000", "ER2012", "535,00", ""},
        {"70000", "ER2013", "1.190,00", ""},      {"70001", "ER2011", "3.000,00", ""},
    };
    WhenModal("QIFIMPORT", [](TalviDialog& d) {
      using namespace qifimport;
      Key(Qt::Key_B, Qt::AltModifier);  // "&Bankkonto:"
      Key(Qt::Key_Down);
      EXPECT_EQ(d.List(kBankList)->currentRow(), 0);
      Key(Qt::Key_P, Qt::AltModifier);  // "&Pfad:"
      Type(TALVERA_MONTH_DIR);
      Key(Qt::Key_D, Qt::AltModifier);  // "&Datei:"
      Type("handel_nord_november_2026.camt053.xml");
      WhenModal("BUCHUEBER", [](TalviDialog& takeOver) {
        for (const StatementPayment& p : kStatement) {
          SCOPED_TRACE(p.item);
          EXPECT_EQ(static_cast<QLabel*>(takeOver.Control(buchueber::kPurpose))->text().contains(p.item), true);
          CardPayment card{"", p.account, p.item, p.amount, p.discount};
          WhenModal("BUCLAU", [card](TalviDialog& entry) {
            bool debitor = card.account[0] == '1';
            // The bank stands on its side, the other account is the user's.
            Key(debitor ? Qt::Key_H : Qt::Key_S, Qt::AltModifier);
            Type(AsTyped(card.account));
            WhenCardSettles(card);
            Key(Qt::Key_X, Qt::AltModifier);  // the text as the statement gives it
            Key(Qt::Key_Return);
            EXPECT_EQ(messages_->Numbers(), std::vector<int>{}) << messages_->shown.front().text;
            messages_->Clear();
            Activate(&entry);  // back from the card
            Button(Qt::Key_E);  // "Buchen-&Ende"
          });
          Button(Qt::Key_Udiaeresis);  // "&Übernehmen"
          ExpectSettled(card);
          Activate(&takeOver);
        }
        EXPECT_EQ(static_cast<QLabel*>(takeOver.Control(buchueber::kTaken))->text(), "12");
        Key(Qt::Key_Return);
      });
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(10016);
  }

  // The year's bookings of months `first` to `last`, each month's payments
  // settled on the card after its invoices.
  static void KeyMonths(int first, int last) {
    std::vector<MonthBooking> year;
    for (const std::string& file : kYearFiles) {
      for (const MonthBooking& b : ReadMonth(file)) {
        const std::string& voucher = b.lines.front().voucher;
        if (std::find(kSettledVouchers.begin(), kSettledVouchers.end(), voucher) == kSettledVouchers.end())
          year.push_back(b);
      }
    }
    for (int month = first; month <= last; ++month) {
      SCOPED_TRACE(month);
      PostingDialog* dialog = OpenPostingsOf(month);
      ASSERT_NE(dialog, nullptr);
      for (const MonthBooking& b : year) {
        if (MonthOf(b.lines.front().date) != month) continue;
        EnterBooking(*dialog, b);
        if (::testing::Test::HasFatalFailure()) return;
      }
      for (const CardPayment& p : kCardPayments) {
        if (MonthOf(p.date) != month) continue;
        PayOnCard(*dialog, p);
        if (::testing::Test::HasFatalFailure()) return;
      }
      EndPostings(dialog);
    }
  }

  // The dunning run of 31.12. from the Debitoren card (Ctrl+D): "&Mahnen...",
  // the letters as the serial-letter file, the levels raised.
  static void RunTheDunning() {
    WhenModal("OPDEB", [](TalviDialog& card) {
      WhenModal("MAHNEN", [](TalviDialog& d) {
        EXPECT_TRUE(d.Checked(mahnen::kLetterFile));
        Key(Qt::Key_Return);
      });
      Button(Qt::Key_M);  // "&Mahnen..."
      Activate(&card);  // back from the letters
      Button(Qt::Key_E);  // "OP-&Ende"
    });
    FrameKey(Qt::Key_D, Qt::ControlModifier);
  }

  // Umsatzsteuer › Voranmeldung, "Datei &speichern..." for each month: the
  // upload files as the portal takes them.
  static std::string SaveReturnOf(int month) {
    std::string xml = *settings_ / ("ustva_" + std::to_string(month) + ".xml");
    WhenModal("USTVA", [month, xml](TalviDialog& d) {
      TypeInto(d.Edit(period_panel::kYear), "2026");
      d.Radio(period_panel::kFirstMonth + month - 1)->click();
      WhenFileDialog(xml);
      Button(Qt::Key_S);
      Activate(&d);  // back from the file dialog
      Key(Qt::Key_Escape);
    });
    frame_->RunCommand(3012);
    return ReadWhole(xml);
  }

  // Umsatzsteuer › Zusammenfassende Meldung (Ctrl+Z), "CSV für das
  // BZSt-&Portal..." for a quarter.
  static std::string SaveZmOf(int quarter) {
    std::string csv = *settings_ / ("zm_" + std::to_string(quarter) + ".csv");
    WhenModal("ZM", [quarter, csv](TalviDialog& d) {
      TypeInto(d.Edit(periodids::kYear), "2026");
      d.Radio(periodids::kFirstQuarter + quarter - 1)->click();
      WhenFileDialog(csv);
      Button(Qt::Key_P);
      Activate(&d);
      Key(Qt::Key_Escape);
    });
    FrameKey(Qt::Key_Z, Qt::ControlModifier);
    return ReadWhole(csv);
  }

  // talvi-cli's consistency check of the screen's books (totals against the
  // journal in both open years, the previous year's values, the journal's
  // chain, the open items); their administrator logs in without a password.
  static void ExpectBooksPassTheCheck() {
    CloseAll();
    recman::Shutdown();
    const char* bin = std::getenv("TALVERA_BIN");
    std::string command = "TALVERA_WINDIR='" + settings_->path() + "' TALVERA_PASSWORT= " +
                          std::string(bin ? bin : TALVERA_BIN_DIR) +
                          "/talvi-cli pruefen --mandant 1 --benutzer anna 2>&1";
    CliResult r = RunShell(command);
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(StartRecordManager());
    ASSERT_TRUE(OpenMandant(1));
  }

  // Datei › Jahreswechsel on 15.01.2027; the Festschreibung it offers
  // waits ("Nein"): a bill of December is still to come.
  static void ChangeTheYear() {
    ::setenv("TALVERA_TODAY", "15.01.2027", 1);
    ResetDayToday();
    messages_->answers = {kIdOk, kIdNo};
    WhenModal("JAHRWECH", [](TalviDialog&) { Key(Qt::Key_Return); });
    frame_->RunCommand(3046);
    messages_->answers.clear();
    EXPECT_EQ(std::string(CurrentMandant().currentYear), "2027");
    EXPECT_EQ(std::string(CurrentMandant().previousYear), "2026");
  }

  // Each step of the closing runs once per process, after the steps it
  // builds on: a test run on its own runs them first.
  static void FileTheReturnsAndDun() {
    if (filed_) return;
    filed_ = true;
    for (const MonthReturn& row : kYearReturns) {
      SCOPED_TRACE(row.month);
      std::string upload = SaveReturnOf(row.month);
      for (const std::string& field : row.fields) EXPECT_NE(upload.find(field), std::string::npos) << field;
    }
    int quarter = 0;
    for (const auto& [name, lines] : kYearZmQuarters) {
      SCOPED_TRACE(name);
      EXPECT_EQ(SaveZmOf(++quarter), std::string("#v3.0\r\nUSt-IdNr.,Betrag (EUR),Art der Leistung\r\n") + lines);
    }
    messages_->Clear();
    RunTheDunning();
    std::vector<openitems::OpenItem> items;
    ASSERT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "  10002", items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].dunningLevel, 1);
  }

  static void CloseCorrectFixAndExport() {
    if (closed_) return;
    FileTheReturnsAndDun();
    closed_ = true;
    ChangeTheYear();
    ASSERT_FALSE(HasFatalFailure());
    messages_->Clear();
    PostTheCorrection();
    const Evaluation openings = {"jahr_eroeffnung_2027", kReportSaldenliste, 3008, "KTOSAL", evalids::kPrinter,
                                 [](TalviDialog& d) {
                                   TypeInto(d.Edit(ktosal::kDate), "31.01.27");
                                   d.Check(evalids::kKreditoren)->click();
                                   d.Check(evalids::kDebitoren)->click();
                                   d.Radio(evalids::kByNumber)->click();
                                 },
                                 ""};
    RunEvaluationCommand(openings, false);
    ExpectCliGolden(openings.golden, ScreenText(openings.kind));
    messages_->Clear();

    FixTheOldYear();
    EXPECT_TRUE(IsFestgeschrieben(CurrentMandant().dayBefore));
    messages_->Clear();
    RunEvaluationCommand(openings, false);
    const std::string fixed = ScreenText(openings.kind);
    std::vector<int> late = TryALatePosting();
    EXPECT_TRUE(std::find(late.begin(), late.end(), 5460) != late.end() ||
                std::find(late.begin(), late.end(), 5461) != late.end())
        << ::testing::PrintToString(late);
    RunEvaluationCommand(openings, false);
    EXPECT_EQ(ScreenText(openings.kind), fixed) << "the late bill moved nothing";
    messages_->Clear();
    std::string z3 = ExportZ3();
    EXPECT_TRUE(std::filesystem::exists(z3 + "/index.xml"));
    // As talvi-cli writes it: a line a booking line, 88 (the 87 of the year
    // and the correction), below the header and the column names.
    std::string datev = ExportExtf();
    std::string extf = ReadWhole(datev + "/EXTF_Buchungsstapel_20260101_20261231.csv");
    EXPECT_EQ(extf.substr(0, 6), "\"EXTF\"");
    EXPECT_EQ(std::count(extf.begin(), extf.end(), '\n'), 2 + 88);
    auto files = std::filesystem::directory_iterator(datev);
    EXPECT_EQ(std::distance(begin(files), end(files)), 3) << "the batch and the two files of master data";
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckTotalsAgainstJournal(problems)) << problems.front();
    ExpectBooksPassTheCheck();
  }

  static inline bool filed_ = false;
  static inline bool closed_ = false;

  // The returns filed locked the old year's months: the Buchungssperre is
  // lifted in Einstellungen › Buchen ("B&uchungssperre vor dem:" emptied)
  // for the toner bill of 30.12.2026 found later, keyed into December of
  // the old year ("&Jahr:" 2026 in "Buchungsmonat").
  static void PostTheCorrection() {
    EXPECT_EQ(std::string(PostingLockDate()), "010147") << "December's return locked all before 01.01.2027";
    WhenModal("EINSTBUCH", [](TalviDialog&) {
      Key(Qt::Key_U, Qt::AltModifier);
      Key(Qt::Key_A, Qt::ControlModifier);
      Key(Qt::Key_Backspace);
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(3096);
    EXPECT_EQ(std::string(PostingLockDate()), "");
    messages_->Clear();
    WhenModal("BUCPERIODE", [](TalviDialog& d) {
      d.Radio(bucperiode::kFirstMonth + 11)->click();
      Key(Qt::Key_J, Qt::AltModifier);  // "&Jahr:"
      Key(Qt::Key_A, Qt::ControlModifier);
      Type("2026");
      Key(Qt::Key_Return);
      if (d.isVisible() && !messages_->shown.empty()) ADD_FAILURE() << messages_->shown.back().text;
    });
    FrameKey(Qt::Key_B, Qt::ControlModifier);
    messages_->Clear();
    PostingDialog* dialog = talvera::OpenPostingDialog();
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    EnterBooking(*dialog, {{{"30.12.2026", "ER2014", "4930", "1200", "119,00", "Toner Dezember", ""}}});
    EndPostings(dialog);
  }

  // Buchen › Festschreiben up to the old year's last day.
  static void FixTheOldYear() {
    WhenModal("FESTSCHR", [](TalviDialog&) {
      Key(Qt::Key_F, Qt::AltModifier);  // "&Festschreiben bis:"
      Type("31.12.2026");
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(10040);
  }

  // A bill of 31.12.2026 found after the Festschreibung, keyed into
  // December of the old year: refused with the Festschreibung's message
  // (at the choice of the month or at the booking); the messages shown.
  static std::vector<int> TryALatePosting() {
    std::vector<int> shown;
    WhenModal("BUCPERIODE", [&shown](TalviDialog& d) {
      d.Radio(bucperiode::kFirstMonth + 11)->click();
      Key(Qt::Key_J, Qt::AltModifier);  // "&Jahr:"
      Key(Qt::Key_A, Qt::ControlModifier);
      Type("2026");
      Key(Qt::Key_Return);
      shown = messages_->Numbers();
      messages_->Clear();
      if (d.isVisible()) d.reject();
    });
    FrameKey(Qt::Key_B, Qt::ControlModifier);
    PostingDialog* dialog = talvera::OpenPostingDialog();
    if (!dialog) return shown;
    Activate(dialog);
    Fields({"31.12.26", "ER2015", AsTyped("4930"), AsTyped("1200"), "59,50"});
    Key(Qt::Key_X, Qt::AltModifier);
    Type("Toner nachgereicht");
    Key(Qt::Key_Return);
    for (int n : messages_->Numbers()) shown.push_back(n);
    messages_->Clear();
    EndPostings(dialog);
    return shown;
  }

  // The DATEV dialog's "DATEV-Format (&EXTF)..." for the year 2026 with
  // the adviser's and the client's number and the master data; the DATEV
  // dialog is closed with Escape.
  static std::string ExportExtf() {
    std::string datev = *data_ / "datev";
    std::filesystem::create_directories(datev);
    WhenModal("DATEVEXP", [&datev](TalviDialog& parent) {
      WhenModal("DATEVEXTF", [&datev](TalviDialog&) {
        Key(Qt::Key_A, Qt::ControlModifier);  // "&Von:" has the focus
        Type("01.01.2026");
        for (const char* value : {"31.12.2026", "1001", "1"}) {
          Key(Qt::Key_Tab);
          Type(value);
        }
        Key(Qt::Key_Tab);  // "Sachkontenl&änge:" stays 4
        Key(Qt::Key_Tab);
        Key(Qt::Key_Space);  // "&Stammdaten mitschreiben"
        Key(Qt::Key_Tab);
        Type(datev);
        Key(Qt::Key_Return);
      });
      Button(Qt::Key_E);
      Activate(&parent);
      Key(Qt::Key_Escape);
    });
    frame_->RunCommand(3062);
    return datev;
  }

  // Datei › Datenexport für die Betriebsprüfung of 2026.
  static std::string ExportZ3() {
    std::string z3 = *data_ / "z3";
    std::filesystem::create_directories(z3);
    WhenModal("Z3EXPORT", [&z3](TalviDialog&) {
      Key(Qt::Key_G, Qt::AltModifier);  // "&Geschäftsjahr:"
      Type("2026");
      Key(Qt::Key_V, Qt::AltModifier);  // "&Verzeichnis:"
      Type(z3);
      Key(Qt::Key_Return);
    });
    frame_->RunCommand(10041);
    return z3;
  }

  // Datei › Sicherungskopie (Ctrl+S): the year of row `yearRow` of
  // "&Sicherungsjahr:" (0 the current, 1 the previous) into `dir`.
  static void SaveYear(const std::string& dir, int yearRow) {
    WhenModal("TQSICHERN", [dir, yearRow](TalviDialog& d) {
      Key(Qt::Key_V, Qt::AltModifier);  // "&Verzeichnis:"
      Key(Qt::Key_A, Qt::ControlModifier);
      Type(dir);
      Key(Qt::Key_S, Qt::AltModifier);  // "&Sicherungsjahr:"
      for (int i = 0; i < yearRow; ++i) Key(Qt::Key_Down);
      EXPECT_EQ(d.Combo(tqsichern::kYear)->currentIndex(), yearRow);
      Key(Qt::Key_Return);
    });
    FrameKey(Qt::Key_S, Qt::ControlModifier);
  }

  // Datei › Holen einer Sicherung (Ctrl+H) from `dir`.
  static void RestoreFrom(const std::string& dir) {
    WhenModal("TQHOLEN", [dir](TalviDialog&) {
      Key(Qt::Key_V, Qt::AltModifier);
      Key(Qt::Key_A, Qt::ControlModifier);
      Type(dir);
      Key(Qt::Key_Return);
    });
    FrameKey(Qt::Key_H, Qt::ControlModifier);
  }

  static inline std::string sepaFile_;
};

// Every payment settled its item; Lumière's September supply alone is
// open, and the books agree with their journal.
TEST_F(YearClosingDialogsTest, CardSettlementsLeaveOnlyTheUnpaidSupplyOpen) {
  std::vector<std::string> open;
  for (int kind : {openitems::kDebitor, openitems::kKreditor}) {
    std::vector<openitems::OpenItem> items;
    ASSERT_TRUE(openitems::ReadOpenItems(kind, "", items));
    for (const openitems::OpenItem& i : items)
      open.push_back(i.account + " " + i.voucherNo + " " + openitems::ShownMoney(i.outstanding));
  }
  EXPECT_EQ(open, std::vector<std::string>{"  10002 AR1015 2.500,00"});
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems)) << problems.front();
  // The transfer file: the eight vendor items due by 31.10., 11.829,00.
  EXPECT_NE(sepaFile_.find("<NbOfTxs>8</NbOfTxs>"), std::string::npos) << sepaFile_;
  EXPECT_NE(sepaFile_.find("<CtrlSum>11829.00</CtrlSum>"), std::string::npos) << sepaFile_;
  EXPECT_NE(sepaFile_.find("<IBAN>NL91ABNA0417164300</IBAN>"), std::string::npos) << sepaFile_;
}

// The year's Saldenliste, GuV and Bilanz as the screen shows them are the
// command line's year, byte for byte.
TEST_F(YearClosingDialogsTest, ReportsOfTheYearAreTheCommandLinesGoldens) {
  const Evaluation year[] = {
      {"jahr_saldenliste", kReportSaldenliste, 3008, "KTOSAL", evalids::kPrinter, kYearEvaluations[0].fill, ""},
      {"jahr_guv", kReportGuv, 3016, "GUVPER", evalids::kPrinter,
       [](TalviDialog& d) {
         d.Radio(periodids::kGesamtjahr)->click();
         TypeInto(d.Edit(periodids::kYear), "2026");
       },
       ""},
      {"jahr_bilanz", kReportBilanz, 3044, "BILAKT", evalids::kPrinter, kYearEvaluations[3].fill, "", {204}},
  };
  for (const Evaluation& e : year) {
    SCOPED_TRACE(e.golden);
    RunEvaluationCommand(e, false);
    EXPECT_EQ(messages_->Numbers(), e.questions);
    messages_->Clear();
    ExpectCliGolden(e.golden, ScreenText(e.kind));
  }
}

// The returns of the year from their dialogs: every month's UStVA upload
// and every quarter's EC sales list hold the hand calculation's figures;
// the dunning run raises Lumière's item to level 1.
TEST_F(YearClosingDialogsTest, ReturnsAndDunningOfTheYear) { FileTheReturnsAndDun(); }
// After the year: the change into 2027, the toner bill posted into the old
// year (its carry-forward moves 2027's openings, the command line's
// golden), the old year fixed and exported for the auditor; both years
// pass the consistency check.
TEST_F(YearClosingDialogsTest, ClosedYearIsCorrectedFixedAndExported) { CloseCorrectFixAndExport(); }

// The old year saved to a directory and brought back from it: the same
// books, both years pass the consistency check.
TEST_F(YearClosingDialogsTest, OldYearSavedAndRestoredFromADirectory) {
  if (!closed_) CloseCorrectFixAndExport();
  ASSERT_EQ(std::string(CurrentMandant().currentYear), "2027") << "the year change did not run";
  const Evaluation lastYear = {"", kReportSaldenliste, 3008, "KTOSAL", evalids::kPrinter, kYearEvaluations[0].fill, ""};
  RunEvaluationCommand(lastYear, false);
  std::string before = ScreenText(lastYear.kind);
  EXPECT_NE(before.find("4.897,40"), std::string::npos) << before;
  messages_->Clear();
  std::string usb = *data_ / "sicherung_2026";
  std::filesystem::create_directories(usb);
  SaveYear(usb, 1);
  EXPECT_FALSE(std::filesystem::is_empty(usb));
  RestoreFrom(usb);
  messages_->Clear();
  RunEvaluationCommand(lastYear, false);
  EXPECT_EQ(ScreenText(lastYear.kind), before);
  ExpectBooksPassTheCheck();
}

}  // namespace
}  // namespace talvera::testing
