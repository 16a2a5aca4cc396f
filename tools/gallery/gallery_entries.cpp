// The gallery's table: one line per dialog or window. Each function builds
// its window on the open sample Mandant (see PrepareSampleData); the gallery
// shows it, takes its picture and deletes it.
#include "tools/gallery/gallery.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>

#include <cstring>

#include "bankstatements/bank_statement_dialogs.h"
#include "bankstatements/version2_dialog.h"
#include <QCheckBox>
#include <QRadioButton>
#include <cstdio>

#include "accounts/account_dialogs.h"
#include "backup/backup_dialogs.h"
#include "accounts/account_window.h"
#include "accounts/bank_dialog.h"
#include "accounts/currency_dialog.h"
#include "core/settings.h"
#include "interchange/datev_dialogs.h"
#include "interchange/z3_dialog.h"
#include "reports/change_log_dialog.h"
#include "openitems/deduction_accounts_dialog.h"
#include "openitems/dunning_dialog.h"
#include "openitems/dunning_mark_dialog.h"
#include "openitems/open_item_card_dialog.h"
#include "openitems/open_item_dialog.h"
#include "openitems/open_item_list_dialog.h"
#include "interchange/interchange_dialogs.h"
#include "posting/booking_texts_dialog.h"
#include "posting/festschreibung_dialog.h"
#include "reports/account_list_dialogs.h"
#include "posting/posting_list_dialog.h"
#include "reports/structure_dialogs.h"
#include "tax/tax_list_dialogs.h"
#include "tax/ustva_dialog.h"
#include "posting/balances_dialog.h"
#include "posting/batch_dialog.h"
#include "posting/posting_dialog.h"
#include "posting/posting_month_dialog.h"
#include "posting/opening_posting_dialog.h"
#include "posting/storno_dialog.h"
#include "posting/select_batch.h"
#include "reports/account_analysis_dialog.h"
#include "reports/account_sheet_dialogs.h"
#include "posting/split_dialog.h"
#include "reports/print_job.h"
#include "reports/printer_dialogs.h"
#include "reports/report_kinds.h"
#include "shell/help_viewer.h"
#include "shell/main_frame.h"
#include "shell/mandant_dialogs.h"
#include "shell/settings_dialogs.h"
#include "shell/start_screen.h"
#include "tax/tax_dialogs.h"
#include "tools/gallery/sample_windows.h"
#include "reports/bwa_dialogs.h"
#include "reports/statement_dialogs.h"
#include "reports/sales_statistics_dialog.h"
#include "reports/report_page.h"
#include "reports/value_chart.h"
#include "costs/cost_centre_picker.h"
#include "costs/cost_dialogs.h"
#include "users/users_dialogs.h"
#include "installer/installer_dialogs.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"
#include "yearend/year_change_dialog.h"
#include "payments/transfer_order_dialog.h"
#include "payments/mandate_dialog.h"
#include "payments/payment_proposal_dialog.h"
#include "payments/transfer_export_dialog.h"
#include "payments/transfer_orders_dialog.h"

