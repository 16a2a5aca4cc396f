// The account windows and their dialogs, driven as the user drives them, on
// the small SKR 03 Mandant with its trees and tax rates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accounts/account_dialogs.h"
#include "accounts/account_lists.h"
#include "accounts/account_store.h"
#include "accounts/account_window.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/structure_file.h"
#include "core/today.h"
#include "recman/recman.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "shell/shell_state.h"
#include "small_accounts_fixture.h"
#include "support/small_mandant.h"
#include "support/temp_dir.h"
#include "widgets/copy_target.h"

using namespace talvera;
namespace tt = talvera::testing;

namespace {

namespace S = layouts::sako;
using namespace kontoneu;
using namespace kontowahl;

// Right-aligns the digits in a seven-character field padded with leading blanks, the form account
// numbers take in records and keys; "8400" becomes three blanks then "8400". The digits must be at
// most seven characters.
std::string No(const char* digits) { return std::string(7 - std::strlen(digits), ' ') + digits; }

// Runs `act` on the modal dialog that the next exec() shows.
void WhenModal(std::function<void(TalviDialog*)> act) {
  // A zero-delay timer fires only once the event loop runs, which first happens inside the exec()
  // of the dialog about to open, so WhenModal must be called before the call that opens it. A
  // failed ASSERT_NE here returns from the lambda only, not from the test.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<TalviDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The action runs inside the modal loop, so it can inspect the dialog, call other window
    // methods and accept or reject it.
    act(dialog);
  });
}

// Sets a dialog edit by control id; the text is decoded as UTF-8 so typed umlauts such as "Erlöse"
// arrive intact.
void Type(TalviDialog* d, int id, const char* text) { d->Edit(id)->setText(QString::fromUtf8(text)); }

// Fixture over the small SKR 03 Mandant that also resets the shell state and the window rules, so
// windows, flags and rule callbacks set by one test do not carry into the next.
class AccountWindowTest : public tt::SmallAccountsTest {
 protected:
  void SetUp() override {
    // The shell state is cleared before the base setup, so each test starts with no database or
    // Mandant flagged open until it sets them itself.
    CurrentShell() = ShellState{};
    tt::SmallAccountsTest::SetUp();
  }
  void TearDown() override {
    // Open account windows are closed and the rule callbacks dropped before the base fixture tears
    // the Mandant down. The rule callbacks of ArchiveAndEvaluationsEnableTheButtons capture that
    // test's local variables by reference.
    CloseAccountWindows();
    SetAccountWindowRules({});
    CurrentShell() = ShellState{};
    tt::SmallAccountsTest::TearDown();
  }

  // Reduces entries to their numbers, so list order and membership can be compared with a single
  // EXPECT_EQ.
  static std::vector<std::string> Numbers(const std::vector<AccountListEntry>& entries) {
    std::vector<std::string> out;
    for (const AccountListEntry& e : entries) out.push_back(e.number);
    return out;
  }
};

