/*
 * Keeps one state block per file slot and sends every record-manager request through it. Call
 * copies an optional key into the slot's key buffer and passes the slot's position block and
 * record length, so each file's cursor lives here between calls. OpenSlot builds a path from the
 * data root, the Mandant suffix and the fiscal years. Many reads and writes open a closed slot
 * themselves, either keeping it open or closing it again through OpenForCall. Transaction keeps a
 * nesting depth over the manager's single transaction, and while that depth is above zero
 * CloseSlot leaves files open. Unexpected statuses go to ReportDatabaseStatus.
 */
#include "core/record_store.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/profile.h"
#include "recman/recman.h"

namespace talvera {
namespace {

// State passed to the record manager on every call for one slot. position is zeroed before an open
// and after a close. key holds the last key sent or left by the manager; its extra byte lies
// beyond what Call copies in, so it stays zero. recordLength is the default buffer length.
struct SlotState {
  bool open = false;
  unsigned char position[recman::kPositionBlockSize] = {};
  char key[kKeyBufferSize + 1] = {};
  int recordLength = 0;
};

struct FileInfo {
  const char* name;
  int recordLength;
};

// Name and record length of every slot (slot 5, free in the old numbering,
// holds the side file of posted booking files); the scratch
// slot takes its length from the file it opens.
constexpr FileInfo kFiles[kSlotCount] = {
    {"sako", 733},     {"bube", 211},  {"kred", 956},    {"debi", 956},   {"steke", 34},
    {"budatei", 256},  {"fista", 998}, {"guvauf", 64},   {"bilaktau", 64}, {"bilpasau", 64},
    {"kore", 493},     {"bat", 1327},  {"bank", 64},     {"ueberw", 256}, {"opkred", 299},
    {"opdebi", 299},   {"stapel", 64}, {"kurse", 58},    {"butext", 64},  {"buscha", 181},
    {"user", 128},     {"sako", 733},  {"", 0},          {"bankiban", 64}, {"buhash", 80},
    {"protokol", 384},
    {"ueberwsp", 128}, {"mandat", 128}, {"bunutzer", 40},
};

constexpr int kStatBufferSize = 16 + 16 * 119;  // file part and every key segment

// Indexed by slot number and zero-initialised, so every slot starts closed.
SlotState g_slots[kSlotCount];
std::string g_dataRoot;
std::string g_mandantSuffix;
// current and previous are set together by SetFiscalYears. working starts as current and is moved
// only by SetFiscalYears and SwitchWorkingYear.
std::string g_currentYear, g_previousYear, g_workingYear;
// Nesting depth of Transaction; only the outermost begin and end, aborts, and restarts after an
// inner abort reach the manager.
int g_depth = 0;
// Raised on every transaction request to the manager, failed ones included, so TransactionSerial
// changes with each begin, end or abort.
std::uint64_t g_transactionSerial = 0;
std::vector<bool (*)()> g_beforeCommit;
// An inner transaction was taken back: the outer one can no longer commit.
// Its writes since then go into a transaction of their own that its end
// takes back too, so the outer change is all or nothing and says so.
bool g_doomed = false;
// Set only when OpenMainFiles gets through every step; CloseAll clears it.
bool g_mainFilesOpen = false;
int g_lastStatus = 0;
MainFilesSeams g_seams;

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

// The one call into the record manager for a slot.
int Call(int slot, int op, void* record, int keyNumber, const KeyValue* key = nullptr,
         int bufferLength = -1) {
  SlotState& s = g_slots[slot];
  if (key) {
    // The key buffer is overwritten only when a key is given; otherwise the key left by the
    // previous call on this slot goes along unchanged.
    std::memcpy(s.key, key->bytes, kKeyBufferSize);
  }
  uint32_t length = static_cast<uint32_t>(bufferLength >= 0 ? bufferLength : s.recordLength);
  int status = recman::Call(static_cast<uint16_t>(op), s.position, record, &length, s.key,
                            recman::kMaxKeyLength, static_cast<int8_t>(keyNumber));
  g_lastStatus = status;
  return status;
}

// The open request carries the path in the key argument. The position block is zeroed first, so
// the manager starts from a fresh block.
int OpenFile(int slot, const std::string& path) {
  SlotState& s = g_slots[slot];
  char name[4096];
  // The path is copied into a writable local buffer; snprintf cuts it at 4095 characters.
  std::snprintf(name, sizeof name, "%s", path.c_str());
  uint32_t length = 0;
  std::memset(s.position, 0, sizeof s.position);
  int status = recman::Call(recman::kOpen, s.position, nullptr, &length, name,
                            recman::kMaxKeyLength, 0);
  g_lastStatus = status;
  return status;
}

// The manager's answer is ignored: the slot is marked closed and its block zeroed in any case, so
// a failed open can use this to reset the slot.
void CloseFile(int slot) {
  SlotState& s = g_slots[slot];
  uint32_t length = 0;
  recman::Call(recman::kClose, s.position, nullptr, &length, s.key, recman::kMaxKeyLength, 0);
  std::memset(s.position, 0, sizeof s.position);
  s.open = false;
}

// Opens a slot for the length of one call and closes it again afterwards.
class OpenForCall {
 public:
  // opened_ records whether this object had to open the slot. Only then does the destructor close
  // it, and only if the open succeeded; inside a transaction CloseSlot still leaves the file open.
  explicit OpenForCall(int slot) : slot_(slot), opened_(!g_slots[slot].open) {
    ok_ = !opened_ || OpenSlot(slot);
  }
  ~OpenForCall() {
    if (opened_ && ok_) CloseSlot(slot_);
  }
  bool ok() const { return ok_; }

