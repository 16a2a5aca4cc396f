/*
 * Keeps one libpq connection per process and maps each directory under a data root to a PostgreSQL
 * schema whose catalogue table lists its files and their layouts. Statements take one of three
 * paths: Run prepares and caches statements by SQL text, Defer sends writes through libpq's
 * pipeline mode and reads their outcomes later in Collect, and Hold keeps row writes per table,
 * merging repeats of the same id, until SendHeld turns them into array statements. Before any
 * statement whose text names a table, Run flushes that table's held rows, so reads see the pending
 * writes. Transactions take per-schema advisory locks in sorted order, and a deferred failure
 * stays set until the transaction ends. ServerUnit wraps a few statements in their own
 * transaction, or in a savepoint when one is already open.
 */
#include "server.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "recman.h"

namespace fs = std::filesystem;

namespace recman {
namespace {

// Lock wait in milliseconds, used when the environment gives no usable value; it becomes the
// server's lock_timeout.
constexpr int kDefaultBusyMs = 1500;
// A schema counts as one of these data directories only if it contains a table of this name (see
// Schemas and UseSchema).
constexpr const char* kServerCatalogue = "recman_catalogue";
// PostgreSQL cuts identifiers longer than this; a cut name could meet another.
constexpr size_t kMaxIdentifier = 63;

// atoi yields 0 for text that is not a number, so "abc" gives 0 ms, which ApplyBusyTimeout then
// raises to 1 ms; a negative number falls back to the default.
int BusyFromEnvironment() {
  const char* value = std::getenv("TALVERA_RECMAN_BUSY_MS");
  if (!value || !*value) return kDefaultBusyMs;
  int ms = std::atoi(value);
  return ms >= 0 ? ms : kDefaultBusyMs;
}

// Is true for an empty prefix, and false when the prefix is longer than the text, because compare
// only looks at the part of the text that exists.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The writer lock of a schema: an advisory lock whose number is the FNV-1a
// hash of the schema name, the same in every process.
int64_t LockNumber(const std::string& schema) {
  // The loop runs over a std::string, so no terminating zero is hashed; the prefix "recman:" is
  // hashed before the schema name.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : "recman:" + schema) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Is cast to the signed bigint that pg_advisory_xact_lock takes; hashes above INT64_MAX become
  // negative but stay distinct.
  return int64_t(hash);
}

// Reads length bytes with the most significant first, so {0x01, 0x02} gives 258; callers pass at
// most 8 bytes.
uint64_t FromBigEndian(const uint8_t* bytes, int length) {
  uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

// Doubles each embedded quote, so a"b becomes "a""b". Case and any character of a path-derived
// schema name are kept as given.
std::string QuoteIdentifier(const std::string& identifier) {
  std::string quoted = "\"";
  for (char c : identifier) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// ---- Results and parameters ---------------------------------------------

bool PgResult::ok() const {
  // A null result (no connection) or one made by Failed is never ok, whatever the server said.
  if (!result_ || failed_) return false;
  ExecStatusType status = PQresultStatus(result_);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Checks in order: a recorded failure, success, no result at all (no connection), then the
// SQLSTATE. fileLevel only picks between kFileInUse and kRecordInUse for the two lock-wait states.
int PgResult::Status(bool fileLevel) const {
  if (failed_) return failed_;
  if (ok()) return kOk;
  if (!result_) return kRecordManagerInactive;
  const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
  std::string code = state ? state : "";
  if (code == "23505") return kDuplicateKey;
  if (code == "55P03" || code == "40P01") return fileLevel ? kFileInUse : kRecordInUse;
  if (code == "40001") return kConflict;
  if (code == "42P01" || code == "3F000") return kFileNotFound;
  if (code == "53100") return kDiskFull;
  if (code == "42501") return kAccessDenied;
  if (code == "25P02") return kTransactionError;
  // An error with no SQLSTATE, or with one in the 08 or 57P classes, is reported as
  // kRecordManagerInactive, the same as a missing connection.
  if (code.empty() || StartsWith(code, "08") || StartsWith(code, "57P")) return kRecordManagerInactive;
  return kIoError;
}

// Values arrive in binary (Run asks for format 1) as big-endian bytes. For a 4-byte FF FF FF FE,
// FromBigEndian gives 0xFFFFFFFE, and the top bit fills the upper 32 bits, so the result is -2.
int64_t PgResult::Int(int row, int column) const {
  int length = PQgetlength(result_, row, column);
  auto* bytes = reinterpret_cast<const uint8_t*>(PQgetvalue(result_, row, column));
  uint64_t value = FromBigEndian(bytes, length);
  // int2/int4 come shorter: widen their sign.
  if (length < 8 && length > 0 && (bytes[0] & 0x80)) value |= ~uint64_t(0) << (8 * length);
  return int64_t(value);
}

// Copies by the reported length, so zero bytes inside bytea values are kept.
std::string PgResult::Bytes(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column), size_t(PQgetlength(result_, row, column)));
}

// Points into the result's own storage and is valid only while this PgResult lives.
const uint8_t* PgResult::Data(int row, int column) const {
  return reinterpret_cast<const uint8_t*>(PQgetvalue(result_, row, column));
}

int PgResult::Length(int row, int column) const { return PQgetlength(result_, row, column); }

// PQcmdTuples gives the affected row count as text, or "" for commands without one. So "3" gives
// 3, and an empty string or a null result gives 0.
int64_t PgResult::Changed() const {
  const char* text = result_ ? PQcmdTuples(result_) : "";
  return *text ? std::atoll(text) : 0;
}

// Writes 8 big-endian bytes, shifting as unsigned so negative values do not rely on an arithmetic
// shift; -1 becomes eight 0xff bytes.
Param Param::Int(int64_t value) {
  std::string bytes(8, '\0');
  for (int i = 7; i >= 0; --i, value = int64_t(uint64_t(value) >> 8)) bytes[size_t(i)] = char(value & 0xff);
  return Param{bytes};
}

// ---- Connection ----------------------------------------------------------

Server& Server::Instance() {
  // Function-local static: one Server per process, built on first use.
  static Server instance;
  return instance;
}

// The environment is read once; SetBusyTimeout can change the value later.
Server::Server() : busyMs_(BusyFromEnvironment()) {}

// Does nothing while connected. root_ is set only by a successful Connect, so before that every
// statement path gets a null result or kRecordManagerInactive.
int Server::Reconnect() {
  if (conn_) return kOk;
  if (root_.empty()) return kRecordManagerInactive;
  conn_ = PQconnectdb(connection_.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    PQfinish(conn_);
    conn_ = nullptr;
    return kRecordManagerInactive;
  }
  // Warnings of the server (a schema that exists already) are no news here.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // Both settings go in one PQexec round trip; a failure here, or in the lock timeout, drops the
  // connection and all session caches.
  PgResult setup = Exec("SET client_min_messages=warning; SET synchronous_commit=on");
  if (!setup.ok() || ApplyBusyTimeout()) {
    Disconnect();
    return kRecordManagerInactive;
  }
  return kOk;
}

// Drops any earlier session first. Trailing slashes are trimmed, so "/data/" becomes "/data" while
// "/" stays. If the connection fails, root_ is cleared so that Covers rejects every directory.
int Server::Connect(const std::string& connection, const std::string& dataRoot,
                    const std::string& schemaPrefix) {
  Disconnect();
  connection_ = connection;
  root_ = dataRoot;
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  prefix_ = schemaPrefix;
  if (int status = Reconnect()) {
    root_.clear();
    return status;
  }
  // Directories another workstation made are made here too, so that
  // whoever lists the data root's directories finds them.
  std::vector<std::string> schemas;
  // If listing fails, the connection and root stay in place and only the directory creation is
  // skipped.
  if (int status = Schemas(&schemas)) return status;
  std::error_code ec;
  // Errors of create_directories are collected in ec and ignored, so one unmakeable directory does
  // not stop the others.
  for (const std::string& schema : schemas) fs::create_directories(DirectoryOf(schema), ec);
  return kOk;
}

// Prepared statement names exist only on the old connection, so they are forgotten with it. Held
// writes are discarded without being sent. epoch_ and generation_ move forward so anything
// compared against them sees the change.
void Server::Disconnect() {
  ++epoch_;
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  inTransaction_ = false;
  locked_.clear();
  knownSchemas_.clear();
  files_.clear();
  missing_.clear();
  prepared_.clear();
  sent_.clear();
  deferredFailure_ = kOk;
  idsGiven_.clear();
  DropHeld();
  ++generation_;
}

// PostgreSQL reads lock_timeout=0 as waiting without limit, so a configured 0 becomes 1 ms.
int Server::ApplyBusyTimeout() {
  if (!conn_) return kOk;
  PgResult result = Exec("SET lock_timeout=" + std::to_string(std::max(busyMs_, 1)));
  return result.Status(true);
}

// Takes effect at once when connected; otherwise Reconnect applies it.
void Server::SetBusyTimeout(int milliseconds) {
  busyMs_ = milliseconds;
  ApplyBusyTimeout();
}

// With root "/data" and prefix "p_", "/data" maps to "p_." and "/data/a/b" to "p_a/b". "/database"
// is not covered, because the match needs the slash after the root. With root "/", "/x" maps to
// "p_x".
bool Server::Covers(const std::string& directory, std::string* schema) const {
  if (root_.empty()) return false;
  std::string relative;
  if (directory == root_) {
    relative = ".";
  } else if (StartsWith(directory, root_ == "/" ? root_ : root_ + "/")) {
    relative = directory.substr(root_ == "/" ? 1 : root_.size() + 1);
  } else {
    return false;
  }
  if (schema) *schema = prefix_ + relative;
  return true;
}

// Undoes Covers by stripping the prefix, which every name Schemas returns starts with; "p_." maps
// back to the root itself.
std::string Server::DirectoryOf(const std::string& schema) const {
  std::string relative = schema.substr(prefix_.size());
  return relative == "." ? root_ : root_ + "/" + relative;
}

// Compares with left() instead of LIKE, so underscores or percent signs in the prefix match only
// themselves. Results are sorted by schema name.
int Server::Schemas(std::vector<std::string>* schemas) {
  PgResult result = Run(
      "SELECT n.nspname FROM pg_namespace n JOIN pg_class c ON c.relnamespace=n.oid"
      " WHERE c.relname=$1 AND left(n.nspname, length($2))=$2 ORDER BY 1",
      {Param::Text(kServerCatalogue), Param::Text(prefix_)});
  if (!result.ok()) return result.Status(true);
  schemas->clear();
  for (int row = 0; row < result.rows(); ++row) schemas->push_back(result.Bytes(row, 0));
  return kOk;
}

// The length check comes before any statement, because the server would cut a longer name and it
// could then meet another. Names found once are kept in knownSchemas_ until ForgetAll or
// Disconnect.
int Server::UseSchema(const std::string& directory, bool create, std::string* schema) {
  if (!Covers(directory, schema)) return kInvalidFileName;
  if (schema->size() > kMaxIdentifier) return kInvalidFileName;
  if (knownSchemas_.count(*schema)) return kOk;
  PgResult found = Run("SELECT 1 FROM pg_namespace n JOIN pg_class c ON c.relnamespace=n.oid"
                       " WHERE n.nspname=$1 AND c.relname=$2",
                       {Param::Text(*schema), Param::Text(kServerCatalogue)});
  if (!found.ok()) return found.Status(true);
  if (found.rows() == 0) {
    if (!create) return kFileNotFound;
    std::error_code ec;
    // A schema is only made for a directory that exists locally, so the data root's listing and
    // the server agree.
    if (!fs::is_directory(directory, ec)) return kDirectoryError;
    std::string quoted = QuoteIdentifier(*schema);
    // An empty list takes no advisory lock. The schema and its catalogue are created in one unit,
    // and IF NOT EXISTS lets a concurrent creator win quietly.
    ServerUnit unit({});
    if (unit.status()) return unit.status();
    PgResult made = Exec("CREATE SCHEMA IF NOT EXISTS " + quoted + "; CREATE TABLE IF NOT EXISTS " +
                         quoted + "." + kServerCatalogue +
                         "(tbl bigserial PRIMARY KEY, name text NOT NULL UNIQUE,"
                         " definition bytea NOT NULL)");
    if (!made.ok()) return made.Status(true);
    // Commits the unit; if that fails, the unit's destructor rolls back.
    if (int status = unit.Release()) return status;
  }
  knownSchemas_.insert(*schema);
  return kOk;
}

// Layouts are cached per (schema, name) until Forget, ForgetAll or Disconnect.
int Server::File(const std::string& schema, const std::string& name, ServerFile** out) {
  auto key = std::make_pair(schema, name);
  auto found = files_.find(key);
  if (found != files_.end()) {
    *out = found->second.get();
    return kOk;
  }
  // A "not found" answer is cached only while this live transaction holds the schema's lock;
  // EndTransaction clears missing_.
  bool lockHeld = inTransaction_ && Locked(schema) && !TransactionLost();
  if (lockHeld && missing_.count(key)) return kFileNotFound;
  PgResult result = Run("SELECT tbl, definition FROM " + QuoteIdentifier(schema) + "." +
                            kServerCatalogue + " WHERE name=$1",
                        {Param::Text(name)});
  if (!result.ok()) return result.Status(true);
  if (result.rows() == 0) {
    if (lockHeld) missing_.insert(key);
    return kFileNotFound;
  }
  auto file = std::make_unique<ServerFile>();
  file->schema = schema;
  file->name = name;
  // The catalogue's tbl number names the data table: tbl 7 in schema s gives "s".r7.
  file->table = result.Int(0, 0);
  file->qualified = QuoteIdentifier(schema) + ".r" + std::to_string(file->table);
  // On a parse failure the new entry is dropped, so nothing half-built is cached.
  if (ParseLayout(result.Data(0, 1), size_t(result.Length(0, 1)), &file->layout) != kOk)
    return kIoError;  // a catalogue entry we did not write
  *out = file.get();
  files_[key] = std::move(file);
  return kOk;
}

// Makes the next File call for this name read the catalogue again; generation_ moves forward for
// anything compared against it.
void Server::Forget(const std::string& schema, const std::string& name) {
  files_.erase(std::make_pair(schema, name));
  missing_.erase(std::make_pair(schema, name));
  ++generation_;
}

void Server::ForgetAll() {
  knownSchemas_.clear();
  files_.clear();
  missing_.clear();
  ++generation_;
}

// ---- Statements ----------------------------------------------------------

PgResult Server::Run(const std::string& sql, const std::vector<Param>& params) {
  // Held rows of any table whose qualified name occurs in sql are sent first. When deferred writes
  // are in flight, this statement joins the pipeline and Collect's synchronisation returns its
  // result. Otherwise the statement is prepared once per SQL text as s1, s2 and so on, and the
  // first use costs one extra round trip.
  if (Reconnect()) return PgResult();
  if (deferredFailure_) return PgResult::Failed(deferredFailure_);
  if (int failure = SendHeld(&sql)) return PgResult::Failed(failure);
  ++statementsRun_;
  // Behind deferred writes: in the same pipeline, one round trip for all.
  if (!sent_.empty()) {
    // The comma operator discards Collect's result; Collect is still needed to drain the pipeline.
    if (!Send(sql, params)) return Collect(false), PgResult::Failed(kRecordManagerInactive);
    sent_.push_back({Sent::kWanted, 0, {}});
    return Collect(true);
  }
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    std::string name = "s" + std::to_string(++statements_);
    ++roundTrips_;
    // Null parameter types let the server infer them from the statement.
    PgResult prepared(PQprepare(conn_, name.c_str(), sql.c_str(), int(params.size()), nullptr));
    if (!prepared.ok()) return prepared;
    found = prepared_.emplace(sql, name).first;
  }
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& param : params) {
    values.push_back(param.bytes.data());
    lengths.push_back(int(param.bytes.size()));
    formats.push_back(1);
  }
  ++roundTrips_;
  // The final 1 asks for binary results, which PgResult::Int and Bytes decode.
  return PgResult(PQexecPrepared(conn_, found->second.c_str(), int(params.size()), values.data(),
                                 lengths.data(), formats.data(), 1));
}

// Sends parameters in binary with no named prepared statement. Settle empties the pipeline first,
// since libpq cannot run a synchronous call while one is open.
PgResult Server::RunOnce(const std::string& sql, const std::vector<std::string>& params) {
  if (Reconnect()) return PgResult();
  if (int failure = Settle()) return PgResult::Failed(failure);
  std::vector<const char*> values;
  std::vector<int> lengths, formats(params.size(), 1);
  for (const std::string& param : params) {
    values.push_back(param.data());
    lengths.push_back(int(param.size()));
  }
  ++roundTrips_;
  ++statementsRun_;
  return PgResult(PQexecParams(conn_, sql.c_str(), int(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 1));
}

// PQexec takes several statements separated by semicolons but no parameters, and returns the last
// result. A deferred failure is returned instead of running anything.
PgResult Server::Exec(const std::string& sql) {
  if (Reconnect()) return PgResult();
  if (int failure = Settle()) return PgResult::Failed(failure);
  ++roundTrips_;
  ++statementsRun_;
  return PgResult(PQexec(conn_, sql.c_str()));
}

// Unlike Exec, runs even when Settle reports a failure, so that ROLLBACK or COMMIT always reaches
// the server.
PgResult Server::Plain(const std::string& sql) {
  if (Reconnect()) return PgResult();
  Settle();
  ++roundTrips_;
  ++statementsRun_;
  return PgResult(PQexec(conn_, sql.c_str()));
}

// ---- Deferred writes (libpq's pipeline mode) ---------------------------------

namespace {
// Outcomes are read at the latest after this many: their results wait in
// the socket buffers meanwhile, which must not fill up.
constexpr size_t kMostInFlight = 200;
// Rows held back at most: beyond, they go out (a long import in one
// transaction keeps neither them nor its statements' arrays without end).
constexpr size_t kMostHeld = 1000;
}  // namespace

// Enters pipeline mode on first use. New SQL is prepared inside the pipeline, and a kPrepare item
// is queued ahead of the caller's own item, so Collect reads the two results in the order they
// were sent.
bool Server::Send(const std::string& sql, const std::vector<Param>& params) {
  if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) return false;
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    std::string name = "s" + std::to_string(++statements_);
    if (!PQsendPrepare(conn_, name.c_str(), sql.c_str(), int(params.size()), nullptr)) return false;
    found = prepared_.emplace(sql, name).first;
    sent_.push_back({Sent::kPrepare, 0, sql});
  }
  std::vector<const char*> values;
  std::vector<int> lengths, formats(params.size(), 1);
  for (const Param& param : params) {
    values.push_back(param.bytes.data());
    lengths.push_back(int(param.bytes.size()));
  }
  ++statementsRun_;
  return PQsendQueryPrepared(conn_, found->second.c_str(), int(params.size()), values.data(),
                             lengths.data(), formats.data(), 1) == 1;
}

