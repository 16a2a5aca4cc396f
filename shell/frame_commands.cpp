#include "shell/frame_commands.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTimer>

#include <cstring>

#include "accounts/account_dialogs.h"
#include "backup/backup_dialogs.h"
#include "bankstatements/statement_import_command.h"
#include "bankstatements/version2_dialog.h"
#include "accounts/account_window.h"
#include "accounts/bank_dialog.h"
#include "accounts/currency_dialog.h"
#include "accounts/currency_rates.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/period_choice.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "interchange/interchange_dialogs.h"
#include "shell/help_viewer.h"
#include "shell/mandant_dialogs.h"
#include "shell/shell_state.h"
#include "users/login_state.h"
#include "users/users_dialogs.h"
#include "reports/account_list_dialogs.h"
#include "posting/festschreibung.h"
#include "posting/festschreibung_dialog.h"
#include "posting/journal_chain.h"
#include "widgets/progress_dialog.h"
#include "posting/posting_list_dialog.h"
#include "reports/account_sheet_dialogs.h"
#include "reports/bwa_dialogs.h"
#include "reports/sales_statistics_dialog.h"
#include "reports/value_chart.h"
#include "costs/cost_dialogs.h"
#include "reports/statement_dialogs.h"
#include "core/layouts/stapel.h"
#include "posting/batch_dialog.h"
#include "posting/batch_headers.h"
#include "posting/booking_currency.h"
#include "posting/booking_texts_dialog.h"
#include "posting/select_batch.h"
#include "shell/command_table.h"
#include "posting/posting_dialog.h"
#include "posting/posting_month_dialog.h"
#include "posting/opening_posting_dialog.h"
#include "posting/storno_dialog.h"
#include "core/message.h"
#include "core/profile.h"
#include "core/today.h"
#include "interchange/datev_dialogs.h"
#include "interchange/z3_dialog.h"
#include "reports/print_job.h"
#include "reports/print_list_box.h"
#include "reports/printer.h"
#include "reports/printer_dialogs.h"
#include "reports/report_window.h"
#include "reports/change_log_dialog.h"
#include "reports/structure_dialogs.h"
#include "shell/main_frame.h"
#include "shell/settings_dialogs.h"
#include "shell/start_screen.h"
#include "tax/tax_dialogs.h"
#include "tax/tax_list_dialogs.h"
#include "tax/ustva_dialog.h"
#include "reports/print_form.h"
#include "reports/print_report.h"
#include "reports/printer.h"
#include "reports/report_kinds.h"
#include "core/tax_rates.h"

#include "core/mandant/mandant_seams.h"
#include "core/postable_year.h"
#include "yearend/archive.h"
#include "yearend/year_change_dialog.h"

