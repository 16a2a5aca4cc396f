// Reading the stored transfer orders and exporting them to a file for the
// bank without losing one: every export gets a file name of its own (bank
// account, date, running number), is written under a temporary name, synced
// and renamed, and only then are its orders marked with the export's id, in
// one transaction. A crash between the two leaves the orders unmarked (they
// can be exported again), never a marked order without its file. Exported
// orders stay in the file until the user removes them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/progress.h"
#include "payments/dta_file.h"
#include "payments/transfer_order.h"

namespace talvera::payments {

// The orders of one bank account (general-ledger account number) in key
// order; nothing when the file cannot be read (the record store has said so).
std::optional<std::vector<TransferOrder>> ReadOrdersOf(long bankAccount);

// Days since 1.1.1970 of a date "YYYYMMDD"; -1 for a text that is no date.
long DayNumberOf(const std::string& yyyymmdd);

// The id an export gets: its day and running number of that day.
inline long ExportIdOf(long dayNumber, int runningNo) { return dayNumber * 10000 + runningNo; }

struct ExportRequest {
  long bankAccount = 0;
  std::string targetDir;
  std::string kindName;   // part of the file name: "DTAUS", "SEPA-Ueberweisungen", ...
  std::string extension;  // ".xml", or empty
  std::string date;       // YYYYMMDD, the day of the export
  // The file's name as the caller chose it (a script's); empty: a new name
  // in targetDir. A file already there is never replaced.
  std::string fixedPath;
  // Which of the bank account's orders go into the file; unexported ones of
  // the right kind, or those of an earlier export to repeat it.
  std::function<bool(const TransferOrder&)> select;
  // The file's bytes for the selected orders; nothing when they cannot be
  // written (the caller has said why).
  std::function<std::optional<std::string>(const std::vector<TransferOrder>&)> content;
  // What else changes with the marking, in its transaction (a mandate's
  // sequence state); may be empty.
  std::function<bool()> alsoInTransaction;
  // Follows the steps: reading, writing the file, marking the orders. The
  // user may stop before the file is written, not after: a written file is
  // always followed by the marking of its orders.
  ProgressObserver* progress = nullptr;
};

enum class ExportOutcome { kDone, kNothingToExport, kCannotRead, kRefused, kCannotWrite, kCannotMark, kStopped };

struct ExportResult {
  ExportOutcome outcome = ExportOutcome::kCannotRead;
  std::string path;  // the file written
  long exportId = 0;
  std::size_t count = 0;
};

// "<dir>/<kind>-<bank account>-<date>-<n><extension>".
std::string ExportFileName(const ExportRequest& request, int runningNo);

ExportResult ExportOrders(const ExportRequest& request);

// The export of a bank account's orders not yet exported as a DTA file
// ("DTAUS-..."), credit transfers first. Austrian banks never took DTA
// files: in Austrian mode the request is refused (kRefused) and the orders
// go out as SEPA files only.
ExportRequest DtaExportRequest(long bankAccount, const DtaHeader& header, const std::string& targetDir,
                               const std::string& date, bool austrian);

// Removes the orders of the bank account exported before `beforeDay` (the
// settings' number of days); the count removed, nothing on failure.
std::optional<std::size_t> RemoveExportedBefore(long bankAccount, long beforeDay);

// Removes the bank account's orders with the given ids, exported or not,
// with their details, all or none; the count removed, nothing on failure.
std::optional<std::size_t> RemoveOrders(long bankAccount, const std::vector<long>& ids);

}  // namespace talvera::payments
