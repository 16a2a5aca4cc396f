/*
 * Holds one process-wide shell state and derives the window title and the command context from it.
 * It also maps command ids to help contexts and runs the start checks that must pass before the
 * main window opens. PrepareStart reads the settings first because the data root comes from them.
 * Only then does it start the record manager and check the free disk space on that root.
 */
#include "shell/shell_state.h"

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"

namespace talvera {
namespace {
constexpr long long kMinimumFreeKilobytes = 1000;
}  // namespace

ShellState& CurrentShell() {
  static ShellState state;
  return state;
}

std::string WindowTitle(const ShellState& s) {
  std::string title = kProductName;
  // Mandant 0 means none is chosen: the title is the product name alone.
  if (s.currentMandant == 0) return title;
  return title + " - " + s.userName + " - " + s.firmName + " ( " + FiscalYearLabel(s.fiscalYear.c_str()) +
         " )";
}

CommandContext ContextOf(const ShellState& s) {
  CommandContext c;
  c.postingDialogOpen = s.postingDialogOpen;
  c.archiveOpen = s.archiveOpen;
  c.evaluationsUnlocked = s.evaluationsUnlocked;
  c.reportShown = s.reportKind != 0;
  c.rights = s.rights;
  return c;
}

bool HelpContextOf(int id, long& context) {
  switch (id) {
    // These ids have no help topic; returning false leaves `context` untouched.
    case 3071: case 3081: case 3099: case 3047: case 3032: case 2082: case 2084: case 57666:
    case 57667:
      return false;
    case 3051: context = 4001; return true;
    // These five commands share the help topic of 3059.
    case 3059: case 3060: case 3061: case 3064: case 3065: context = 3059; return true;
    default: context = id; return true;
  }
}

bool PrepareStart() {
  ProfileWriteString(TalviIniPath(), kTalviSection, "DBFehler", "");
  ReadSettings();
  std::string root = CurrentSettings().pfad;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty()) {
    ShowMessage(msg::kNotInstalled);
    return false;
  }
  SetDataRoot(root);
  if (!StartRecordManager()) {
    ShowMessage(msg::kDatabaseNotInitialised, 0, SettingsDirectory());
    return false;
  }
  if (FreeDiskKilobytes(root) < kMinimumFreeKilobytes) {
    ShowMessage(msg::kDiskBelow1MB);
    return false;
  }
  return true;
}

}  // namespace talvera