namespace talvera {
namespace {

constexpr int kListFontKind = 17;

template <typename Dialog, typename... Args>
int RunDialog(MainFrame& frame, Args&&... args) {
  Dialog dialog(&frame, std::forward<Args>(args)...);
  dialog.exec();
  return 0;
}

// The report an evaluation built goes to the report window, which shows or
// prints it.
int ShowEvaluation(MainFrame& frame, std::optional<Report> report) {
  if (!report) return -1;
  frame.reportWindow()->ShowReport(std::move(*report));
  return 0;
}

template <typename Dialog>
int RunEvaluationDialog(MainFrame& frame) {
  Dialog dialog(&frame);
  return ShowEvaluation(frame, RunEvaluation(dialog));
}

}  // namespace

bool RateTextOfRecord(int rateClass, int index, char* rateOut) {
  RateRecord r;
  bool found = false;
  if (!RateRecordByIndex(rateClass, index, r, found) || !found) return false;
  std::strcpy(rateOut, r.rate);
  return true;
}

void OpenPrinterAtStart() {
  if (!OpenPrinter()) ShowMessage(msg::kNoPrinter);
}

void ShowPrintedFiles(MainFrame& frame) {
  QPointer<MainFrame> shown(&frame);
  SetPrintedFileListener([shown](const std::string& path) {
    constexpr int kShownMilliseconds = 20000;
    if (shown)
      shown->statusBar()->showMessage("Gedruckt in die Datei " + QString::fromStdString(path), kShownMilliseconds);
  });
}

void InstallListPrinting() {
  InstallListBoxPrinting(QCoreApplication::instance());
  SetListPrintHeaderSource([]() -> std::optional<ListPrintHeader> {
    const ShellState& s = CurrentShell();
    if (!s.databaseOpen || s.currentMandant == 0) return std::nullopt;
    return ListPrintHeader{s.firmName, DayToday().text};
  });
}

bool StartTextProcessor() {
  QString program = QString::fromStdString(CurrentSettings().textverarbeitung).trimmed();
  if (!program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty())
    return QProcess::startDetached(program, {});
  // "WRITE" and other programs this machine does not have: the desktop's
  // editor for text files, on a notes file in the settings directory.
  QString notes = QString::fromStdString(SettingsDirectory()) + "/Notizen.txt";
  if (!QFileInfo::exists(notes)) QFile(notes).open(QIODevice::WriteOnly);
  return QProcess::startDetached("xdg-open", {notes});
}

void SyncShellWithMandant() {
  ShellState& s = CurrentShell();
  const MandantValues& m = CurrentMandant();
  const LoginState& login = CurrentLogin();
  s.databaseOpen = MainFilesOpen();
  s.currentMandant = s.databaseOpen ? m.number : 0;
  s.firmName = m.companyName;
  s.fiscalYear = m.currentYear;
  s.userName = login.userName;
  s.rights = login.rights;
  s.evaluationsUnlocked = login.evaluationsUnlocked;
}

void PrepareMandants() {
  ConvertMasterFile();
  InstallDataVersionCheck();
  InstallRateLoading();
  InstallCurrencyRateLoading();
  InstallRateEntryDialog();
  InstallUserSeams();
  InstallMandantNotices();
  std::vector<MandantEntry> mandants;
  if (ListMandants(mandants) && mandants.size() == 1) {
    WriteNumberSetting(keys::kMandant, mandants[0].number);
    LoadMandant(mandants[0].number);
  }
}

void RegisterHelpCommands(MainFrame& frame, HelpViewer& help) {
  HelpViewer* h = &help;
  frame.SetHandler(57666, [h] {
    h->ShowIndex();
    return 0;
  });
  frame.SetHandler(57667, [h] {
    h->ShowHelpOnHelp();
    return 0;
  });
}

namespace {

constexpr int kCommandRestore = 3031;

// The shell while an archived year is shown: its commands that change data
// are disabled, the title names the year.
void ShowArchiveOpen(bool open) {
  SyncShellWithMandant();
  CurrentShell().archiveOpen = open;
  if (open) CurrentShell().fiscalYear = ArchiveViewYear();
}

// The DATEV exports: the diskette format (the OBE variant by the setting)
// and the balances of the Sachkonten.
void RegisterDatevCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  frame.SetHandler(3062, [f] {
    DatevExportDialog dialog(f, CurrentSettings().datevObe);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10014, [f] {
    DatevBalancesDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10041, [f] {
    Z3ExportDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(10042, [f] { return RunDialog<ChangeLogDialog>(*f); });
}

// A Mandant just opened: its journal's chain is read before work starts.
void CheckJournalChainOfOpenedMandant(QWidget* parent) {
  if (!JournalChainStarted()) return;
  ProgressDialog progress(parent, ProgressKind::kChainCheck);
  progress.ShowStep("Geschäftsjahr " + std::string(CurrentMandant().currentYear));
  progress.show();
  CheckJournalChainAtOpen(&progress);
}

// After the year change: the old year is complete and may be
// festgeschrieben up to its last day; the dialog offers that day, the user
// decides (the annual statements may still be missing).
void OfferFestschreibungOfClosedYear(QWidget* parent) {
  char last[11] = "";
  FormatDate(CurrentMandant().dayBefore, last, true);
  if (!last[0] || IsFestgeschrieben(CurrentMandant().dayBefore)) return;
  std::string question = std::string("Das Geschäftsjahr bis ") + last +
                         " ist abgeschlossen. Sollen seine Bücher jetzt festgeschrieben werden? Das geht auch "
                         "später unter Buchen › Festschreiben.";
  if (!ShowTextBox(question, "Jahreswechsel", BoxStyle::kQuestionYesNo)) return;
  FestschreibungDialog dialog(parent, last);
  dialog.exec();
}

// The year change, and opening and closing an archived year. Every one of
// them changes the year the account windows show: they close.
void RegisterYearEndCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  MandantSeams seams = CurrentMandantSeams();
  seams.endArchiveView = [] {
    SetArchiveViewYear("");
    CurrentShell().archiveOpen = false;
  };
  SetMandantSeams(seams);
  frame.SetHandler(3046, [f] {
    YearChangeDialog dialog(f);
    dialog.exec();
    if (dialog.changed()) {
      CloseAccountWindows();
      SyncShellWithMandant();
    }
    if (dialog.endProgram()) {
      f->close();
      return 0;
    }
    if (dialog.changed()) OfferFestschreibungOfClosedYear(f);
    return 0;
  });
  frame.SetHandler(10040, [f] {
    FestschreibungDialog dialog(f);
    dialog.exec();
    return 0;
  });
  // Backup, restore and the balance reorganisation. The exit question
  // runs the backup through 3030.
  frame.SetHandler(3030, [f] {
    BackupDialog dialog(f);
    dialog.exec();
    if (dialog.saved()) CurrentShell().dataChanged = false;
    return 0;
  });
  frame.SetHandler(kCommandRestore, [f] {
    CloseAccountWindows();
    RestoreDialog dialog(f);
    dialog.exec();
    if (dialog.restored()) SyncShellWithMandant();
    return 0;
  });
  frame.SetHandler(3100, [f] {
    BalanceReorganisationDialog dialog(f);
    dialog.exec();
    return 0;
  });
  frame.SetHandler(3041, [f] {
    std::vector<std::string> years = ArchivedYears();
    if (years.empty()) {
      ShowMessage(msg::kNoArchivedYears);
      return 0;
    }
    ArchiveDialog dialog(f, years);
    dialog.exec();
    if (dialog.opened()) {
      CloseAccountWindows();
      ShowArchiveOpen(true);
    }
    return 0;
  });
  frame.SetHandler(3047, [f] {
    bool reopened = CloseArchiveYear();
    CloseAccountWindows();
    ShowArchiveOpen(false);
    if (!reopened) {
      if (ShowMessage(msg::kAskRestore)) {
        f->RunCommand(kCommandRestore);
      } else {
        CurrentShell().dataChanged = false;
        f->close();
      }
    }
    return 0;
  });
}

}  // namespace

void RegisterCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  // The Mandant administration: choosing a Mandant logs the user in and
  // opens its files; closing it without a Mandant ends the program.
  frame.SetHandler(3052, [f] {
    MandantDialog dialog(f);
    if (dialog.unusable()) {
      f->close();
      return 0;
    }
    int before = CurrentShell().currentMandant;
    dialog.exec();
    SyncShellWithMandant();
    // The account windows show the accounts of one Mandant, and the
    // evaluations' last choices were made in its books.
    if (CurrentShell().currentMandant != before) {
      CloseAccountWindows();
      ForgetPeriodChoice();
      if (CurrentShell().currentMandant != 0) CheckJournalChainOfOpenedMandant(f);
    }
    if (dialog.endProgram()) f->close();
    return 0;
  });
  frame.SetHandler(10022, [f] {
    if (!RunUserAdministration(f)) {
      CurrentShell().currentMandant = 0;
      QTimer::singleShot(0, f, [f] { f->RunCommand(3052); });
    }
    SyncShellWithMandant();
    return 0;
  });
  frame.SetHandler(10021, [f] {
    RunOwnPassword(f);
    return 0;
  });
  frame.SetHandler(3066, [f] {
    RunDialog<CompanyMasterDialog>(*f);
    SyncShellWithMandant();
    return 0;
  });
  frame.SetHandler(2099, [f] {
    TakeOverDialog dialog(f);
    if (!dialog.empty()) dialog.exec();
    return 0;
  });
  frame.SetHandler(3095, [f] {
    return RunDialog<GeneralSettingsDialog>(*f, std::function<void(int)>([f](int id) { f->RunCommand(id); }));
  });
  frame.SetHandler(3096, [f] { return RunDialog<PostingSettingsDialog>(*f); });
  frame.SetHandler(10030, [f] { return RunDialog<ProgramPasswordDialog>(*f); });
  frame.SetHandler(3097, [f] {
    return RunDialog<ScreenFontDialog>(*f, std::function<void()>([f] { f->reportWindow()->RebuildFont(); }));
  });
  frame.SetHandler(3300, [f] {
    ChooseReportFont(f, kListFontKind);
    return 0;
  });
  frame.SetHandler(3048, [f] { return RunDialog<PrinterSetupDialog>(*f); });
  frame.SetHandler(3010, [f] { return RunDialog<RateMaintenanceDialog>(*f); });
  frame.SetHandler(3057, [f] { return RunDialog<ImportVatAccountDialog>(*f); });
  frame.SetHandler(3012, [f] {
    if (UstvaDialog::ImportVatAccountMissing()) {
      QTimer::singleShot(0, f, [f] { f->RunCommand(kCommandImportVatAccount); });
      return 0;
    }
    UstvaDialogHooks hooks;
    hooks.isAdministrator = [] { return (CurrentLogin().rights & kRightAdministration) != 0; };
    hooks.editCompanyMaster = [f] {
      RunDialog<CompanyMasterDialog>(*f);
      SyncShellWithMandant();
    };
    hooks.printForm = [f] { return PrintForm(f); };
    hooks.printerInstalled = [] { return CurrentPrinter() != nullptr || OpenPrinter() != nullptr; };
    hooks.preparePrintFont = [] { return PreparePrintFont(kReportUstva); };
    hooks.chooseUploadPath = [f](const std::string& proposal) {
      return QFileDialog::getSaveFileName(f, "Voranmeldung zum Hochladen speichern",
                                          QString::fromStdString(proposal), "ELSTER-Datei (*.xml)")
          .toStdString();
    };
    hooks.writeFormPdf = [f](const std::string& path) { return PrintFormToPdf(path, f); };
    UstvaDialog dialog(f, hooks);
    dialog.exec();
    if (dialog.Result() >= 0) f->reportWindow()->ShowReport(dialog.TakeReport());
    return dialog.Result();
  });
  frame.SetHandler(10023, [f] {
    if (UstvaDialog::ImportVatAccountMissing()) {
      QTimer::singleShot(0, f, [f] { f->RunCommand(kCommandImportVatAccount); });
      return 0;
    }
    return RunEvaluationDialog<ReconciliationDialog>(*f);
  });
  frame.SetHandler(3083, [f] {
    ZmDialog dialog(f, [f](const std::string& proposal) {
      return QFileDialog::getSaveFileName(f, "Zusammenfassende Meldung für das BZSt-Portal speichern",
                                          QString::fromStdString(proposal), "CSV-Datei (*.csv)")
          .toStdString();
    });
    return ShowEvaluation(*f, RunEvaluation(dialog));
  });
  // Bank and currency administration, each open at most once.
  frame.SetHandler(3054, [f] {
    RunBankAdministration(f);
    return 0;
  });
  frame.SetHandler(3082, [f] {
    RunCurrencyAdministration(f);
    return 0;
  });
  frame.SetHandler(3033, [f] {
    StartScreen about(f, true);
    about.exec();
    return 0;
  });
  // The structure editors and the structure reorganisation.
  for (int id : {3059, 3060, 3061, 3064, 3065}) {
    frame.SetHandler(id, [f, id] {
      RunStructureEditor(f, id);
      return 0;
    });
  }
  frame.SetHandler(3077, [f] {
    RunStructureReorganisation(f);
    return 0;
  });
  // Calculator and word processor; a failure to start them is not reported.
  frame.SetHandler(2084, [] {
    QProcess::startDetached("gnome-calculator", {}) || QProcess::startDetached("xcalc", {});
    return 0;
  });
  frame.SetHandler(2082, [] {
    StartTextProcessor();
    return 0;
  });
  // The account lists: each dialog returns the lines the report window shows
  // or prints (-1 when cancelled); the posting list prints by itself.
  frame.SetHandler(3007, [f] { return RunEvaluationDialog<ChartOfAccountsDialog>(*f); });
  frame.SetHandler(3008, [f] { return RunEvaluationDialog<TrialBalanceDialog>(*f); });
  frame.SetHandler(3042, [f] { return RunEvaluationDialog<ClosingOverviewDialog>(*f); });
  frame.SetHandler(3015, [f] { return RunEvaluationDialog<PostingJournalDialog>(*f); });
  frame.SetHandler(3001, [f] { return RunDialog<BookingListDialog>(*f); });
  // The account sheets show in their own browser or print themselves.
  frame.SetHandler(3009, [f] { return RunEvaluationDialog<AccountSheetsDialog>(*f); });
  // The P&L statement and the balance sheet.
  frame.SetHandler(3000, [f] { return RunEvaluationDialog<ProfitAndLossToDateDialog>(*f); });
  frame.SetHandler(3016, [f] { return RunEvaluationDialog<PeriodProfitAndLossDialog>(*f); });
  frame.SetHandler(3044, [f] { return RunEvaluationDialog<BalanceSheetToDateDialog>(*f); });
  frame.SetHandler(3045, [f] { return RunEvaluationDialog<PeriodBalanceSheetDialog>(*f); });
  frame.SetHandler(3050, [f] { return RunEvaluationDialog<OpeningBalanceSheetDialog>(*f); });
  // BWA and analysis: a report, or a chart in its own window.
  for (int id : {2088, 2089, 2090, 2091})
    frame.SetHandler(id, [f, id] { return ShowEvaluation(*f, RunBwa(f, id)); });
  for (int id : {2092, 2093, 2094})
    frame.SetHandler(id, [f, id] { return ShowEvaluation(*f, RunAnalyse(f, id)); });
  // The sales statistics and cost accounting; "&Grafik..." shows the chart
  // of the evaluation in the report window.
  frame.SetHandler(3094, [f] { return RunEvaluationDialog<SalesStatisticsDialog>(*f); });
  frame.SetHandler(10003, [f] { return RunEvaluationDialog<CostCentreListDialog>(*f); });
  frame.SetHandler(10004, [f] { return RunEvaluationDialog<CostBalancesDialog>(*f); });
  frame.SetHandler(10005, [f] { return RunEvaluationDialog<CostJournalDialog>(*f); });
  frame.SetHandler(10011, [f] { return RunEvaluationDialog<CostAllocationDialog>(*f); });
  frame.SetHandler(3098, [f] {
    const std::optional<ReportChart>& chart = f->reportWindow()->Shown().chart;
    if (!chart) {
      ShowMessage(msg::kNoChartForReport);
      return 0;
    }
    ChartWindow window(f, ChartDataOf(*chart));
    window.exec();
    return 0;
  });
  RegisterYearEndCommands(frame);
  RegisterDatevCommands(frame);
  // Text import and export, the cost export. Imported accounts and bookings
  // may show in open account windows: they close.
  frame.SetHandler(3080, [f] {
    DatimpDialog dialog(f);
    dialog.exec();
    if (dialog.imported()) CloseAccountWindows();
    return 0;
  });
  frame.SetHandler(3070, [f] {
    DatexpDialog dialog(f);
    return dialog.exec(), 0;
  });
  frame.SetHandler(10006, [f] {
    KostexportDialog dialog(f);
    return dialog.exec(), 0;
  });
  frame.SetHandler(10016, [f] {
    RunStatementImport(f);
    return 0;
  });
  frame.SetHandler(10026, [f] { return RunDialog<Version2ImportDialog>(*f); });
  RegisterPostingCommands(frame);
  RegisterAccountCommands(frame);
  RegisterOpenItemCommands(frame);
  ShowPrintedFiles(frame);
}

void RegisterAccountCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  AccountWindowRules rules;
  rules.archiveOpen = [] { return CurrentShell().archiveOpen; };
  rules.evaluationsUnlocked = [] { return CurrentShell().evaluationsUnlocked; };
  SetAccountWindowRules(std::move(rules));
  // The account windows exist while the Mandant's files are open.
  for (auto [id, kind] : {std::pair{3091, WindowKind::kSachkonten}, std::pair{3092, WindowKind::kKreditoren},
                          std::pair{3093, WindowKind::kDebitoren}, std::pair{10002, WindowKind::kKostenstellen}}) {
    frame.SetHandler(id, [f, kind = kind] {
      if (!CurrentShell().databaseOpen) return 0;
      ShowAccountWindow(f, kind);
      CurrentShell().accountWindowsVisible = true;
      return 0;
    });
  }
  frame.SetHandler(3099, [] {
    CurrentShell().accountWindowsVisible = ToggleAccountWindows();
    return 0;
  });
  frame.SetHandler(3006, [f] {
    DeleteAccountsDialog dialog(f);
    dialog.exec();
    return 0;
  });
}

void InstallCurrencyConversion() {
  SetHomeAmountConverter([](const std::string& currency, const char* date, const char* foreign, char* home) {
    RateEntry rate;
    return RequireRate(currency.c_str(), date, rate) && ConvertAmount(rate, foreign, home);
  });
}

namespace {

// A modeless posting dialog with the menus greyed while it is open.
void ShowModelessPostingDialog(MainFrame* f, PostingDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &PostingDialog::ended, f, [f] { f->EnablePostingMenus(true); });
  f->EnablePostingMenus(false);
  dialog->show();
  dialog->Start();
}

// The open posting dialog comes to the front; false when none is open.
bool ActivateOpenPostingDialog() {
  PostingDialog* open = OpenPostingDialog();
  if (!open) return false;
  open->show();
  open->raise();
  open->activateWindow();
  return true;
}

// The batch dialog on a batch; nothing opens when its header is missing.
// A posting dialog that keeps the program to itself until it ends, with the
// menus greyed meanwhile.
template <typename Dialog>
void RunModalPostingDialog(MainFrame* f, Dialog& dialog) {
  f->EnablePostingMenus(false);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dialog.Start();
  dialog.exec();
  f->EnablePostingMenus(true);
}

void OpenBatchDialog(MainFrame* f, int batch, const PostingMonth& month) {
  bool mayPost = CurrentLogin().rights & kRightVerbuchen;
  if (BatchPostingDialog* dialog = MakeBatchDialog(f, batch, month, mayPost)) ShowModelessPostingDialog(f, dialog);
}

}  // namespace