// rows is the count of rows the write must affect; a mismatch makes failure the transaction's
// deferred failure, and a negative count skips the check. At most kMostInFlight items wait before
// the queue is settled.
int Server::Defer(const std::string& sql, const std::vector<Param>& params, int failure,
                  int64_t rows) {
  if (Reconnect()) return kRecordManagerInactive;
  if (deferredFailure_) return deferredFailure_;
  if (sent_.size() >= kMostInFlight)
    if (int status = Settle()) return status;
  if (!Send(sql, params)) {
    // Drains whatever was queued before the failed send, so any earlier failure is what gets
    // reported.
    Collect(false);
    return deferredFailure_ ? deferredFailure_ : kRecordManagerInactive;
  }
  sent_.push_back({Sent::kWrite, failure, {}, rows});
  return kOk;
}

// Sends held rows, reads every queued outcome, and returns the failure that stays until Begin,
// EndTransaction or Disconnect.
int Server::Settle() {
  SendHeld();
  if (!sent_.empty()) Collect(false);
  return deferredFailure_;
}

// Makes one sync and reads one result per queued item in send order, each followed by a null, then
// the sync marker. The first failing write sets deferredFailure_; the statements after it come
// back as aborted and are skipped. If 5 held deletes are expected and only 4 rows match, the
// item's failure (kConflict) is recorded.
PgResult Server::Collect(bool wantLast) {
  PgResult wanted;
  ++roundTrips_;
  bool broken = !PQpipelineSync(conn_);
  while (!broken && !sent_.empty()) {
    Sent item = std::move(sent_.front());
    sent_.pop_front();
    PGresult* raw = PQgetResult(conn_);
    if (!raw) {
      broken = true;
      break;
    }
    PgResult result(raw);
    // Each statement's results end with a null.
    if (PGresult* more = PQgetResult(conn_)) {
      PQclear(more);
      broken = true;
      break;
    }
    ExecStatusType state = PQresultStatus(result.Raw());
    bool skipped = state == PGRES_PIPELINE_ABORTED;
    if (item.kind == Sent::kPrepare) {
      // A failed prepare loses its name, so the next use prepares again.
      if (!result.ok()) prepared_.erase(item.sql);
    } else if (item.kind == Sent::kWanted) {
      // The wanted statement's own error returns through its result, unless an earlier write
      // failed; then the check on the deferred failure returns that one instead.
      wanted = std::move(result);
      continue;
    }
    if (skipped || deferredFailure_) continue;
    if (!result.ok()) {
      deferredFailure_ = result.Status();
      if (!deferredFailure_) deferredFailure_ = kIoError;
    } else if (item.rows >= 0 && result.Changed() != item.rows) {
      deferredFailure_ = item.failure ? item.failure : kIoError;
    }
  }
  if (!broken) {
    PgResult sync(PQgetResult(conn_));
    broken = PQresultStatus(sync.Raw()) != PGRES_PIPELINE_SYNC;
  }
  // After a broken exchange it is unknown which statements and names the server holds, so both
  // caches are dropped and the session counts as inactive.
  if (broken || !PQexitPipelineMode(conn_)) {
    sent_.clear();
    prepared_.clear();
    if (!deferredFailure_) deferredFailure_ = kRecordManagerInactive;
  }
  if (!wantLast) return PgResult();
  if (deferredFailure_) return PgResult::Failed(deferredFailure_);
  return wanted;
}