 private:
  int slot_;
  bool opened_;
  bool ok_;
};

// Reads with the "end of file is no error" rule; found tells whether a record came.
bool Read(int op, void* record, const KeyValue* key, bool& found, FileId id, bool reportEnd) {
  // FileId 59 gives slot 59 % 29 = 1 (bube) and key 59 / 29 = 2. found is set only for kOk. End of
  // file succeeds unless reportEnd is set, in which case it fails without a message; any other
  // status is reported.
  int slot = SlotOf(id);
  int status = Call(slot, op, record, KeyOf(id), key);
  found = status == recman::kOk;
  if (status == recman::kOk) return true;
  if (status == recman::kEndOfFile) return !reportEnd;
  ReportDatabaseStatus(status);
  return false;
}

// Keyed and positioning reads that open the file when needed and leave it open.
bool ReadOpening(int op, void* record, const KeyValue* key, bool& found, FileId id,
                 bool endIsSuccess) {
  int slot = SlotOf(id);
  // A closed slot is opened and left open, so a following GetNext, which never opens, still finds
  // the position.
  if (!ValidSlot(slot) || (!g_slots[slot].open && !OpenSlot(slot))) return false;
  bool ok = Read(op, record, key, found, id, !endIsSuccess);
  // Without endIsSuccess, end of file fails quietly and so does any read that returns no record.
  // With it, end of file returns true and the caller checks found.
  return endIsSuccess ? ok : ok && found;
}

// Reads that act on the position the caller established; never open.
bool ReadPositioned(int op, void* record, bool& found, FileId id, bool endIsSuccess) {
  int slot = SlotOf(id);
  found = false;
  if (!ValidSlot(slot)) return false;
  // Positioned reads need the position of an earlier read, so a closed slot is an error.
  if (!g_slots[slot].open) {
    ReportDatabaseStatus(recman::kFileNotOpen);
    return false;
  }
  bool ok = Read(op, record, nullptr, found, id, !endIsSuccess);
  return endIsSuccess ? ok : ok && found;
}

}  // namespace

KeyValue::KeyValue(const void* data, int n) {
  // Copies at most 36 bytes and leaves the rest of the zero fill, so a 10-byte field gives those
  // 10 bytes followed by 26 zeros.
  std::memcpy(bytes, data, n < kKeyBufferSize ? n : kKeyBufferSize);
}

// Invalid slots get an empty name rather than an out-of-range table access.
const char* SlotFileName(int slot) { return ValidSlot(slot) ? kFiles[slot].name : ""; }

// ---- Directories -------------------------------------------------------

void SetDataRoot(const std::string& root) {
  // Trailing slashes are stripped, but a lone "/" stays: "/data//" becomes "/data".
  g_dataRoot = root;
  while (g_dataRoot.size() > 1 && g_dataRoot.back() == '/') g_dataRoot.pop_back();
}
const std::string& DataRoot() { return g_dataRoot; }

// Mandant 1 (or lower) has no suffix. Mandant 3 gives "2", so its year 1996 lives in <root>/19962.
std::string MandantSuffixOf(int number) { return number <= 1 ? "" : std::to_string(number - 1); }
void SetMandantNumber(int number) { g_mandantSuffix = MandantSuffixOf(number); }
const std::string& MandantSuffix() { return g_mandantSuffix; }

// The working year goes back to current even if it had been switched; open files are not closed
// here.
void SetFiscalYears(const std::string& current, const std::string& previous) {
  g_currentYear = current;
  g_previousYear = previous;
  g_workingYear = current;
  // The date functions read the open years from the Mandant values.
  MandantValues& m = CurrentMandant();
  // snprintf truncates each year to the size of the Mandant field.
  std::snprintf(m.currentYear, sizeof m.currentYear, "%s", current.c_str());
  std::snprintf(m.previousYear, sizeof m.previousYear, "%s", previous.c_str());
}
const std::string& WorkingYear() { return g_workingYear; }

std::string YearDirectory(const std::string& year) {
  return g_dataRoot + "/" + year + g_mandantSuffix;
}

// Slots are tested in this order. fista lies in the data root, previous-year sako in the previous
// year's directory, buhash and bunutzer in the working year, and bat, every slot after it, and
// budatei in the current year. All the rest go to the working year. Because buhash (24) and
// bunutzer (28) lie above bat (11), they must be tested first. Example: current 1996, working
// 1995, no suffix gives <root>/1996/bat.btr but <root>/1995/sako.btr.
std::string SlotPath(int slot) {
  // The scratch slot has an empty name and so no path; only OpenPath fills it.
  if (!ValidSlot(slot) || kFiles[slot].name[0] == '\0') return {};
  std::string file = std::string(kFiles[slot].name) + ".btr";
  if (slot == kSlotFista) return g_dataRoot + "/" + file;
  if (slot == kSlotSakoPrevious) return YearDirectory(g_previousYear) + "/" + file;
  if (slot == kSlotBuhash || slot == kSlotBunutzer) return YearDirectory(g_workingYear) + "/" + file;
  if (slot >= kSlotBat || slot == kSlotBudatei) return YearDirectory(g_currentYear) + "/" + file;
  return YearDirectory(g_workingYear) + "/" + file;
}

// ---- Opening and closing -----------------------------------------------

bool IsSlotOpen(int slot) { return ValidSlot(slot) && g_slots[slot].open; }
bool MainFilesOpen() { return g_mainFilesOpen; }

// A slot that is already open counts as success without reopening. On failure, a missing fista
// gets its own message, every other status goes to the generic report, and CloseFile resets the
// slot.
bool OpenSlot(int slot) {
  if (!ValidSlot(slot)) return false;
  SlotState& s = g_slots[slot];
  if (s.open) return true;
  std::string path = SlotPath(slot);
  if (path.empty()) return false;
  s.recordLength = kFiles[slot].recordLength;
  int status = OpenFile(slot, path);
  if (status == recman::kOk) {
    s.open = true;
    return true;
  }
  if (slot == kSlotFista && status == recman::kFileNotFound) {
    ShowMessage(516);
  } else {
    ReportDatabaseStatus(status);
  }
  CloseFile(slot);
  return false;
}

// Opens any file in a slot and takes the record length from the file's statistics, since the table
// gives the scratch slot 0.
bool OpenPath(const std::string& path, int slot) {
  if (!ValidSlot(slot)) return false;
  SlotState& s = g_slots[slot];
  // Even inside a transaction the slot's previous file is closed: its
  // position block is about to be replaced.
  if (s.open) CloseFile(slot);
  int status = OpenFile(slot, path);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    CloseFile(slot);
    return false;
  }
  s.open = true;
  unsigned char stat[kStatBufferSize] = {};
  // The stat request uses the local buffer's size, because recordLength still belongs to the
  // slot's previous file.
  status = Call(slot, recman::kStat, stat, 0, nullptr, sizeof stat);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    CloseFile(slot);
    return false;
  }
  recman::FilePart definition;
  // Only the leading file part of the statistics buffer is read.
  std::memcpy(&definition, stat, sizeof definition);
  s.recordLength = definition.recordLength;
  return true;
}

