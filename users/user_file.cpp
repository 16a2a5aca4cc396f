/*
 * Reads and writes user records in the user file of a Mandant's current year through the record
 * store's kSlotUser slot. OpenUserFile must come first; the other functions work on whatever file
 * that slot holds until CloseUserFile. Records are found by two keys, the id and the name, and
 * converted to and from UserRecord by FromRecord and ToRecord. Insert, update and delete each run
 * in a StoreTransaction with their change-log entry, and each returns false before Commit when the
 * record write or the log entry fails.
 */
#include "users/user_file.h"

#include <cstdint>
#include <cstring>

#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/layouts/scramble.h"
#include "core/layouts/user.h"
#include "core/mandant/mandant_directory.h"
#include "core/message.h"
#include "core/change_log.h"
#include "core/message_numbers.h"
#include "core/record_store.h"

namespace talvera {
namespace {

namespace U = layouts::user;

// Key 0 of the slot is searched by id, key 1 by name.
const FileId kById = MakeFileId(kSlotUser, 0);
const FileId kByName = MakeFileId(kSlotUser, 1);

UserRecord FromRecord(const char* record) {
  UserRecord u;
  u.id = layouts::GetNumber(record, U::kId);
  u.name = layouts::GetText(record, U::kName);
  u.rights = static_cast<unsigned>(layouts::GetNumber(record, U::kRights));
  u.password = layouts::GetPassword(record, U::kPassword);
  return u;
}

// The id is not written: InsertUser reads it back after Insert, and UpdateUser keeps the one
// ReadById read. Only SetPassword's result is returned.
bool ToRecord(const UserRecord& u, char* record) {
  layouts::SetText(record, U::kName, u.name);
  layouts::SetNumber(record, U::kRights, static_cast<long>(u.rights));
  return layouts::SetPassword(record, U::kPassword, u.password);
}

bool ReadById(long id, char* record, bool& found) {
  // The id key is 32 bits wide, so the long is narrowed before the lookup.
  std::int32_t key = static_cast<std::int32_t>(id);
  return GetEqual(record, KeyValue(&key, sizeof key), found, kById);
}

}  // namespace

bool OpenUserFile(int mandant) {
  char master[layouts::fista::kLayout.recordLength];
  bool found = false;
  // The Mandant's master record gives the current year, which picks the directory of user.btr.
  if (!ReadMandantRecord(mandant, master, found)) return false;
  if (!found) {
    ShowMessage(80);
    return false;
  }
  std::string year = layouts::GetText(master, layouts::fista::kCurrentYear);
  return OpenPath(MandantYearDirectory(year, mandant) + "/user.btr", kSlotUser);
}

void CloseUserFile() { CloseSlot(kSlotUser); }

bool ListUsers(std::vector<UserRecord>& out) {
  // out is cleared first, so a failing read leaves only the users read so far; the order is that
  // of the name key.
  out.clear();
  char record[U::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(record, found, kByName);
  while (ok && found) {
    out.push_back(FromRecord(record));
    ok = GetNextFound(record, found, kByName);
  }
  return ok;
}

bool FindUser(const std::string& name, UserRecord& out, bool& found) {
  // A zero-filled record with only the name set serves as the key; the lookup compares the name
  // field's full width.
  char record[U::kLayout.recordLength] = {};
  layouts::SetText(record, U::kName, name);
  if (!GetEqual(record, KeyValue(layouts::FieldBytes(record, U::kName), U::kName.width), found,
                kByName))
    return false;
  if (found) out = FromRecord(record);
  return true;
}

bool UserFileEmpty(bool& empty) {
  // A negative count marks a failure; empty only means something when true is returned.
  long count = RecordCount(kSlotUser);
  empty = count == 0;
  return count >= 0;
}

bool InsertUser(UserRecord& user) {
  // The user and the log's entry of it are stored together or not at all.
  StoreTransaction transaction;
  char record[U::kLayout.recordLength];
  // The record starts from the layout's initial values before the user is filled in.
  layouts::InitRecord(U::kLayout, record);
  if (!transaction.began() || !ToRecord(user, record)) return false;
  if (!Insert(record, kById) || !LogChange({"Benutzer", user.name, "", DescribeRecordFields(U::kLayout, record)}) ||
      !transaction.Commit())
    return false;
  user.id = layouts::GetNumber(record, U::kId);
  return true;
}

bool UpdateUser(const UserRecord& user) {
  StoreTransaction transaction;
  char record[U::kLayout.recordLength];
  bool found = false;
  if (!transaction.began() || !ReadById(user.id, record, found)) return false;
  if (!found) {
    ShowMessage(msg::kChangedElsewhere);
    return false;
  }
  // The record before the change lets the log name only the fields that differ.
  char before[U::kLayout.recordLength];
  std::memcpy(before, record, sizeof before);
  if (!ToRecord(user, record) || !Update(record, kById)) return false;
  ChangeEntry entry{"Benutzer", user.name, "", ""};
  DescribeRecordChange(U::kLayout, before, record, entry.before, entry.after);
  // When no field differs no log entry is written, yet the transaction still commits.
  return (entry.before.empty() && entry.after.empty() ? true : LogChange(entry)) && transaction.Commit();
}

bool DeleteUser(long id) {
  StoreTransaction transaction;
  char record[U::kLayout.recordLength];
  bool found = false;
  if (!transaction.began() || !ReadById(id, record, found)) return false;
  if (!found) {
    ShowMessage(msg::kChangedElsewhere);
    return false;
  }
  // Delete removes the slot's current record, the one ReadById just read; the log keeps its fields
  // as the before side.
  return Delete(kSlotUser) &&
         LogChange({"Benutzer", layouts::GetText(record, U::kName), DescribeRecordFields(U::kLayout, record), ""}) &&
         transaction.Commit();
}

}  // namespace talvera