// ---- Held writes -------------------------------------------------------------

namespace {

constexpr uint32_t kInt8Type = 20;
constexpr uint32_t kByteaType = 17;

// Writes the value big-endian, as the server's binary form needs.
void PutInt32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((value >> shift) & 0xff));
}

// A one-dimensional array in the server's binary form, without nulls.
class ArrayParam {
 public:
  // Header: dimension count, null flag, element type, then the single dimension's length and lower
  // bound. count must equal the number of Add calls that follow.
  ArrayParam(uint32_t elementType, size_t count) {
    PutInt32(&bytes_, 1);  // dimensions
    PutInt32(&bytes_, 0);  // no nulls
    PutInt32(&bytes_, elementType);
    PutInt32(&bytes_, uint32_t(count));
    PutInt32(&bytes_, 1);  // lower bound
  }
  // Each element is its length followed by its bytes.
  void Add(const std::string& element) {
    PutInt32(&bytes_, uint32_t(element.size()));
    bytes_ += element;
  }
  // An integer element is 8 big-endian bytes, preceded by the length 8.
  void Add(int64_t element) { Add(Param::Int(element).bytes); }
  // Moves the bytes out, so each array is taken once.
  Param Take() { return Param{std::move(bytes_)}; }

 private:
  std::string bytes_;
};