bool CloseSlot(int slot) {
  if (!ValidSlot(slot)) return false;
  // Inside a transaction nothing is closed and true is returned; the slot stays open after the
  // transaction ends unless it is closed again.
  if (g_depth > 0) return true;  // files stay open until the transaction ends
  if (g_slots[slot].open) CloseFile(slot);
  return true;
}

void CloseAll() {
  // The first loop runs from slot 21 down to 0 and the second from 23 to the last slot. Scratch
  // slot 22 is never closed here, so a file opened by OpenPath survives this call. Files close
  // whatever the transaction depth.
  for (int slot = kSlotSakoPrevious; slot >= 0; --slot)
    if (g_slots[slot].open) CloseFile(slot);
  // The side files behind the scratch slot belong to the Mandant as well: a
  // file left open here would take the next Mandant's records.
  for (int slot = kSlotScratch + 1; slot < kSlotCount; ++slot)
    if (g_slots[slot].open) CloseFile(slot);
  g_mainFilesOpen = false;
}

bool OpenMainFiles() {
  // The version check runs before anything is closed, so its failure leaves the open files as they
  // were.
  if (g_seams.checkDataVersion && !g_seams.checkDataVersion()) return false;
  CloseAll();
  // Whatever a transaction of this Mandant touches stays attached: a
  // previous-year booking reaches the current year after it has written.
  std::vector<std::string> kept = {g_dataRoot, YearDirectory(g_currentYear)};
  if (!g_previousYear.empty()) kept.push_back(YearDirectory(g_previousYear));
  recman::KeepAttached(kept);
  // The title of the warning names the file that failed.
  const int mainSlots[] = {kSlotSako, kSlotBube, kSlotKred, kSlotDebi};
  // The message argument is 180 plus the index, so a failing kred shows 182. Any failure closes
  // whatever had opened.
  for (int i = 0; i < 4; ++i) {
    if (!OpenSlot(mainSlots[i])) {
      ShowTextBox("Sonstiger Fehler", std::to_string(180 + i), BoxStyle::kExclamationOk);
      CloseAll();
      return false;
    }
  }
  if (!OpenSlot(kSlotKore)) {
    ShowMessage(437);
    CloseAll();
    return false;
  }
  // Rate loaders run only after all five files are open, in the order added; the first false
  // closes everything.
  for (bool (*load)() : g_seams.rateLoaders) {
    if (!load()) {
      CloseAll();
      return false;
    }
  }
  g_mainFilesOpen = true;
  return true;
}

