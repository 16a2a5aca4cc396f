/*
 * Four evaluation dialogs for cost accounting, each laid out in its constructor from the shared
 * dialog kit and each turning the user's choices into an options struct in Confirm. Confirm checks
 * the inputs, calls the matching report builder, then hands the built line count to Finish and
 * attaches the cost-balance chart. Returning false anywhere keeps the dialog open. The two centre
 * lists share AddCentreOrder through CostCentreOrderDialog, and the allocation dialog adds a
 * single-centre field that the F8 picker can fill.
 */
#include "costs/cost_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstring>

#include "core/message.h"
#include "core/message_numbers.h"
#include "costs/cost_allocation.h"
#include "costs/cost_centre_lists.h"
#include "costs/cost_centre_picker.h"
#include "costs/cost_journal.h"
#include "reports/report_kinds.h"

namespace talvera {
namespace {

// The built lines, or the result's message; false keeps the dialog open.
bool Built(const CostReportResult& result) {
  // A report with at least one line counts as built; zero lines means the builder failed or found
  // nothing, and its message number says which of the two.
  if (result.lines > 0) return true;
  ShowMessage(result.message);
  return false;
}

}  // namespace

void CostCentreOrderDialog::AddCentreOrder() {
  AddHeading("Sortierung");
  // The group makes the two radios exclusive, so exactly one sort order is chosen; number is
  // preset, and Checked(kByNumber) being false means sorting by short code.
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(evalids::kByNumber, "KoSt.-Nummer"));
  group->addButton(AddRadio(evalids::kByShortCode, "Kürzel"));
  Radio(evalids::kByNumber)->setChecked(true);
}

// ---- KOSTENSTELLENLISTE ---------------------------------------------------

CostCentreListDialog::CostCentreListDialog(QWidget* parent)
    : CostCentreOrderDialog(parent, "KOSTENSTELLENLISTE", "Kostenstellenliste", kReportKostenstellen) {
  setProperty("helpContext", 10003);
  AddCentreOrder();
  AddOutputChoice(true);
  AddButtons();
}

bool CostCentreListDialog::Confirm() {
  // The output target is checked before any work, so a bad choice never starts the build.
  if (!CheckOutput()) return false;
  CostListOptions o;
  o.byNumber = Checked(evalids::kByNumber);
  o.linesPerPage = LinesPerPage();
  CostReportResult result = BuildCostCentreList(o);
  if (!Built(result)) return false;
  Finish(result.lines);
  SetChart(CostBalanceChart());
  return true;
}

// ---- KOSTENSALDEN ---------------------------------------------------------

CostBalancesDialog::CostBalancesDialog(QWidget* parent)
    : CostCentreOrderDialog(parent, "KOSTENSALDEN", "Kostensalden", kReportKostensalden) {
  setProperty("helpContext", 10004);
  AddPeriodChoice(false);
  AddCentreOrder();
  AddOutputChoice(true);
  AddButtons();
}

bool CostBalancesDialog::Confirm() {
  CostBalanceOptions o;
  char first[11], last[11];
  // The period is read before the output is checked, so a period error is shown first; either
  // failure leaves the dialog open.
  if (!ReadChosenPeriod(first, last)) return false;
  if (!CheckOutput()) return false;
  std::memcpy(o.first, first, sizeof o.first);
  std::memcpy(o.last, last, sizeof o.last);
  o.selector = SelectorOfRadio(ChosenPeriodRadio());
  o.byNumber = Checked(evalids::kByNumber);
  o.linesPerPage = LinesPerPage();
  CostReportResult result = BuildCostBalances(o);
  if (!Built(result)) return false;
  Finish(result.lines);
  SetChart(CostBalanceChart());
  return true;
}

// ---- KOJOU ----------------------------------------------------------------

CostJournalDialog::CostJournalDialog(QWidget* parent)
    : EvaluationDialog(parent, "KOJOU", "Kostenjournal", kReportKostenjournal) {
  setProperty("helpContext", 10005);
  AddPeriodChoice(true);
  AddOutputChoice(true);
  AddButtons();
}

bool CostJournalDialog::Confirm() {
  CostJournalOptions o;
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  // The journal's output is checked against its own template width, which is wider than the report
  // kind's.
  if (!CheckOutput(kCostJournalWidth)) return false;
  std::memcpy(o.first, first, sizeof o.first);
  std::memcpy(o.last, last, sizeof o.last);
  o.selector = SelectorOfRadio(ChosenPeriodRadio());
  o.linesPerPage = LinesPerPage();
  CostReportResult result = BuildCostJournal(o);
  if (!Built(result)) return false;
  Finish(result.lines);
  SetChart(CostBalanceChart());
  return true;
}

// ---- KOSTENAUFTEILUNG -----------------------------------------------------

CostAllocationDialog::CostAllocationDialog(QWidget* parent)
    : EvaluationDialog(parent, "KOSTENAUFTEILUNG", "Kostenaufteilung", kReportKostenaufteilung) {
  using namespace kostenaufteilung;
  setProperty("helpContext", 10011);
  AddHeading("Kostenstellen");
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(kAll, "Alle"));
  group->addButton(AddRadio(kSingle, "Einzeln"));
  Radio(kAll)->setChecked(true);
  // The centre field stays disabled until "Einzeln" is chosen; the toggled signal enables and
  // disables it together with the radio, and F8 fills it from the cost-centre picker.
  QLineEdit* centre = AddEdit(kCentre, "KoSt.:", 7);
  centre->setToolTip("F8: Kostenstelle auswählen");
  centre->setEnabled(false);
  connect(Radio(kSingle), &QRadioButton::toggled, centre, &QLineEdit::setEnabled);
  OfferCostCentrePicker(centre);
  AddCheck(kAllCostTypes, "mit allen GuV-Konten");
  AddPeriodChoice(false);
  AddOutputChoice(true);
  AddButtons();
}

bool CostAllocationDialog::Confirm() {
  using namespace kostenaufteilung;
  CostAllocationOptions o;
  // Only the single-centre choice needs a centre. A field that is empty or all blanks is refused
  // before the period is read, and focus goes back to the field so the user can type or press F8.
  if (Checked(kSingle)) {
    o.single = FieldText(kCentre);
    if (o.single.find_first_not_of(' ') == std::string::npos) {
      ShowMessage(msg::kFieldEmpty, kCentre);
      Control(kCentre)->setFocus();
      return false;
    }
  }
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  if (!CheckOutput()) return false;
  std::memcpy(o.first, first, sizeof o.first);
  std::memcpy(o.last, last, sizeof o.last);
  o.selector = SelectorOfRadio(ChosenPeriodRadio());
  o.allCostTypes = Checked(kAllCostTypes);
  o.linesPerPage = LinesPerPage();
  // With "Alle" checked, o.single keeps the options default and the builder gets no centre from
  // the field.
  CostReportResult result = BuildCostAllocation(o);
  if (!Built(result)) return false;
  Finish(result.lines);
  SetChart(CostBalanceChart());
  return true;
}

}  // namespace talvera
