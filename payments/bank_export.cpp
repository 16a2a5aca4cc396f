/*
 * Runs one bank export for the screen and the command line and turns its outcome into the German
 * report. RunBankExport picks RunSepa or RunDta. Both fill an ExportRequest from the choice, hand
 * it to ExportOrders and build the report from the result, and a finished DTA export also writes
 * its cover sheets as a PDF beside the file. After either branch, the account's orders exported
 * more than the settings' number of days before the export day are removed. Dates travel as
 * YYYYMMDD text and are reshaped to ISO or display form only where a file or a sheet needs them.
 */
#include "payments/bank_export.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "accounts/bank_connections.h"
#include "core/layouts/fista.h"
#include "core/settings.h"
#include "core/today.h"
#include "payments/sepa_export.h"
#include "payments/transfer_reports.h"

namespace talvera::payments {
namespace {

// "20261213" becomes "2026-12-13".
std::string Iso(const std::string& yyyymmdd) {
  return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

// A refusal comes before any file is written; the report is the given reason, or the general
// sentence when the reason is empty.
ExportResult Refused(const std::string& why, std::string* report) {
  ExportResult result;
  result.outcome = ExportOutcome::kRefused;
  *report = ExportReport(result, why);
  return result;
}

// The display date "TT.MM.JJJJ" of a YYYYMMDD day.
std::string Shown(const std::string& yyyymmdd) {
  return yyyymmdd.substr(6, 2) + "." + yyyymmdd.substr(4, 2) + "." + yyyymmdd.substr(0, 4);
}

// The DTA header of the chosen bank account: its bank code and account
// number, the company's name and the day of the export (DDMMYY). False
// with the German reason when the records cannot be read or the account is
// no bank account.
bool DtaHeaderOf(const BankExportChoice& c, DtaHeader& header, std::string* why) {
  std::vector<BankConnection> banks;
  char fista[layouts::fista::kLayout.recordLength];
  // Both the bank records and the company record must be read before the search, and each failure
  // gives its own reason.
  if (!ListBankConnections(banks)) return *why = "Die Bankkonten können nicht gelesen werden.", false;
  if (!ReadCompanyRecord(fista)) return *why = "Die Firmenstammdaten können nicht gelesen werden.", false;
  for (const BankConnection& b : banks) {
    // The bank record's account is text and is compared by its leading number.
    if (std::strtol(b.account, nullptr, 10) != c.bankAccount) continue;
    // "20261213" gives "131226".
    const std::string ddmmyy = c.today.substr(6, 2) + c.today.substr(4, 2) + c.today.substr(2, 2);
    // No reference number is set, so the A record's reference field comes out as zeros and the
    // cover sheet shows none.
    header = DtaHeader{b.bankCode, b.bankAccount, layouts::GetText(fista, layouts::fista::kCompanyName), "", ddmmyy};
    return true;
  }
  *why = "Das Konto " + std::to_string(c.bankAccount) + " ist kein Bankkonto.";
  return false;
}

// The cover sheets of the orders an export marked with its id.
bool CoverSheetsOfExport(const BankExportChoice& c, const DtaHeader& header, const ExportResult& result,
                         std::vector<CoverSheet>& sheets) {
  // The orders are read back after the export, because only the export's id on them shows which
  // ones went into the file.
  const auto orders = ReadOrdersOf(c.bankAccount);
  if (!orders) return false;
  std::vector<TransferOrder> exported;
  for (const TransferOrder& o : *orders)
    if (o.exportId == result.exportId) exported.push_back(o);
  sheets = CoverSheetsOf(header, exported);
  return true;
}

// The cover sheets of the file just written, as a PDF beside it; the line
// of the report that says where, or why not. The file and its orders stand
// either way: the screen prints the sheets after the export as well.
std::string WriteCoverSheets(const BankExportChoice& c, const DtaHeader& header, const ExportResult& result) {
  std::vector<CoverSheet> sheets;
  if (!CoverSheetsOfExport(c, header, result, sheets)) return "Der Begleitzettel kann nicht erstellt werden.";
  const std::string path = CoverSheetPathOf(result.path);
  std::string why;
  // On failure, the writer's own reason stands in the report in place of the path.
  if (!WriteCoverSheetPdf(path, header, sheets, Shown(c.today), &why)) return why;
  return "Begleitzettel: " + path;
}

ExportResult RunSepa(const BankExportChoice& c, std::string* report) {
  SepaExportSetup setup;
  setup.bankAccount = c.bankAccount;
  setup.kind = c.directDebits ? TransferKind::kDirectDebit : TransferKind::kCreditTransfer;
  setup.targetDir = c.targetDir;
  setup.date = c.today;
  // Without a requested date the orders fall due on the export day itself.
  setup.requestedDate = Iso(c.requestedDate.empty() ? c.today : c.requestedDate);
  setup.createdAt = Iso(c.today) + "T00:00:00";
  std::string why;
  if (!SepaOwnSide(c.bankAccount, setup.own, setup.creditorId, &why)) return Refused(why, report);
  // The shared reason goes into the request and is read after ExportOrders, so whatever the
  // request stores there becomes the report's reason.
  auto reason = std::make_shared<std::string>();
  ExportRequest request = SepaExportRequest(setup, reason);
  request.progress = c.progress;
  request.fixedPath = c.fixedPath;
  const ExportResult result = ExportOrders(request);
  *report = ExportReport(result, *reason);
  return result;
}

ExportResult RunDta(const BankExportChoice& c, std::string* report) {
  // Austrian Mandanten are refused before any record is read.
  if (CurrentSettings().austria) return Refused("Österreichische Banken nehmen keine DTA-Dateien an.", report);
  DtaHeader header;
  std::string why;
  if (!DtaHeaderOf(c, header, &why)) return Refused(why, report);
  ExportRequest request = DtaExportRequest(c.bankAccount, header, c.targetDir, c.today, false);
  request.progress = c.progress;
  request.fixedPath = c.fixedPath;
  const ExportResult result = ExportOrders(request);
  *report = ExportReport(result, "");
  // Only a written file gets cover sheets; any other outcome keeps the report as ExportReport gave
  // it.
  if (result.outcome == ExportOutcome::kDone) *report += "\n" + WriteCoverSheets(c, header, result);
  return result;
}

}  // namespace

// Each failing step gives 0 rather than a message, so the caller simply prints nothing: a SEPA
// choice, an export that wrote nothing, unreadable records, or no orders marked.
int BuildCoverSheetsOfExport(const BankExportChoice& choice, const ExportResult& result) {
  DtaHeader header;
  std::string why;
  std::vector<CoverSheet> sheets;
  if (!choice.dta || result.outcome != ExportOutcome::kDone || !DtaHeaderOf(choice, header, &why) ||
      !CoverSheetsOfExport(choice, header, result, sheets) || sheets.empty())
    return 0;
  return BuildCoverSheetReport(header, sheets, Shown(choice.today));
}

std::string CoverSheetPathOf(const std::string& dtaPath) {
  const std::size_t dot = dtaPath.find_last_of('.');
  const std::size_t slash = dtaPath.find_last_of('/');
  // A dot counts as the extension only after the last slash. "/a/x.dta" becomes
  // "/a/x-Begleitzettel.pdf", while "/a.b/x" stays whole and becomes "/a.b/x-Begleitzettel.pdf".
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (extension ? dtaPath.substr(0, dot) : dtaPath) + "-Begleitzettel.pdf";
}

std::string CalendarDay(const std::string& typed) {
  int d = 0, m = 0, y = 0;
  char rest = 0;
  // Exactly three fields must match, so any trailing text fills %c and is turned down, and so are
  // years under 1000 such as "5.3.26". "5.3.2026" passes as d=5, m=3, y=2026.
  if (std::sscanf(typed.c_str(), "%2d.%2d.%4d%c", &d, &m, &y, &rest) != 3 || y < 1000) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  // "20260305" in that case; a negative day number turns the text down.
  return DayNumberOf(text) < 0 ? std::string() : std::string(text);
}

std::string TodayCalendarDay() {
  const Today& t = DayToday();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", t.y, t.m, t.d);
  return text;
}

std::string ExportReport(const ExportResult& result, const std::string& why) {
  switch (result.outcome) {
    case ExportOutcome::kDone:
      return result.path + "\n" + std::to_string(result.count) + " Aufträge exportiert.";
    case ExportOutcome::kNothingToExport: return "Es liegen keine offenen Aufträge dieser Art vor.";
    case ExportOutcome::kCannotRead: return "Die Überweisungen können nicht gelesen werden.";
    case ExportOutcome::kRefused: return why.empty() ? "Die Datei kann nicht erstellt werden." : why;
    case ExportOutcome::kCannotWrite: return "Die Datei kann im Zielverzeichnis nicht geschrieben werden.";
    case ExportOutcome::kStopped: return "Der Export wurde abgebrochen; es wurde keine Datei geschrieben.";
    case ExportOutcome::kCannotMark:
      return "Die Aufträge konnten nicht als exportiert vermerkt werden; es wurde keine Datei geschrieben.";
  }
  return {};
}

ExportResult RunBankExport(const BankExportChoice& choice, std::string* report) {
  const ExportResult result = choice.dta ? RunDta(choice, report) : RunSepa(choice, report);
  // Exported orders older than the settings' number of days go; 0 keeps them.
  const int days = CurrentSettings().ueberwTage;
  if (days <= 0) return result;
  // The cutoff is the export day's number less the days. The removal runs whatever the export's
  // outcome, even after a refusal.
  const auto removed = RemoveExportedBefore(choice.bankAccount, DayNumberOf(choice.today) - days);
  // Only a finished export reports the removed count.
  if (removed && *removed > 0 && result.outcome == ExportOutcome::kDone)
    *report += "\n" + std::to_string(*removed) + " exportierte Aufträge entfernt (älter als " + std::to_string(days) +
               " Tage).";
  return result;
}

}  // namespace talvera::payments