// The same year returns at once. Otherwise the year is set before reopening so that SlotPath picks
// the new directories. On failure the working year stays the new one, message 201 names it, and
// the close hook runs if one is set.
bool SwitchWorkingYear(const std::string& year) {
  if (year == g_workingYear) return true;
  g_workingYear = year;
  CloseAll();
  if (OpenMainFiles()) return true;
  ShowArgumentMessage(201, 0, year);
  if (g_seams.requestProgramClose) g_seams.requestProgramClose();
  return false;
}

// Checks only that the five main files exist in the year's directory of the current Mandant;
// nothing is opened.
bool YearHasMainFiles(const std::string& year) {
  for (int slot : {kSlotSako, kSlotBube, kSlotKred, kSlotDebi, kSlotKore})
    if (!recman::FileExists(YearDirectory(year) + "/" + SlotFileName(slot) + ".btr")) return false;
  return true;
}

bool SwitchWorkingYearForReading(const std::string& year) {
  // The close hook is removed for the switch and restored afterwards, so a failed switch shows its
  // message without asking the program to close.
  void (*close)() = g_seams.requestProgramClose;
  g_seams.requestProgramClose = nullptr;
  bool ok = SwitchWorkingYear(year);
  g_seams.requestProgramClose = close;
  return ok;
}

