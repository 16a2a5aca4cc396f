// One export of a bank account's open orders as the screen and the command
// line start it: a SEPA file of the credit transfers or the direct debits,
// or a DTA file, with the Mandant's side read from the company master and
// the bank record. The outcome comes back with its German report.
#pragma once

#include <string>

#include "payments/transfer_export.h"

namespace talvera::payments {

struct BankExportChoice {
  long bankAccount = 0;
  bool dta = false;           // a DTA file instead of a SEPA file
  bool directDebits = false;  // SEPA: the direct debits instead of the transfers
  std::string targetDir;
  std::string fixedPath;      // the file's name chosen by a script; empty: a new one in targetDir
  std::string today;          // YYYYMMDD, the day of the export
  std::string requestedDate;  // YYYYMMDD, execution or collection date
  ProgressObserver* progress = nullptr;  // the export's steps, may be none
};

// YYYYMMDD of a typed date "TT.MM.JJJJ"; empty when it is no date.
std::string CalendarDay(const std::string& typed);
// YYYYMMDD of the program's today.
std::string TodayCalendarDay();

// The PDF of the cover sheets beside a DTA file: "<file>-Begleitzettel.pdf".
std::string CoverSheetPathOf(const std::string& dtaPath);

// Builds the cover sheets of the DTA file an export has just written into
// the report buffer (report kind 9), for the screen to print them beside
// the PDF; the number of lines, 0 when the export wrote no DTA file or the
// records cannot be read.
int BuildCoverSheetsOfExport(const BankExportChoice& choice, const ExportResult& result);

// The German report of an export: the file and its count, or why nothing
// was written (`why` is the reason a refused request gave).
std::string ExportReport(const ExportResult& result, const std::string& why);

// Runs the export (a DTA file gets its cover sheets as a PDF beside it)
// and then removes the bank account's orders exported
// longer ago than the settings' days; *report gets the German report.
ExportResult RunBankExport(const BankExportChoice& choice, std::string* report);

}  // namespace talvera::payments
