/*
 * Two tax list dialogs share one flow: the user picks a period radio and a year, `Confirm` turns
 * that choice into a list and hands the line count to `Finish`. The reconciliation dialog resolves
 * the choice against the mandant's fiscal start month and checks the year before building. The ZM
 * dialog relabels the month radios with fiscal month names and adds a button that writes the same
 * list as a CSV file via a caller-supplied path chooser. Two helpers return each dialog prefilled
 * for the gallery.
 */
#include "tax/tax_list_dialogs.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

#include "core/field_readers.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/period_choice.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_page.h"
#include "tax/ustva_period.h"
#include "tax/ustva_reconciliation.h"
#include "tax/zm_list.h"

namespace talvera {
namespace {

// The checked radio as the tax lists count it: months 1..12, quarters
// 13..16, the year 17.
int ChoiceOfRadio(int radio) {
  if (radio == periodids::kGesamtjahr) return kUstvaYear;
  if (radio >= periodids::kFirstQuarter) return kUstvaFirstQuarter + radio - periodids::kFirstQuarter;
  // Month radios count from 1; e.g. `kFirstMonth + 2` gives 3.
  return radio - periodids::kFirstMonth + 1;
}

// The year field as a calendar year (messages 2, 8).
bool ReadCalendarYear(TalviDialog& d, int& year) {
  char yearStart[11] = "";
  if (!ReadYearField(d, periodids::kYear, yearStart, 1)) return false;
  // The characters after the first four are read by `atoi` as an offset from 1980; non-digits give
  // 0, so 1980.
  year = 1980 + std::atoi(yearStart + 4);
  return true;
}

void ShowError(const std::string& error) { ShowTextBox(error, kProductName, BoxStyle::kExclamationOk); }

}  // namespace

ReconciliationDialog::ReconciliationDialog(QWidget* parent)
    : EvaluationDialog(parent, "USTVERPROBUNG", "Umsatzsteuerverprobung", kReportVerprobung) {
  AddPeriodChoice(false);
  AddOutputChoice();
  AddButtons();
}

bool ReconciliationDialog::Confirm() {
  int year = 0;
  if (!ReadCalendarYear(*this, year)) return false;
  UstvaPeriod period;
  // The period is resolved against the fiscal start month, so a month choice may fall in a fiscal
  // year other than the typed calendar year.
  UstvaPeriodRefusal refusal =
      ResolveUstvaPeriod(ChoiceOfRadio(ChosenPeriodRadio()), year, CurrentMandant().fiscalStartMonth, period);
  if (refusal != UstvaPeriodRefusal::kNone) {
    ShowError(UstvaRefusalText(refusal));
    FocusControl(periodids::kYear);
    return false;
  }
  bool postable = CheckPostableYear(period.yearStart, periodids::kYear);
  // This runs before the early return, so the mandant's current year is selected again whether or
  // not the check passed.
  SwitchWorkingYear(CurrentMandant().currentYear);
  if (!postable || !CheckOutput()) return false;
  // The fiscal year is remembered only once both checks have passed.
  RememberFiscalYear(period.yearStart);
  int lines = 0;
  std::string error;
  if (!BuildMandantReconciliation(period, LinesPerPage(), lines, error)) {
    ShowError(error);
    return false;
  }
  Finish(lines);
  return true;
}

ZmDialog::ZmDialog(QWidget* parent, std::function<std::string(const std::string&)> chooseCsvPath)
    : EvaluationDialog(parent, "ZM", "Zusammenfassende Meldung", kReportZm), chooseCsvPath_(std::move(chooseCsvPath)) {
  AddPeriodChoice(false);
  // The months are the fiscal year's; quarters and the year are calendar
  // ones here, whatever the fiscal year.
  for (int m = 0; m < 12; ++m)
    Radio(periodids::kFirstMonth + m)->setText(QString::fromStdString(FiscalMonthName(m + 1)));
  Radio(periodids::kGesamtjahr)->setText("Kalenderjahr");
  AddOutputChoice();
  auto* csv = Register(zm_dialog::kCsvFile, new QPushButton(QIcon::fromTheme("document-save-as"),
                                                            "CSV für das BZSt-&Portal...", this));
  csv->setToolTip("Schreibt die Meldung als CSV-Datei für den Import in das Online-Portal des "
                  "Bundeszentralamts für Steuern.");
  form_->addRow(csv);
  connect(csv, &QPushButton::clicked, this, [this] { SaveCsv(); });
  AddButtons();
}

bool ZmDialog::ReadChoice(int& choice, int& year) {
  choice = ChoiceOfRadio(ChosenPeriodRadio());
  return ReadCalendarYear(*this, year);
}

bool ZmDialog::SaveCsv() {
  int choice = 0, year = 0;
  // Without a path chooser, which is the constructor's default, no file is written and false is
  // returned.
  if (!ReadChoice(choice, year) || !chooseCsvPath_) return false;
  // The proposed name is built from the typed year, e.g. "zm_2026.csv".
  std::string path = chooseCsvPath_("zm_" + std::to_string(year) + ".csv");
  if (path.empty()) return false;
  int lines = 0;
  std::string error;
  bool ok = BuildMandantZm(choice, year, path, lines, error);
  // The buffer is cleared whether or not the build succeeded, so the CSV run leaves no lines for
  // the report window.
  TheReportBuffer().Clear();
  if (!ok) ShowError(error);
  return ok;
}

bool ZmDialog::Confirm() {
  int choice = 0, year = 0;
  // The ZM list needs no period resolution or postable check, only the radio and the calendar
  // year.
  if (!ReadChoice(choice, year) || !CheckOutput()) return false;
  int lines = 0;
  std::string error;
  // An empty path plus a page length asks for the paged list instead of a file.
  if (!BuildMandantZm(choice, year, "", lines, error, LinesPerPage())) {
    ShowError(error);
    FocusControl(periodids::kYear);
    return false;
  }
  Finish(lines);
  return true;
}

ReconciliationDialog* MakeReconciliationDialogSample(QWidget* parent) {
  auto* d = new ReconciliationDialog(parent);
  d->Edit(periodids::kYear)->setText("2026");
  d->Radio(periodids::kFirstMonth + 2)->setChecked(true);
  return d;
}

ZmDialog* MakeZmDialogSample(QWidget* parent) {
  auto* d = new ZmDialog(parent);
  d->Edit(periodids::kYear)->setText("2026");
  d->Radio(periodids::kFirstQuarter)->setChecked(true);
  return d;
}

}  // namespace talvera