void RegisterPostingCommands(MainFrame& frame) {
  MainFrame* f = &frame;
  // Current postings: once, modeless; a second request activates it.
  frame.SetHandler(3013, [f] {
    if (ActivateOpenPostingDialog()) return 0;
    PostingDialogOptions o;
    o.user = CurrentLogin().userName;
    if (!CurrentSettings().keinePeri) {
      PostingMonthDialog month(f);
      if (month.exec() != QDialog::Accepted) return 0;
      o.month = month.month();
    }
    ShowModelessPostingDialog(f, new PostingDialog(f, std::move(o)));
    return 0;
  });
  // Storno of posted bookings; opening postings after their notice, modal
  // with the menus greyed as for closing postings.
  frame.SetHandler(2098, [f] { return RunDialog<StornoDialog>(*f); });
  // The lists the posting dialog offers its texts and templates from.
  frame.SetHandler(2096, [f] {
    OpenBookingTexts(f);
    return 0;
  });
  frame.SetHandler(2095, [f] {
    OpenBookingTemplates(f);
    return 0;
  });
  frame.SetHandler(3014, [f] {
    OpeningNoticeDialog notice(f);
    if (notice.exec() != QDialog::Accepted) return 0;
    OpeningPostingDialog dialog(f, CurrentLogin().userName);
    RunModalPostingDialog(f, dialog);
    return 0;
  });
  // Batch postings: the batch is chosen, then the month, as for current postings.
  frame.SetHandler(3051, [f] {
    if (ActivateOpenPostingDialog()) return 0;
    if (!EnsureSettlementBatches()) return 0;
    int batch = SelectBatch(f, -CurrentMandant().number);
    if (batch <= 0) return 0;
    PostingMonth month;
    if (!CurrentSettings().keinePeri) {
      PostingMonthDialog chooser(f);
      if (chooser.exec() != QDialog::Accepted) return 0;
      month = chooser.month();
    }
    OpenBatchDialog(f, batch, month);
    return 0;
  });
  // The settlement batches open directly.
  for (auto [id, batch] : {std::pair{2097, layouts::stapel::kDebitorSettlementBatch},
                           std::pair{3076, layouts::stapel::kKreditorSettlementBatch}}) {
    frame.SetHandler(id, [f, batch = batch] {
      if (EnsureSettlementBatches()) OpenBatchDialog(f, batch, {});
      return 0;
    });
  }
  // Closing postings and reclassifications: modal, with the menus greyed.
  for (auto [id, mode] : {std::pair{3043, PostingMode::kClosing}, std::pair{3058, PostingMode::kReclassification}}) {
    frame.SetHandler(id, [f, mode = mode] {
      PostingDialogOptions o;
      o.mode = mode;
      o.user = CurrentLogin().userName;
      PostingDialog dialog(f, std::move(o));
      RunModalPostingDialog(f, dialog);
      return 0;
    });
  }
}

}  // namespace talvera
