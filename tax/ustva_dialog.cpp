/*
 * Runs the VAT advance return dialog: the evaluation panel picks year, period and output, a group
 * box adds the corrected-return and special-prepayment choices, and a label previews the result.
 * Every change of these controls calls UpdatePreview, which computes silently and only for the
 * open years. OK goes through accept, Confirm and Produce: read the period and choices, ask about
 * the posting lock, then build the list for the report window or print the form, leaving result_
 * and report_ for the caller. SaveFiles follows the same reading steps but writes the upload file
 * and a PDF sheet instead.
 */
#include "tax/ustva_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <cstring>

#include "core/account_lookup.h"
#include "core/field_readers.h"
#include "core/mandant/company_master.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/amount.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "core/today.h"
#include "core/form_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "tax/evaluation_period_dialog_panel.h"
#include "tax/ustva_form_sheet.h"
#include "tax/ustva_list.h"
#include "tax/ustva_lock.h"
#include "tax/ustva_outputs.h"
#include "tax/ustva_upload_file.h"

namespace talvera {
namespace {

// Trims the caller's buffer in place before copying it, so the passed text is changed too.
std::string Trim(char* text) {
  TrimLeft(text);
  TrimRight(text);
  return text;
}

// The result as the dialog shows it: "Zahllast: 769,63 EUR".
std::string ResultText(long long cents) {
  AmountDisplayText display = {};
  // The sign picks the label and only the magnitude is formatted, so -76963 gives "Erstattung:
  // 769,63" plus the configured currency; an amount that cannot be formatted yields an empty text.
  long long magnitude = cents < 0 ? -cents : cents;
  if (!AmountFromCents(display, magnitude)) return "";
  AmountFormat(display);
  return std::string(cents < 0 ? "Erstattung: " : "Zahllast: ") + Trim(display) + " " +
         CurrentSettings().waehrung;
}

// A period date (DDPPYY) as the user reads it: "01.04.2026".
std::string DateText(const char* periodDate) {
  char text[16] = "";
  FormatDate(periodDate, text, true);
  return text;
}

// Today as the upload file dates its making: YYYYMMDD.
std::string CreatedToday() {
  const Today& today = DayToday();
  char created[16];
  // Zero-padded fields, so 5 March 2026 becomes 20260305.
  std::snprintf(created, sizeof created, "%04d%02d%02d", today.y, today.m, today.d);
  return created;
}

// Puts the current year's files back however the return ended.
class WorkingYearBack {
 public:
  // Used as a scope guard around ReadPeriod: the destructor runs on every exit from the enclosing
  // block, early returns included, so the current year's files are selected again.
  ~WorkingYearBack() { SwitchWorkingYear(CurrentMandant().currentYear); }
};

}  // namespace

UstvaDialog::UstvaDialog(QWidget* parent, UstvaDialogHooks hooks)
    : TalviDialog(parent, "USTVA", "Umsatzsteuer - Voranmeldung"), hooks_(std::move(hooks)) {
  panel_ = new EvaluationPeriodPanel(this, kReportUstva, true);
  form_->addRow(panel_);
  AddChoices();
  AddButtons();
  // A missing printerInstalled hook counts as a printer being present; form output additionally
  // needs a non-Austrian setting.
  bool printer = !hooks_.printerInstalled || hooks_.printerInstalled();
  panel_->EnableOutput(EvaluationPeriodPanel::kPrinter, printer);
  panel_->EnableOutput(EvaluationPeriodPanel::kForm, printer && !CurrentSettings().austria);
  // Fills the result label once so it is not blank before the first change.
  UpdatePreview();
}

// The choices no account gives, the result before printing, and the file
// the user uploads to the tax authority's portal.
void UstvaDialog::AddChoices() {
  using namespace ustva_dialog;
  auto* box = new QGroupBox("Anmeldung", this);
  auto* grid = new QFormLayout(box);
  // Each control is registered under its ustva_dialog id so Checked, Control and Edit can find it
  // later.
  auto* corrected = Register(kCorrected, new QCheckBox("&Berichtigte Anmeldung (Kz 10)", box));
  grid->addRow(corrected);
  auto* special = Register(kSpecialPrepayment, new QCheckBox("Sondervorauszahlung &anrechnen (Kz 39)", box));
  auto* amount = Register(kSpecialAmount, new QLineEdit(box));
  amount->setMaxLength(14);
  // Wide enough for sixteen zero digits, a little more than the 14 characters the field accepts.
  amount->setMaximumWidth(amount->fontMetrics().horizontalAdvance("0000000000000000"));
  auto* specialRow = new QHBoxLayout;
  specialRow->addWidget(special);
  specialRow->addWidget(amount);
  specialRow->addStretch();
  grid->addRow(specialRow);
  resultLabel_ = Register(kResult, new QLabel(box));
  resultLabel_->setTextFormat(Qt::PlainText);
  grid->addRow(resultLabel_);
  auto* save = Register(kSaveFile, new QPushButton(QIcon::fromTheme("document-save-as"), "Datei &speichern...", box));
  save->setToolTip("Schreibt die Voranmeldung als Datei zum Hochladen in das Portal der "
                   "Finanzverwaltung und daneben das Kennzahlenblatt als PDF.");
  grid->addRow(save);
  form_->addRow(box);

  connect(save, &QPushButton::clicked, this, [this] { SaveFiles(); });
  connect(corrected, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(special, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  // editingFinished rather than textChanged, so the preview is recomputed once per entry, not per
  // keystroke.
  connect(amount, &QLineEdit::editingFinished, this, [this] { UpdatePreview(); });
  connect(Edit(period_panel::kYear), &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  // Radio returns null for ids without a button, which are skipped.
  for (int id = period_panel::kFirstMonth; id <= period_panel::kWholeYear; ++id)
    if (QRadioButton* r = Radio(id))
      connect(r, &QRadioButton::toggled, this, [this](bool on) {
        // Switching radio buttons toggles two of them; reacting only to the one turned on computes
        // the preview once.
        if (on) UpdatePreview();
      });
}

bool UstvaDialog::ImportVatAccountMissing() {
  const std::string& eust = CurrentMandantSettings().eust;
  // No import-VAT account configured means nothing is missing.
  if (eust.empty()) return false;
  AccountNo number = "";
  CopyLimited(number, eust.c_str(), sizeof number);
  PadLeft(number, kAccountNoWidth);
  AccountKind kind = kNoAccount;
  // An account the lookup does not find counts as missing without a message here; one that exists
  // but is not a Sachkonto is reported and also counts as missing.
  if (!LookUpAccount(number, kind)) return true;
  if (kind == kSachkonto) return false;
  ShowMessage(msg::kBadImportVatAccount);
  return true;
}

void UstvaDialog::accept() {
  // Confirm may already have closed the dialog through QDialog::reject; returning here then avoids
  // a second close.
  if (!Confirm()) return;
  QDialog::accept();
}

void UstvaDialog::reject() {
  // A plain cancel reports -1; after Confirm has closed with its own result (0 or -1) that value
  // is kept.
  if (!closeWithResult_) result_ = -1;
  QDialog::reject();
}

bool UstvaDialog::ReadPeriod(UstvaPeriod& period) {
  const int start = CurrentMandant().fiscalStartMonth;
  char yearStart[11] = "";
  if (!ReadYearField(*this, period_panel::kYear, yearStart, start)) return false;
  // The year is rebuilt as 1980 plus the number starting at the field's fifth character; a value
  // ending in 46 gives 2026.
  int year = 1980 + std::atoi(yearStart + 4);
  UstvaPeriodRefusal refusal = ResolveUstvaPeriod(panel_->Choice(), year, start, period);
  if (refusal != UstvaPeriodRefusal::kNone) {
    ShowTextBox(UstvaRefusalText(refusal), kProductName, BoxStyle::kExclamationOk);
    FocusControl(period_panel::kYear);
    return false;
  }
  // The refusal check runs first so an unresolvable period never reaches the postable-year check.
  if (!CheckPostableYear(period.yearStart, period_panel::kYear)) return false;
  // Choice and fiscal year are remembered only once the whole period has been accepted.
  RememberPeriodChoice(panel_->Remembered());
  RememberFiscalYear(period.yearStart);
  return true;
}

// The special prepayment only where the period credits it; its amount as
// typed (messages 22/23 for an empty or malformed amount).
bool UstvaDialog::ReadChoices(UstvaChoices& choices) {
  using namespace ustva_dialog;
  choices.corrected = Checked(kCorrected);
  // A checked box that UpdatePreview disabled for the period does not count, and its amount is
  // then neither read nor checked.
  choices.creditSpecialPrepayment = Checked(kSpecialPrepayment) && Control(kSpecialPrepayment)->isEnabled();
  if (!choices.creditSpecialPrepayment) return true;
  AmountText amount = "";
  if (!ReadAmountField(*this, kSpecialAmount, amount, kAmountWidth)) return false;
  return AmountToCents(amount, &choices.specialPrepayment);
}

// Message 804 when printing (or saving) would move the posting lock; false
// when the user cancels.
bool UstvaDialog::LockQuestion(const char* lock) {
  // Without a lock move no question is asked; otherwise the message's answer decides.
  return !PostingLockWouldMove(lock) || ShowMessage(msg::kUstvaLocksPeriod);
}

// The return of the period's fiscal year with the user's choices.
bool UstvaDialog::Compute(const UstvaPeriod& period, const UstvaChoices& choices, UstvaReturn& ret) {
  return ComputeMandantUstva(period, choices, ret);
}

void UstvaDialog::UpdatePreview() {
  using namespace ustva_dialog;
  // Guards calls arriving before AddChoices has created the label.
  if (!resultLabel_) return;
  resultLabel_->clear();
  UstvaPeriod period;
  const MandantValues& m = CurrentMandant();
  // A year field that is not a number gives 0 from toInt; the period resolution then decides
  // whether the period is known.
  int year = Edit(period_panel::kYear)->text().toInt();
  bool known = ResolveUstvaPeriod(panel_->Choice(), year, m.fiscalStartMonth, period) ==
               UstvaPeriodRefusal::kNone;
  Control(kSpecialPrepayment)->setEnabled(known && UstvaCreditsSpecialPrepayment(period));
  // The amount field is usable only when the box is both enabled for the period and checked.
  Control(kSpecialAmount)->setEnabled(Control(kSpecialPrepayment)->isEnabled() && Checked(kSpecialPrepayment));
  // Only the open years are read; anything else waits for OK and its messages.
  std::string fiscal = std::to_string(period.fiscalYear);
  // Example: with current year 2026 and previous 2025, a period of fiscal year 2024 leaves the
  // label empty.
  if (!known || (fiscal != m.currentYear && fiscal != m.previousYear)) return;
  UstvaChoices choices;
  choices.corrected = Checked(kCorrected);
  choices.creditSpecialPrepayment = Control(kSpecialAmount)->isEnabled();
  if (choices.creditSpecialPrepayment) {
    std::string typed = Edit(kSpecialAmount)->text().toStdString();
    AmountText amount = "";
    // Text too long for the amount buffer is not parsed; text that does not parse counts as 0, so
    // the preview never shows a message.
    if (typed.size() < sizeof amount) {
      std::strcpy(amount, typed.c_str());
      if (!AmountParse(amount, kAmountWidth, false) || !AmountToCents(amount, &choices.specialPrepayment))
        choices.specialPrepayment = 0;
    }
  }
  UstvaReturn ret;
  if (!Compute(period, choices, ret)) return;
  // The proposal: what was paid on the special-prepayment accounts this year.
  if (Control(kSpecialPrepayment)->isEnabled() && Edit(kSpecialAmount)->text().isEmpty() &&
      ret.specialPrepaymentBooked != 0) {
    AmountDisplayText paid = {};
    if (AmountFromCents(paid, ret.specialPrepaymentBooked)) {
      AmountFormat(paid);
      Edit(kSpecialAmount)->setText(QString::fromStdString(Trim(paid)));
    }
  }
  char lock[7];
  UstvaLockDate(period, lock);
  // Names the lock date printing would set when it moves the lock, otherwise the lock date already
  // configured.
  std::string lockText = PostingLockWouldMove(lock)
                             ? "Buchungssperre nach dem Ausdruck: " + DateText(lock)
                             : "Buchungssperre bleibt: " +
                                   DateText(CurrentMandantSettings().buchungssperre.c_str());
  resultLabel_->setText(QString::fromStdString(ResultText(ret.result) + "\n" + lockText));
}

bool UstvaDialog::SaveFiles() {
  // Refused while a report is printing, as Confirm refuses OK.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  UstvaPeriod period;
  {
    WorkingYearBack back;
    // The braces end the guard right after reading, so the current year's files are back before
    // the return is computed.
    if (!ReadPeriod(period)) return false;
  }
  UstvaChoices choices;
  if (!ReadChoices(choices)) return false;
  UstvaReturn ret;
  if (!Compute(period, choices, ret)) {
    ShowMessage(msg::kUstvaFailed);
    return false;
  }
  // What the upload file needs is asked for before anything else; the
  // sheet beside it asks as the form print does.
  const std::string created = CreatedToday();
  UstvaUpload upload;
  std::string error;
  // The assignment runs only after MakeUstvaUpload succeeded, so error then holds the missing
  // master data text, and an empty text lets the save go on.
  if (!MakeUstvaUpload(ret, CurrentCompanyMaster(), created, upload, error) ||
      !(error = UstvaMissingMasterData(CurrentCompanyMaster(), true, false)).empty()) {
    ShowTextBox(error, kProductName, BoxStyle::kExclamationOk);
    return false;
  }
  char lock[7];
  UstvaLockDate(period, lock);
  if (!LockQuestion(lock)) return false;
  bool cancel = false;
  if (!MasterDataComplete(cancel)) return false;
  char proposal[32];
  // For example year 2026 and period "03" propose "ustva_2026_03.xml".
  std::snprintf(proposal, sizeof proposal, "ustva_%d_%s.xml", upload.year, upload.period.c_str());
  std::string path = hooks_.chooseUploadPath ? hooks_.chooseUploadPath(proposal) : "";
  // Without a chooseUploadPath hook the path stays empty and nothing is written.
  if (path.empty()) return false;
  // A name without the extension gets it appended: "a" becomes "a.xml".
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0) path += ".xml";
  UstvaOutputs outputs;
  outputs.uploadPath = path;
  // The PDF sits beside the upload file: "a.xml" gives "a.pdf".
  outputs.formPath = path.substr(0, path.size() - 4) + ".pdf";
  outputs.incompleteFormAccepted = true;  // asked above
  outputs.writeFormPdf = hooks_.writeFormPdf;
  if (!ProduceUstvaOutputs(ret, CurrentCompanyMaster(), created, outputs, error)) {
    ShowTextBox(error, kProductName, BoxStyle::kExclamationOk);
    return false;
  }
  // Recomputed because the lock line of the preview may now read differently.
  UpdatePreview();
  return true;
}

// The six address fields and the Bundesland the form needs. Yes on 981 lets
// an administrator complete them; false: the dialog closes.
bool UstvaDialog::MasterDataComplete(bool& cancel) {
  cancel = false;
  // Loops so that after an administrator edits the company master, completeness is checked again.
  while (!UstvaMasterDataComplete(CurrentCompanyMaster())) {
    bool admin = hooks_.isAdministrator && hooks_.isAdministrator();
    ShowMessage(admin ? msg::kUstvaIncompleteAskComplete : msg::kUstvaIncompleteNoRight);
    int answer = LastMessageResult();
    // An administrator's Yes without an editCompanyMaster hook falls through to the cancel branch.
    if (admin && answer == kIdYes && hooks_.editCompanyMaster) {
      hooks_.editCompanyMaster();
      continue;
    }
    // Administrator No or a non-administrator's Yes continues with incomplete data; any other
    // answer sets cancel and returns false.
    if ((admin && answer == kIdNo) || (!admin && answer == kIdYes)) return true;
    cancel = true;
    return false;
  }
  return true;
}

bool UstvaDialog::Confirm() {
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  const EvaluationPeriodPanel::Output output = panel_->SelectedOutput();
  UstvaPeriod period;
  {
    WorkingYearBack back;
    if (!ReadPeriod(period)) return false;
  }
  UstvaChoices choices;
  if (!ReadChoices(choices)) return false;
  char lock[7];
  UstvaLockDate(period, lock);
  // The screen list asks nothing about the lock; every other output does.
  if (output != EvaluationPeriodPanel::kScreen && !LockQuestion(lock)) return false;
  // A print font that cannot be prepared keeps the dialog open with focus on the font control.
  if (output == EvaluationPeriodPanel::kPrinter && hooks_.preparePrintFont && !hooks_.preparePrintFont()) {
    FocusControl(period_panel::kFont);
    return false;
  }
  if (output == EvaluationPeriodPanel::kForm) {
    bool cancel = false;
    // Declining incomplete master data closes the dialog directly with -1, bypassing this class's
    // reject, and closeWithResult_ keeps that value.
    if (!MasterDataComplete(cancel)) {
      result_ = -1;
      closeWithResult_ = true;
      QDialog::reject();
      return false;
    }
  }
  std::string error;
  if (!Produce(period, choices, error)) {
    // A failed production drops any partly built report and closes with 0; a specific error text
    // is preferred over the generic message.
    report_ = Report{};
    if (error.empty())
      ShowMessage(msg::kUstvaFailed);
    else
      ShowTextBox(error, kProductName, BoxStyle::kExclamationOk);
    result_ = 0;
    closeWithResult_ = true;
    QDialog::reject();
    return false;
  }
  return true;
}

// Computes the return in the period's fiscal year and lays out the list or
// prints the form.
bool UstvaDialog::Produce(const UstvaPeriod& period, const UstvaChoices& choices, std::string& error) {
  const EvaluationPeriodPanel::Output output = panel_->SelectedOutput();
  UstvaReturn ret;
  // The main window is disabled while computing so no input reaches it, and enabled again before
  // any failure returns.
  QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
  if (top) top->setEnabled(false);
  bool ok = Compute(period, choices, ret);
  if (top) top->setEnabled(true);
  if (!ok) return false;
  if (output == EvaluationPeriodPanel::kForm) {
    UstvaOutputs outputs;
    outputs.incompleteFormAccepted = true;  // asked in Confirm
    // ret is captured by reference, so the callback is valid only during the ProduceUstvaOutputs
    // call below; without a printForm hook printing counts as failed.
    outputs.print = [this, &ret](StagedFiles&, std::string&) {
      LayOutUstvaFormSheet(ret, CurrentCompanyMaster(), TheFormBuffer());
      return hooks_.printForm && hooks_.printForm();
    };
    if (!ProduceUstvaOutputs(ret, CurrentCompanyMaster(), CreatedToday(), outputs, error)) return false;
    // The form went to the printer, so the report window gets -1 and nothing to show.
    result_ = -1;
    return true;
  }
  int lines = 0;
  if (!BuildUstvaList(ret, CurrentUstvaHeading(), lines, output == EvaluationPeriodPanel::kPrinter)) return false;
  report_ = TakeBuiltReport(kReportUstva, lines);
  if (output == EvaluationPeriodPanel::kPrinter) {
    char lockDate[7];
    UstvaLockDate(period, lockDate);
    // The report window prints the list once the dialog has closed; the
    // period is locked when it is printed, as the form and the files are.
    report_.print = PrintRequest{lines, [lock = std::string(lockDate)](std::string& lockError) {
                                   return SetPostingLock(lock.c_str(), lockError);
                                 }};
  }
  result_ = lines;
  return true;
}

UstvaDialog* MakeUstvaDialogSample(QWidget* parent) {
  // Empty hooks: printer outputs stay enabled, while saving and form printing fail.
  auto* d = new UstvaDialog(parent, UstvaDialogHooks{});
  // Setting text and checkboxes fires the connected handlers, so the preview is computed from
  // these values.
  d->Edit(period_panel::kYear)->setText("2026");
  d->Panel()->SetChoice(12);
  d->SetChecked(ustva_dialog::kCorrected, true);
  d->SetChecked(ustva_dialog::kSpecialPrepayment, true);
  d->Edit(ustva_dialog::kSpecialAmount)->setText("2.500,00");
  return d;
}

}  // namespace talvera
