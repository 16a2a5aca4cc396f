/*
 * Four report dialogs built on EvaluationDialog follow one pattern. The constructor adds controls
 * under ids from their namespaces. Confirm validates the choices and copies them into an options
 * struct. It then calls CheckOutput, takes LinesPerPage, runs the matching builder and hands a
 * positive line count to Finish. Any failed step returns false, which keeps the dialog open.
 * Sample factories return prefilled dialogs for the gallery.
 */
#include "reports/account_list_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/today.h"
#include "reports/account_values.h"
#include "reports/chart_of_accounts.h"
#include "reports/closing_overview.h"
#include "reports/journal_report.h"
#include "reports/print_list_box.h"
#include "reports/print_report.h"
#include "reports/printer_dialogs.h"
#include "reports/report.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "reports/trial_balance.h"
#include "widgets/copy_target.h"

namespace talvera {
namespace {


}  // namespace

// ---- KTOSAL -------------------------------------------------------------

TrialBalanceDialog::TrialBalanceDialog(QWidget* parent)
    : EvaluationDialog(parent, "KTOSAL", "Summen- und Saldenliste", kReportSaldenliste) {
  setProperty("helpContext", 3008);
  AddKindChecks();
  AddOrderRadios(false);
  AddReferenceDate(ktosal::kDate, "&per:");
  AddCheck(ktosal::kWithUnposted, "mit &unbebuchten Konten");
  AddOutputChoice();
  AddButtons();
}

// Kinds are checked first, so an empty kind selection stops before the date is read.
bool TrialBalanceDialog::Confirm() {
  if (!CheckKinds()) return false;
  TrialBalanceOptions o;
  o.kinds = ChosenKinds();
  o.withUnposted = Checked(ktosal::kWithUnposted);
  // Room for a ten-character date such as "15.03.2026" plus its terminator. The copy below takes
  // only as many bytes as o.date holds.
  char date[11];
  if (!ReadReferenceDate(ktosal::kDate, date)) return false;
  std::memcpy(o.date, date, sizeof o.date);
  // Any order other than kNumber leaves byNumber false.
  o.byNumber = ReadChosenOrder() == ListOrder::kNumber;
  if (!CheckOutput()) return false;
  o.linesPerPage = LinesPerPage();
  int lines = BuildTrialBalance(o);
  // An empty result and a failure share one message here.
  if (lines <= 0) {
    ShowMessage(msg::kTrialBalanceFailed);
    return false;
  }
  Finish(lines);
  return true;
}

// ---- ABSCHLUSS ----------------------------------------------------------

ClosingOverviewDialog::ClosingOverviewDialog(QWidget* parent)
    : EvaluationDialog(parent, "ABSCHLUSS", "Hauptabschlussübersicht", kReportHauptabschluss) {
  using namespace abschluss;
  setProperty("helpContext", 3042);
  // Defaults to the current calendar year.
  AddFiscalYear(kYear, "Geschäfts&jahr:", std::to_string(DayToday().y));
  AddHeading("Aus&wahl");
  // Checked by default, so Confirm's empty-selection check only fires if the user clears every
  // box.
  AddCheck(kAssets, "Bilanz aktiv")->setChecked(true);
  AddCheck(kLiabilities, "Bilanz passiv");
  AddCheck(kProfitAndLoss, "GuV");
  AddOutputChoice(true);
  AddButtons();
}

bool ClosingOverviewDialog::Confirm() {
  using namespace abschluss;
  ClosingOverviewOptions o;
  // Builds a bit mask, one bit per side. For example, assets plus GuV gives 2 | 8 = 10.
  o.sides = (Checked(kAssets) ? 2u : 0u) | (Checked(kLiabilities) ? 4u : 0u) |
            (Checked(kProfitAndLoss) ? 8u : 0u);
  if (o.sides == 0) {
    ShowMessage(msg::kChooseFirst, kAssets);
    Control(kAssets)->setFocus();
    return false;
  }
  // In the code shown here, this is the only dialog that checks for a running print job before
  // building.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  char yearStart[11];
  if (!ReadFiscalYear(kYear, yearStart)) return false;
  // Takes the two characters at offsets 4 and 5 of the text ReadFiscalYear wrote.
  std::memcpy(o.yearIndex, yearStart + 4, 2);
  if (!CheckOutput()) return false;
  o.linesPerPage = LinesPerPage();
  int lines = BuildClosingOverview(o);
  if (lines <= 0) {
    ShowMessage(msg::kClosingOverviewFailed);
    return false;
  }
  Finish(lines);
  return true;
}

// ---- KTOPLAN ------------------------------------------------------------

ChartOfAccountsDialog::ChartOfAccountsDialog(QWidget* parent)
    : EvaluationDialog(parent, "KTOPLAN", "Kontenplan", kReportKontenplan) {
  setProperty("helpContext", 3007);
  AddKindChecks();
  AddOrderRadios(true);
  AddCheck(ktoplan::kWithAddresses, "mit &Adressen");
  AddOutputChoice();
  AddButtons();
}

bool ChartOfAccountsDialog::Confirm() {
  if (!CheckKinds()) return false;
  ChartOptions o;
  o.kinds = ChosenKinds();
  const ListOrder order = ReadChosenOrder();
  // kGroup and kShortCode map directly; every other order becomes kNumber.
  o.order = order == ListOrder::kGroup       ? ChartOrder::kGroup
            : order == ListOrder::kShortCode ? ChartOrder::kShortCode
                                             : ChartOrder::kNumber;
  o.withAddresses = Checked(ktoplan::kWithAddresses);
  // The allowed width depends on the chosen order and on whether output goes to the printer.
  if (!CheckOutput(ChartReportWidth(o.order, ToPrinter()))) return false;
  o.linesPerPage = LinesPerPage();
  int lines = BuildChartOfAccounts(o);
  if (lines <= 0) {
    ShowMessage(msg::kChartFailed);
    return false;
  }
  Finish(lines);
  return true;
}

// ---- BUCJOU -------------------------------------------------------------

PostingJournalDialog::PostingJournalDialog(QWidget* parent)
    : EvaluationDialog(parent, "BUCJOU", "Buchungsjournal", kReportJournal) {
  using namespace bucjou;
  setProperty("helpContext", 3015);
  AddPeriodChoice(true);
  AddHeading("Sortierung");
  auto* order = new QButtonGroup(this);
  order->addButton(AddRadio(kByPostingDate, "&Buchungsdatum"));
  order->addButton(AddRadio(kByDocumentDate, "B&elegdatum"));
  // The initial sort radio comes from the remembered setting.
  Radio(InitialJournalByDocumentDate() ? kByDocumentDate : kByPostingDate)->setChecked(true);
  AddOutputChoice();
  AddButtons();
}

bool PostingJournalDialog::Confirm() {
  JournalReportOptions o;
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  std::memcpy(o.first, first, sizeof o.first);
  std::memcpy(o.last, last, sizeof o.last);
  o.byDocumentDate = Checked(bucjou::kByDocumentDate);
  // Remembered before CheckOutput, so the choice is kept even when the output check or the build
  // fails.
  RememberJournalByDocumentDate(o.byDocumentDate);
  if (!CheckOutput()) return false;
  o.linesPerPage = LinesPerPage();
  int lines = BuildJournalReport(o);
  // Zero lines means the period has no postings, which gets its own message; negative means the
  // build failed.
  if (lines == 0) {
    ShowMessage(msg::kNoPostingsInPeriod);
    return false;
  }
  if (lines < 0) {
    ShowMessage(msg::kJournalFailed);
    return false;
  }
  Finish(lines);
  // The frame's heading band shows the period of the journal.
  SetJournalPeriod(first, last);
  return true;
}

// ---- Samples for the gallery ---------------------------------------------

namespace gallery {

QDialog* SampleTrialBalanceDialog(QWidget* parent) {
  auto* d = new TrialBalanceDialog(parent);
  d->SetFieldText(ktosal::kDate, "15.03.2026");
  d->SetChecked(evalids::kKreditoren, true);
  return d;
}

QDialog* SampleClosingOverviewDialog(QWidget* parent) {
  auto* d = new ClosingOverviewDialog(parent);
  d->SetFieldText(abschluss::kYear, "2026");
  d->SetChecked(abschluss::kProfitAndLoss, true);
  return d;
}

QDialog* SampleChartOfAccountsDialog(QWidget* parent) {
  auto* d = new ChartOfAccountsDialog(parent);
  d->SetChecked(evalids::kByGroup, true);
  return d;
}

QDialog* SamplePostingJournalDialog(QWidget* parent) {
  auto* d = new PostingJournalDialog(parent);
  // Checks the radio whose id is two past kFirstMonth.
  d->SetChecked(periodids::kFirstMonth + 2, true);
  d->SetFieldText(periodids::kYear, "2026");
  return d;
}

}  // namespace gallery

}  // namespace talvera
