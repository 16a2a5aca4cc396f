/*
 * Builds the period-and-output panel of the evaluation dialogs. A year field and seventeen period
 * radios sit in one button group, whose button ids 1..17 are the choice numbers. The output radios
 * are screen, printer and, optionally, form, plus a font button that is enabled only while the
 * printer is chosen. The panel opens with InitialPeriodChoice, and Remembered turns the current
 * choice back into the radio-id form. Clicking a period proposes its year through YearForChoice
 * and the setzeJahr setting.
 */
#include "tax/evaluation_period_dialog_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/settings.h"
#include "reports/printer_dialogs.h"
#include "widgets/dialog_kit.h"

namespace talvera {
namespace {

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// The panel numbers its period buttons 1..17 as the return counts its
// periods; their control ids are the shared period radios.
int ChoiceOfRadio(int radio) {
  using namespace period_panel;
  // Radio id to choice number: 170 (January) gives 1, 181 gives 12, 182 (first quarter) gives 13,
  // and 186 gives 17. Any id outside the range counts as the whole year.
  if (radio >= kFirstMonth && radio <= kWholeYear) return radio - kFirstMonth + 1;
  return 17;  // "Tagesgenau" is not offered here: the whole year
}

// This is the inverse of ChoiceOfRadio: choice 13 gives radio 182, and choice 17 gives 186.
int RadioOfChoice(int choice) { return period_panel::kFirstMonth + choice - 1; }

template <typename W>
W* Named(int id, W* widget) {
  // The holding dialog finds the control by this object name, which ControlName derives from the
  // shared id.
  widget->setObjectName(ControlName(id));
  return widget;
}

}  // namespace

EvaluationPeriodPanel::EvaluationPeriodPanel(QWidget* parent, int reportKind, bool withFormOutput)
    : QWidget(parent), reportKind_(reportKind) {
  using namespace period_panel;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* yearRow = new QHBoxLayout;
  year_ = Named(kYear, new QLineEdit(this));
  year_->setMaxLength(4);
  year_->setMaximumWidth(year_->fontMetrics().horizontalAdvance("00000000"));
  auto* yearLabel = new QLabel("&Jahr:", this);
  yearLabel->setBuddy(year_);
  yearRow->addWidget(yearLabel);
  yearRow->addWidget(year_);
  yearRow->addStretch();
  outer->addLayout(yearRow);

  auto* periodBox = new QGroupBox("Zeitraum", this);
  auto* grid = new QGridLayout(periodBox);
  periods_ = new QButtonGroup(this);
  for (int m = 0; m < 12; ++m) {
    auto* r = Named(kFirstMonth + m, new QRadioButton(kMonths[m], periodBox));
    periods_->addButton(r, m + 1);
    // Months fill two columns of six, January to June first: m = 7 (August) lands in row 1, column
    // 1.
    grid->addWidget(r, m % 6, m / 6);
  }
  for (int q = 0; q < 4; ++q) {
    auto* r = Named(kFirstQuarter + q, new QRadioButton(QString("%1. Quartal").arg(q + 1), periodBox));
    // Quarters take button ids 13..16 in column 2, rows 0..3; the whole year goes below them in
    // row 4.
    periods_->addButton(r, 13 + q);
    grid->addWidget(r, q, 2);
  }
  auto* year = Named(kWholeYear, new QRadioButton("Gesamtjahr", periodBox));
  periods_->addButton(year, 17);
  grid->addWidget(year, 4, 2);
  outer->addWidget(periodBox);

  auto* outputBox = new QGroupBox("Ausgabe", this);
  auto* outputs = new QHBoxLayout(outputBox);
  auto* outputGroup = new QButtonGroup(this);
  screen_ = Named(period_panel::kScreen, new QRadioButton("Bildschirm", outputBox));
  printer_ = Named(period_panel::kPrinter, new QRadioButton("Drucker", outputBox));
  outputGroup->addButton(screen_);
  outputGroup->addButton(printer_);
  outputs->addWidget(screen_);
  outputs->addWidget(printer_);
  if (withFormOutput) {
    form_ = Named(period_panel::kForm, new QRadioButton("Formulardruck", outputBox));
    outputGroup->addButton(form_);
    outputs->addWidget(form_);
  }
  font_ = Named(kFont, new QPushButton("Sch&rift...", outputBox));
  outputs->addWidget(font_);
  outer->addWidget(outputBox);
  // Screen is the default output, so the font button starts disabled.
  screen_->setChecked(true);

  connect(periods_, &QButtonGroup::idClicked, this, &EvaluationPeriodPanel::ChoiceClicked);
  connect(printer_, &QRadioButton::toggled, this, &EvaluationPeriodPanel::UpdateFontButton);
  connect(font_, &QPushButton::clicked, this, [this] { ChooseReportFont(window(), reportKind_); });
  // The toggled signal fires only on later changes, so the font button's first state is set here
  // by hand.
  UpdateFontButton();

  PeriodChoice initial = InitialPeriodChoice();
  year_->setText(QString::fromStdString(initial.year));
  // SetChoice does nothing for a number without a button, so no radio is checked in that case.
  SetChoice(ChoiceOfRadio(initial.radio));
}

// checkedId() is -1 when no radio is checked; that case is reported as 0.
int EvaluationPeriodPanel::Choice() const { return periods_->checkedId() > 0 ? periods_->checkedId() : 0; }

void EvaluationPeriodPanel::SetChoice(int choice) {
  if (QAbstractButton* b = periods_->button(choice)) b->setChecked(true);
}

PeriodChoice EvaluationPeriodPanel::Remembered() const {
  PeriodChoice choice;
  // With no period checked, the whole year (radio 186) is remembered.
  choice.radio = RadioOfChoice(Choice() > 0 ? Choice() : 17);
  choice.year = year_->text().toStdString();
  return choice;
}

EvaluationPeriodPanel::Output EvaluationPeriodPanel::SelectedOutput() const {
  if (printer_->isChecked()) return kPrinter;
  // form_ stays null when the panel was built without form output.
  if (form_ && form_->isChecked()) return kForm;
  return kScreen;
}

void EvaluationPeriodPanel::EnableOutput(Output output, bool enabled) {
  // Asking for the form output on a panel without one changes nothing.
  QRadioButton* r = output == kPrinter ? printer_ : output == kForm ? form_ : screen_;
  if (!r) return;
  r->setEnabled(enabled);
  // If the output being disabled was checked, the check moves to the screen, so one output stays
  // chosen.
  if (!enabled && r->isChecked()) screen_->setChecked(true);
  UpdateFontButton();
}

void EvaluationPeriodPanel::ChoiceClicked(int choice) {
  // An empty proposal keeps whatever year the field already holds.
  std::string year = YearForChoice(RadioOfChoice(choice), CurrentSettings().setzeJahr);
  if (!year.empty()) year_->setText(QString::fromStdString(year));
}

void EvaluationPeriodPanel::UpdateFontButton() { font_->setEnabled(printer_->isChecked()); }

}  // namespace talvera
