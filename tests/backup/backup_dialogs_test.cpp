// The dialogs of backup, restore and the balance reorganisation: what they
// refuse before any work starts, and the backup and rebuild they run.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "backup/backup_dialogs.h"
#include "backup/backup_manifest.h"
#include "backup_fixture.h"
#include "backup/mandant_archive.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/delete_mandant.h"
#include "core/mandant/mandant_seams.h"
#include "core/message_numbers.h"
#include "posting/books_check.h"
#include "reports/report_kinds.h"
#include "reports/trial_balance.h"
#include "shell/mandant_dialogs.h"
#include "support/file_dialog_answer.h"
#include "support/golden_report.h"
#include "support/mnemonic.h"

namespace talvera::testing {
namespace {

class BackupDialogsTest : public BackupTest {};

// Each row builds its dialog, leaves the required input empty, accepts it, and must then see
// exactly the one message of that row and no other.
TEST_F(BackupDialogsTest, RefusesMissingInput) {
  ASSERT_NO_FATAL_FAILURE(Build());
  struct Row {
    const char* name;
    std::function<TalviDialog*()> make;
    int message;
  } rows[] = {
      {"backup without a directory", [] { return new BackupDialog(nullptr); }, msg::kMarkedFieldEmpty},
      {"restore without a directory", [] { return new RestoreDialog(nullptr); }, msg::kMarkedFieldEmpty},
      {"reorganisation without a kind of account", [] { return new BalanceReorganisationDialog(nullptr); },
       msg::kChooseAccountKind},
  };
  for (const Row& row : rows) {
    std::unique_ptr<TalviDialog> dialog(row.make());
    // Only a dialog that has the path field 101 gets it cleared, so a preset directory cannot
    // satisfy the check. A dialog without that field is accepted as built.
    if (QLineEdit* path = dialog->findChild<QLineEdit*>(ControlName(101))) path->clear();
    // Cleared per row, so the comparison sees only the messages of this one accept.
    messages_.Clear();
    dialog->accept();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{row.message}) << row.name;
  }
}

TEST_F(BackupDialogsTest, BackupOfTheChosenYearAndRebuildOfAllKinds) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  TempDir target;
  BackupDialog backup(nullptr);
  // The backup goes into a subdirectory of a temporary directory. The manifest found there
  // afterwards shows that files were really written, not only that accept returned.
  backup.SetFieldText(tqsichern::kPath, target.path() + "/sicherung");
  backup.accept();
  EXPECT_TRUE(backup.saved());
  EXPECT_TRUE(std::filesystem::exists(target.path() + "/sicherung/" + kManifestName));

  BalanceReorganisationDialog rebuild(nullptr);
  // Checking "alle" alone must also check the cost centres, so the rebuild runs over every kind
  // and ends with the one message that balances were reorganised.
  rebuild.SetChecked(reorgsalden::kAll, true);
  EXPECT_TRUE(rebuild.Checked(reorgsalden::kCostCentres)) << "\"alle\" chooses every kind";
  messages_.Clear();
  rebuild.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kBalancesReorganised});
}

