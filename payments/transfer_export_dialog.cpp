/*
 * Lets the user pick a bank account, a file format, an execution date and a target directory, then
 * runs the bank export and shows its report. Confirm checks the choices in field order, remembers
 * the directory and runs RunBankExport under a progress dialog. After a finished DTA export it
 * prints the cover sheets.
 */
#include "payments/transfer_export_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

#include "core/message.h"
#include "core/settings.h"
#include "core/target_directory.h"
#include "payments/bank_export.h"
#include "payments/transfer_orders_dialog.h"
#include "reports/print_report.h"
#include "reports/report.h"
#include "reports/report_kinds.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera::payments {
namespace {

using namespace ueberwexp;

// The setting key shared by RememberedTarget, the path chooser and RememberTarget, so the last
// directory comes back next time.
constexpr const char* kPathKey = "UeberwExpPfad";

// The formats in the order of the list; DTA last, left out in Austrian mode.
enum Format { kSepaTransfers, kSepaDebits, kDta };

}  // namespace

TransferExportDialog::TransferExportDialog(QWidget* parent)
    : TalviDialog(parent, "UEBERWEXP", "Überweisungen exportieren") {
  // When no bank connection is listed the combo stays empty, its index is -1 and Confirm asks for
  // a bank.
  ListBankConnections(banks_);
  Build();
}

TransferExportDialog::TransferExportDialog(QWidget* parent, std::vector<BankConnection> banks)
    : TalviDialog(parent, "UEBERWEXP", "Überweisungen exportieren"), banks_(std::move(banks)) {
  Build();
}

void TransferExportDialog::Build() {
  QComboBox* bank = AddCombo(kBank, "&Bankkonto:", false);
  for (const BankConnection& b : banks_) bank->addItem(BankChoiceText(b));
  QComboBox* format = AddCombo(kFormat, "&Format:", false);
  format->addItem("SEPA-Überweisungen (pain.001)");
  format->addItem("SEPA-Lastschriften (pain.008)");
  // DTA is added only outside Austrian mode, so there the list has two entries and index kDta
  // never occurs.
  if (!CurrentSettings().austria) format->addItem("DTA-Datei");
  AddEdit(kDate, "&Ausführungsdatum:", 10)->setPlaceholderText("heute");
  QLineEdit* path = Register(kPath, new QLineEdit(this));
  path->setText(QString::fromStdString(RememberedTarget(kPathKey)));
  auto* row = new QHBoxLayout;
  row->addWidget(path);
  row->addWidget(MakeChooseButton(this, kChoosePath, path,
                                  {PathChoice::Mode::kDirectory, "Verzeichnis für die Bankdatei", {}, kPathKey, {}}));
  AddRow("&Verzeichnis:", row);
  AddButtons();
}

bool TransferExportDialog::Confirm() {
  const int bankIndex = Combo(kBank)->currentIndex();
  if (bankIndex < 0 || bankIndex >= static_cast<int>(banks_.size())) {
    ShowTextBox("Wählen Sie ein Bankkonto.", "Überweisungen exportieren", BoxStyle::kExclamationOk);
    FocusControl(kBank);
    return false;
  }
  BankExportChoice choice;
  choice.bankAccount = std::strtol(banks_[static_cast<std::size_t>(bankIndex)].account, nullptr, 10);
  const int format = Combo(kFormat)->currentIndex();
  // Index kSepaTransfers sets neither flag.
  choice.dta = format == kDta;
  choice.directDebits = format == kSepaDebits;
  choice.today = TodayCalendarDay();
  const std::string typed = FieldText(kDate);
  // An empty date field leaves requestedDate unset; a typed one must parse, or Confirm returns
  // false with focus on the date field.
  if (!typed.empty()) {
    choice.requestedDate = CalendarDay(typed);
    if (choice.requestedDate.empty()) {
      ShowTextBox("Das Datum \"" + typed + "\" ist ungültig (TT.MM.JJJJ).", "Überweisungen exportieren",
                  BoxStyle::kExclamationOk);
      FocusControl(kDate);
      return false;
    }
  }
  choice.targetDir = FieldText(kPath);
  // A directory that cannot be opened stops here, before it is remembered.
  if (!OpenTargetDirectory(choice.targetDir, {}, kPath)) return false;
  RememberTarget(kPathKey, choice.targetDir);
  ExportResult result;
  {
    // The progress dialog lives only in this block and is gone before the report box appears.
    ProgressDialog progress(this, ProgressKind::kTransferExport);
    progress.show();
    choice.progress = &progress;
    result = RunBankExport(choice, &report_);
  }
  const bool done = result.outcome == ExportOutcome::kDone;
  ShowTextBox(report_, "Überweisungen exportieren", done ? BoxStyle::kInfoOk : BoxStyle::kExclamationOk);
  // The cover sheets go to the bank with the file, signed: printed here,
  // after the export's transaction is over.
  if (done && choice.dta && PreparePrintFont(kReportBegleitzettel)) {
    // Zero lines means no cover sheet was built, and nothing is printed.
    const int lines = BuildCoverSheetsOfExport(choice, result);
    if (lines > 0) PrintReport(this, TakeBuiltReportToPrint(kReportBegleitzettel, lines));
  }
  return done;
}

}  // namespace talvera::payments
