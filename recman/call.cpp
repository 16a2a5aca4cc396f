// Call(): the one record-manager entry, dispatching on the operation code.
#include <algorithm>
#include <cstring>
#include <optional>

#include "open_files.h"
#include "round_trips.h"
#include "file_ops.h"
#include "server_files.h"
#include "server_table.h"

namespace recman {
namespace {

// Bundles the raw arguments of one Call so every handler takes the same parameters. Any pointer
// may be null, so each handler checks the ones it uses before dereferencing them.
struct Args {
  void* positionBlock;
  uint8_t* data;
  uint32_t* dataLength;
  uint8_t* keyBuffer;
  uint8_t keyLength;
  int8_t keyNumber;
};

// Returns the single SQLite connection owned by the Database singleton. Every SQLite-backed
// handler passes it along with the handle's file state.
sqlite3* Db() { return Database::Instance().Handle(); }

int CheckKey(const Handle& h, int keyNumber) {
  // Rejects negative numbers as well as any number at or past the layout's key count. With three
  // keys, 0 to 2 pass, while -1 and 3 give kInvalidKeyNumber. CheckKeyBuffer indexes the keys
  // without a bounds check of its own, so this check must run first.
  if (keyNumber < 0 || size_t(keyNumber) >= h.layout().keys.size()) return kInvalidKeyNumber;
  return kOk;
}

// The key buffer must hold the whole key (it is written after every read).
int CheckKeyBuffer(const Handle& h, int keyNumber, const Args& a) {
  if (!a.keyBuffer) return kInvalidOperation;
  // A longer buffer is accepted. For example, a 10-byte key with keyLength 8 gives
  // kKeyBufferTooShort.
  if (a.keyLength < h.layout().keys[keyNumber].length) return kKeyBufferTooShort;
  return kOk;
}

int CheckRecordBuffer(const Handle& h, const Args& a) {
  if (!a.data || !a.dataLength) return kInvalidOperation;
  // Reads accept a buffer larger than the record. Insert and Update instead demand the exact
  // record length.
  return *a.dataLength < h.layout().recordLength ? kDataBufferTooShort : kOk;
}

// Makes the record just read or written the current one.
void Arrive(Handle* h, int keyNumber, const Position& position, const uint8_t* record,
            const Args& a) {
  // positioned lets GetNext and GetPrevious continue from here. onRecord lets Update, Delete and
  // GetPosition act on this record.
  h->key = keyNumber;
  h->positioned = h->onRecord = true;
  h->position = position;
  *a.dataLength = h->layout().recordLength;
  // The record's key for this key number is written into the caller's key buffer, which
  // CheckKeyBuffer has sized for it.
  ExtractKey(h->layout().keys[keyNumber], record, a.keyBuffer);
}

// Only Read calls this, and only with the nine get codes, so the default case stands for kGetLast.
Seek SeekOf(uint16_t op) {
  switch (op) {
    case kGetEqual: return Seek::kEqual;
    case kGetNext: return Seek::kNext;
    case kGetPrevious: return Seek::kPrevious;
    case kGetGreater: return Seek::kGreater;
    case kGetGreaterOrEqual: return Seek::kGreaterOrEqual;
    case kGetLess: return Seek::kLess;
    case kGetLessOrEqual: return Seek::kLessOrEqual;
    case kGetFirst: return Seek::kFirst;
    default: return Seek::kLast;
  }
}

// A new scan starts with 8 rows. Each continuing fetch doubles the batch: 8, 16, 32, 64, 128, 256,
// 512, 1024, after which it stays at 1024.
constexpr int kFirstBatch = 8;
// Long scans (a journal of a year) grow their batches this far: every batch
// is a query of its own, and fewer of them bring a key scan close to one
// plain SQLite query over the table.
constexpr int kLargestBatch = 1024;

// Rows read ahead from the server stay current only while this process
// holds the schema's writer lock (no other writer can be in there) and has
// written nothing since; otherwise every step asks the server afresh.
bool ServerAheadHolds(const Handle* h) {
  Server& server = Server::Instance();
  // Both conditions are needed: outside a transaction, or without the schema's lock, another
  // workstation may change rows between steps.
  return server.InTransaction() && server.Locked(h->server->schema);
}

// A buffered row may be handed out only if rows remain and the seek direction and key match the
// fetch. The engine's write and generation counters must also be unchanged, so this process's
// writes and detaches invalidate the buffer.
bool AheadUsable(Handle* h, Seek seek, int keyNumber) {
  ReadAhead& r = h->ahead;
  if (h->server)
    return r.next < r.rows.count && r.direction == seek && r.key == keyNumber &&
           r.writes == Server::Instance().Writes() &&
           r.generation == Server::Instance().Generation() && ServerAheadHolds(h);
  Database& db = Database::Instance();
  // If the change counter could not be read at fetch time, the buffer is never reused and every
  // step fetches again.
  if (r.next >= r.rows.count || r.direction != seek || r.key != keyNumber || !r.counterKnown ||
      r.writes != db.Writes() || r.generation != db.Generation())
    return false;
  uint32_t counter;
  // A commit by another process changes the file's counter, which makes the buffered rows count as
  // stale.
  return ChangeCounter(Db(), h->file, &counter) && counter == r.counter;
}

int FetchAhead(Handle* h, Seek seek, int keyNumber) {
  ReadAhead& r = h->ahead;
  Database& db = Database::Instance();
  // A scan continues only when an earlier batch exists for the same direction and key. Otherwise
  // the batch size restarts at kFirstBatch.
  bool continuing = r.batch && r.direction == seek && r.key == keyNumber;
  int batch = continuing ? std::min(r.batch * 2, kLargestBatch) : kFirstBatch;
  // pastRunEnd carries over only within one continuing scan. Its negation is passed to the batch
  // seek.
  bool pastRunEnd = continuing && r.pastRunEnd;
  // Clearing first means a failed fetch leaves no rows for AheadUsable to hand out.
  r.Clear();
  if (h->server) {
    if (int status = ServerSeekBatch(h->server, keyNumber, seek, h->position,
                                     ServerAheadHolds(h) ? batch : 1, !pastRunEnd, &r.rows))
      return status;
  } else {
    // The counter is read before the rows: a commit in between makes the
    // rows newer than the counter, which only costs a fetch more.
    r.counterKnown = ChangeCounter(Db(), h->file, &r.counter);
    if (int status = SeekBatch(Db(), h->file, keyNumber, seek, h->position, batch, !pastRunEnd,
                               &r.rows))
      return status;
  }
  // pastRunEnd becomes true once a batch starts at a key blob different from the current
  // position's key blob. From then on it stays true for the rest of the scan.
  r.pastRunEnd =
      pastRunEnd || (r.rows.count > 0 && r.rows.positions[0].keyBlob != h->position.keyBlob);
  r.batch = batch;
  r.direction = seek;
  r.key = keyNumber;
  // These snapshots of the serving engine's counters are what AheadUsable compares against later.
  r.writes = h->server ? Server::Instance().Writes() : db.Writes();
  r.generation = h->server ? Server::Instance().Generation() : db.Generation();
  // An empty batch still records its size and direction, so a retry in the same direction doubles
  // the batch.
  return r.rows.count == 0 ? kEndOfFile : kOk;
}

int Continue(Handle* h, Seek seek, const Args& a) {
  if (!AheadUsable(h, seek, a.keyNumber))
    if (int status = FetchAhead(h, seek, a.keyNumber)) return status;
  // Each call hands out exactly one buffered row and advances the cursor for the next call.
  size_t i = h->ahead.next++;
  memcpy(a.data, h->ahead.rows.Record(i), h->ahead.rows.length);
  Arrive(h, a.keyNumber, h->ahead.rows.positions[i], a.data, a);
  return kOk;
}

int Read(Handle* h, uint16_t op, const Args& a) {
  Seek seek = SeekOf(op);
  // GetNext and GetPrevious move from the handle's current position. They need a prior positioning
  // and the same key number used there.
  bool continues = seek == Seek::kNext || seek == Seek::kPrevious;
  if (continues) {
    if (!h->positioned) return kInvalidPositioning;
    if (a.keyNumber != h->key) return kDifferentKeyNumber;
  }
  if (int status = CheckKey(*h, a.keyNumber)) return status;
  if (int status = CheckKeyBuffer(*h, a.keyNumber, a)) return status;
  if (int status = CheckRecordBuffer(*h, a)) return status;
  if (continues) return Continue(h, seek, a);
  Position from;
  // GetFirst and GetLast start at an end of the key, so the key buffer's contents are ignored.
  // Every other seek encodes the caller's key as its starting point.
  if (seek != Seek::kFirst && seek != Seek::kLast) {
    EncodeFromRaw(h->layout().keys[a.keyNumber], a.keyBuffer, &from.keyBlob);
  }
  Position found;
  int status = h->server ? ServerSeekRow(h->server, a.keyNumber, seek, from, a.data, &found)
                         : SeekRow(Db(), h->file, a.keyNumber, seek, from, a.data, &found);
  // For GetEqual, a missing key is reported as kKeyNotFound instead of end of file.
  if (status == kEndOfFile && seek == Seek::kEqual) return kKeyNotFound;
  if (status) return status;
  Arrive(h, a.keyNumber, found, a.data, a);
  return kOk;
}

// The writer lock of the file's directory in a running transaction, and
// the note that this process writes (read-ahead rows are stale from now).
int PrepareWrite(Handle* h) {
  if (h->server) {
    Server& server = Server::Instance();
    // A transaction the engine has already dropped fails here, before any lock is taken or any
    // write is noted.
    if (server.TransactionLost()) return kTransactionError;
    if (int status = ServerLockForWrite(h->server)) return status;
    server.MarkWritten();
    return kOk;
  }
  Database& db = Database::Instance();
  // TransactionLost means the transaction flag is set while the connection has fallen back to
  // autocommit.
  if (db.TransactionLost()) return kTransactionError;
  if (int status = LockForWrite(Db(), h->file)) return status;
  db.MarkWritten();
  return kOk;
}

// Outside a transaction a write on the server is a transaction of its own
// under its directory's writer lock, as a SQLite write is: one that another
// workstation holds gives 84/85 after the wait.
struct ServerWrite {
  std::optional<ServerUnit> unit;
  explicit ServerWrite(const Handle* h) {
    // Inside a transaction, the transaction itself covers the write, so no unit is opened.
    if (h->server && !Server::Instance().InTransaction())
      unit.emplace(std::vector<std::string>{h->server->schema});
  }
  int status() const { return unit ? unit->status() : kOk; }
  // A failing write status passes through unchanged. On success, the unit is released and its
  // result is returned, so a failed release turns a successful write into an error.
  int Finish(int status) { return status || !unit ? status : unit->Release(); }
};

int Insert(Handle* h, const Args& a) {
  if (h->readOnly) return kAccessDenied;
  if (int status = CheckKey(*h, a.keyNumber)) return status;
  if (int status = CheckKeyBuffer(*h, a.keyNumber, a)) return status;
  if (!a.data || !a.dataLength) return kInvalidOperation;
  // The length must match exactly. A larger buffer is refused with kDataBufferTooShort as well as
  // a smaller one.
  if (*a.dataLength != h->layout().recordLength) return kDataBufferTooShort;
  if (int status = PrepareWrite(h)) return status;
  // Work on a copy: the caller's buffer gets the filled auto-increment
  // values only when the record is in.
  std::vector<uint8_t> record(a.data, a.data + *a.dataLength);
  Position inserted;
  Database& db = Database::Instance();
  ServerWrite write(h);
  if (write.status()) return write.status();
  int status = write.Finish(
      h->server ? ServerInsertRow(h->server, a.keyNumber, record.data(), &inserted)
                : InsertRow(Db(), h->file, a.keyNumber, record.data(), !db.InTransaction(),
                            &inserted));
  if (status) return status;
  // The caller's buffer is overwritten only after a successful insert, so a failed insert leaves
  // it untouched.
  memcpy(a.data, record.data(), record.size());
  Arrive(h, a.keyNumber, inserted, a.data, a);
  return kOk;
}

int Update(Handle* h, const Args& a) {
  if (h->readOnly) return kAccessDenied;
  if (!h->onRecord) return kInvalidPositioning;
  // An invalid key number does not fail here; it falls back to the handle's current key. For
  // example, keyNumber -1 after reading on key 2 updates and reports on key 2.
  int keyNumber = CheckKey(*h, a.keyNumber) == kOk ? a.keyNumber : h->key;
  if (int status = CheckKeyBuffer(*h, keyNumber, a)) return status;
  if (!a.data || !a.dataLength) return kInvalidOperation;
  if (*a.dataLength != h->layout().recordLength) return kDataBufferTooShort;
  if (int status = PrepareWrite(h)) return status;
  Position updated;
  ServerWrite write(h);
  if (write.status()) return write.status();
  int status = write.Finish(
      h->server ? ServerUpdateRow(h->server, keyNumber, h->position, a.data, &updated)
                : UpdateRow(Db(), h->file, keyNumber, h->position, a.data, &updated));
  if (status) return status;
  Arrive(h, keyNumber, updated, a.data, a);
  return kOk;
}

int Delete(Handle* h) {
  if (h->readOnly) return kAccessDenied;
  if (!h->onRecord) return kInvalidPositioning;
  if (int status = PrepareWrite(h)) return status;
  ServerWrite write(h);
  if (write.status()) return write.status();
  int status = write.Finish(h->server ? ServerDeleteRow(h->server, h->position)
                                      : DeleteRow(Db(), h->file, h->position));
  // The place in key order stays, so GetNext continues behind the gap.
  if (!status) h->onRecord = false;
  return status;
}

int GetPosition(Handle* h, const Args& a) {
  if (!h->onRecord) return kInvalidPositioning;
  if (!a.data || !a.dataLength) return kInvalidOperation;
  if (*a.dataLength < 4) return kDataBufferTooShort;
  // The row id is truncated to 32 bits and stored in host byte order. GetDirect reads it back the
  // same way.
  uint32_t position = uint32_t(h->position.id);
  memcpy(a.data, &position, 4);
  *a.dataLength = 4;
  return kOk;
}

int GetDirect(Handle* h, const Args& a) {
  if (int status = CheckKey(*h, a.keyNumber)) return status;
  if (int status = CheckKeyBuffer(*h, a.keyNumber, a)) return status;
  if (int status = CheckRecordBuffer(*h, a)) return status;
  uint32_t position;
  // The caller supplies the position in the first 4 bytes of the data buffer. The record read then
  // overwrites them.
  memcpy(&position, a.data, 4);
  Position found;
  int status = h->server ? ServerReadDirect(h->server, a.keyNumber, position, a.data, &found)
                         : ReadDirect(Db(), h->file, a.keyNumber, position, a.data, &found);
  if (status) return status;
  Arrive(h, a.keyNumber, found, a.data, a);
  return kOk;
}

int Stat(Handle* h, const Args& a) {
  if (!a.data || !a.dataLength) return kInvalidOperation;
  int64_t count = 0;
  if (int status = h->server ? ServerCountRows(h->server, &count) : CountRows(Db(), h->file, &count))
    return status;
  // The row count is truncated to 32 bits inside the definition bytes.
  std::vector<uint8_t> definition = DefinitionBytes(h->layout(), uint32_t(count));
  // The buffer size is checked after counting, because the definition's size is known only once it
  // is built.
  if (*a.dataLength < definition.size()) return kDataBufferTooShort;
  memcpy(a.data, definition.data(), definition.size());
  *a.dataLength = uint32_t(definition.size());
  return kOk;
}

std::string PathArgument(const uint8_t* keyBuffer) {
  // A null buffer gives an empty path, which SplitPath rejects because the filename is empty.
  if (!keyBuffer) return {};
  const char* text = reinterpret_cast<const char*>(keyBuffer);
  // At most 4096 bytes are read. A path without a terminating zero in that range is cut there.
  return std::string(text, strnlen(text, 4096));
}

int Open(const Args& a) {
  if (!a.positionBlock) return kInvalidOperation;
  Handle h;
  if (int status = SplitPath(PathArgument(a.keyBuffer), &h.directory, &h.name)) return status;
  // keyNumber -2 opens the file read-only; any other value opens it read-write.
  h.readOnly = a.keyNumber == -2;
  if (int status = OpenFiles::Instance().Resolve(&h)) return status;
  // The handle is registered under the caller's position block pointer, which Dispatch uses to
  // find it on every later call.
  OpenFiles::Instance().Add(std::move(h), a.positionBlock);
  return kOk;
}

int Create(const Args& a) {
  if (!a.data || !a.dataLength) return kInvalidOperation;
  // The last flag passed to CreateAnyFile is true for every key number except -1.
  return CreateAnyFile(PathArgument(a.keyBuffer), a.data, *a.dataLength, a.keyNumber != -1);
}

int AddKey(Handle* h, const Args& a) {
  if (h->readOnly) return kAccessDenied;
  if (!a.data || !a.dataLength) return kInvalidOperation;
  if (h->server) return ServerAddSupplementalKey(h->server, a.data, *a.dataLength);
  return AddSupplementalKey(h->directory, h->name, a.data, *a.dataLength);
}

int OnOpenFile(uint16_t op, Handle* h, const Args& a) {
  if (int status = OpenFiles::Instance().Resolve(h)) return status;
  // Inside a transaction a directory on the server is locked at its first
  // use, a read included: a record read there cannot change before the
  // transaction writes it back (SQLite's read lock gives the same).
  if (h->server)
    if (int status = ServerLockForWrite(h->server)) return status;
  // Any other operation drops the read-ahead. A scan's buffer therefore survives only an unbroken
  // run of GetNext or GetPrevious calls.
  if (op != kGetNext && op != kGetPrevious) h->ahead.Clear();
  switch (op) {
    case kInsert: return Insert(h, a);
    case kUpdate: return Update(h, a);
    case kDelete: return Delete(h);
    case kStat: return Stat(h, a);
    case kGetPosition: return GetPosition(h, a);
    case kGetDirect: return GetDirect(h, a);
    case kCreateSupplementalIndex: return AddKey(h, a);
    case kGetEqual:
    case kGetNext:
    case kGetPrevious:
    case kGetGreater:
    case kGetGreaterOrEqual:
    case kGetLess:
    case kGetLessOrEqual:
    case kGetFirst:
    case kGetLast: return Read(h, op, a);
  }
  // Reached for codes none of the cases handle. Open, create, close and transaction codes never
  // get this far, because Dispatch handles them first.
  return kInvalidOperation;
}

// A transaction spans both engines when a server is in use: the data
// root's directories on the server, any other directory (a staging
// directory of a restore) in SQLite.
int BeginBoth() {
  std::vector<std::string> directories = OpenFiles::Instance().Directories();
  Database& db = Database::Instance();
  // SQLite begins first. If the server then fails to begin, the SQLite transaction is rolled back
  // so neither engine is left open.
  if (int status = db.Begin(directories)) return status;
  Server& server = Server::Instance();
  if (!server.Active()) return kOk;
  if (int status = server.Begin(directories)) {
    db.Rollback();
    return status;
  }
  return kOk;
}

int CommitBoth() {
  Database& db = Database::Instance();
  Server& server = Server::Instance();
  // BeginBoth always begins the SQLite side, so its state tells whether any transaction is
  // running.
  if (!db.InTransaction()) return kNoTransaction;
  if (server.InTransaction())
    if (int status = server.Commit()) {
      db.Rollback();
      return status;
    }
  return db.Commit();
}

int RollbackBoth() {
  Server& server = Server::Instance();
  // Both engines are rolled back even if the first rollback fails. SQLite's status is returned
  // first, otherwise the server's.
  int serverStatus = server.InTransaction() ? server.Rollback() : kOk;
  int status = Database::Instance().Rollback();
  return status ? status : serverStatus;
}

int Dispatch(uint16_t op, const Args& a) {
  // These codes need no open file. Every other code must name a position block that Open
  // registered.
  switch (op) {
    case kOpen: return Open(a);
    case kCreate: return Create(a);
    case kBeginTransaction: return BeginBoth();
    case kEndTransaction: return CommitBoth();
    case kAbortTransaction: return RollbackBoth();
    default: break;
  }
  Handle* h = OpenFiles::Instance().Find(a.positionBlock);
  if (!h) return kFileNotOpen;
  if (op == kClose) {
    // Closing only forgets the handle; nothing is sent to either engine here.
    OpenFiles::Instance().Remove(a.positionBlock);
    return kOk;
  }
  return OnOpenFile(op, h, a);
}

}  // namespace

int Call(uint16_t op, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
         void* keyBuffer, uint8_t keyLength, int8_t keyNumber) {
  // One process-wide mutex serialises every entry point. Database::OpenMain depends on this, since
  // it opens its connection without SQLite's own mutex.
  std::lock_guard<std::mutex> lock(RecmanMutex());
  Args args{positionBlock, static_cast<uint8_t*>(dataBuffer), dataLength,
            static_cast<uint8_t*>(keyBuffer), keyLength, keyNumber};
  try {
    return Dispatch(op, args);
  } catch (...) {  // out of memory, mostly: never let it cross the call
    return kIoError;
  }
}

int UseDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    std::string canonical, name;
    // Appending "/x" makes SplitPath canonicalise the whole argument as the directory. The
    // placeholder file name is discarded.
    if (int status = SplitPath(directory + "/x", &canonical, &name)) return status;
    // Directories the server covers go to the server. Any other directory is attached in SQLite
    // without creating a database.
    if (Server::Instance().Covers(canonical)) return ServerUseDirectory(canonical, false);
    Directory* dir = nullptr;
    return Database::Instance().Use(canonical, false, &dir);
  } catch (...) {
    return kIoError;
  }
}

