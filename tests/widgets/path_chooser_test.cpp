/*
 * Tests that the path chooser builds its file dialog and writes back the result. MakePathDialog
 * turns a PathChoice into a QFileDialog with name filters and a start directory. MakeChooseButton
 * wires a button to such a dialog, a line edit and a remembered setting. The second test answers
 * the modal dialog from a queued timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/settings.h"
#include "support/temp_dir.h"
#include "widgets/path_chooser.h"

using namespace talvera;

namespace {

TEST(PathChooser, FiltersStartDirectoryAndRememberedPath) {
  talvera::testing::TempSettingsDir settings;
  talvera::testing::TempDir data;
  std::filesystem::create_directories(data / "export");
  std::ofstream(data / "export/buchungen.txt") << "L;01.03.2026\n";

  // For kText the dialog lists the text filter followed by "Alle Dateien (*)", and preselects the
  // text filter.
  PathChoice choice{PathChoice::Mode::kOpenFile, "Importdatei", {PathFilter::kText}, "ImpExpPfad", {}};
  std::unique_ptr<QFileDialog> dialog(MakePathDialog(nullptr, choice, {}));
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"Textdateien (*.txt)", "Alle Dateien (*)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), "Textdateien (*.txt)");

  // No field text: the remembered directory.
  WriteSetting("ImpExpPfad", data / "export");
  // With empty field text, the start directory comes from the setting named in the choice, here
  // ImpExpPfad.
  dialog.reset(MakePathDialog(nullptr, choice, {}));
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), data / "export");
  // The field's own path wins over the remembered one.
  dialog.reset(MakePathDialog(nullptr, choice, QString::fromStdString(data.path() + "/anderes.txt")));
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), data.path());

  PathChoice qif{PathChoice::Mode::kOpenFile, "QIF", {PathFilter::kQif}, "", {}};
  dialog.reset(MakePathDialog(nullptr, qif, {}));
  EXPECT_EQ(dialog->nameFilters().front(), "QIF-Dateien (*.qif)");
  PathChoice dbase{PathChoice::Mode::kOpenFile, "dBase", {PathFilter::kDbase, PathFilter::kAll}, "", {}};
  dialog.reset(MakePathDialog(nullptr, dbase, {}));
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"dBase-Dateien (*.dbf)", "Alle Dateien (*)"}));

  // In file mode the parent directory of the path is taken; in directory mode the path itself.
  EXPECT_EQ(DirectoryOfChoice(PathChoice::Mode::kOpenFile, "/a/b/c.qif"), "/a/b");
  EXPECT_EQ(DirectoryOfChoice(PathChoice::Mode::kDirectory, "/a/b"), "/a/b");
}

TEST(PathChooser, AuswahlFillsTheFieldAndRemembersTheDirectory) {
  talvera::testing::TempSettingsDir settings;
  talvera::testing::TempDir data;
  std::filesystem::create_directories(data / "export");
  std::ofstream(data / "export/buchungen.txt") << "L;01.03.2026\n";

  QWidget owner;
  QLineEdit field(&owner);
  QPushButton* button = MakeChooseButton(
      &owner, 15060, &field,
      {PathChoice::Mode::kOpenFile, "Importdatei", {PathFilter::kText}, MandantKey("ImpExpPfad", 2), {}});
  EXPECT_EQ(button->text(), "Aus&wahl...");
  EXPECT_EQ(button->objectName(), "id15060");

  // The button runs the dialog modally, so the answer must be queued before the click; a
  // zero-delay timer fires inside the dialog's event loop, while it is the active modal widget.
  auto answer = [&](bool accept) {
    QTimer::singleShot(0, [&, accept] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (!accept) return static_cast<QDialog*>(d)->reject();
      d->selectFile(QString::fromStdString(data / "export/buchungen.txt"));
      static_cast<QDialog*>(d)->accept();
    });
  };
  // A rejected dialog leaves both the field and the remembered setting empty.
  answer(false);
  button->click();
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(ReadSetting(MandantKey("ImpExpPfad", 2)), "");

  answer(true);
  button->click();
  EXPECT_EQ(field.text().toStdString(), data / "export/buchungen.txt");
  // The setting keeps the chosen file's directory, under the key for Mandant 2, not the file
  // itself.
  EXPECT_EQ(ReadSetting(MandantKey("ImpExpPfad", 2)), data / "export");
}

}  // namespace