TEST_F(AccountWindowTest, WindowsListCreateChangeCopyAndDelete) {
  MainFrame frame;
  RegisterCommands(frame);
  // The frame's commands depend on an open database and Mandant; Refresh applies these flags to
  // its actions before F5 is triggered.
  CurrentShell().databaseOpen = true;
  CurrentShell().currentMandant = 1;
  frame.Refresh();
  // Triggering the F5 action opens the Sachkonten window, which OpenAccountWindow then finds among
  // the open windows.
  frame.ActionOf(3091)->trigger();  // F5
  AccountWindow* window = OpenAccountWindow(WindowKind::kSachkonten);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Sachkonten");

  // Typing follows the list.
  window->Edit(kontoverwaltung::kSelection)->setText("84");
  // FollowTyping selects the first listed account whose number starts with the typed text: "84"
  // selects 8400.
  window->FollowTyping();
  EXPECT_EQ(window->SelectedNumber(), No("8400"));

  // "&Neu..." with a second new-account dialog refused while the first is open.
  window->SetSortOrder(0);
  // Queued before NewAccount opens its dialog. While that dialog is open, a second NewAccount must
  // return false and raise message 719 alone; then the fields are typed and the dialog accepted.
  WhenModal([&](TalviDialog* d) {
    EXPECT_FALSE(window->NewAccount());
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{719});
    Type(d, kNumber, "8401");
    Type(d, kShortCode, "Erl8401");
    Type(d, kName, "Erlöse Sonder");
    d->SetChecked(kClassProfitLoss, true);
    d->accept();
  });
  // NewAccount returns true only after the queued action accepted the dialog; the new account is
  // then selected in the window.
  ASSERT_TRUE(window->NewAccount());
  EXPECT_EQ(window->SelectedNumber(), No("8401"));
  StructureTree tree;
  // Checking the profit-and-loss class adds the account as a leaf to the 1996 profit-and-loss
  // structure file, which is read here from disk.
  ASSERT_TRUE(LoadStructure(StructurePath(YearDirectory("1996"), StructureKind::kProfitAndLoss), tree));
  EXPECT_TRUE(tree.HasLeaf(No("8401")));

  // "Än&dern..." of the new account; the window shows both at once.
  WhenModal([](TalviDialog* d) {
    // In the change dialog the number is the key and cannot be edited; only the name is changed.
    EXPECT_TRUE(d->Edit(kNumber)->isReadOnly());
    Type(d, kName, "Erlöse geändert");
    d->accept();
  });
  ASSERT_TRUE(window->ChangeAccount());
  AccountListModel* model = window->model();
  // The window model must show the changed name and keep 8400 in the row directly before it.
  int changed = model->RowOf(No("8401"), true);
  ASSERT_GE(changed, 0);
  EXPECT_EQ(model->Entry(changed).name, "Erlöse geändert");
  EXPECT_EQ(model->RowOf(No("8400"), false), changed - 1);

  // "&Kopieren" fills the account field a stand-in dialog registered.
  QDialog standIn;
  // The edit belongs to a plain dialog that is shown, so it can serve as the field a copy fills.
  auto* field = new QLineEdit(&standIn);
  standIn.show();
  RegisterCopyTarget(field);
  // UpdateButtons lets the window take note of the copy target registered just before.
  window->UpdateButtons();
  // With a target present, activating the row copies the account number without its leading
  // blanks, "8401", into the field.
  window->ActivateRow(changed);  // a double-click copies while a target exists
  EXPECT_EQ(field->text(), "8401");
  // Unregistered before the dialog goes out of scope, so no later copy is directed at a destroyed
  // field.
  UnregisterCopyTarget(field);

  // KTOLOE refuses the VAT account a tax rate names.
  messages_.Clear();
  // The delete dialog lists accounts as "number<TAB>…", so the row of 1776 is found by that
  // prefix.
  DeleteAccountsDialog remove(nullptr);
  QListWidget* list = remove.List(ktoloe::kList);
  int row = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith("1776\t")) row = i;
  ASSERT_GE(row, 0);
  list->setCurrentRow(row);
  // 1776 is named as the VAT account of a tax rate; deleting it is refused with 480 alone, and the
  // message text names the tax rate as the reference.
  EXPECT_FALSE(remove.Delete());
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{480});
  EXPECT_NE(messages_.shown[0].text.find("Steuersatz"), std::string::npos) << messages_.shown[0].text;
}

// A tracked account field becomes the copy target only while it holds the focus; deleting the
// widget removes it as target.
TEST(CopyTarget, AnAccountFieldBecomesTheTargetWhenEntered) {
  QDialog dialog;
  auto* other = new QLineEdit(&dialog);
  auto* account = new QLineEdit(&dialog);
  // Moved below the other edit, so the two fields do not lie on top of each other.
  account->move(0, 40);
  TrackCopyTarget(account);
  dialog.show();
  // Focus changes in the dialog only count while it is the active window.
  QApplication::setActiveWindow(&dialog);
  other->setFocus();
  EXPECT_NE(CopyTarget(), account);
  account->setFocus();
  EXPECT_EQ(CopyTarget(), account);
  // CopyToTarget drops the leading blanks of the key form: "   1200" gives "1200".
  EXPECT_TRUE(CopyToTarget("   1200"));
  EXPECT_EQ(account->text(), "1200");
  delete account;  // a closed dialog is no target
  EXPECT_EQ(CopyTarget(), nullptr);
  EXPECT_FALSE(CopyToTarget("1200"));
}

