/*
 * Switches the open Mandant between its current years and a read-only archived year. ArchivedYears
 * lists the year directories older than the open years. OpenArchiveYear closes every file and
 * reopens on the archived year; if that fails, it falls back to the current year. CloseArchiveYear
 * clears the view year and reopens the current and previous years.
 */
#include "yearend/archive.h"

#include <cstdlib>
#include <filesystem>

#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"

namespace talvera {
namespace {

constexpr int kFirstYear = 1980;

}  // namespace

std::vector<std::string> ArchivedYears() {
  const MandantValues& m = CurrentMandant();
  std::vector<std::string> years;
  for (const std::string& dir : MandantYearDirectories(m.number, kFirstYear, std::atoi(m.currentYear))) {
    // The year is the first four characters of the directory name.
    std::string year = std::filesystem::path(dir).filename().string().substr(0, 4);
    if (year != m.currentYear && year != m.previousYear) years.push_back(year);
  }
  return years;
}

bool OpenArchiveYear(const std::string& year) {
  CloseAll();
  if (YearHasMainFiles(year)) {
    SetArchiveViewYear(year);
    if (SwitchWorkingYearForReading(year)) return true;
  }
  // From here on, the view mode is cleared and the current Mandant's years are reopened.
  ShowMessage(msg::kArchiveUnreadable);
  SetArchiveViewYear("");
  SetFiscalYears(CurrentMandant().currentYear, CurrentMandant().previousYear);
  OpenMainFiles();
  return false;
}

bool CloseArchiveYear() {
  SetArchiveViewYear("");
  CloseAll();
  SetFiscalYears(CurrentMandant().currentYear, CurrentMandant().previousYear);
  return OpenMainFiles();
}

}  // namespace talvera