void SetMainFilesSeams(const MainFilesSeams& seams) { g_seams = seams; }
const MainFilesSeams& CurrentMainFilesSeams() { return g_seams; }

void AddRateLoader(bool (*loader)()) {
  std::vector<bool (*)()>& loaders = g_seams.rateLoaders;
  if (std::find(loaders.begin(), loaders.end(), loader) == loaders.end()) loaders.push_back(loader);
}

// ---- Reading -----------------------------------------------------------

bool GetEqual(void* record, const KeyValue& key, bool& found, FileId id) {
  // found is cleared first, so it is false on every early return. A missing key succeeds with
  // found false. The slot closes again afterwards if it was closed before, except inside a
  // transaction.
  found = false;
  int slot = SlotOf(id);
  if (!ValidSlot(slot)) return false;
  OpenForCall open(slot);
  if (!open.ok()) return false;
  int status = Call(slot, recman::kGetEqual, record, KeyOf(id), &key);
  found = status == recman::kOk;
  if (status == recman::kOk || status == recman::kKeyNotFound) return true;
  ReportDatabaseStatus(status);
  return false;
}

bool Exists(const KeyValue& key, bool& found, FileId id) {
  int slot = SlotOf(id);
  if (!ValidSlot(slot)) return false;
  // The buffer is sized from the table, or for the scratch slot from the length taken from its
  // file, with at least one byte; the record read is thrown away.
  int length = kFiles[slot].recordLength > 0 ? kFiles[slot].recordLength : g_slots[slot].recordLength;
  std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 1));
  return GetEqual(buffer.data(), key, found, id);
}

// The variants without found fail both on end of file and when no record comes back.
bool GetGreaterOrEqual(void* record, const KeyValue& key, FileId id) {
  bool found;
  return ReadOpening(recman::kGetGreaterOrEqual, record, &key, found, id, false);
}
bool GetGreaterOrEqualFound(void* record, const KeyValue& key, bool& found, FileId id) {
  return ReadOpening(recman::kGetGreaterOrEqual, record, &key, found, id, true);
}
bool GetFirst(void* record, FileId id) {
  bool found;
  return ReadOpening(recman::kGetFirst, record, nullptr, found, id, false);
}
bool GetFirstFound(void* record, bool& found, FileId id) {
  return ReadOpening(recman::kGetFirst, record, nullptr, found, id, true);
}
bool GetLast(void* record, FileId id) {
  bool found;
  return ReadOpening(recman::kGetLast, record, nullptr, found, id, false);
}
bool GetLastFound(void* record, bool& found, FileId id) {
  return ReadOpening(recman::kGetLast, record, nullptr, found, id, true);
}
bool GetPrevious(void* record, FileId id) {
  bool found;
  return ReadOpening(recman::kGetPrevious, record, nullptr, found, id, false);
}
bool GetPreviousFound(void* record, bool& found, FileId id) {
  return ReadOpening(recman::kGetPrevious, record, nullptr, found, id, true);
}
bool GetNext(void* record, FileId id) {
  bool found;
  // GetNext needs a position left by an earlier read on the same slot.
  return ReadPositioned(recman::kGetNext, record, found, id, false);
}
bool GetNextFound(void* record, bool& found, FileId id) {
  return ReadPositioned(recman::kGetNext, record, found, id, true);
}

// Fetches the current record's 4-byte position and puts it in the first bytes of the record
// buffer, where the direct read takes it. It then reads that record again along the key of id.
bool Reread(void* record, FileId id) {
  int slot = SlotOf(id);
  if (!ValidSlot(slot)) return false;
  if (!g_slots[slot].open) {
    ReportDatabaseStatus(recman::kFileNotOpen);
    return false;
  }
  unsigned char position[4] = {};
  int status = Call(slot, recman::kGetPosition, position, 0, nullptr, sizeof position);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    return false;
  }
  std::memcpy(record, position, sizeof position);
  status = Call(slot, recman::kGetDirect, record, KeyOf(id));
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    return false;
  }
  return true;
}