int KeepAttached(const std::vector<std::string>& directories) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    std::vector<std::string> canonical;
    for (const std::string& directory : directories) {
      std::string path, name;
      // Paths that fail to split or that belong to the server are dropped silently. The remaining
      // list replaces the kept list from any earlier call.
      if (SplitPath(directory + "/x", &path, &name) == kOk && !Server::Instance().Covers(path))
        canonical.push_back(path);
    }
    return Database::Instance().KeepAttached(canonical);
  } catch (...) {
    return kIoError;
  }
}

void SetBusyTimeout(int milliseconds) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  // Both engines get the same wait. The SQLite side applies it through its own busy handler.
  Database::Instance().SetBusyTimeout(milliseconds);
  Server::Instance().SetBusyTimeout(milliseconds);
}

int UseServer(const std::string& connection, const std::string& dataRoot,
              const std::string& schemaPrefix) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    // Every open handle is dropped before connecting, so callers must reopen their files
    // afterwards.
    OpenFiles::Instance().Clear();
    std::string root, name;
    if (int status = SplitPath(dataRoot + "/x", &root, &name)) return status;
    // The data root is canonicalised the same way as other paths before it is handed to the
    // server.
    return Server::Instance().Connect(connection, root, schemaPrefix);
  } catch (...) {
    return kIoError;
  }
}

void LeaveServer() {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  // Handles go first, so none is left pointing at the server's state once it is unbound.
  OpenFiles::Instance().Clear();
  Server::Instance().Unbind();
}

uint64_t ServerRoundTrips() {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  return Server::Instance().RoundTrips();
}

bool ServerInUse() {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  return Server::Instance().Active();
}

void Shutdown() {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  OpenFiles::Instance().Clear();
  // Database::Close rolls back any open SQLite transaction before it closes the connection.
  Database::Instance().Close();
  Server::Instance().Disconnect();
}

}  // namespace recman
