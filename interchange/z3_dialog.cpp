/*
 * Builds the audit-export dialog with a fiscal-year field filled from the current mandant's year
 * and a directory field remembered under kPathKey. On confirmation it checks both, runs z3::Export
 * behind a progress window, and reports either the count of journal rows and files or the error.
 */
#include "interchange/z3_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/target_directory.h"
#include "interchange/z3_export.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {
namespace {

constexpr char kTitle[] = "Datenexport für die Betriebsprüfung";
constexpr char kPathKey[] = "Z3Pfad";

bool IsYear(const std::string& text) {
  // Only exactly four digits pass; the range of the year is not checked.
  return text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

Z3ExportDialog::Z3ExportDialog(QWidget* parent) : TalviDialog(parent, "Z3EXPORT", kTitle) {
  using namespace z3export;
  AddEdit(kYear, "&Geschäftsjahr:", 4)->setText(CurrentMandant().currentYear);
  QLineEdit* path = Register(kDirectory, new QLineEdit(this));
  path->setText(QString::fromStdString(RememberedTarget(kPathKey)));
  auto* row = new QHBoxLayout;
  row->addWidget(path);
  row->addWidget(MakeChooseButton(this, kChooseDirectory, path,
                                  {PathChoice::Mode::kDirectory, "Verzeichnis für den Datenexport", {}, kPathKey, {}}));
  AddRow("&Verzeichnis:", row);
  AddButtons();
}

bool Z3ExportDialog::Confirm() {
  using namespace z3export;
  std::string year = FieldText(kYear);
  if (!IsYear(year)) {
    ShowMessage(msg::kBadYear, kYear);
    return false;
  }
  std::string directory = FieldText(kDirectory);
  if (!OpenTargetDirectory(directory, {}, kDirectory)) return false;
  // The directory is remembered as soon as OpenTargetDirectory accepts it, before the export runs,
  // so it is kept even when the export fails.
  RememberTarget(kPathKey, directory);
  z3::Result result;
  std::string error;
  bool ok = false;
  {
    ProgressDialog progress(this, ProgressKind::kAuditExport);
    progress.show();
    ok = z3::Export({year, directory, &progress}, result, error);
  }
  if (!ok) {
    ShowTextBox(error, kTitle, BoxStyle::kExclamationOk);
    return false;
  }
  // result.files counts the index, the DTD and the table files alike.
  ShowTextBox(std::to_string(result.journalRows) + " Journalsätze des Geschäftsjahres " + year + " und " +
                  std::to_string(result.files.size()) + " Dateien wurden nach " + directory +
                  " geschrieben (index.xml mit der Beschreibung der Tabellen).",
              kTitle, BoxStyle::kInfoOk);
  return true;
}

}  // namespace talvera