namespace talvera::gallery {
namespace {

// The charts of "&Grafik..." on figures of their own: the sample Mandant
// has no sales to customers and no cost postings.
ReportChart SampleSalesChart() {
  // The chart has a title, one category per debitor and no series yet; the one series is added on
  // the next line. The categories are ordered by the value given to each, largest first, not by
  // account number (10000, 10002, 10001).
  ReportChart chart{"Umsatz der größten Debitoren", {"10000 Müller & Söhne OHG", "10002 Weber Textil KG",
                                                    "10001 Schmidt Bau GmbH"}, {}};
  // One value per category, in the same order: 1250000 goes with 10000, 830050 with 10002 and the
  // negative -42000 with 10001. This means the chart must draw a bar below zero. The flag is false
  // here, while every series of the cost chart passes true.
  chart.series.push_back({"Umsatz", {1250000, 830050, -42000}, false});
  return chart;
}

// The title is set here, but categories and series start empty and are filled below. This keeps
// the month labels in step with whatever FiscalMonthShortName returns for the fiscal months.
ReportChart SampleCostChart() {
  ReportChart chart{"Kostenstellen: Salden je Monat", {}, {}};
  // Adds twelve categories, for fiscal months 1 through 12. Each series below must therefore carry
  // exactly twelve values, one per month in this order.
  for (int p = 1; p <= 12; ++p) chart.categories.push_back(FiscalMonthShortName(p));
  // Each of the three cost centre series has twelve values, matching the twelve month categories.
  // All of them pass true for the flag.
  chart.series.push_back({"100 Verwaltung", {80000, 82000, 79000, 90000, 85000, 81000, 80000, 88000, 86000, 84000, 83000, 95000}, true});
  chart.series.push_back({"200 Vertrieb", {120000, 110000, 135000, 128000, 99000, 105000, 140000, 150000, 131000, 125000, 118000, 160000}, true});
  chart.series.push_back({"300 Lager und Versand", {40000, 42000, 39000, 41000, 43000, 45000, 44000, 40000, 38000, 41000, 42000, 47000}, true});
  return chart;
}

}  // namespace

// Returns the table of named window factories. Each entry pairs a name with a lambda that takes
// the parent widget and returns the new window. The vector is a function-local static, so it is
// built once on the first call and shared by every later call. Most lambdas only forward to a
// constructor or a sample builder. Where the builder's own return type differs, the entry spells
// out "-> QWidget*" or "-> QDialog*" so the lambda yields that pointer type.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"CMainFrame", [](QWidget*) { return SampleFrame(); }},
      {"TQSTART", [](QWidget* p) { return new StartScreen(p, false); }},
      {"TQABOUT", [](QWidget* p) { return new StartScreen(p, true); }},
      {"HILFE", [](QWidget* p) { return SampleHelp(p); }},
      {"MANDANT", [](QWidget* p) { return new MandantDialog(p); }},
      {"MANDANLEGEN", [](QWidget* p) { return new CreateMandantDialog(p); }},
      {"TQKR", [](QWidget* p) { return new SpecialAccountsDialog(p); }},
      {"STAMMDAT", [](QWidget* p) { return new CompanyMasterDialog(p); }},
      {"DATENUEBERNAHME", [](QWidget* p) { return new TakeOverDialog(p); }},
      {"BENUTZERLOGIN", [](QWidget* p) { return new LoginDialog(p, 0); }},
      {"BENUTZERVERW", [](QWidget* p) { return new UserAdminDialog(p); }},
      {"BENUTZERKOPIEREN", [](QWidget* p) { return SampleCopyRights(p); }},
      {"BENUTZERPASSAEN", [](QWidget* p) { return new UserPasswordDialog(p, "Anna"); }},
      {"PASSAEN", [](QWidget* p) { return new ProgramPasswordDialog(p); }},
      {"PASSTEST", [](QWidget* p) { return new PasswordQueryDialog(p); }},
      {"EINST", [](QWidget* p) { return new GeneralSettingsDialog(p); }},
      {"EINSTBUCH", [](QWidget* p) { return new PostingSettingsDialog(p); }},
      {"BSSCHRIFT", [](QWidget* p) { return new ScreenFontDialog(p); }},
      {"DRUEIN", [](QWidget* p) { return new PrinterSetupDialog(p); }},
      {"SCHRIFT", [](QWidget* p) { return new PrintFontDialog(p, kReportListBox); }},
      {"FORMULAREINST", [](QWidget* p) { return new FormSettingsDialog(p); }},
      {"STAPELWAHL", [](QWidget* p) { return new SelectBatchDialog(p); }},
      {"STEANL", [](QWidget* p) { return new RateMaintenanceDialog(p); }},
      {"EUST", [](QWidget* p) { return new ImportVatAccountDialog(p); }},
      {"KTOBLA", [](QWidget* p) { return SampleAccountSheetsDialog(p); }},
      {"KBLIST", [](QWidget* p) { return SampleSheetBrowser(p); }},
      {"KBLINFO", [](QWidget* p) { return SampleSheetProgress(p); }},
      {"ABORTPRINT", [](QWidget* p) { return NewAbortPrintDialog(p, "Kontenblatt", "36"); }},
      {"ANA_KONTO", [](QWidget* p) { return SampleAccountAnalysis(p); }},
      {"BUCPERIODE", [](QWidget* p) { return new PostingMonthDialog(p); }},
      {"BUCLAU", [](QWidget* p) { return PostingDialogSample(p, PostingMode::kOrdinary); }},
      {"BUCLAUKG", [](QWidget* p) {
         // The kg setting is switched on only while the posting dialog is built, so the dialog is
         // constructed with that setting in effect.
         CurrentSettings().kg = true;
         QDialog* d = PostingDialogSample(p, PostingMode::kOrdinary);
         // This sets kg back to false rather than to whatever it held before. The entry therefore
         // expects kg to be off when it starts.
         CurrentSettings().kg = false;
         return d;
       }},
      {"UMBUCHUNG", [](QWidget* p) { return PostingDialogSample(p, PostingMode::kReclassification); }},
      {"SPLIT_1N", [](QWidget* p) { return new SplitDialog(p, SplitKind::kOneDebitManyCredit, "10000", "100,00", "071246", {}); }},
      {"SPLIT_N1", [](QWidget* p) { return new SplitDialog(p, SplitKind::kManyDebitsOneCredit, "1200", "238,00", "071246", {}); }},
      {"BUCSAL", [](QWidget* p) { return new BalancesDialog(p, {{"1200", "Bank", "2.380,00 S", 'S', true}, {"8400", "Erlöse 19 % USt", "1.000,00 H", 'H', true}, {"1776", "Umsatzsteuer 19 %", "190,00 H", 'H', true}}, "09.12.2026"); }},
      {"AUFBAU", [](QWidget* p) -> QWidget* { return BuildStructureEditorSample(p).release(); }},
      {"BANKENVERW", [](QWidget* p) -> QWidget* { return BuildBankAdministrationSample(p); }},
      {"KURSE", [](QWidget* p) -> QWidget* { return BuildCurrencySample(p); }},
      {"BUCTEXT", [](QWidget* p) { return BookingTextsSample(p); }},
      {"BUCSCHA", [](QWidget* p) { return BookingTemplatesSample(p); }},
      {"USTVA", [](QWidget* p) -> QWidget* { return MakeUstvaDialogSample(p); }},
      {"USTVERPROBUNG", [](QWidget* p) -> QWidget* { return MakeReconciliationDialogSample(p); }},
      {"ZM", [](QWidget* p) -> QWidget* { return MakeZmDialogSample(p); }},
      {"KTOSAL", [](QWidget* p) { return SampleTrialBalanceDialog(p); }},
      {"ABSCHLUSS", [](QWidget* p) { return SampleClosingOverviewDialog(p); }},
      {"KTOPLAN", [](QWidget* p) { return SampleChartOfAccountsDialog(p); }},
      {"BUCJOU", [](QWidget* p) { return SamplePostingJournalDialog(p); }},
      {"BUCLISTE", [](QWidget* p) { return SampleBookingListDialog(p); }},
      {"BUCSTORNO", [](QWidget* p) { return StornoDialogSample(p); }},
      {"BUCEROMSG", [](QWidget* p) { return new OpeningNoticeDialog(p); }},
      {"BUCERO", [](QWidget* p) { return OpeningPostingDialogSample(p); }},
      {"GUVAKT", [](QWidget* p) { return SampleProfitAndLossToDateDialog(p); }},
      {"GUVPER", [](QWidget* p) { return SamplePeriodProfitAndLossDialog(p); }},
      {"BILAKT", [](QWidget* p) { return SampleBalanceSheetToDateDialog(p); }},
      {"BILPER", [](QWidget* p) { return SamplePeriodBalanceSheetDialog(p); }},
      {"BILERO", [](QWidget* p) { return SampleOpeningBalanceSheetDialog(p); }},
      {"BWA", [](QWidget* p) { return SampleBwaDialog(p); }},
      {"ANALYSE", [](QWidget* p) { return SampleYearComparisonDialog(p); }},
      {"GRAFIK", [](QWidget* p) { return SampleChartWindow(p); }},
      {"KONTOVERWALTUNG_S", [](QWidget* p) { return new AccountWindow(p, WindowKind::kSachkonten); }},
      {"KONTOVERWALTUNG_D", [](QWidget* p) { return new AccountWindow(p, WindowKind::kDebitoren); }},
      {"KONTOVERWALTUNG_K", [](QWidget* p) { return new AccountWindow(p, WindowKind::kKreditoren); }},
      {"KONTOVERWALTUNG_R", [](QWidget* p) { return new AccountWindow(p, WindowKind::kKostenstellen); }},
      {"SAKTONEU", [](QWidget* p) { return new AccountDialog(p, WindowKind::kSachkonten, {}, AccountOrder::kNumber, "8401"); }},
      {"SAKTOAEN", [](QWidget* p) { return SampleAccountDialog(p, WindowKind::kSachkonten, "8400"); }},
      {"DEBINEU", [](QWidget* p) { return new AccountDialog(p, WindowKind::kDebitoren, {}, AccountOrder::kName, "Neu"); }},
      {"DEBIAEN", [](QWidget* p) { return SampleAccountDialog(p, WindowKind::kDebitoren, "10000"); }},
      {"KREDNEU", [](QWidget* p) { return new AccountDialog(p, WindowKind::kKreditoren, {}); }},
      {"KREDAEN", [](QWidget* p) { return SampleAccountDialog(p, WindowKind::kKreditoren, "70000"); }},
      {"KOSTNEU", [](QWidget* p) { return new AccountDialog(p, WindowKind::kKostenstellen, {}); }},
      {"KOSTAEN", [](QWidget* p) { return SampleAccountDialog(p, WindowKind::kKostenstellen, "100"); }},
      {"KTONEU", [](QWidget* p) { return new QuickAccountDialog(p); }},
      {"KTOLOE", [](QWidget* p) { return new DeleteAccountsDialog(p); }},
      {"SOLLWERTE", [](QWidget* p) { return SampleBudgetDialog(p); }},
      {"SW_ENTWICKLUNG", [](QWidget* p) { return new BudgetDevelopmentDialog(p); }},
      {"BUCBAT", [](QWidget* p) { return BatchPostingDialogSample(p); }},
      {"BUCBATKG", [](QWidget* p) {
         // The same pattern as the kg variant of the posting dialog: kg is on only while the batch
         // posting dialog is constructed.
         CurrentSettings().kg = true;
         QDialog* d = BatchPostingDialogSample(p);
         // Like the posting entry, this resets kg to false, not to its earlier value.
         CurrentSettings().kg = false;
         return d;
       }},
      {"ABORTUEBER", [](QWidget* p) { return BatchRunProgressSample(p); }},
      {"IMPINFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kImport); }},
      {"EXPINFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kTransferExport); }},
      {"DATEVINFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kDatevExport); }},
      {"MAKINGJW", [](QWidget* p) { return ProgressSample(p, ProgressKind::kYearChange); }},
      {"JAHRWECH", [](QWidget* p) { return new YearChangeDialog(p); }},
      {"ARCHIV", [](QWidget* p) { return new ArchiveDialog(p, {"2022", "2023", "2024"}); }},
      {"REORGINFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kBalanceReorganisation); }},
      {"SKIMPINFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kVersion2Import); }},
      {"TQCOPY", [](QWidget* p) { return ProgressSample(p, ProgressKind::kCopy); }},
      {"AUSWAHL", [](QWidget* p) {
         // The chooser is set to open a single file with the text filter. The start directory is
         // passed separately below, so the choice itself names no folder.
         PathChoice choice{PathChoice::Mode::kOpenFile, "Importdatei auswählen", {PathFilter::kText}, "ImpExpPfad", {}};
         // In the sample data root, not in the home directory of whoever takes the pictures.
         return MakePathDialog(p, choice, QString::fromStdString(CurrentSettings().pfad + "/"));
       }},
      {"DATEVEXP", [](QWidget* p) { return new DatevExportDialog(p, false); }},
      {"DATEVEXP2", [](QWidget* p) { return new DatevExportDialog(p, true); }},
      {"DAKONTEN", [](QWidget* p) { return new DatevPartDialog(p, datev::KneKind::kAccounts, {}, "", false); }},
      {"DABUCH", [](QWidget* p) { return new DatevPartDialog(p, datev::KneKind::kPostings, {}, "", false); }},
      {"DAAUSWERT", [](QWidget* p) { return new DatevPartDialog(p, datev::KneKind::kEvaluations, {}, "", false); }},
      {"DATEVKSAL", [](QWidget* p) { return new DatevBalancesDialog(p); }},
      {"UMSATZSTATISTIK", [](QWidget* p) { return new SalesStatisticsDialog(p); }},
      {"KOSTENSTELLENLISTE", [](QWidget* p) { return new CostCentreListDialog(p); }},
      {"KOSTENSALDEN", [](QWidget* p) { return new CostBalancesDialog(p); }},
      {"KOJOU", [](QWidget* p) { return new CostJournalDialog(p); }},
      {"KOSTENAUFTEILUNG", [](QWidget* p) { return new CostAllocationDialog(p); }},
      {"KOSTENSTELLENWAHL", [](QWidget* p) { return new CostCentrePicker(p); }},
      {"GRAFIK_UMSATZ", [](QWidget* p) { return new ChartWindow(p, ChartDataOf(SampleSalesChart())); }},
      {"GRAFIK_KOSTEN", [](QWidget* p) { return new ChartWindow(p, ChartDataOf(SampleCostChart())); }},
      {"IDD_PFADEINGABE", [](QWidget* p) {
         // Not the home directory of whoever takes the pictures.
         installer::Existing existing{true, "/home/anna/.local/share/talvera", "/home/anna/talvera"};
         // The first field of Existing is true here and false in the entry that follows. The two
         // paths are the same in both, so the two pictures differ only in that flag.
         return new installer::TargetDialog(existing, {}, p);
       }},
      {"IDD_PFADEINGABE_REINST", [](QWidget* p) {
         // Same paths as the entry above, with the first field of Existing set to false.
         installer::Existing existing{false, "/home/anna/.local/share/talvera", "/home/anna/talvera"};
         return new installer::TargetDialog(existing, {}, p);
       }},
      {"IDD_KOPIEREN", [](QWidget* p) {
         // The empty copy table is static, so it outlives this lambda. Whatever the dialog keeps
         // of the table therefore stays valid after the lambda returns.
         static const installer::CopyTable kNothing;
         // The dialog is built from an empty table. The state shown in the picture comes only from
         // the two calls that follow.
         auto* d = new installer::CopyDialog(kNothing, {}, false, p);
         // Showing and Progress are called before the dialog is returned. The picture then shows a
         // copy in progress, at 42 on the progress display, instead of an idle dialog.
         d->Showing("/media/diskette/talvi_", "/home/anna/talvera/talvi");
         d->Progress(42);
         return d;
       }},
      {"OPDEB", [](QWidget* p) { return OpenItemCardSample(p); }},
      {"ABZUGKONTEN", [](QWidget* p) { return new DeductionAccountsDialog(p); }},
      {"OPLISTE", [](QWidget* p) { return new OpenItemListDialog(p); }},
      {"OPABGLEICH", [](QWidget* p) {
         // FillList is called right after construction, so the list is already filled when the
         // gallery shows the dialog.
         auto* d = new ItemReconciliationDialog(p);
         d->FillList();
         return d;
       }},
      {"MAHNEN", [](QWidget* p) { return new DunningDialog(p); }},
      {"OPNEU", [](QWidget* p) { return new OpenItemDialog(p, openitems::kDebitor, nullptr); }},
      {"MAHNKZ", [](QWidget* p) -> QDialog* {
         // The items are read from the open sample Mandant for debitors, with an empty filter
         // argument.
         std::vector<openitems::OpenItem> items;
         openitems::ReadOpenItems(openitems::kDebitor, {}, items);
         // When the sample Mandant has no debitor items, a default-constructed OpenItem is passed.
         // Otherwise the first item read is used. Either way the dialog always receives an item.
         return new DunningMarkDialog(p, openitems::kDebitor, items.empty() ? openitems::OpenItem{} : items.front());
       }},
      {"TQSICHERN", [](QWidget* p) { return new BackupDialog(p); }},
      {"TQHOLEN", [](QWidget* p) { return new RestoreDialog(p); }},
      {"REORGSALDEN", [](QWidget* p) { return new BalanceReorganisationDialog(p); }},
      {"DATIMP", [](QWidget* p) { return new DatimpDialog(p); }},
      {"DATEXP", [](QWidget* p) { return new DatexpDialog(p); }},
      {"KOSTEXPORT", [](QWidget* p) { return new KostexportDialog(p); }},
      {"FESTSCHR", [](QWidget* p) { return new FestschreibungDialog(p); }},
      {"MAKEUEBERW", [](QWidget* p) {
         // The account is the seven-character, space-padded form "   1200": three spaces before
         // four digits. This is the same form the snprintf with "%7d" produces in the payment
         // entries below. The amount is 466480 cents, that is 4664.80.
         payments::TransferPreset preset{"   1200", Money::FromCents(466480), {}, 2026};
         // Only the first purpose line is set below. The other lines of the entry keep their
         // default values.
         preset.entry.name1 = "Handel Nord GmbH";
         preset.entry.bankName1 = "Nordbank";
         preset.entry.name2 = "Großhandel Süd GmbH";
         preset.entry.bankCode2 = "37040044";
         preset.entry.account2 = "532013000";
         preset.entry.bankName2 = "Commerzbank";
         preset.entry.purpose[0] = "Rechnung ER2001";
         return new payments::TransferOrderDialog(p, preset);
       }},
      {"QIFIMPORT", [](QWidget* p) {
         // The sample Mandant keeps no bank records: two as the bank dialog stores them.
         std::vector<BankConnection> banks(2);
         // The account is copied into a fixed character array. "   1200" has seven characters plus
         // the terminating null, so the array needs room for at least eight.
         std::strcpy(banks[0].account, "   1200");
         banks[0].bankName = "Sparkasse Hamburg";
         banks[0].iban = "DE02 2005 0550 1234 5678 90";
         // The second bank uses the same padded seven-character form, "   1210".
         std::strcpy(banks[1].account, "   1210");
         banks[1].bankName = "Commerzbank";
         banks[1].iban = "DE89 3704 0044 0532 0130 00";
         // The last argument is false in this entry. The two banks are passed in the order built
         // above.
         auto* d = new QifImportDialog(p, banks, false);
         // The first bank row is selected and the path and file edits are filled in. The picture
         // therefore shows a ready-to-import state.
         d->List(qifimport::kBankList)->setCurrentRow(0);
         d->Edit(qifimport::kPath)->setText("/home/anna/bank");
         d->Edit(qifimport::kFile)->setText("maerz.qif");
         return d;
       }},
      {"BUCHUEBER", [](QWidget* p) {
         // A local helper that turns one line of arguments into an IncomingBooking. It is used for
         // the three sample bookings below.
         auto booking = [](const char* date, long long cents, const char* party, const char* purpose,
                           const char* number) {
           bankstatements::IncomingBooking b;
           // The chained assignment gives the value date the same string as the booking date.
           b.bookingDate = b.valueDate = date;
           // A positive amount is money received and a negative one is money paid out. For
           // example, 116620 cents comes in (1166.20) and -29750 goes out (297.50).
           b.amount = Money::FromCents(cents);
           b.counterpartyName = party;
           b.purpose = purpose;
           b.bankReference = number;
           return b;
         };
         // The third booking has an empty counterparty name. This shows how a booking without a
         // party looks in the list.
         std::vector<bankstatements::IncomingBooking> bookings = {
             booking("2026-03-05", 116620, "Becker Maschinenbau GmbH", "Rechnung RE-1001 abzgl. 2% Skonto", "B-0001"),
             booking("2026-03-10", -29750, "Stadtwerke Nord", "Abschlag Maerz", "B-0002"),
             booking("2026-03-31", -2250, "", "Kontofuehrungsentgelt", "B-0003")};
         // The flag list holds one value per booking, in the same order. Only the first booking
         // gets true.
         bankstatements::TakeOverList list(bookings, {true, false, false});
         // The list is moved into the dialog, so the local list is not used after this line.
         return new BookingTakeOverDialog(p, std::move(list), 0, nullptr);
       }},
      {"SKIMP", [](QWidget* p) {
         // The file edit, the debitor radio button and the address check box are set before
         // returning, so the picture shows a filled-in import.
         auto* d = new Version2ImportDialog(p);
         d->Edit(skimp::kFile)->setText("/home/anna/fibu20/DEBI.DBF");
         d->Radio(skimp::kDebitoren)->setChecked(true);
         d->Check(skimp::kAddresses)->setChecked(true);
         return d;
       }},
      {"UEBERWAEN", [](QWidget* p) {
         BankConnection bank;
         // "%7d" pads 1200 to seven characters, "   1200", matching the string form used in the
         // other entries. Passing sizeof bank.account keeps the write within the array.
         std::snprintf(bank.account, sizeof bank.account, "%7d", 1200);
         bank.bankName = "Nordbank";
         // The first order sets only the fields below. Its kind and exportId keep their default
         // values.
         payments::TransferOrder a;
         a.id = 1;
         a.name1 = "Handel Nord GmbH";
         a.name2 = "Großhandel Süd GmbH";
         a.purpose = {"Rechnung ER2001", "", ""};
         a.amount = Money::FromCents(466480);
         // The second order starts as a copy of the first. It keeps every field not changed below,
         // including name2.
         payments::TransferOrder b = a;
         b.id = 2;
         // Only the second order is a direct debit. It also has an exportId, so the list shows one
         // order of each kind and one with an export id.
         b.kind = payments::TransferKind::kDirectDebit;
         b.name1 = "Meier KG";
         b.purpose = {"Rechnung AR1042", "Kunde 10000", ""};
         // 11900 cents, that is 119.00.
         b.amount = Money::FromCents(11900);
         b.exportId = 206000001;
         return new payments::TransferOrdersDialog(p, {bank}, {a, b});
       }},
      {"UEBERWEXP", [](QWidget* p) {
         // The same single bank as in the transfer list entry. The export dialog receives it as a
         // one-element list.
         BankConnection bank;
         std::snprintf(bank.account, sizeof bank.account, "%7d", 1200);
         bank.bankName = "Nordbank";
         return new payments::TransferExportDialog(p, {bank});
       }},
      {"KETTEPRUEF", [](QWidget* p) { return ProgressSample(p, ProgressKind::kChainCheck); }},
      {"Z3EXPORT", [](QWidget* p) { return new Z3ExportDialog(p); }},
      {"Z3INFO", [](QWidget* p) { return ProgressSample(p, ProgressKind::kAuditExport); }},
      {"PROTOKOLL", [](QWidget* p) { return new ChangeLogDialog(p); }},
      {"ZAHLVORSCHLAG", [](QWidget* p) {
         // One bank in the same padded account form. Both proposed payments below are listed
         // against it.
         BankConnection bank;
         std::snprintf(bank.account, sizeof bank.account, "%7d", 1200);
         bank.bankName = "Nordbank";
         payments::ProposedPayment a;
         // Account numbers are padded to seven characters as well: two spaces before the five
         // digits.
         a.item.account = "  70000";
         a.item.voucherNo = "ER2001";
         a.item.dueDate = "300446";
         a.item.outstanding = Money::FromCents(119000);
         // The discount is 2380 cents, 2 % of the outstanding 119000.
         a.discount = Money::FromCents(2380);
         a.discountUntil = "100446";
         // The payment is the outstanding amount less the discount: 119000 - 2380 = 116620 cents.
         a.payment = Money::FromCents(116620);
         payments::ProposedPayment b;
         b.item.account = "  70010";
         b.item.voucherNo = "ER2007";
         b.item.dueDate = "150446";
         b.item.outstanding = Money::FromCents(45220);
         // The second item has no discount set, so it is paid in full: the payment equals its
         // outstanding 45220 cents.
         b.payment = b.item.outstanding;
         return new payments::PaymentProposalDialog(p, {bank}, {a, b});
       }},
      {"MANDAT", [](QWidget* p) {
         // The mandate is built by aggregate initialisation, so its fields follow the declaration
         // order of Mandate.
         payments::Mandate m{"M-2026-0017", "2026-01-02", payments::DebitScheme::kCore, true,
                             payments::MandateState::kUsed, "2026-11-02"};
         // The mandate is shown for account 10000, with the name passed as a separate argument.
         return new payments::MandateDialog(p, "10000", "Meier GmbH", m);
       }},
      {"DATEVEXTF", [](QWidget* p) { return new DatevExtfDialog(p); }},
  };
  // Every call returns a reference to the same static vector. Callers may keep the reference, but
  // they must not expect a fresh table.
  return entries;
}

}  // namespace talvera::gallery