bool GetPosition(int slot, std::uint32_t& position) {
  if (!ValidSlot(slot)) return false;
  if (!g_slots[slot].open) {
    ReportDatabaseStatus(recman::kFileNotOpen);
    return false;
  }
  unsigned char bytes[4] = {};
  int status = Call(slot, recman::kGetPosition, bytes, 0, nullptr, sizeof bytes);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    return false;
  }
  // The four bytes are copied in native byte order, the same way GetDirectFound puts them back.
  std::memcpy(&position, bytes, sizeof position);
  return true;
}

// Opens the slot if needed and leaves it open. An invalid record address, such as a record deleted
// since its position was taken, succeeds with found false.
bool GetDirectFound(void* record, std::uint32_t position, bool& found, FileId id) {
  int slot = SlotOf(id);
  found = false;
  if (!ValidSlot(slot) || (!g_slots[slot].open && !OpenSlot(slot))) return false;
  std::memcpy(record, &position, sizeof position);
  int status = Call(slot, recman::kGetDirect, record, KeyOf(id));
  found = status == recman::kOk;
  if (found || status == recman::kInvalidRecordAddress) return true;
  ReportDatabaseStatus(status);
  return false;
}

namespace {

bool Stat(int slot, recman::FilePart* definition) {
  if (!ValidSlot(slot)) return false;
  // The slot is open only for this one statistics call.
  OpenForCall open(slot);
  if (!open.ok()) return false;
  unsigned char stat[kStatBufferSize] = {};
  int status = Call(slot, recman::kStat, stat, 0, nullptr, sizeof stat);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    return false;
  }
  std::memcpy(definition, stat, sizeof *definition);
  return true;
}

}  // namespace

long RecordCount(int slot) {
  recman::FilePart definition;
  // -1 on failure, so IsEmpty treats a failed statistics call as not empty.
  return Stat(slot, &definition) ? static_cast<long>(definition.recordCount) : -1;
}

bool IsEmpty(int slot) { return RecordCount(slot) == 0; }

int RecordLength(int slot) {
  recman::FilePart definition;
  return Stat(slot, &definition) ? definition.recordLength : -1;
}

// Points into the slot's state, so the next call on that slot can change it.
const char* SlotKeyBuffer(int slot) { return ValidSlot(slot) ? g_slots[slot].key : ""; }

// ---- Writing -----------------------------------------------------------

bool Insert(void* record, FileId id) {
  int slot = SlotOf(id);
  if (!ValidSlot(slot)) return false;
  OpenForCall open(slot);
  if (!open.ok()) return false;
  int status = Call(slot, recman::kInsert, record, KeyOf(id));
  if (status == recman::kOk) return true;
  ReportDatabaseStatus(status);
  return false;
}

// Update and Delete never open a slot: they act on the current record of an open slot, and a
// closed or invalid slot fails without a message.
bool Update(const void* record, FileId id) {
  int slot = SlotOf(id);
  if (!IsSlotOpen(slot)) return false;
  int status = Call(slot, recman::kUpdate, const_cast<void*>(record), KeyOf(id));
  if (status == recman::kOk) return true;
  ReportDatabaseStatus(status);
  return false;
}

bool Delete(int slot) {
  if (!IsSlotOpen(slot)) return false;
  int status = Call(slot, recman::kDelete, nullptr, 0, nullptr, 0);
  if (status == recman::kOk) return true;
  ReportDatabaseStatus(status);
  return false;
}

// ---- Transactions ------------------------------------------------------

namespace {

// Transaction requests use throwaway position and key buffers rather than a slot's, so no slot's
// cursor is disturbed.
int TransactionCall(int op) {
  ++g_transactionSerial;
  unsigned char position[recman::kPositionBlockSize] = {};
  char key[kKeyBufferSize] = {};
  uint32_t length = 0;
  int status = recman::Call(static_cast<uint16_t>(op), position, nullptr, &length, key,
                            recman::kMaxKeyLength, 0);
  g_lastStatus = status;
  return status;
}

// Resets depth and doom whatever the nesting, since the manager's transaction has been aborted as
// a whole.
bool FailTransaction(int status) {
  ReportDatabaseStatus(status);
  TransactionCall(recman::kAbortTransaction);
  g_depth = 0;
  g_doomed = false;
  return false;
}

}  // namespace

