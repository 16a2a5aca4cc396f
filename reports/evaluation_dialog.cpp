/*
 * Gives the evaluation dialogs shared building blocks: checks for account kinds, order radios,
 * fiscal-year and date fields, a period choice and an output choice. Each Read or Check method
 * validates what the user entered; on success it remembers the entry as the next proposal, and on
 * failure it shows a message. Finish takes the built report for the dialog's report kind and adds
 * a print request when the printer is chosen. RunEvaluation hands that report on only when the
 * dialog was accepted. The destructor switches back to the working year that was current when the
 * dialog was built.
 */
#include "reports/evaluation_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "reports/print_report.h"
#include "reports/printer.h"
#include "reports/printer_dialogs.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

}  // namespace

EvaluationDialog::EvaluationDialog(QWidget* parent, const QString& name, const QString& title, int kind)
    : TalviDialog(parent, name, title), kind_(kind), yearBefore_(WorkingYear()) {}

EvaluationDialog::~EvaluationDialog() {
  // A list of another year (an archived one above all) leaves the files of
  // the year that was selected before.
  if (!yearBefore_.empty() && WorkingYear() != yearBefore_) SwitchWorkingYear(yearBefore_);
}

void EvaluationDialog::AddKindChecks() {
  using namespace evalids;
  AddHeading("Konten");
  AddCheck(kSachkonten, "Sachkonten")->setChecked(true);
  AddCheck(kKreditoren, "Kreditoren");
  AddCheck(kDebitoren, "Debitoren");
}

unsigned EvaluationDialog::ChosenKinds() const {
  using namespace evalids;
  // Example: Sachkonten and Debitoren checked give 2 | 8 = 10.
  return (Checked(kSachkonten) ? 2u : 0u) | (Checked(kKreditoren) ? 4u : 0u) |
         (Checked(kDebitoren) ? 8u : 0u);
}

bool EvaluationDialog::CheckKinds() const {
  if (ChosenKinds() != 0) return true;
  // After the message, focus goes to the Sachkonten check so a kind can be chosen.
  ShowMessage(msg::kChooseFirst, evalids::kSachkonten);
  Control(evalids::kSachkonten)->setFocus();
  return false;
}

void EvaluationDialog::AddOrderRadios(bool withGroup) {
  using namespace evalids;
  AddHeading("Sortierung");
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(kByNumber, "Konto-Nr."));
  group->addButton(AddRadio(kByShortCode, "Kürzel"));
  if (withGroup) group->addButton(AddRadio(kByGroup, "Gruppe"));
  // The radio checked at the start follows the remembered order.
  const ListOrder order = InitialListOrder(withGroup);
  Radio(order == ListOrder::kGroup ? kByGroup : order == ListOrder::kNumber ? kByNumber : kByShortCode)
      ->setChecked(true);
}

ListOrder EvaluationDialog::ReadChosenOrder() {
  using namespace evalids;
  // "Gruppe" is taken whenever neither of the other two radios is checked.
  const ListOrder order = Checked(kByNumber)      ? ListOrder::kNumber
                          : Checked(kByShortCode) ? ListOrder::kShortCode
                                                  : ListOrder::kGroup;
  RememberListOrder(order);
  return order;
}

void EvaluationDialog::AddFiscalYear(int id, const QString& label, const std::string& otherwise) {
  AddEdit(id, label, 4)->setText(QString::fromStdString(InitialFiscalYear(otherwise)));
}

bool EvaluationDialog::ReadFiscalYear(int id, char* yearStart) {
  // A year is remembered only when it both reads and passes the postable-year check.
  if (!ReadYearField(*this, id, yearStart, 0) || !CheckPostableYear(yearStart, id)) return false;
  RememberFiscalYear(yearStart);
  return true;
}

void EvaluationDialog::AddReferenceDate(int id, const QString& label) {
  AddEdit(id, label, 10)->setText(QString::fromStdString(InitialReferenceDate()));
}

bool EvaluationDialog::ReadReferenceDate(int id, char* date) {
  if (!ReadDateField(*this, id, date) || !CheckPostableYear(date, id)) return false;
  RememberReferenceDate(date);
  return true;
}

