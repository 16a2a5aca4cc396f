// Posting a booking file: every booking goes through the checks of the
// entry dialog first; only a file without a refusal is posted, all of it
// in one record-store transaction, so that the books take the whole file
// or nothing of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/booking.h"
#include "tools/cli/booking_csv.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

// Why a line was not taken: line number, column and message (German).
struct Refusal {
  int lineNumber = 0;
  std::string field;
  std::string text;
};
// "Zeile 7, Feld Soll: Das angegebene Sollkonto existiert nicht."
std::string RefusalText(const Refusal& refusal);

// Turns one booking of the file into the Booking the engine posts,
// through the entry checks. False with the refusal.
bool CheckCsvBooking(const CsvBooking& booking, CliPresenter& presenter, Booking& checked, Refusal& refusal);

struct PostingRun {
  long bookings = 0;
  long lines = 0;
  std::vector<Refusal> refusals;  // with a file error as its last entry
  std::vector<std::string> warnings;  // bookings that look posted before; a file cut short
  bool endedWithoutLineEnd = false;
  bool posted = false;
};

struct PostingOptions {
  bool dryRun = false;  // check only
  bool again = false;   // post a file that was posted before
};

// Reads the file once, in one transaction, and checks every booking, that
// the open items it makes have their deduction accounts, and that the file
// was not posted before (unless `again`); unless `dryRun`, each booking is
// posted as soon as it passed while no refusal has come up. Without a
// refusal the transaction is committed with the file's content hash;
// otherwise nothing of the file stays. The bookings are not kept, so a file
// of any length needs little memory. `progress` hears (bookings read,
// share of the file read in thousandths).
PostingRun PostBookingFile(const std::string& path, const PostingOptions& options, CliPresenter& presenter,
                           const std::function<void(long, int)>& progress);

}  // namespace talvera::cli
