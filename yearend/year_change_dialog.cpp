/*
 * Builds the two year-end dialogs on TalviDialog: the year-change dialog shows the three years
 * read from the open Mandant, and on OK it previews the change, asks about pending batches and
 * runs ChangeYear under a progress window. The archive dialog lists the archived years, preselects
 * the last one and opens the chosen year. The callers learn the outcome afterwards from changed(),
 * endProgram() and opened().
 */
#include "yearend/year_change_dialog.h"

#include <QLineEdit>
#include <QListWidget>

#include <cstdlib>
#include <tuple>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "widgets/progress_dialog.h"
#include "yearend/archive.h"
#include "yearend/year_change.h"
#include "yearend/year_preview.h"

namespace talvera {
namespace {

// An empty year, such as a Mandant with no previous year, gives an empty text instead of a
// fiscal-year label.
QString Label(const std::string& year) {
  return year.empty() ? QString() : QString::fromStdString(FiscalYearLabel(year.c_str()));
}

}  // namespace

YearChangeDialog::YearChangeDialog(QWidget* parent) : TalviDialog(parent, "JAHRWECH", "Jahreswechsel") {
  using namespace jahrwech;
  const MandantValues& m = CurrentMandant();
  // The new year is the current one plus one, so "2026" shows as the label of 2027.
  const std::string next = std::to_string(std::atoi(m.currentYear) + 1);
  for (auto [id, label, year] : {std::tuple{kNewYear, "&Neues Geschäftsjahr:", next},
                                 std::tuple{kCurrentYear, "Aktuelles Geschäftsjahr:", std::string(m.currentYear)},
                                 std::tuple{kPreviousYear, "Vorjahr:", std::string(m.previousYear)}}) {
    QLineEdit* edit = AddEdit(id, QString::fromUtf8(label), 9);
    edit->setReadOnly(true);
    edit->setText(Label(year));
  }
  AddButtons();
}

bool YearChangeDialog::Confirm() {
  YearChangePreview preview;
  if (!PreviewYearChange(preview)) return false;
  // Declining message 930 returns false before anything is written.
  if (!preview.pending.empty() &&
      !ShowMessage(msg::kAskPendingBeforeYearChange, 0, std::string_view(PendingBatchLines(preview.pending))))
    return false;
  ProgressDialog progress(this, ProgressKind::kYearChange, FiscalYearLabel(preview.newYear.c_str()));
  progress.show();
  YearChangeResult result = ChangeYear(&progress);
  progress.hide();
  // Both results mean the new years were committed, so the caller must treat the Mandant as
  // changed even when its files did not reopen.
  changed_ = result == YearChangeResult::kDone || result == YearChangeResult::kReopenFailed;
  endProgram_ = result == YearChangeResult::kReopenFailed;
  if (result == YearChangeResult::kDone)
    ShowArgumentMessage(msg::kYearChangeDone, 0, FiscalYearLabel(CurrentMandant().currentYear));
  // Refused or failed, nothing changed and the dialog has done its part.
  return true;
}

ArchiveDialog::ArchiveDialog(QWidget* parent, std::vector<std::string> years)
    : TalviDialog(parent, "ARCHIV", "Archiv öffnen"), years_(std::move(years)) {
  QListWidget* list = AddList(archiv::kList, "&Archivierte Geschäftsjahre:");
  for (const std::string& year : years_) list->addItem(Label(year));
  // The last year in the list is preselected; an empty list leaves no row, so OK then gets message
  // 1.
  if (!years_.empty()) list->setCurrentRow(static_cast<int>(years_.size()) - 1);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  AddButtons();
}

bool ArchiveDialog::Confirm() {
  int row = List(archiv::kList)->currentRow();
  if (row < 0 || row >= static_cast<int>(years_.size())) {
    ShowMessage(msg::kChooseFromList, archiv::kList);
    return false;
  }
  // A year that does not open has said so (78) and the current year is back.
  opened_ = OpenArchiveYear(years_[static_cast<std::size_t>(row)]);
  return true;
}

}  // namespace talvera