void EvaluationDialog::AddPeriodChoice(bool withTagesgenau) {
  using namespace periodids;
  auto* box = new QGroupBox("Zeitraum", this);
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(this);
  auto add = [&](int id, const QString& text, int row, int column) {
    auto* radio = Register(id, new QRadioButton(text, box));
    group->addButton(radio, id);
    grid->addWidget(radio, row, column);
  };
  // The months fill two columns of six rows. The quarters take rows 0 to 3 of the third column,
  // "Gesamtjahr" row 4, "Tagesgenau" row 5, and the fields span row 6.
  for (int m = 0; m < 12; ++m) add(kFirstMonth + m, kMonths[m], m % 6, m / 6);
  for (int q = 0; q < 4; ++q) add(kFirstQuarter + q, QString("%1. Quartal").arg(q + 1), q, 2);
  add(kGesamtjahr, "Gesamtjahr", 4, 2);
  auto* form = new QFormLayout;
  if (withTagesgenau) {
    add(kTagesgenau, "Tagesgenau", 5, 2);
    form->addRow("&vom:", Register(kFirstDate, new QLineEdit(box)));
    form->addRow("bis &zum:", Register(kLastDate, new QLineEdit(box)));
    Edit(kFirstDate)->setMaxLength(10);
    Edit(kLastDate)->setMaxLength(10);
  }
  auto* year = Register(kYear, new QLineEdit(box));
  year->setMaxLength(4);
  form->addRow("&Jahr:", year);
  grid->addLayout(form, 6, 0, 1, 3);
  form_->addRow(box);

  PeriodChoice initial = InitialPeriodChoice();
  // Without date fields, a remembered "Tagesgenau" falls back to "Gesamtjahr".
  if (!withTagesgenau && initial.radio == kTagesgenau) initial.radio = kGesamtjahr;
  if (QRadioButton* r = Radio(initial.radio)) r->setChecked(true);
  year->setText(QString::fromStdString(initial.year));
  if (withTagesgenau) {
    Edit(kFirstDate)->setText(QString::fromStdString(initial.firstDate));
    Edit(kLastDate)->setText(QString::fromStdString(initial.lastDate));
  }
  // Clicking any period radio may rewrite the year field through ApplySetzeJahr.
  connect(group, &QButtonGroup::idClicked, this, &EvaluationDialog::ApplySetzeJahr);
}

void EvaluationDialog::ApplySetzeJahr(int radio) {
  std::string year = YearForChoice(radio, CurrentSettings().setzeJahr);
  // An empty result leaves the year the user typed in place.
  if (!year.empty()) Edit(periodids::kYear)->setText(QString::fromStdString(year));
}

int EvaluationDialog::ChosenPeriodRadio() const {
  using namespace periodids;
  // The scan covers the ids from kTagesgenau to kGesamtjahr. Ids with no radio in this dialog,
  // such as kTagesgenau without date fields, are skipped by the null check.
  for (int id = kTagesgenau; id <= kGesamtjahr; ++id)
    if (QRadioButton* r = Radio(id); r && r->isChecked()) return id;
  return kGesamtjahr;
}

bool EvaluationDialog::ReadChosenPeriod(char* first, char* last) {
  int radio = ChosenPeriodRadio();
  // When the period cannot be read, nothing is remembered.
  if (!ReadPeriod(*this, radio, first, last)) return false;
  // The period's first and last day stay proposed for "Tagesgenau".
  char firstText[16] = "", lastText[16] = "";
  FormatDate(first, firstText, true);
  FormatDate(last, lastText, true);
  RememberPeriodChoice({radio, FieldText(periodids::kYear), firstText, lastText});
  // The fiscal year proposed next time is the one holding the period's first day.
  RememberFiscalYear(first);
  return true;
}

void EvaluationDialog::AddOutputChoice(bool fontOnlyForPrinter) {
  using namespace evalids;
  AddHeading("Aus&gabe");
  auto* group = new QButtonGroup(this);
  group->addButton(AddRadio(kScreen, "Bildschirm"));
  group->addButton(AddRadio(kPrinter, "Drucker"));
  // The screen is the default; the printer radio is usable only when a current printer exists.
  Radio(kScreen)->setChecked(true);
  Radio(kPrinter)->setEnabled(CurrentPrinter() != nullptr);
  auto* font = Register(kFont, new QPushButton("Sch&rift...", this));
  form_->addRow(font);
  connect(font, &QPushButton::clicked, this, [this] { ChooseReportFont(this, kind_); });
  if (fontOnlyForPrinter) {
    font->setEnabled(false);
    // With fontOnlyForPrinter, the font button is enabled exactly while the printer radio is
    // checked.
    connect(Radio(kPrinter), &QRadioButton::toggled, font, &QPushButton::setEnabled);
  }
}

bool EvaluationDialog::ToPrinter() const {
  QRadioButton* printer = Radio(evalids::kPrinter);
  return printer && printer->isChecked();
}

bool EvaluationDialog::CheckOutput(int ownWidth) const {
  // No new report is accepted while one is still being printed.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  // Screen output needs no font check; printer output must have its print font prepared first.
  return !ToPrinter() || PreparePrintFont(kind_, ownWidth);
}

int EvaluationDialog::LinesPerPage() const {
  // 0 lines per page stands for the screen, as in the builders' options.
  return ToPrinter() ? CurrentPrinterMetrics().linesPerPage : 0;
}

void EvaluationDialog::Finish(int lines) {
  lines_ = lines;
  // Finish replaces report_ as a whole, so SetJournalPeriod has to be called after it.
  report_ = TakeBuiltReport(kind_, lines);
  if (ToPrinter()) report_.print = PrintRequest{lines, nullptr};
}

void EvaluationDialog::SetJournalPeriod(const char* first, const char* last) {
  report_.journalFirst = first;
  report_.journalLast = last;
}

std::optional<Report> RunEvaluation(EvaluationDialog& dialog) {
  // A rejected dialog yields nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.TakeReport();
}

}  // namespace talvera
