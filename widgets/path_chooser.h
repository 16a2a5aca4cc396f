// Choosing a file or directory: the "Aus&wahl..." button beside a path
// field of the import, export and backup dialogs. The chooser opens on the
// field's path, else on the directory remembered in TALVI.INI, and the
// directory of the choice is remembered again.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QFileDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace talvera {

enum class PathFilter { kText, kQif, kDbase, kAll };

// "Textdateien (*.txt)", "QIF-Dateien (*.qif)", "dBase-Dateien (*.dbf)",
// "Alle Dateien (*)".
QString FilterText(PathFilter filter);

struct PathChoice {
  enum class Mode { kDirectory, kOpenFile, kSaveFile };
  Mode mode = Mode::kOpenFile;
  QString caption;
  std::vector<PathFilter> filters;  // the first is preselected; "Alle Dateien" is always offered last
  // The TALVI.INI key that remembers the directory ("ImpExpPfad",
  // MandantKey("Sicherungspfad", n), ...); empty: nothing is remembered.
  std::string settingKey;
  QString defaultSuffix;  // added to a saved file's name that has none ("txt")
};

// The chooser, not yet shown: in the directory of `current` when that
// exists, else in the remembered one. The program's own dialog, the same on
// every desktop, with German texts.
QFileDialog* MakePathDialog(QWidget* parent, const PathChoice& choice, const QString& current);

// Shows the chooser; the chosen path, or empty when it was cancelled.
// The directory of a choice is remembered under the choice's key.
QString ChoosePath(QWidget* parent, const PathChoice& choice, const QString& current);

// The directory a choice leaves behind: the directory itself, or the one
// a file lies in.
std::string DirectoryOfChoice(PathChoice::Mode mode, const std::string& chosen);

// "Aus&wahl..." (control `id`) for `field`: it opens the chooser on the
// field's path and puts the choice into the field. The caller places it
// beside the field.
QPushButton* MakeChooseButton(QWidget* parent, int id, QLineEdit* field, PathChoice choice);

}  // namespace talvera
