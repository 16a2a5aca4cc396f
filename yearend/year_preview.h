// What a year change of the open Mandant would do, and whether it would be
// refused, read from its current year without changing anything: the year
// change checks with it before it writes, the dialog shows it, and
// `talvi-cli jahreswechsel --dry-run` prints it.
#pragma once

#include <string>
#include <vector>

namespace talvera {

// The carry-forward postings all fall on day 1 of period 1, whose running
// number in the journal key has four digits.
inline constexpr long kCarryForwardDayLimit = 10000;
// Free space the year change wants on the data drive at the least (message 12).
inline constexpr long long kYearChangeMinimumKilobytes = 2000;

// A batch that still holds bookings, or the bookings a posting dialog left
// pending (recovery records). They stay where they are: after the change
// their dates lie in the previous year, which can still be posted to.
struct PendingBatch {
  int number = 0;     // batch number; negative for recovery records
  std::string name;   // UTF-8
  long bookings = 0;
};

struct YearChangePreview {
  std::string oldYear, newYear;  // "2026" becomes the previous year, "2027" the current one
  std::string archivedYear;      // the previous year that becomes an archive year; "" for none
  std::string newDirectory;
  long accounts = 0;             // Sachkonten built anew
  long carryForwardPostings = 0; // journal records on day 1 of period 1 of the new year
  long personalAccounts = 0, personalOpenings = 0;
  long costCentres = 0;
  long long resultCents = 0;     // the year's result onto the carry-forward account: profit > 0
  std::vector<std::string> copiedFiles, movedFiles;
  std::vector<PendingBatch> pending;
  long long neededKilobytes = 0, freeKilobytes = 0;
  // The message that refuses the change (728, 790, 792, 8, 12, 11), 0 for
  // none, and the text its placeholder takes.
  int refusal = 0;
  std::string refusalArgument;
};

// Reads the current year of the open Mandant. False when the store failed
// (it has reported it).
bool PreviewYearChange(YearChangePreview& out);
// Shows the message of a refusal.
void ShowYearChangeRefusal(const YearChangePreview& preview);
// One line per pending batch, for message 930 and the command line.
std::string PendingBatchLines(const std::vector<PendingBatch>& pending);

}  // namespace talvera