// The quick dialog first gets 10000, an existing Debitor's number, so accept must leave it open
// with message 4. The inner WhenModal is queued before the second accept, which opens the full
// Debitor dialog DEBINEU filled with the quick dialog's number and short code.
TEST_F(AccountWindowTest, QuickNewAccountOpensTheFullDialogFilledIn) {
  WhenModal([this](TalviDialog* quick) {
    quick->SetChecked(ktoneu::kDebitor, true);
    Type(quick, kNumber, "10000");  // Meier's
    Type(quick, kShortCode, "Neu");
    quick->accept();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{4});
    Type(quick, kNumber, "10500");
    WhenModal([](TalviDialog* full) {
      EXPECT_EQ(full->objectName(), "DEBINEU");
      EXPECT_EQ(full->FieldText(kNumber), "10500");
      EXPECT_EQ(full->FieldText(kShortCode), "Neu");
      Type(full, kName, "Neukunde GmbH");
      full->accept();
    });
    quick->accept();
  });
  std::string number;
  // RunQuickNewAccount reports the new number in its seven-character key form, and the Debitor
  // file must hold the name typed in the full dialog.
  ASSERT_TRUE(RunQuickNewAccount(nullptr, number));
  EXPECT_EQ(number, No("10500"));
  AccountListEntry entry;
  bool found = false;
  ASSERT_TRUE(ReadAccountEntry(AccountFile::kDebi, number, entry, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(entry.name, "Neukunde GmbH");
}

// The delete dialog only stages deletions: the list shrinks and the counter rises at once, Undo
// brings the row back, and the file changes only when the dialog is accepted.
TEST_F(AccountWindowTest, DeletingWaitsForTheNextChoiceAndCanBeTakenBack) {
  DeleteAccountsDialog remove(nullptr);
  remove.SetChecked(ktoloe::kSachkonten, false);
  remove.SetChecked(ktoloe::kKostenstellen, true);
  QListWidget* list = remove.List(ktoloe::kList);
  // Starting the list at cost centre 100 and 200 means row 1, deleted later, is 200, so only 100
  // must be left.
  ASSERT_EQ(list->count(), 2);  // cost centres 100 and 200
  list->setCurrentRow(0);
  ASSERT_TRUE(remove.Delete());
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(remove.Edit(ktoloe::kDeletedCount)->text(), "1");
  ASSERT_TRUE(remove.Undo());  // nothing was deleted yet
  EXPECT_EQ(list->count(), 2);
  list->setCurrentRow(1);
  ASSERT_TRUE(remove.Delete());
  remove.accept();  // closing carries the choice out
  std::vector<AccountListEntry> left;
  ASSERT_TRUE(ListAccounts(AccountFile::kKore, AccountOrder::kNumber, "", left));
  EXPECT_EQ(Numbers(left), std::vector<std::string>{No("100")});
}

// A Debitor saved through the store, not through this window, must show up in the window's model
// after pending events are processed, and deleting it must remove the row again.
TEST_F(AccountWindowTest, WindowShowsChangesOtherDialogsStore) {
  AccountWindow* window = ShowAccountWindow(nullptr, WindowKind::kDebitoren);
  AccountListModel* model = window->model();
  ASSERT_EQ(model->rowCount(), 1);
  // A Debitor stored elsewhere (the quick new account of the posting dialog).
  std::vector<char> r(layouts::personal::kLayout.recordLength);
  layouts::InitRecord(layouts::personal::kLayout, r.data());
  layouts::SetRawText(r.data(), layouts::personal::kAccountNo, No("10100"));
  layouts::SetText(r.data(), layouts::personal::kShortCode, "Schulz");
  // The false argument tells SaveNewAccount not to store a previous-year copy.
  ASSERT_TRUE(SaveNewAccount(AccountFile::kDebi, r.data(), false));
  // The model changes only once the event loop has run, so the notification of the save reaches
  // the window through the event queue.
  QApplication::processEvents();
  EXPECT_EQ(model->rowCount(), 2);
  ASSERT_TRUE(DeleteAccount(AccountFile::kDebi, No("10100")));
  QApplication::processEvents();
  EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(AccountWindowTest, ArchiveAndEvaluationsEnableTheButtons) {
  bool archive = false, evaluations = false;
  AccountWindowRules rules;
  // The lambdas capture the two locals by reference, so each UpdateButtons call below reads the
  // values the loop has just set.
  rules.archiveOpen = [&] { return archive; };
  rules.evaluationsUnlocked = [&] { return evaluations; };
  SetAccountWindowRules(rules);
  AccountWindow* window = ShowAccountWindow(nullptr, WindowKind::kSachkonten);
  using namespace kontoverwaltung;
  struct Case {
    bool archive, evaluations;
    bool change, analysis;
  };
  // Two cases: no archive and evaluations locked enables New, Change and Budget but not Analysis;
  // an open archive with evaluations unlocked reverses both.
  for (Case c : {Case{false, false, true, false}, Case{true, true, false, true}}) {
    archive = c.archive;
    evaluations = c.evaluations;
    window->UpdateButtons();
    for (int id : {kNew, kChange, kBudget}) EXPECT_EQ(window->Control(id)->isEnabled(), c.change) << id;
    EXPECT_EQ(window->Control(kAnalysis)->isEnabled(), c.analysis);
  }
  // The last case leaves the archive open, so NewAccount returns false without showing a dialog;
  // no WhenModal is queued.
  EXPECT_FALSE(window->NewAccount());  // disabled in the archive: no dialog
}

TEST_F(AccountWindowTest, SortOrderAndSelectionAreKeptPerWindow) {
  AccountWindow* window = ShowAccountWindow(nullptr, WindowKind::kKreditoren);
  // The Kreditoren window stores its sort order at once under "SortKnrK"; in order 3 the selection
  // field takes six characters.
  window->SetSortOrder(3);
  EXPECT_EQ(ReadSetting("SortKnrK"), "3");
  EXPECT_EQ(window->Edit(kontoverwaltung::kSelection)->maxLength(), 6);
  window->SetSortOrder(1);
  window->Edit(kontoverwaltung::kSelection)->setText("Li");
  // FillList applies the typed selection "Li", which is stored under "AuswahlK" and leaves one
  // Kreditor listed.
  window->FillList();
  EXPECT_EQ(ReadSetting("AuswahlK"), "Li");
  EXPECT_EQ(window->model()->rowCount(), 1);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape hides the window; the window is deleted only once deferred deletes are delivered, and
  // after that OpenAccountWindow finds none.
  QApplication::sendEvent(window, &escape);
  EXPECT_FALSE(window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenAccountWindow(WindowKind::kKreditoren), nullptr);
  // A newly shown window reads the stored order and selection back into its controls.
  AccountWindow* again = ShowAccountWindow(nullptr, WindowKind::kKreditoren);
  EXPECT_EQ(again->Combo(kontoverwaltung::kSortOrder)->currentIndex(), 1);
  EXPECT_EQ(again->Edit(kontoverwaltung::kSelection)->text(), "Li");
  EXPECT_TRUE(again->close());  // the close box too
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenAccountWindow(WindowKind::kKreditoren), nullptr);
}

// Pages of any size give the list one page gives; the account a page
// stopped at may go before the next page is read.
TEST_F(AccountWindowTest, PagesGoOnWhereTheLastOneStopped) {
  // For every order and prefix, reading in pages of seven must give the same numbers in the same
  // order as one read of up to 100000 entries, including pages that stop inside a run of equal
  // short codes or names.
  for (AccountOrder order : {AccountOrder::kNumber, AccountOrder::kShortCode, AccountOrder::kName}) {
    for (const char* prefix : {"", "8", "Erl"}) {
      std::vector<AccountListEntry> whole, paged;
      AccountPages all(AccountFile::kSako, order, prefix);
      ASSERT_TRUE(all.ReadMore(100000, whole));
      AccountPages pages(AccountFile::kSako, order, prefix);
      while (!pages.atEnd()) ASSERT_TRUE(pages.ReadMore(7, paged));
      EXPECT_EQ(Numbers(paged), Numbers(whole)) << static_cast<int>(order) << " " << prefix;
    }
  }
  // Deleting the last account of a three-entry page must not lose the next page's place. first
  // held now[0], now[1] and the deleted account, so the next read must start at now[2], the
  // account that followed it.
  std::vector<AccountListEntry> first, rest;
  AccountPages pages(AccountFile::kSako, AccountOrder::kNumber, "");
  ASSERT_TRUE(pages.ReadMore(3, first));
  ASSERT_TRUE(DeleteAccount(AccountFile::kSako, first.back().number));
  ASSERT_TRUE(pages.ReadMore(1, rest));
  std::vector<AccountListEntry> now;
  ASSERT_TRUE(ListAccounts(AccountFile::kSako, AccountOrder::kNumber, "", now));
  EXPECT_EQ(rest[0].number, now[2].number);
}

// The Kreditoren window shows the IBAN the transfers will pay to, in its
// paper form; a vendor without one shows an empty cell.
TEST_F(AccountWindowTest, PersonWindowsShowTheIban) {
  namespace P = layouts::personal;
  // The buffer is sized by the Kreditor layout at compile time. The key is passed as eight bytes,
  // the seven characters of "  70000" and its terminating NUL.
  char r[P::kLayout.recordLength];
  bool found = false;
  ASSERT_TRUE(GetEqual(r, KeyValue("  70000", 8), found, MakeFileId(kSlotKred, 0)) && found);
  // The IBAN is written straight into the stored record, in electronic form without blanks.
  layouts::SetText(r, P::kIban, "DE89370400440532013000");
  ASSERT_TRUE(Update(r, MakeFileId(kSlotKred, 0)));

  AccountWindow* window = ShowAccountWindow(nullptr, WindowKind::kKreditoren);
  ASSERT_NE(window, nullptr);
  AccountListModel* model = window->model();
  int ibanColumn = -1;
  // The IBAN column is found by its header, so the test does not depend on the column's position.
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "IBAN") ibanColumn = c;
  ASSERT_GE(ibanColumn, 0);
  int row = model->RowOf(No("70000"), true);
  ASSERT_GE(row, 0);
  // The cell shows the IBAN in groups of four characters; its last group here has two.
  EXPECT_EQ(model->data(model->index(row, ibanColumn), Qt::DisplayRole).toString(),
            "DE89 3704 0044 0532 0130 00");

  // The Sachkonten window has no IBAN column.
  AccountWindow* ledger = ShowAccountWindow(nullptr, WindowKind::kSachkonten);
  ASSERT_NE(ledger, nullptr);
  for (int c = 0; c < ledger->model()->columnCount(); ++c)
    EXPECT_NE(ledger->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), "IBAN");
}

