/*
 * Builds the sales statistics dialog and turns its choices into SalesStatisticsOptions. Confirm
 * reads the period, the account kind, an optional minimum in cents and the country and postal-area
 * filters. It then computes the statistics, maps each failing outcome to its own message, and on
 * success builds the report lines and attaches the chart.
 */
#include "reports/sales_statistics_dialog.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include <cstring>

#include "core/amount.h"
#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "reports/report_kinds.h"
#include "reports/sales_statistics.h"

namespace talvera {

SalesStatisticsDialog::SalesStatisticsDialog(QWidget* parent)
    : EvaluationDialog(parent, "UMSATZSTATISTIK", "Umsatzstatistik", kReportUmsatzstatistik) {
  using namespace umsatzstatistik;
  setProperty("helpContext", 3094);
  AddPeriodChoice(false);
  AddHeading("&Kontenart");
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(AddRadio(kDebitoren, "Debitoren"));
  kinds->addButton(AddRadio(kKreditoren, "Kreditoren"));
  Radio(kDebitoren)->setChecked(true);
  AddOutputChoice(true);
  // The 14 here is also the longest text ReformatMinimum will rewrite.
  QLineEdit* minimum = AddEdit(kMinimum, "&Mindestumsatz:", 14);
  minimum->setText("0,00");
  connect(minimum, &QLineEdit::editingFinished, this, &SalesStatisticsDialog::ReformatMinimum);
  AddEdit(kCountry, "&Land:", 3);
  AddEdit(kPostalArea, "&PLZ-Bereich:", 6);
  AddButtons();
}

void SalesStatisticsDialog::ReformatMinimum() {
  std::string typed = FieldText(umsatzstatistik::kMinimum);
  // Empty or over-long text is left as typed; the 14-character cap keeps the copy well inside the
  // 32-byte buffer.
  if (typed.empty() || typed.size() > 14) return;
  char text[32];
  std::strcpy(text, typed.c_str());
  if (!AmountParse(text, 12, true)) return;  // OK names the fault
  AmountDisplayText shown;
  std::strcpy(shown, text);
  AmountFormat(shown);
  SetFieldText(umsatzstatistik::kMinimum, shown);
}

bool SalesStatisticsDialog::Confirm() {
  using namespace umsatzstatistik;
  SalesStatisticsOptions o;
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  std::memcpy(o.first, first, sizeof o.first);
  std::memcpy(o.last, last, sizeof o.last);
  o.kind = Checked(kKreditoren) ? kKreditor : kDebitor;
  // An empty minimum field leaves withMinimum unset, so no turnover filter applies; a filled one
  // that fails to read or convert aborts the OK.
  if (!FieldText(kMinimum).empty()) {
    char minimum[32];
    if (!ReadSignedAmountField(*this, kMinimum, minimum, 12) || !AmountToCents(minimum, &o.minimum)) return false;
    o.withMinimum = true;
  }
  o.country = FieldText(kCountry);
  o.postalArea = FieldText(kPostalArea);
  if (!CheckOutput()) return false;
  o.linesPerPage = LinesPerPage();
  SalesStatistics statistics;
  // Every outcome other than kBuilt shows its own message and keeps the dialog open.
  switch (ComputeSalesStatistics(o, statistics)) {
    case SalesOutcome::kBuilt: break;
    case SalesOutcome::kFailed: ShowMessage(msg::kSalesStatisticsFailed); return false;
    case SalesOutcome::kTooLarge: ShowMessage(msg::kSalesStatisticsTooLarge); return false;
    case SalesOutcome::kNoAccount: ShowMessage(msg::kNoAccountMeetsConditions); return false;
  }
  int lines = BuildSalesStatisticsReport(o, statistics);
  // A line count of zero or less from the builder counts as failure.
  if (lines <= 0) {
    ShowMessage(msg::kSalesStatisticsFailed);
    return false;
  }
  Finish(lines);
  SetChart(SalesChart(o, statistics));
  return true;
}

}  // namespace talvera
