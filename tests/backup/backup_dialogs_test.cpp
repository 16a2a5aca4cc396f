// The dialogs of backup, restore and the balance reorganisation: what they
// refuse before any work starts, and the backup and rebuild they run.
#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>

#include "backup/backup_dialogs.h"
#include "backup/backup_manifest.h"
#include "backup_fixture.h"
#include "core/message_numbers.h"

namespace talvera::testing {
namespace {

class BackupDialogsTest : public BackupTest {};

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
    if (QLineEdit* path = dialog->findChild<QLineEdit*>(ControlName(101))) path->clear();
    messages_.Clear();
    dialog->accept();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{row.message}) << row.name;
  }
}

TEST_F(BackupDialogsTest, BackupOfTheChosenYearAndRebuildOfAllKinds) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  TempDir target;
  BackupDialog backup(nullptr);
  backup.SetFieldText(tqsichern::kPath, target.path() + "/sicherung");
  backup.accept();
  EXPECT_TRUE(backup.saved());
  EXPECT_TRUE(std::filesystem::exists(target.path() + "/sicherung/" + kManifestName));

  BalanceReorganisationDialog rebuild(nullptr);
  rebuild.SetChecked(reorgsalden::kAll, true);
  EXPECT_TRUE(rebuild.Checked(reorgsalden::kCostCentres)) << "\"alle\" chooses every kind";
  messages_.Clear();
  rebuild.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kBalancesReorganised});
}

}  // namespace
}  // namespace talvera::testing