// Sachkonten, Kreditoren and Debitoren at the end of the working year.
std::string TrialBalanceText() {
  TrialBalanceOptions o;
  // 2, 4 and 8 are the S, K and D kinds of BackupTest.
  o.kinds = 2 | 4 | 8;
  // The date is day, month and the year less 1980, as PostSomethingElse builds it: 31, 12 and 46
  // make the last day of 2026.
  std::strcpy(o.date, "311246");
  EXPECT_GT(BuildTrialBalance(o), 0);
  // The report buffer is rendered at the trial balance's width, so two runs compare as whole
  // texts.
  return GoldenText(TheReportBuffer(), ReportWidth(kReportSaldenliste));
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted so that comparing two listings does not depend on the order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

// A new computer: its data root knows no Mandant, so only the Mandant
// administration can bring the books back from their archive. A damaged
// archive is refused and leaves the root as it was; the sound one gives
// the same books, which open from the list.
TEST_F(BackupDialogsTest, MandantFromItsArchiveOnAFreshDataRoot) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  // Taken before the archive is written, to compare with the books restored on the fresh root.
  const std::string balances = TrialBalanceText();
  TempDir target;
  const std::string archive = WriteMandantArchive(target.path() + "/usb", nullptr);
  ASSERT_FALSE(archive.empty());
  const std::string damaged = target.path() + "/beschaedigt.tar.zst";
  // The damaged copy lies beside the sound archive in the temporary target, not under any data
  // root, so it never shows up in the root's listing.
  DamagedCopy(archive, damaged);

  // Files, the record manager and the Mandant are all released before the data root is switched,
  // so nothing keeps pointing at the old root.
  CloseAll();
  recman::Shutdown();
  LeaveMandant();
  TempDir fresh;
  SetDataRoot(fresh.path());
  // The Mandant values are reset, so anything known about the Mandant afterwards must come from
  // the archive.
  CurrentMandant() = MandantValues{};
  ASSERT_TRUE(ConvertMasterFile());  // as the program's start makes the empty master file
  // The listing of the freshly prepared root: a refused restore must leave exactly these entries.
  const std::vector<std::string> empty = Entries(fresh.path());

  MandantDialog d(nullptr);
  ASSERT_FALSE(d.unusable());
  d.show();
  // The dialog must be the active window for the mnemonic key presses to reach it. Each wait gives
  // it up to 2000 ms.
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 2000));
  QListWidget* list = d.List(mandant::kList);
  EXPECT_EQ(list->count(), 0);

  messages_.Clear();
  // The damaged archive is handed over before S is pressed. It must end in kBackupDamaged, while
  // the list and the root's entries stay as they were.
  WhenFileDialog(damaged);
  PressMnemonic(Qt::Key_S);
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().number, msg::kBackupDamaged);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(Entries(fresh.path()), empty);

  messages_.Clear();
  WhenFileDialog(archive);
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 2000));
  // A focus widget must exist again after the earlier message window before the mnemonic is
  // pressed a second time.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  PressMnemonic(Qt::Key_S);
  // The sound archive brings no message at all, and exactly one Mandant appears in the list.
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{});
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentItem()->text(), "Jahreswechsel GmbH");
  QApplication::setActiveWindow(&d);  // back from the progress window
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 2000));
  // Return goes to the list, whose current item is the restored Mandant, and must accept the
  // dialog and open its main files.
  ASSERT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(MainFilesOpen());
  EXPECT_EQ(CurrentMandant().number, 1);
  // The trial balance of the restored books must match the one taken before the archive, character
  // for character.
  EXPECT_EQ(TrialBalanceText(), balances);
  std::vector<std::string> findings;
  EXPECT_TRUE(CheckBooks(findings));
  for (const std::string& f : findings) ADD_FAILURE() << f;
  CloseAll();
  recman::Shutdown();
  // The fixture's own data root is set back, so later steps work on its books rather than on the
  // temporary root.
  SetDataRoot(data_.path());
}

// A Mandant the data root already has is replaced only after the question
// with its years and the login its deletion needs; either refusal leaves
// the books that were there.
TEST_F(BackupDialogsTest, ArchiveReplacesAnExistingMandantOnlyWhenAllowed) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  TempDir target;
  const std::string archive = WriteMandantArchive(target.path() + "/usb", nullptr);
  ASSERT_FALSE(archive.empty());
  ASSERT_NO_FATAL_FAILURE(PostSomethingElse());
  // Static so that the captureless login lambda can reach them. Its comma expression records the
  // flags it was called with and then returns the row's answer.
  static int loginFlags;
  static bool loginPasses;
  MandantSeams seams;
  seams.login = [](int, int flags) { return (loginFlags = flags), loginPasses; };
  SetMandantSeams(seams);
  struct Row {
    const char* name;
    int answer;
    bool login;
    bool restored;
  } rows[] = {
      {"the question answered No", kIdNo, true, false},
      {"the login refused", kIdYes, false, false},
      {"both allow it", kIdYes, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the two year directories are compared, before and after each row.
    const Fingerprint before = FingerprintOf(data_.path(), {"2025", "2026"});
    messages_.Clear();
    // The single queued answer goes to the replace question.
    messages_.answers = {row.answer};
    loginFlags = 0;
    loginPasses = row.login;
    // With MayReplaceMandant passed, the restore must first show the replace question naming both
    // years. On Yes, the login seam must be called with the administrator-only flag.
    RestoreOutcome r = RestoreMandantArchive(archive, nullptr, &MayReplaceMandant);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.front().number, msg::kAskReplaceYear);
    EXPECT_NE(messages_.shown.front().text.find("2025 und 2026"), std::string::npos) << messages_.shown.front().text;
    EXPECT_EQ(r.status == BackupOutcome::kDone, row.restored);
    if (row.answer == kIdYes) {
      EXPECT_NE(loginFlags & kLoginAdministratorOnly, 0);
    }
    // For both refusals the years must be unchanged. The third row does replace them, so nothing
    // is compared there.
    if (!row.restored) {
      EXPECT_EQ(FingerprintOf(data_.path(), {"2025", "2026"}), before);
    }
  }
  // Empty seams are set after the rows, so the recording lambda is not left in place for later
  // tests.
  SetMandantSeams({});
}

}  // namespace
}  // namespace talvera::testing
