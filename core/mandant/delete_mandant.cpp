/*
 * Deletes a Mandant, or gets permission before an archive replaces its books. Both paths read the
 * master record, ask the user, and then call MayDelete. MayDelete runs the login seam with
 * administrator flags and, when the record's password flag is 1, asks for the stored password.
 * DeleteMandant closes all open files when the Mandant being deleted is the current one. It then
 * removes the master record in a transaction, and after that every year directory. A directory
 * left behind gives message 97 but still returns true.
 */
#include "core/mandant/delete_mandant.h"

#include <string>

#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/layouts/scramble.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_seams.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

bool MayDelete(int number, const char* record) {
  const MandantSeams& seams = CurrentMandantSeams();
  int flags = kLoginAdministratorOnly | kLoginAlwaysAsk | kLoginPassWhenNoUsers;
  // Without a login seam installed, this step lets the user through.
  if (seams.login && !seams.login(number, flags)) return false;
  // The password is asked only when the flag is exactly 1 and a confirm seam is installed.
  if (layouts::GetNumber(record, F::kPasswordOn) != 1 || !seams.confirmPassword) return true;
  return seams.confirmPassword(layouts::GetPassword(record, F::kAccessPassword));
}

bool DeleteMasterRecord(int number) {
  bool ok = false;
  {
    StoreTransaction transaction;
    char record[F::kLayout.recordLength];
    bool found = false;
    ok = transaction.began() && OpenSlot(kSlotFista) && ReadMandantRecord(number, record, found);
    // The message appears only when the read worked but found no record.
    if (ok && !found) ShowMessage(msg::kMandantNotInitialised);
    ok = ok && found && Delete(kSlotFista) && transaction.Commit();
  }
  CloseSlot(kSlotFista);
  return ok;
}

// Every record file through the record manager, then the directory itself.
bool RemoveYearDirectory(const std::string& dir) {
  bool ok = true;
  for (const std::string& file : recman::ListFiles(dir))
    ok = recman::DeleteFile(dir + "/" + file) == recman::kOk && ok;
  // Removing the directory is tried even when a file could not be deleted.
  return recman::RemoveDirectory(dir) == recman::kOk && ok;
}

std::string Trimmed(std::string text) {
  // For an all-space text, find_last_not_of gives npos and npos + 1 is 0, so everything is erased
  // and the second erase does nothing.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

bool MayReplaceMandant(int number) {
  char record[F::kLayout.recordLength];
  bool found = false;
  if (!ReadMandantRecord(number, record, found)) return false;
  if (!found) return true;
  std::string current = Trimmed(layouts::GetText(record, F::kCurrentYear));
  std::string previous = Trimmed(layouts::GetText(record, F::kPreviousYear));
  // Both years are joined with " und "; only the current year is used when no previous year is
  // stored.
  std::string years = previous.empty() ? current : previous + " und " + current;
  return ShowMessage(msg::kAskReplaceYear, 0, years) && MayDelete(number, record);
}

bool DeleteMandant(int number) {
  if (!ShowMessage(msg::kAskDeleteMandant)) return false;
  char record[F::kLayout.recordLength];
  bool found = false;
  if (!ReadMandantRecord(number, record, found)) return false;
  if (!found) {
    ShowMessage(msg::kMandantNotInitialised);
    return false;
  }
  if (!MayDelete(number, record)) return false;
  // Closes the open files before the record and directories go.
  if (number == CurrentMandant().number) CloseAll();
  if (!DeleteMasterRecord(number)) return false;
  bool complete = true;
  for (const std::string& dir : MandantYearDirectories(number))
    complete = RemoveYearDirectory(dir) && complete;
  if (!complete) ShowMessage(msg::kMandantNotAllDeleted);
  return true;
}

}  // namespace talvera