std::string KeyColumn(size_t key) { return "k" + std::to_string(key); }

}  // namespace

// One buffer per table, keyed by qualified name; which keys may change is copied from the layout
// when the buffer is first made.
HeldTable& Server::Held(const ServerFile& file) {
  auto found = held_.find(file.qualified);
  if (found != held_.end()) return found->second;
  HeldTable& table = held_[file.qualified];
  for (const Key& key : file.layout.keys) table.modifiable.push_back(key.modifiable);
  return table;
}

void Server::HoldInsert(const ServerFile& file, int64_t id, int64_t version, std::string data,
                        std::vector<std::string> keys) {
  Hold(file, id, {HeldRow::kInsert, 0, version, std::move(data), std::move(keys)});
}

void Server::HoldUpdate(const ServerFile& file, int64_t id, int64_t readVersion, std::string data,
                        std::vector<std::string> keys) {
  // The held version is one more than the version read.
  Hold(file, id, {HeldRow::kUpdate, readVersion, readVersion + 1, std::move(data), std::move(keys)});
}

void Server::HoldDelete(const ServerFile& file, int64_t id, int64_t readVersion) {
  Hold(file, id, {HeldRow::kDelete, readVersion, 0, {}, {}});
}

// Merges with an earlier held write of the same id. Insert then delete cancels both. A later write
// on the held version replaces the earlier one but keeps its readVersion and insert kind: a held
// insert at version 10 followed by an update read at 10 becomes an insert at 11. Any other case
// sends the table first and holds the new write alone.
void Server::Hold(const ServerFile& file, int64_t id, HeldRow row) {
  auto& rows = Held(file).rows;
  auto earlier = rows.find(id);
  if (earlier != rows.end() && row.kind != HeldRow::kInsert) {
    HeldRow& held = earlier->second;
    bool current = held.kind != HeldRow::kDelete && held.version == row.readVersion;
    if (current && row.kind == HeldRow::kDelete && held.kind == HeldRow::kInsert) {
      rows.erase(earlier);  // made and gone within the transaction
      --heldRows_;
      return;
    }
    if (current) {
      // The first write's check stays: it is the version on the server.
      row.readVersion = held.readVersion;
      if (held.kind == HeldRow::kInsert) row.kind = HeldRow::kInsert;
      held = std::move(row);
      return;
    }
    // Not the row as held (never so under the lock): what is held goes
    // first, and the server judges the write.
    SendHeld(&file.qualified);
  }
  // Only a new id raises heldRows_; reaching kMostHeld sends every table.
  bool added = Held(file).rows.insert_or_assign(id, std::move(row)).second;
  if (added && ++heldRows_ >= kMostHeld) SendHeld();
}