TEST_F(AccountWindowTest, TypedSelectionFindsTheAccount) {
  // Each case gives the typed text, the order searched and the account expected, "" when none
  // should be found; typed text matches the start of a number, short code or name.
  struct Case {
    AccountFile file;
    AccountOrder order;
    const char* typed;
    const char* number;  // "" for none
  } cases[] = {
      {AccountFile::kSako, AccountOrder::kNumber, "8400", "8400"},
      {AccountFile::kSako, AccountOrder::kNumber, "84", "8400"},   // start of a longer number
      {AccountFile::kSako, AccountOrder::kShortCode, "USt19", "1776"},
      {AccountFile::kSako, AccountOrder::kShortCode, "zzz", ""},
      {AccountFile::kDebi, AccountOrder::kNumber, "1", "10000"},
      {AccountFile::kKred, AccountOrder::kName, "Lief", "70000"},
      {AccountFile::kKore, AccountOrder::kShortCode, "Ve", "200"},  // "Vertr" comes before "Verw"
  };
  for (const Case& c : cases) {
    std::string number;
    bool found = false;
    ASSERT_TRUE(FindAccountForSelection(c.file, c.order, c.typed, number, found)) << c.typed;
    // found must be true exactly when an account is expected; the number is compared only then, in
    // key form.
    EXPECT_EQ(found, c.number[0] != 0) << c.typed;
    if (c.number[0]) EXPECT_EQ(number, No(c.number)) << c.typed;
  }
}

