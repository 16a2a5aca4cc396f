/*
 * Keeps the Mandant's posting lock moving only one way. A new date is compared with the stored
 * one, written to the settings file first and only then to the in-memory settings.
 */
#include "tax/ustva_lock.h"

#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/profile.h"
#include "core/settings.h"

namespace talvera {

bool PostingLockWouldMove(const char* lockDate) {
  return CompareDates(lockDate, CurrentMandantSettings().buchungssperre.c_str());
}

bool AdvancePostingLock(const char* lockDate) {
  std::string error;
  return PostingLockWouldMove(lockDate) && SetPostingLock(lockDate, error);
}

bool SetPostingLock(const char* lockDate, std::string& error) {
  // A date that would not move the lock counts as success with nothing written. The in-memory
  // value changes only after the write has succeeded.
  if (!PostingLockWouldMove(lockDate)) return true;
  if (!WriteSetting(MandantKey(keys::kBuchungssperre, CurrentMandant().number), lockDate)) {
    char shown[11] = "";
    FormatDate(lockDate, shown, true);
    error = std::string("Die Buchungssperre bis ") + shown + " kann nicht in " + TalviIniPath() +
            " gespeichert werden.";
    return false;
  }
  CurrentMandantSettings().buchungssperre = lockDate;
  return true;
}

}  // namespace talvera