// With statement set, only tables whose qualified name occurs in the text are sent; without it,
// all are sent. Every due table is sent even after a failure, and the first failure is returned.
int Server::SendHeld(const std::string* statement) {
  if (held_.empty()) return deferredFailure_;
  // Taken out first: sending may settle the pipeline, which sends again.
  std::vector<std::pair<std::string, HeldTable>> due;
  for (auto table = held_.begin(); table != held_.end();) {
    if (statement && statement->find(table->first) == std::string::npos) {
      ++table;
      continue;
    }
    heldRows_ -= table->second.rows.size();
    due.emplace_back(table->first, std::move(table->second));
    table = held_.erase(table);
  }
  int failure = kOk;
  for (const auto& [qualified, table] : due) {
    int status = SendHeldTable(qualified, table);
    if (!failure) failure = status;
  }
  return failure ? failure : deferredFailure_;
}

namespace {

// A held write's statement: one row in plain form, several as arrays.
struct Statement {
  std::string sql;
  std::vector<Param> params;
};

using HeldRows = std::vector<std::pair<int64_t, const HeldRow*>>;

// Placeholders(3) gives "$1, $2, $3".
std::string Placeholders(size_t count) {
  std::string list;
  for (size_t p = 1; p <= count; ++p) list += (p > 1 ? ", $" : "$") + std::to_string(p);
  return list;
}

// Both paths match on id and version, so a row changed by someone else is left alone, and the
// shortfall in affected rows becomes kConflict. unnest pairs the two arrays element by element.
Statement DeleteStatement(const std::string& qualified, const HeldRows& rows) {
  if (rows.size() == 1)
    return {"DELETE FROM " + qualified + " WHERE id=$1 AND ver=$2",
            {Param::Int(rows[0].first), Param::Int(rows[0].second->readVersion)}};
  ArrayParam ids(kInt8Type, rows.size()), versions(kInt8Type, rows.size());
  for (const auto& [id, row] : rows) {
    ids.Add(id);
    versions.Add(row->readVersion);
  }
  return {"DELETE FROM " + qualified +
              " t USING unnest($1::int8[], $2::int8[]) AS u(i, r) WHERE t.id=u.i AND t.ver=u.r",
          {ids.Take(), versions.Take()}};
}

// Ids are written explicitly, not drawn from the table's sequence. With several rows there are two
// int8 arrays (id, version) plus one bytea array for data and one per key; unnest returns them in
// the column order of head.
Statement InsertStatement(const std::string& qualified, size_t keys, const HeldRows& rows) {
  std::string head = "INSERT INTO " + qualified + "(id, ver, data";
  for (size_t k = 0; k < keys; ++k) head += ", " + KeyColumn(k);
  head += ")";
  if (rows.size() == 1) {
    const HeldRow& row = *rows[0].second;
    std::vector<Param> params{Param::Int(rows[0].first), Param::Int(row.version), Param{row.data}};
    for (const std::string& key : row.keys) params.push_back(Param{key});
    return {head + " VALUES(" + Placeholders(params.size()) + ")", std::move(params)};
  }
  std::vector<ArrayParam> arrays;
  arrays.emplace_back(kInt8Type, rows.size());
  arrays.emplace_back(kInt8Type, rows.size());
  // c runs to keys inclusive, giving keys + 1 bytea arrays: data first, then one per key.
  for (size_t c = 0; c <= keys; ++c) arrays.emplace_back(kByteaType, rows.size());
  for (const auto& [id, row] : rows) {
    arrays[0].Add(id);
    arrays[1].Add(row->version);
    arrays[2].Add(row->data);
    for (size_t k = 0; k < keys; ++k) arrays[k + 3].Add(row->keys[k]);
  }
  std::vector<Param> params;
  for (ArrayParam& array : arrays) params.push_back(array.Take());
  std::string columns = "$1::int8[], $2::int8[]";
  // With keys = 2 this adds $3, $4 and $5 as bytea arrays.
  for (size_t c = 3; c <= keys + 3; ++c) columns += ", $" + std::to_string(c) + "::bytea[]";
  return {head + " SELECT * FROM unnest(" + columns + ")", std::move(params)};
}

// Sets the image, the version and the keys that may change.
Statement UpdateStatement(const std::string& qualified, const std::vector<bool>& modifiable,
                          const HeldRows& rows) {
  // Only keys marked modifiable are set. Their placeholders follow the four fixed ones, so with
  // modifiable {false, true}, k1 is set from $5.
  if (rows.size() == 1) {
    const HeldRow& row = *rows[0].second;
    std::string sets = "ver=$3, data=$4";
    std::vector<Param> params{Param::Int(rows[0].first), Param::Int(row.readVersion),
                              Param::Int(row.version), Param{row.data}};
    for (size_t k = 0; k < modifiable.size(); ++k) {
      if (!modifiable[k]) continue;
      params.push_back(Param{row.keys[k]});
      sets += ", " + KeyColumn(k) + "=$" + std::to_string(params.size());
    }
    return {"UPDATE " + qualified + " SET " + sets + " WHERE id=$1 AND ver=$2", std::move(params)};
  }
  std::vector<ArrayParam> arrays;
  for (int c = 0; c < 3; ++c) arrays.emplace_back(kInt8Type, rows.size());
  arrays.emplace_back(kByteaType, rows.size());
  // u's columns are i (id), r (version read), v (new version), d (data), then k<n> for each
  // modifiable key, in the order the arrays were added.
  std::string sets = "ver=u.v, data=u.d", names = "i, r, v, d",
              types = "$1::int8[], $2::int8[], $3::int8[], $4::bytea[]";
  for (size_t k = 0; k < modifiable.size(); ++k) {
    if (!modifiable[k]) continue;
    arrays.emplace_back(kByteaType, rows.size());
    sets += ", " + KeyColumn(k) + "=u." + KeyColumn(k);
    names += ", " + KeyColumn(k);
    types += ", $" + std::to_string(arrays.size()) + "::bytea[]";
  }
  for (const auto& [id, row] : rows) {
    arrays[0].Add(id);
    arrays[1].Add(row->readVersion);
    arrays[2].Add(row->version);
    arrays[3].Add(row->data);
    size_t column = 4;
    for (size_t k = 0; k < modifiable.size(); ++k)
      if (modifiable[k]) arrays[column++].Add(row->keys[k]);
  }
  std::vector<Param> params;
  for (ArrayParam& array : arrays) params.push_back(array.Take());
  return {"UPDATE " + qualified + " t SET " + sets + " FROM unnest(" + types + ") AS u(" + names +
              ") WHERE t.id=u.i AND t.ver=u.r",
          std::move(params)};
}

}  // namespace