// A change dialog holds the record it read; a posting made while it was
// open must survive the change.
TEST_F(AccountWindowTest, ChangeKeepsTotalsPostedMeanwhile) {
  // shown plays the part of the record a change dialog read and holds.
  std::vector<char> shown;
  bool found = false;
  ASSERT_TRUE(ReadAccountRecord(WindowKind::kSachkonten, "8400", shown, found));
  ASSERT_TRUE(found);
  std::vector<char> posted = shown;
  // The copy written back below carries a credit in period 4 and an unposted value of 0, as a
  // posting made while the dialog was open would leave it.
  layouts::SetRawText(posted.data(), S::kPeriodCredit.At(4), "000000100,00");
  layouts::SetNumber(posted.data(), S::kUnposted, 0);
  char key[8];
  std::memcpy(key, No("8400").c_str(), 8);
  std::vector<char> current(shown.size());
  // current is not read afterwards: this read only places the file on 8400 for the Update after
  // it.
  ASSERT_TRUE(GetEqual(current.data(), KeyValue(key, 8), found, MakeFileId(kSlotSako, 0)));
  ASSERT_TRUE(Update(posted.data(), MakeFileId(kSlotSako, 0)));

  layouts::SetText(shown.data(), S::kName, "Erlöse neu");
  // shown still holds the old totals, so the stored record must take only the name from it and
  // keep the credit and the unposted value of the posting.
  ASSERT_TRUE(SaveChangedAccount(AccountFile::kSako, shown.data()));
  std::vector<char> stored;
  ASSERT_TRUE(ReadAccountRecord(WindowKind::kSachkonten, "8400", stored, found));
  EXPECT_EQ(layouts::GetText(stored.data(), S::kName), "Erlöse neu");
  EXPECT_EQ(layouts::GetText(stored.data(), S::kPeriodCredit.At(4)), "000000100,00");
  EXPECT_EQ(layouts::GetNumber(stored.data(), S::kUnposted), 0);
}

