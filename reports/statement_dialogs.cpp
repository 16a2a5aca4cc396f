/*
 * Implements the P&L and balance-sheet dialogs on top of EvaluationDialog. StatementDialog lays
 * out the shared evaluation and depth radio groups, ReadCommonChoices copies them into options_,
 * and BuildAndFinish checks the output width and runs the builder. Each Confirm first resets
 * options_, then reads its date, period or year, then the common choices. The balance-sheet
 * dialogs also run PlaceMisplacedAccounts before building, which can open the alternative-places
 * editor through one process-wide, replaceable placer. The gallery factories create each dialog,
 * one with choices preset.
 */
#include "reports/statement_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstring>
#include <set>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "reports/report_kinds.h"
#include "reports/structure_dialogs.h"

namespace talvera {
namespace {

// Function-local static, so SetAlternativePlacer and every dialog share one placer; by default it
// opens the structure editor for the account's class.
BalanceSheetDialog::AlternativePlacer& Placer() {
  static BalanceSheetDialog::AlternativePlacer placer = [](QWidget* parent, int accountClass,
                                                           const std::string& account) {
    RunStructureEditorForAccount(parent, accountClass, account, true);
  };
  return placer;
}

// Strips leading blanks only; a string of blanks, or an empty one, gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Two decimal digits as an int, e.g. "07" gives 7; the caller must pass two digits.
int Two(const char* s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

}  // namespace

// ---- What the statements share -------------------------------------------

StatementDialog::StatementDialog(QWidget* parent, const QString& name, const QString& title, int kind,
                                 int failureMessage)
    : EvaluationDialog(parent, name, title, kind), failureMessage_(failureMessage) {}

void StatementDialog::AddEvaluationChoice(bool withComparison) {
  using namespace statementids;
  BeginGroup("Aus&wertung");
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(kNoEvaluation, "Ohne"));
  group->addButton(AddRadio(kDevelopment, "Kontenentwicklung"));
  group->addButton(AddRadio(kStructure, "Kontenstruktur"));
  Radio(kNoEvaluation)->setChecked(true);
  if (withComparison) {
    QCheckBox* comparison = AddCheck(kComparison, "&Vorjahresvergleich");
    // Starts disabled because the dialog opens with Ohne checked.
    comparison->setEnabled(false);
    // The comparison box follows the structure radio: it is enabled only while that radio is
    // checked, and cleared when another evaluation is chosen, so a stale tick never reaches
    // ReadCommonChoices.
    connect(Radio(kStructure), &QRadioButton::toggled, comparison, [comparison](bool on) {
      comparison->setEnabled(on);
      if (!on) comparison->setChecked(false);
    });
  }
  EndGroup();
}

void StatementDialog::AddDepthChoice() {
  using namespace statementids;
  BeginGroup("&Darstellungstiefe");
  auto* depth = new QButtonGroup(this);
  for (int level = 1; level <= 3; ++level)
    depth->addButton(AddRadio(kDepth1 + level - 1, QString("Ebene &%1").arg(level)));
  auto* accounts = new QButtonGroup(this);
  accounts->addButton(AddRadio(kNoAccounts, "ohne Konten"));
  accounts->addButton(AddRadio(kPostedAccounts, "mit &bebuchten Konten"));
  accounts->addButton(AddRadio(kAllAccounts, "mit &allen Konten"));
  Radio(kNoAccounts)->setChecked(true);
  // Accounts hang below the deepest groups: they are offered at depth 3.
  auto enableAccounts = [this](bool atThree) {
    for (int id : {kNoAccounts, kPostedAccounts, kAllAccounts}) Radio(id)->setEnabled(atThree);
    // Leaving depth 3 resets the accounts choice to none, so ReadCommonChoices never sees account
    // lines without depth 3.
    if (!atThree) Radio(kNoAccounts)->setChecked(true);
  };
  // Only the depth-3 radio is watched; the button group's exclusivity makes it toggle off when
  // depth 1 or 2 is picked.
  connect(Radio(kDepth1 + 2), &QRadioButton::toggled, this, enableAccounts);
  // Checked after the connect, so the handler runs once for the initial state.
  Radio(kDepth1 + 2)->setChecked(true);
  EndGroup();
}

void StatementDialog::ReadCommonChoices() {
  using namespace statementids;
  options_.evaluation = Checked(kDevelopment) ? StatementEvaluation::kDevelopment
                        : Checked(kStructure) ? StatementEvaluation::kStructure
                                              : StatementEvaluation::kNone;
  // The first test covers dialogs built with AddEvaluationChoice(false), which have no comparison
  // box; the last keeps a tick from applying to any evaluation but the structure.
  options_.previousYearComparison = Check(kComparison) && Checked(kComparison) &&
                                    options_.evaluation == StatementEvaluation::kStructure;
  // Depth 3 is the fallback when neither of the first two radios is checked.
  options_.depth = Checked(kDepth1) ? 1 : Checked(kDepth1 + 1) ? 2 : 3;
  options_.accounts = Checked(kPostedAccounts) ? StatementAccountLines::kPosted
                      : Checked(kAllAccounts)  ? StatementAccountLines::kAll
                                               : StatementAccountLines::kNone;
}

bool StatementDialog::BuildAndFinish(bool balanceSheet) {
  // The output check receives the statement's printed width, 56 to 108 columns depending on
  // evaluation and comparison.
  if (!CheckOutput(StatementWidth(options_))) return false;
  options_.linesPerPage = LinesPerPage();
  int lines = balanceSheet ? BuildBalanceSheet(options_) : BuildProfitAndLoss(options_);
  // The builders return the report's line count, and 0 on any read or report failure.
  if (lines <= 0) {
    ShowMessage(failureMessage_);
    return false;
  }
  Finish(lines);
  return true;
}

// ---- GUVAKT, GUVPER -------------------------------------------------------

ProfitAndLossToDateDialog::ProfitAndLossToDateDialog(QWidget* parent)
    : StatementDialog(parent, "GUVAKT", "Aktuelle GuV", kReportGuv, msg::kProfitAndLossFailed) {
  using namespace statementids;
  setProperty("helpContext", 3000);
  AddReferenceDate(kDate, "&Per:");
  BeginColumns();
  AddEvaluationChoice(false);
  BeginGroup("Auswa&hl");
  AddCheck(kMonthValues, "Monatswerte")->setChecked(true);
  AddCheck(kYearValues, "Jahreswerte");
  EndGroup();
  AddDepthChoice();
  EndColumns();
  AddOutputChoice();
  AddButtons();
}

bool ProfitAndLossToDateDialog::Confirm() {
  using namespace statementids;
  // Reset so nothing from an earlier OK in this dialog survives.
  options_ = StatementOptions{};
  char date[11];
  if (!ReadReferenceDate(kDate, date)) return false;
  std::memcpy(options_.date, date, sizeof options_.date);
  options_.monthValues = Checked(kMonthValues);
  options_.yearValues = Checked(kYearValues);
  // At least one pass is needed; BuildProfitAndLoss would otherwise return 0.
  if (!options_.monthValues && !options_.yearValues) {
    ShowMessage(msg::kChooseFirst, kMonthValues);
    Control(kMonthValues)->setFocus();
    return false;
  }
  ReadCommonChoices();
  return BuildAndFinish(false);
}

PeriodProfitAndLossDialog::PeriodProfitAndLossDialog(QWidget* parent)
    : StatementDialog(parent, "GUVPER", "Perioden-GuV", kReportGuv, msg::kPeriodProfitAndLossFailed) {
  setProperty("helpContext", 3016);
  AddPeriodChoice(false);
  BeginColumns();
  AddEvaluationChoice(false);
  AddDepthChoice();
  EndColumns();
  AddOutputChoice();
  AddButtons();
}

// The values of the chosen periods: a month, a quarter or the whole year.
bool PeriodProfitAndLossDialog::Confirm() {
  options_ = StatementOptions{};
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  // The report date is the period's last day; the start period comes from characters 2 and 3 of
  // the first date, the same place the builder reads the month from.
  std::memcpy(options_.date, last, sizeof options_.date);
  options_.firstPeriod = Two(first + 2);
  ReadCommonChoices();
  return BuildAndFinish(false);
}

// ---- The balance sheets -----------------------------------------------------

void BalanceSheetDialog::SetAlternativePlacer(AlternativePlacer placer) { Placer() = std::move(placer); }

// Runs a fresh FindMisplacedAccounts after each answer, because the editor may have moved
// accounts. Each round either returns or adds one new number to kept, so the loop ends after at
// most as many questions as there are misplaced accounts.
bool BalanceSheetDialog::PlaceMisplacedAccounts() {
  std::set<std::string> kept;  // answered No: stay where they are
  for (;;) {
    std::vector<MisplacedAccount> misplaced;
    if (!FindMisplacedAccounts(options_, misplaced)) return false;
    const MisplacedAccount* next = nullptr;
    for (const MisplacedAccount& m : misplaced)
      if (!kept.count(m.number)) {
        next = &m;
        break;
      }
    if (!next) return true;
    // False here is the No answer: the account stays on its side and is skipped from now on.
    if (!ShowArgumentMessage(msg::kMisplacedAccount, 0, Trim(next->number))) {
      kept.insert(next->number);
      continue;
    }
    // Yes opens the placer; the next round's search shows whether the account was actually moved.
    Placer()(this, next->accountClass, next->number);
    // Not placed in the editor after all: it stays, and is not asked again.
    kept.insert(next->number);
  }
}

BalanceSheetToDateDialog::BalanceSheetToDateDialog(QWidget* parent)
    : BalanceSheetDialog(parent, "BILAKT", "Aktuelle Bilanz", kReportBilanz, msg::kBalanceSheetFailed) {
  setProperty("helpContext", 3044);
  AddReferenceDate(statementids::kDate, "&Per:");
  BeginColumns();
  AddEvaluationChoice(true);
  AddDepthChoice();
  EndColumns();
  AddOutputChoice();
  AddButtons();
}

bool BalanceSheetToDateDialog::Confirm() {
  using namespace statementids;
  options_ = StatementOptions{};
  char date[11];
  if (!ReadReferenceDate(kDate, date)) return false;
  std::memcpy(options_.date, date, sizeof options_.date);
  ReadCommonChoices();
  // A failed store read stops the OK with the dialog's failure message before anything is built.
  if (!PlaceMisplacedAccounts()) {
    ShowMessage(msg::kBalanceSheetFailed);
    return false;
  }
  return BuildAndFinish(true);
}

PeriodBalanceSheetDialog::PeriodBalanceSheetDialog(QWidget* parent)
    : BalanceSheetDialog(parent, "BILPER", "Perioden-Bilanz", kReportBilanz, msg::kPeriodBalanceSheetFailed) {
  setProperty("helpContext", 3045);
  AddPeriodChoice(false);
  BeginColumns();
  AddEvaluationChoice(true);
  AddDepthChoice();
  EndColumns();
  AddOutputChoice();
  AddButtons();
}

// The balance at the end of the chosen period.
bool PeriodBalanceSheetDialog::Confirm() {
  options_ = StatementOptions{};
  char first[11], last[11];
  if (!ReadChosenPeriod(first, last)) return false;
  // The balance is taken at the period's last day; unlike the period P&L, no start period is set.
  std::memcpy(options_.date, last, sizeof options_.date);
  ReadCommonChoices();
  if (!PlaceMisplacedAccounts()) {
    ShowMessage(msg::kPeriodBalanceSheetFailed);
    return false;
  }
  return BuildAndFinish(true);
}

OpeningBalanceSheetDialog::OpeningBalanceSheetDialog(QWidget* parent)
    : BalanceSheetDialog(parent, "BILERO", "Eröffnungsbilanz", kReportBilanz, msg::kOpeningBalanceSheetFailed) {
  setProperty("helpContext", 3050);
  // Defaults to the working year, or to the mandant's current year when none is set.
  AddFiscalYear(statementids::kYear, "&Für das Jahr:",
                WorkingYear().empty() ? std::string(CurrentMandant().currentYear) : WorkingYear());
  BeginColumns();
  AddDepthChoice();
  EndColumns();
  AddOutputChoice();
  AddButtons();
}

bool OpeningBalanceSheetDialog::Confirm() {
  using namespace statementids;
  options_ = StatementOptions{};
  char yearStart[11];
  if (!ReadFiscalYear(kYear, yearStart)) return false;
  std::memcpy(options_.date, yearStart, sizeof options_.date);
  // This dialog has no evaluation choice, so ReadCommonChoices yields kNone and the opening flag
  // selects the opening values.
  options_.opening = true;
  ReadCommonChoices();
  if (!PlaceMisplacedAccounts()) {
    ShowMessage(msg::kOpeningBalanceSheetFailed);
    return false;
  }
  return BuildAndFinish(true);
}

namespace gallery {

QDialog* SampleProfitAndLossToDateDialog(QWidget* parent) { return new ProfitAndLossToDateDialog(parent); }
QDialog* SamplePeriodProfitAndLossDialog(QWidget* parent) { return new PeriodProfitAndLossDialog(parent); }
// Preset to structure with previous-year comparison, so the sample shows the widest layout of 108
// columns.
QDialog* SampleBalanceSheetToDateDialog(QWidget* parent) {
  auto* d = new BalanceSheetToDateDialog(parent);
  d->Radio(statementids::kStructure)->setChecked(true);
  d->Check(statementids::kComparison)->setChecked(true);
  return d;
}
QDialog* SamplePeriodBalanceSheetDialog(QWidget* parent) { return new PeriodBalanceSheetDialog(parent); }
QDialog* SampleOpeningBalanceSheetDialog(QWidget* parent) { return new OpeningBalanceSheetDialog(parent); }

}  // namespace gallery

}  // namespace talvera