// Only the outermost begin, the outermost end and aborts reach the manager. Example: begin, begin,
// abort, end gives depth 2. The abort takes the inner part back, drops depth to 1, dooms the
// transaction and begins a new one. The outer end then aborts it and returns false.
bool Transaction(int kind) {
  switch (kind) {
    case kBegin:
      if (g_depth == 0) {
        g_doomed = false;
        int status = TransactionCall(recman::kBeginTransaction);
        if (status != recman::kOk) return FailTransaction(status);
      }
      ++g_depth;
      return true;
    case kEnd:
      if (g_depth == 1 && g_doomed) {
        TransactionCall(recman::kAbortTransaction);
        g_depth = 0;
        g_doomed = false;
        return false;
      }
      if (g_depth == 1) {
        for (bool (*work)() : g_beforeCommit) {
          if (work()) continue;
          TransactionCall(recman::kAbortTransaction);
          g_depth = 0;
          return false;
        }
        int status = TransactionCall(recman::kEndTransaction);
        if (status != recman::kOk) return FailTransaction(status);
      }
      // An inner end only counts down, so a later abort still takes back its work; it returns
      // false while the transaction is doomed.
      if (g_depth > 0) --g_depth;
      return !g_doomed;
    case kAbort:
      // An abort at depth 0 does nothing and returns true.
      if (g_depth > 0) {
        TransactionCall(recman::kAbortTransaction);
        if (g_depth == 1) {
          g_depth = 0;
          g_doomed = false;
        } else {
          // Only the inner part ends; the outer one goes on to its own end,
          // which fails.
          --g_depth;
          g_doomed = true;
          int status = TransactionCall(recman::kBeginTransaction);
          if (status != recman::kOk) return FailTransaction(status);
        }
      }
      return true;
    default:
      return false;
  }
}

int TransactionDepth() { return g_depth; }

std::uint64_t TransactionSerial() { return g_depth > 0 ? g_transactionSerial : 0; }

void AddBeforeCommit(bool (*work)()) {
  if (std::find(g_beforeCommit.begin(), g_beforeCommit.end(), work) == g_beforeCommit.end())
    g_beforeCommit.push_back(work);
}

// ---- Start and reports -------------------------------------------------

// The records of the data root are in a PostgreSQL database when TALVI.INI
// names one ("Datenbank"); the data root stays the directory of everything
// else (locks, exports) and names the directories.
bool StartRecordManager() {
  std::error_code ec;
  // Fails without a data root or when it is not a directory; the check reports errors in ec
  // instead of throwing.
  if (g_dataRoot.empty() || !std::filesystem::is_directory(g_dataRoot, ec)) return false;
  std::string database = ProfileGetString(TalviIniPath(), kTalviSection, "Datenbank", "");
  // An absent or empty Datenbank entry means local files, and any server connection is left.
  if (database.empty()) {
    recman::LeaveServer();
    return true;
  }
  return recman::UseServer(database, g_dataRoot) == recman::kOk;
}

void ReportDatabaseStatus(int status) {
  // The status is kept in TALVI.INI under DBFehler and appended to the message. Example: status 4
  // shows message 3104 with " (4)", while 250 or a negative status shows 3299.
  ProfileWriteString(TalviIniPath(), kTalviSection, "DBFehler", std::to_string(status));
  SetPendingSuffix(" (" + std::to_string(status) + ")");
  ShowMessage(status >= 0 && status < 200 ? 3100 + status : 3299);
}

void ReportOpenFailure(int code) {
  // Codes below 10 map to message 299 plus the code, so code 1 shows 300; if that text is missing,
  // a fixed box is shown instead.
  if (code < 10) {
    std::optional<std::string> text = MessageText(299 + code);
    if (!text) {
      ShowTextBox("Speicher voll.", "Systemfehler", BoxStyle::kExclamationOk);
      return;
    }
    ShowTextBox(*text, "Datenbankfehler", BoxStyle::kExclamationOk);
    return;
  }
  ShowTextBox("Sonstiger Fehler", std::to_string(code), BoxStyle::kExclamationOk);
}

int LastStatus() { return g_lastStatus; }

}  // namespace talvera