// Deletes first: a key value they free may be taken by an insert. Updates
// never change a unique key (only writes whose outcome is sure are held).
int Server::SendHeldTable(const std::string& qualified, const HeldTable& table) {
  // Groups rows by kind; the pointers stay valid while table, moved into SendHeld's list, lives.
  HeldRows byKind[3];
  for (const auto& [id, row] : table.rows) byKind[row.kind].emplace_back(id, &row);
  const HeldRows& deletes = byKind[HeldRow::kDelete];
  const HeldRows& inserts = byKind[HeldRow::kInsert];
  const HeldRows& updates = byKind[HeldRow::kUpdate];
  // failure is what a short row count means: kConflict for deletes and updates, kDuplicateKey for
  // inserts.
  auto send = [&](const Statement& statement, int failure, size_t rows) {
    return Defer(statement.sql, statement.params, failure, int64_t(rows));
  };
  if (!deletes.empty())
    if (int status = send(DeleteStatement(qualified, deletes), kConflict, deletes.size())) return status;
  if (!inserts.empty())
    if (int status = send(InsertStatement(qualified, table.modifiable.size(), inserts), kDuplicateKey,
                          inserts.size()))
      return status;
  if (!updates.empty())
    return send(UpdateStatement(qualified, table.modifiable, updates), kConflict, updates.size());
  return kOk;
}