TEST_F(AccountWindowTest, BudgetDialogDevelopsAndStoresTheFigures) {
  std::vector<char> record;
  bool found = false;
  ASSERT_TRUE(ReadAccountRecord(WindowKind::kSachkonten, "8400", record, found));
  // The budget dialog works on the record read from the store for 8400.
  BudgetDialog budget(nullptr, WindowKind::kSachkonten, record);
  // Develop opens the development dialog; start 100,00 and end 1200,00 spread linearly over the
  // twelve periods give 100, 200, …, 1200.
  WhenModal([](TalviDialog* d) {
    Type(d, swentwicklung::kStart, "100,00");
    Type(d, swentwicklung::kEnd, "1200,00");
    d->accept();
  });
  ASSERT_TRUE(budget.Develop());
  EXPECT_EQ(budget.Edit(sollwerte::kPeriod1 + 1)->text(), "200,00");
  // The total of 100 + 200 + … + 1200 is 7800,00, shown with a thousands point.
  EXPECT_EQ(budget.Edit(sollwerte::kTotal)->text(), "7.800,00");
  Type(&budget, sollwerte::kPeriod1, "x");
  // A period that is not an amount makes Recompute return false.
  EXPECT_FALSE(budget.Recompute());
  Type(&budget, sollwerte::kPeriod1, "150,00");
  // Period 1 raised from 100,00 to 150,00 raises the total by 50 to 7.850,00.
  ASSERT_TRUE(budget.Recompute());
  EXPECT_EQ(budget.Edit(sollwerte::kTotal)->text(), "7.850,00");
  // Accepting stores the figures in the record. ReadBudget then gives the twelve periods in cents
  // (150,00 is 15000), and slot 12 of the budget field holds the total as text.
  budget.accept();
  EXPECT_EQ(budget.result(), QDialog::Accepted);
  ASSERT_TRUE(ReadAccountRecord(WindowKind::kSachkonten, "8400", record, found));
  BudgetValues values{};
  ASSERT_TRUE(ReadBudget(record.data(), S::kBudget, values));
  EXPECT_EQ(values[0], 15000);
  EXPECT_EQ(values[11], 120000);
  EXPECT_EQ(layouts::GetText(record.data(), S::kBudget.At(12)), "000007850,00");
}

}  // namespace

