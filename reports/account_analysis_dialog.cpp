/*
 * Shows one account's AccountAnalysis in a modal dialog, as a 13-row table beside a
 * twelve-bar-pair chart, both built from the dialog's own copy of the analysis. The constructor
 * fills the table and the chart and lays them out side by side, then wires printing and font
 * choice. OpenAccountAnalysis computes the analysis and runs the dialog. It is guarded by a shared
 * QPointer, so a second request is refused while one dialog is open. The gallery sample picks the
 * first listed account whose current year has any movement.
 */
#include "reports/account_analysis_dialog.h"

#include <QChartView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <vector>

#include "core/cp1252.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "reports/account_sheet.h"
#include "reports/print_report.h"
#include "reports/printer_dialogs.h"
#include "reports/report.h"
#include "reports/report_kinds.h"
#include "reports/report_page.h"
#include "reports/report_state.h"
#include "reports/value_chart.h"

namespace talvera {
namespace {

QString FromCp1252(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

QString Trimmed(const std::string& number) {
  return QString::fromStdString(number).trimmed();
}

// Function-local static shared by every call. QPointer resets itself to null when the dialog
// object is destroyed, so the guard clears once OpenAccountAnalysis returns.
QPointer<AccountAnalysisDialog>& OpenDialog() {
  static QPointer<AccountAnalysisDialog> open;
  return open;
}

}  // namespace

AccountAnalysisDialog::AccountAnalysisDialog(QWidget* parent, const AccountAnalysis& analysis)
    : TalviDialog(parent, "ANA_KONTO", "Analyse"), analysis_(analysis) {
  setProperty("helpContext", 3091);
  setWindowTitle("Analyse Konto " + Trimmed(analysis.number) + " " + FromCp1252(analysis.name));
  // Thirteen rows are twelve periods plus the total row; five columns match the headers set in
  // FillTable.
  table_ = Register(anakonto::kTable, new QTableWidget(13, 5, this));
  FillTable();
  // Must run before the layout below, because it is what sets chart_.
  BuildChart();
  auto* row = new QHBoxLayout;
  row->addWidget(table_);
  row->addWidget(chart_, 1);
  form_->addRow(row);
  auto* print = AddButton(anakonto::kPrint, "&Drucken");
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  auto* font = AddButton(anakonto::kFont, "Sch&rift...");
  connect(font, &QPushButton::clicked, this, [this] { ChooseReportFont(this, kReportAnalyse); });
  auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
  box->button(QDialogButtonBox::Close)->setText("&Schließen");
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer_->addWidget(box);
}

void AccountAnalysisDialog::FillTable() {
  const AccountAnalysis& a = analysis_;
  table_->setHorizontalHeaderLabels({"Monat", "akt. Jahr " + QString::fromStdString(a.year),
                                     "Vorjahr " + QString::fromStdString(a.previousYear), "Differenz",
                                     "Veränderung"});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto set = [this](int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, column, item);
  };
  // The first twelve passes add into these sums, and pass 12 reuses them as the total row. For
  // example, current amounts 100, 200 and ten zeros give a total of 300.
  long long sumCurrent = 0, sumPrevious = 0;
  for (int p = 0; p <= 12; ++p) {
    // At p == 12 the sums are already complete, because each earlier pass added its month after
    // reading it.
    long long c = p < 12 ? a.current[p] : sumCurrent;
    long long v = p < 12 ? a.previous[p] : sumPrevious;
    if (p < 12) {
      sumCurrent += c;
      sumPrevious += v;
    }
    set(p, 0, p < 12 ? FiscalMonthName(p + 1) : "Gesamt:");
    set(p, 1, SignedAmountText(c));
    set(p, 2, a.hasPrevious ? SignedAmountText(v) : "");
    set(p, 3, SignedAmountText(c - v));
    set(p, 4, ChangeText(c, v));
  }
  table_->resizeColumnsToContents();
  // Minimum size is the full header length, so all columns and rows show without the table needing
  // to scroll.
  table_->setMinimumWidth(table_->horizontalHeader()->length() + 4);
  table_->setMinimumHeight(table_->verticalHeader()->length() + table_->horizontalHeader()->height() + 4);
}

// Twelve pairs of bars, this year beside the year before, in euros.
void AccountAnalysisDialog::BuildChart() {
  const AccountAnalysis& a = analysis_;
  ChartData data;
  data.title = "Bewegung je Monat (Soll − Haben)";
  data.categories = FiscalMonthCategories();
  ChartSeries current{"akt. Jahr " + QString::fromStdString(a.year), {}, false};
  ChartSeries previous{"Vorjahr " + QString::fromStdString(a.previousYear), {}, false};
  for (int p = 0; p < 12; ++p) {
    // Stored amounts are hundredths; 12345 becomes 123.45 euros on the chart.
    current.values.push_back(a.current[p] / 100.0);
    // Without a previous year, zeros keep both series at twelve values aligned with the month
    // categories.
    previous.values.push_back(a.hasPrevious ? a.previous[p] / 100.0 : 0.0);
  }
  data.series = {current, previous};
  chart_ = Register(anakonto::kChart, BuildValueChart(data, this));
}

bool AccountAnalysisDialog::Print() {
  // Only one print job at a time; a new one is refused with kStillPrinting while the current
  // report is still printing.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  if (!PreparePrintFont(kReportAnalyse, kAccountAnalysisWidth)) return false;
  int lines = BuildAccountAnalysisReport(analysis_, CurrentPrinterMetrics().linesPerPage);
  // A builder result of zero or less ends printing here without any message from this method.
  if (lines <= 0) return false;
  return PrintReport(this, TakeBuiltReportToPrint(kReportAnalyse, lines));
}

bool OpenAccountAnalysis(QWidget* parent, AccountKind kind, const std::string& number) {
  if (OpenDialog()) {
    ShowMessage(msg::kDialogInUse, 0, "Analyse");
    return false;
  }
  AccountAnalysis analysis;
  // If the analysis cannot be computed, no dialog is created and the guard stays unset.
  if (!ComputeAccountAnalysis(kind, number, analysis)) return false;
  AccountAnalysisDialog dialog(parent, analysis);
  // Set before exec so that a call arriving while the dialog runs finds it open.
  OpenDialog() = &dialog;
  dialog.exec();
  return true;
}

namespace gallery {

QDialog* SampleAccountAnalysis(QWidget* parent) {
  std::vector<SheetAccount> accounts;
  ListSheetAccounts(2, "", "", accounts);
  AccountAnalysis analysis;
  // The first Sachkonto that moved in the year.
  for (const SheetAccount& a : accounts) {
    if (!ComputeAccountAnalysis(a.kind, a.number, analysis)) continue;
    // Stops at the first account with a nonzero current-year month. If none moved, analysis keeps
    // whatever the last successful computation left.
    if (std::any_of(std::begin(analysis.current), std::end(analysis.current), [](long long c) { return c != 0; }))
      break;
  }
  // The caller owns the returned dialog.
  return new AccountAnalysisDialog(parent, analysis);
}

}  // namespace gallery

}  // namespace talvera