void Server::DropHeld() {
  held_.clear();
  heldRows_ = 0;
}

// Keeps the highest id given per table; Commit moves that table's sequence to it.
void Server::GaveIds(const std::string& qualified, const std::string& sequence, int64_t last) {
  IdsGiven& given = idsGiven_[qualified];
  given.sequence = sequence;
  given.last = std::max(given.last, last);
}

// Is -1 when no id was given for the table in this transaction.
int64_t Server::LastIdGiven(const std::string& qualified) const {
  auto found = idsGiven_.find(qualified);
  return found == idsGiven_.end() ? -1 : found->second.last;
}

// ---- Transactions ----------------------------------------------------------

std::string Server::LockSql(const std::vector<std::string>& schemas) {
  // Builds "SELECT pg_advisory_xact_lock(n1), pg_advisory_xact_lock(n2)"; the server releases
  // these locks when the transaction ends. Callers append it only for a non-empty list.
  std::string sql = "SELECT";
  for (size_t i = 0; i < schemas.size(); ++i)
    sql += std::string(i ? "," : "") + " pg_advisory_xact_lock(" +
           std::to_string(LockNumber(schemas[i])) + ")";
  return sql;
}

// Directories outside the data root are skipped without error. If BEGIN succeeded but a lock timed
// out, the ROLLBACK ends the half-open transaction.
int Server::Begin(const std::vector<std::string>& lockNow) {
  if (inTransaction_) return kTransactionActive;
  if (int status = Reconnect()) return status;
  std::vector<std::string> schemas;
  for (const std::string& directory : lockNow) {
    std::string schema;
    if (Covers(directory, &schema)) schemas.push_back(schema);
  }
  // The same order in every process: two never wait for each other.
  std::sort(schemas.begin(), schemas.end());
  // unique needs the sort before it to remove every duplicate.
  schemas.erase(std::unique(schemas.begin(), schemas.end()), schemas.end());
  // BEGIN and the locks in one round trip.
  std::string sql = "BEGIN";
  if (!schemas.empty()) sql += "; " + LockSql(schemas);
  PgResult begun = Exec(sql);
  if (!begun.ok()) {
    Plain("ROLLBACK");
    return begun.Status(true);
  }
  deferredFailure_ = kOk;
  idsGiven_.clear();
  inTransaction_ = true;
  ++epoch_;
  locked_ = std::set<std::string>(schemas.begin(), schemas.end());
  return kOk;
}

