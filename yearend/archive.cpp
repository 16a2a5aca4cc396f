#include "yearend/archive.h"

#include <cstdlib>
#include <filesystem>

#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {
namespace {

constexpr int kFirstYear = 1980;

// The files a year needs to be shown: the main files opening opens.
bool HasMainFiles(const std::string& year) {
  for (int slot : {kSlotSako, kSlotBube, kSlotKred, kSlotDebi, kSlotKore})
    if (!recman::FileExists(YearDirectory(year) + "/" + SlotFileName(slot) + ".btr")) return false;
  return true;
}

// Switches the working year to the archived one. A year that does not
// open ends the view, not the program: the seam that would close it is
// left out for the switch.
bool SwitchToArchiveYear(const std::string& year) {
  MainFilesSeams seams = CurrentMainFilesSeams();
  MainFilesSeams withoutClose = seams;
  withoutClose.requestProgramClose = nullptr;
  SetMainFilesSeams(withoutClose);
  bool ok = SwitchWorkingYear(year);
  SetMainFilesSeams(seams);
  return ok;
}

}  // namespace

std::vector<std::string> ArchivedYears() {
  const MandantValues& m = CurrentMandant();
  std::vector<std::string> years;
  for (const std::string& dir : MandantYearDirectories(m.number, kFirstYear, std::atoi(m.currentYear))) {
    std::string year = std::filesystem::path(dir).filename().string().substr(0, 4);
    if (year != m.currentYear && year != m.previousYear) years.push_back(year);
  }
  return years;
}

bool OpenArchiveYear(const std::string& year) {
  CloseAll();
  if (HasMainFiles(year)) {
    SetArchiveViewYear(year);
    if (SwitchToArchiveYear(year)) return true;
  }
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
