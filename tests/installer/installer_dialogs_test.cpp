/*
 * Drives the installer's Qt dialogs directly. Controls are found by the numeric ids the dialogs
 * set as object names, and message boxes are closed by a polling timer while a click runs. A copy
 * dialog runs over a one-disk set built by MakeDiskSet. The target dialog is checked for fixing
 * the directory on a reinstallation and for refusing a path with a special character before its
 * install callback runs; the copy dialog is checked for ending at 100 percent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "installer/disk_set.h"
#include "installer/installer_dialogs.h"
#include "support/temp_dir.h"

using namespace talvera::installer;
using talvera::testing::TempDir;

namespace {

// Finds a child by its object name, which the dialogs set to the decimal id; gives null when no
// child of type T carries that name.
template <typename T>
T* Control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

// Runs `act`, closing every message box it opens; the text of the last one.
QString MessageDuring(const std::function<void()>& act) {
  QString text;
  // The timer runs on this thread, so it fires only while act() spins an event loop, as a modal
  // message box does. Every 10 ms it closes the active box with Ok and keeps its text, so a later
  // box overwrites an earlier one; if no box opens, the result stays empty.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->done(QMessageBox::Ok);
    }
  });
  poll.start();
  act();
  return text;
}

// Matches the text exactly, mnemonic ampersand included, and gives the first such button or null.
QPushButton* ButtonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(TargetDialog, ReinstallationFixesTheDirectory) {
  Existing existing;
  existing.firstInstallation = false;
  existing.installation = "/opt/talvera";
  existing.dataRoot = "/home/anna/.local/share/talvera";
  TargetDialog dialog(existing, {});
  EXPECT_EQ(Control<QLabel>(dialog, ids::kKind)->text(), "Reinstallation");
  EXPECT_EQ(Control<QLineEdit>(dialog, ids::kTarget)->text(), "/opt/talvera");
  EXPECT_FALSE(Control<QLineEdit>(dialog, ids::kTarget)->isEnabled());

  TargetDialog first(Existing{}, {});
  EXPECT_EQ(Control<QLabel>(first, ids::kKind)->text(), "Erstinstallation");
  EXPECT_TRUE(Control<QLineEdit>(first, ids::kTarget)->isEnabled());
}

TEST(TargetDialog, RefusesASpecialCharacterBeforeInstalling) {
  bool installed = false;
  // The callback sets installed and returns true; it must never run, because the path check
  // refuses the path first.
  TargetDialog dialog(Existing{}, [&](const std::string&) { return installed = true; });
  dialog.show();
  Control<QLineEdit>(dialog, ids::kTarget)->setText("/opt/tal#vera");
  QString shown = MessageDuring([&] { ButtonNamed(dialog, "&Installieren...")->click(); });
  EXPECT_EQ(shown, "Bitte benutzen Sie keine Sonderzeichen wie '#' im Pfadnamen!");
  EXPECT_FALSE(installed);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(CopyDialog, RunsTheDisksAndEndsAtAHundred) {
  TempDir media, target, settings;
  // One disk whose declared total is 10 bytes, with one compressed program entry at ids 200 and
  // 201; the 50000 real bytes far exceed that total, so the strip must still end at exactly 100.
  const CopyTable table = {{kDiskCountId, "1"}, {kTotalBytesId, "10"}, {200, "talvi_"}, {201, "+talvi"}};
  std::vector<std::string> disks =
      talvera::testing::MakeDiskSet(media.path(), table, {{"talvi", std::string(50000, 'x')}});
  Directories dirs{disks[0], settings.path(), "", target.path(), target / "daten"};
  CopyDialog dialog(table, dirs, false);
  dialog.Run();
  EXPECT_TRUE(dialog.outcome().ok) << dialog.outcome().message;
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  auto* strip = dialog.findChild<ProgressStrip*>(QString::number(ids::kStrip));
  EXPECT_EQ(strip->percent(), 100);
  // Setting 250 reads back as 100, so SetPercent caps values above a hundred.
  strip->SetPercent(250);
  EXPECT_EQ(strip->percent(), 100);
}

}  // namespace