// Takes one more schema lock during a transaction; it does nothing outside one or when the lock is
// already held.
int Server::Lock(const std::string& schema, bool fileLevel) {
  if (!inTransaction_ || Locked(schema)) return kOk;
  PgResult locked = Exec(LockSql({schema}));
  if (!locked.ok()) return locked.Status(fileLevel);
  locked_.insert(schema);
  return kOk;
}

// Only idle-in-transaction counts as alive, so a transaction the server has put in its error state
// counts as lost.
bool Server::TransactionLost() const {
  if (!inTransaction_ || !conn_) return false;
  if (deferredFailure_) return true;
  // With statements in flight the server's state is known only later.
  return sent_.empty() && PQtransactionStatus(conn_) != PQTRANS_INTRANS;
}

// Held rows are dropped here, so callers must Settle first to send anything they want kept.
void Server::EndTransaction() {
  DropHeld();
  inTransaction_ = false;
  ++epoch_;
  locked_.clear();
  missing_.clear();
  idsGiven_.clear();
  deferredFailure_ = kOk;
}

// to_regclass gives null for a missing sequence, and the WHERE then skips setval. EndTransaction
// runs before COMMIT, so the local state is cleared whatever the server answers.
int Server::Commit() {
  if (!inTransaction_) return kNoTransaction;
  // The id sequences past the ids given here, then every outcome read
  // before COMMIT: a write that did not do what was meant must not commit
  // with the rest.
  for (const auto& [table, given] : idsGiven_)
    Defer("SELECT setval(s.oid, $2) FROM (SELECT to_regclass($1) AS oid) s WHERE s.oid IS NOT NULL",
          {Param::Text(given.sequence), Param::Int(given.last)}, kOk);
  int failure = Settle();
  bool lost = TransactionLost();
  EndTransaction();
  if (lost) {
    Plain("ROLLBACK");
    ForgetAll();
    return failure ? failure : kTransactionError;
  }
  PgResult committed = Plain("COMMIT");
  // The server answers COMMIT of a failed transaction with the tag ROLLBACK and a success status,
  // so the tag is checked too.
  if (committed.ok() && committed.Tag() != "COMMIT") return kTransactionError;
  return committed.Status(true);
}

int Server::Rollback() {
  if (!inTransaction_) return kNoTransaction;
  // Held rows are discarded before Settle, so only writes already in the pipeline have their
  // outcomes read.
  DropHeld();  // nothing of it is wanted any more
  Settle();
  EndTransaction();
  ++writes_;
  // Creations, deletions and new keys may be undone: load layouts afresh.
  ForgetAll();
  PgResult rolledBack = Plain("ROLLBACK");
  return rolledBack.Status(true);
}

// ---- One unit of statements -------------------------------------------------

ServerUnit::ServerUnit(const std::vector<std::string>& schemas) {
  // Owns a transaction only when neither a transaction nor another unit is open; otherwise it uses
  // a savepoint, and the server matches the fixed name to the most recent one.
  Server& server = Server::Instance();
  own_ = !server.InTransaction() && server.UnitDepth() == 0;
  std::vector<std::string> unlocked;
  for (const std::string& schema : schemas)
    if (!server.Locked(schema)) unlocked.push_back(schema);
  std::sort(unlocked.begin(), unlocked.end());
  unlocked.erase(std::unique(unlocked.begin(), unlocked.end()), unlocked.end());
  // The start and the locks in one round trip. Whatever of it failed, the
  // end rolls back: a ROLLBACK with nothing begun does no harm.
  std::string sql = own_ ? "BEGIN" : "SAVEPOINT recman_unit";
  if (!unlocked.empty()) sql += "; " + Server::LockSql(unlocked);
  PgResult begun = server.Exec(sql);
  // Is set even when the start failed, so the destructor still ends what may have begun.
  open_ = true;
  ++server.UnitDepth();
  server.MarkWritten();
  if (!begun.ok()) status_ = begun.Status(true);
}

// A unit not released is undone: by ROLLBACK when it owns the transaction, or else by rolling back
// to and releasing its savepoint.
ServerUnit::~ServerUnit() {
  if (!open_) return;
  Server& server = Server::Instance();
  --server.UnitDepth();
  if (own_) {
    server.Plain("ROLLBACK");
  } else {
    server.Plain("ROLLBACK TO SAVEPOINT recman_unit");
    server.Plain("RELEASE SAVEPOINT recman_unit");
  }
}

// An error from the start is returned without committing, and the destructor then rolls back. On
// success the unit is closed and the depth restored.
int ServerUnit::Release() {
  if (status_) return status_;
  Server& server = Server::Instance();
  PgResult released = server.Exec(own_ ? "COMMIT" : "RELEASE SAVEPOINT recman_unit");
  if (!released.ok()) return released.Status(true);  // the destructor rolls back
  open_ = false;
  --server.UnitDepth();
  return kOk;
}

}  // namespace recman
