/*
 * Builds, runs and wires up the program's file and directory chooser for a PathChoice.
 * MakePathDialog uses StartDirectory to pick where the dialog opens, then sets the mode, the name
 * filters and the preselected file. ChoosePath runs that dialog modally and deletes it, then
 * stores the chosen directory under the choice's setting key through DirectoryOfChoice.
 * MakeChooseButton connects a button to ChoosePath for one line edit and writes any choice back
 * into that field.
 */
#include "widgets/path_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "core/target_directory.h"
#include "widgets/dialog_kit.h"

namespace talvera {
namespace {

// The path in the field comes first. In directory mode an existing directory is used as it is;
// otherwise the directory containing the path is used if it exists, so "/home/a/buch.txt" opens on
// "/home/a". Next comes the remembered directory, but only if it is still a directory. The home
// directory is the last fallback.
QString StartDirectory(const PathChoice& choice, const QString& current) {
  if (!current.isEmpty()) {
    QFileInfo info(current);
    if (choice.mode == PathChoice::Mode::kDirectory && info.isDir()) return info.absoluteFilePath();
    if (info.absoluteDir().exists()) return info.absolutePath();
  }
  if (!choice.settingKey.empty()) {
    QString remembered = QString::fromStdString(RememberedTarget(choice.settingKey));
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  }
  return QDir::homePath();
}

}  // namespace

QString FilterText(PathFilter filter) {
  switch (filter) {
    case PathFilter::kText: return "Textdateien (*.txt)";
    case PathFilter::kQif: return "QIF-Dateien (*.qif)";
    case PathFilter::kDbase: return "dBase-Dateien (*.dbf)";
    case PathFilter::kAll: break;
  }
  // kAll, and any value outside the enum, ends up here.
  return "Alle Dateien (*)";
}

std::string DirectoryOfChoice(PathChoice::Mode mode, const std::string& chosen) {
  // In a file mode only the parent is kept, so "/home/a/buch.txt" gives "/home/a". Directory mode
  // and an empty choice return the input unchanged.
  if (chosen.empty() || mode == PathChoice::Mode::kDirectory) return chosen;
  return std::filesystem::path(chosen).parent_path().string();
}

QFileDialog* MakePathDialog(QWidget* parent, const PathChoice& choice, const QString& current) {
  auto* dialog = new QFileDialog(parent, choice.caption, StartDirectory(choice, current));
  dialog->setObjectName("AUSWAHL");
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  switch (choice.mode) {
    case PathChoice::Mode::kDirectory:
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly);
      break;
    case PathChoice::Mode::kOpenFile:
      dialog->setFileMode(QFileDialog::ExistingFile);
      dialog->setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case PathChoice::Mode::kSaveFile:
      dialog->setFileMode(QFileDialog::AnyFile);
      dialog->setAcceptMode(QFileDialog::AcceptSave);
      dialog->setDefaultSuffix(choice.defaultSuffix);
      break;
  }
  if (choice.mode != PathChoice::Mode::kDirectory) {
    QStringList filters;
    // kAll is skipped in this loop so that it appears exactly once and last. With no filters the
    // list is just "Alle Dateien (*)", so front() below always has an entry.
    for (PathFilter f : choice.filters)
      if (f != PathFilter::kAll) filters << FilterText(f);
    filters << FilterText(PathFilter::kAll);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.front());
    QFileInfo info(current);
    // Only the file name is preselected; the directory comes from the start directory given to the
    // constructor.
    if (!current.isEmpty() && !info.isDir()) dialog->selectFile(info.fileName());
  }
  return dialog;
}

QString ChoosePath(QWidget* parent, const PathChoice& choice, const QString& current) {
  QFileDialog* dialog = MakePathDialog(parent, choice, current);
  QString chosen;
  // Only the first selected file is used, converted to native separators.
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
    chosen = QDir::toNativeSeparators(dialog->selectedFiles().front());
  delete dialog;
  // Nothing is remembered after a cancel or when the choice has no setting key.
  if (!chosen.isEmpty() && !choice.settingKey.empty())
    RememberTarget(choice.settingKey, DirectoryOfChoice(choice.mode, chosen.toStdString()));
  return chosen;
}

QPushButton* MakeChooseButton(QWidget* parent, int id, QLineEdit* field, PathChoice choice) {
  auto* button = new QPushButton("Aus&wahl...", parent);
  button->setObjectName(ControlName(id));
  // The field is the context object, so the connection ends when the field is destroyed. The
  // choice is moved into the handler, giving the button its own copy.
  QObject::connect(button, &QPushButton::clicked, field, [parent, field, choice = std::move(choice)] {
    QString chosen = ChoosePath(parent, choice, field->text());
    // A cancel leaves the field's text and focus as they were.
    if (chosen.isEmpty()) return;
    field->setText(chosen);
    field->setFocus();
  });
  return button;
}

}  // namespace talvera