namespace {

// The account windows opened at 30,20, over the main window's menu bar, and
// the main window's shortcuts were bound to the main window: pressed in an
// account window, Ctrl+B, Ctrl+M and F5 to F8 did nothing.
TEST_F(AccountWindowTest, WindowsStandBelowTheMenuBarAndTheFrameShortcutsWorkInThem) {
  // Shortcuts bound on the main frame must also work while an account window has the focus, but
  // not while a modal dialog is up; account windows must open below the menu bar and inside the
  // screen.
  MainFrame frame;
  RegisterCommands(frame);
  int postings = 0, mandants = 0, vatReturns = 0;
  // Each handler counts its calls and returns 0, so the test can see which shortcuts reached the
  // frame.
  frame.SetHandler(3013, [&] { return ++postings, 0; });
  frame.SetHandler(3052, [&] { return ++mandants, 0; });
  // Ctrl+V is sent to the table with the focus, so the command on 3012 must not run.
  frame.SetHandler(3012, [&] { return ++vatReturns, 0; });  // Ctrl+V belongs to the window with the focus
  ShellState& shell = CurrentShell();
  shell.databaseOpen = true;
  shell.currentMandant = 1;
  shell.evaluationsUnlocked = true;
  // All right bits are set, so no command is held back by missing rights.
  shell.rights = ~0u;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame covers the available screen, so the placement checks below have a known area.
  frame.setGeometry(screen);
  frame.show();
  frame.Refresh();
  QApplication::setActiveWindow(&frame);
  QTest::keyClick(&frame, Qt::Key_F5);
  AccountWindow* sachkonten = OpenAccountWindow(WindowKind::kSachkonten);
  ASSERT_NE(sachkonten, nullptr);

  QApplication::setActiveWindow(sachkonten);
  auto* table = sachkonten->findChild<QTableView*>();
  table->setFocus();
  // F6 opens the Kreditoren window, Ctrl+B runs the command on 3013 and Ctrl+M the one on 3052,
  // each once, all pressed in the table of the Sachkonten window.
  QTest::keyClick(table, Qt::Key_F6);
  QTest::keyClick(table, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_M, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
  EXPECT_NE(OpenAccountWindow(WindowKind::kKreditoren), nullptr);
  EXPECT_EQ(postings, 1);
  EXPECT_EQ(mandants, 1);
  EXPECT_EQ(vatReturns, 0);

  // A modal dialog still keeps them to itself.
  QDialog modal(&frame);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  QApplication::setActiveWindow(&modal);
  // With an application-modal dialog active, F7 must not open the Debitoren window and Ctrl+B must
  // not count.
  QTest::keyClick(&modal, Qt::Key_F7);
  QTest::keyClick(&modal, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(OpenAccountWindow(WindowKind::kDebitoren), nullptr);
  EXPECT_EQ(postings, 1);
  modal.hide();

  // A position stored by the old default over the menu bar is moved below it.
  WriteNumberSetting(PositionKey(KindOf(WindowKind::kDebitoren), 'X'), 30);
  WriteNumberSetting(PositionKey(KindOf(WindowKind::kDebitoren), 'Y'), 20);
  frame.RunCommand(3093);
  const int workTop = frame.centralWidget()->mapToGlobal(QPoint(0, 0)).y();
  for (WindowKind kind : {WindowKind::kSachkonten, WindowKind::kKreditoren, WindowKind::kDebitoren}) {
    AccountWindow* window = OpenAccountWindow(kind);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->windowTitle().toStdString();
    EXPECT_GE(window->frameGeometry().top(), workTop) << window->windowTitle().toStdString();
  }
  // Two account windows must not be placed on the same point.
  EXPECT_NE(OpenAccountWindow(WindowKind::kSachkonten)->pos(), OpenAccountWindow(WindowKind::kKreditoren)->pos());
}

}  // namespace
