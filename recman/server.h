// The record files of a data root kept in a PostgreSQL database, for several
// workstations on one set of books.
//
// Every directory under the data root is a schema named by its path relative
// to the root ("2026", "20261"; the root itself is "."), each put behind the
// same schema prefix (empty in the program; tests give every temporary data
// root its own). A schema holds the catalogue table and one table per record
// file, "r<id>"(id, ver, data, k0, k1, ...): each key an indexed bytea column
// in key order, encoded as for SQLite. The directories themselves stay on the
// disk beside the data root's other files; only their records are here.
//
// One connection per process, one transaction over every schema (so a
// booking and its carry-forward into the previous year stay one). Writers
// take an advisory lock per schema (at Begin for the schemas whose files are
// open, else at the first write), which the server grants in the order asked:
// two workstations on the same accounts take turns. lock_timeout is the busy
// time: a lock not had in time is status 84/85. Updates and deletes name the
// row version they read, so a record changed elsewhere meanwhile gives 80.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "key_layout.h"

namespace recman {

// A row as this process last saw it, with every key's blob.
struct KnownRow {
  int64_t version = 0;
  std::string data;
  std::vector<std::string> keys;
};

// A write held back by the server connection: the row's one write to come.
struct HeldRow {
  enum Kind { kInsert, kUpdate, kDelete } kind;
  int64_t readVersion = 0;  // update, delete: the version on the server
  int64_t version = 0;      // insert, update: the version it gets
  std::string data;
  std::vector<std::string> keys;
};
struct HeldTable {
  std::vector<bool> modifiable;     // per key: set by an update
  std::map<int64_t, HeldRow> rows;  // by id
};

// A record file on the server: where its table is and its layout.
//
// While a transaction holds the file's writer lock, no other process can
// change the table: rows this process read or wrote are known as they are,
// and so is the row a key value finds first (ids only grow under the lock,
// so a row added later never comes before it), the largest auto-increment
// value and the next id. All is forgotten when the transaction ends (epoch).
struct ServerFile {
  std::string schema;     // unquoted
  std::string name;       // "sako.btr"
  int64_t table = 0;
  std::string qualified;  // "schema"."r7"
  Layout layout;
  uint64_t epoch = 0;
  std::unordered_map<int64_t, KnownRow> rows;                      // by id
  std::vector<std::unordered_map<std::string, int64_t>> first;     // per key: value -> id
  std::vector<int64_t> head;  // per key: the id GetFirst finds, -1 unknown
  std::vector<int64_t> autoMax;                                    // per key, -1 unknown
  int64_t nextId = -1;  // the id the next insert gets here, -1 unknown
  // Key values no row holds, learnt from what reads found (and did not
  // find) under the lock. Keys over the same bytes share them: per key the
  // group (-1 for a key whose segments run in both directions), per group
  // disjoint closed ranges first -> last in the ascending encoding.
  std::vector<int> gapGroup;
  std::vector<std::map<std::string, std::string>> gaps;
};

// A query result that clears itself. Columns come in binary form.
class PgResult {
 public:
  explicit PgResult(PGresult* result = nullptr) : result_(result) {}
  // A statement not run because one sent before it failed with this status.
  static PgResult Failed(int status) {
    PgResult result;
    result.failed_ = status;
    return result;
  }
  ~PgResult() { PQclear(result_); }
  PgResult(PgResult&& other) noexcept : result_(other.result_), failed_(other.failed_) {
    other.result_ = nullptr;
  }
  PgResult& operator=(PgResult&& other) noexcept {
    std::swap(result_, other.result_);
    std::swap(failed_, other.failed_);
    return *this;
  }
  bool ok() const;
  int Status(bool fileLevel = false) const;  // record-manager status of the outcome
  int rows() const { return result_ ? PQntuples(result_) : 0; }
  int64_t Int(int row, int column) const;
  std::string Bytes(int row, int column) const;
  const uint8_t* Data(int row, int column) const;
  int Length(int row, int column) const;
  int64_t Changed() const;  // rows of an UPDATE/DELETE/INSERT
  PGresult* Raw() const { return result_; }
  std::string Tag() const { return result_ ? PQcmdStatus(result_) : ""; }

 private:
  PGresult* result_;
  int failed_ = 0;
};

// A statement parameter in binary form (bytea, text, or a big-endian int8).
struct Param {
  std::string bytes;
  static Param Int(int64_t value);
  static Param Blob(const void* data, size_t size) {
    return Param{std::string(static_cast<const char*>(data), size)};
  }
  static Param Text(const std::string& text) { return Param{text}; }
};

class Server {
 public:
  static Server& Instance();

  // Binds the data root to the server and connects.
  int Connect(const std::string& connection, const std::string& dataRoot,
              const std::string& schemaPrefix);
  // Closes the connection; the binding stays, and the next use connects
  // again (the end of a program, tests).
  void Disconnect();
  bool Active() const { return !root_.empty(); }
  // Closes the connection and forgets the data root.
  void Unbind() {
    Disconnect();
    root_.clear();
  }
  const std::string& Root() const { return root_; }
  const std::string& Prefix() const { return prefix_; }
  // Whether a canonical directory lies under the data root, with its schema.
  bool Covers(const std::string& directory, std::string* schema = nullptr) const;
  // The directory (under the data root) a schema of this root stands for.
  std::string DirectoryOf(const std::string& schema) const;
  // The schemas of this data root that hold a catalogue, sorted.
  int Schemas(std::vector<std::string>* schemas);

  // The schema of a directory: kFileNotFound when it has no catalogue yet
  // and create is false; with create, schema and catalogue are made.
  int UseSchema(const std::string& directory, bool create, std::string* schema);
  int File(const std::string& schema, const std::string& name, ServerFile** out);
  void Forget(const std::string& schema, const std::string& name);
  // Forgets every schema and file looked up (after schemas were dropped).
  void ForgetAll();
  uint64_t Generation() const { return generation_; }

  // Runs a statement (prepared once per connection) with binary parameters.
  PgResult Run(const std::string& sql, const std::vector<Param>& params = {});
  // Runs a statement once, unprepared, with binary parameters.
  PgResult RunOnce(const std::string& sql, const std::vector<std::string>& params);
  // Runs SQL text as it is (DDL, several statements).
  PgResult Exec(const std::string& sql);
  // SQL taking the writer locks of schemas (sorted: every process in the
  // same order, so that two never wait for each other).
  static std::string LockSql(const std::vector<std::string>& schemas);
  // Exec even after a deferred write failed (ROLLBACK).
  PgResult Plain(const std::string& sql);
  // Sends a write of the running transaction without waiting for it: one
  // whose outcome is sure under the writer lock (its row known as it is).
  // A statement that fails, or (rows >= 0) changes another number of rows,
  // gives `failure` at the next statement whose result is needed and at
  // Commit, which then rolls back.
  int Defer(const std::string& sql, const std::vector<Param>& params, int failure, int64_t rows = -1);
  // Waits for the deferred statements: the first failure among them.
  int Settle();

  // Writes of rows known under the writer lock, held back until a
  // statement names their table, a savepoint begins or ends, or the
  // transaction commits (a rollback drops them). A row written again
  // meanwhile goes out once, with its last image; the version check is the
  // one of its first write, and the version set is the last one the caller
  // was given. The rows of a table go out together: one statement for its
  // deletes, one for its inserts, one for its updates.
  void HoldInsert(const ServerFile& file, int64_t id, int64_t version, std::string data,
                  std::vector<std::string> keys);
  void HoldUpdate(const ServerFile& file, int64_t id, int64_t readVersion, std::string data,
                  std::vector<std::string> keys);
  void HoldDelete(const ServerFile& file, int64_t id, int64_t readVersion);
  // Statements this process gave the server since it started.
  uint64_t Statements() const { return statementsRun_; }
  // Ids given to new rows of a table by this process in the running
  // transaction: the table's id sequence is moved past them before commit.
  void GaveIds(const std::string& qualified, const std::string& sequence, int64_t last);
  int64_t LastIdGiven(const std::string& qualified) const;

  int Begin(const std::vector<std::string>& lockNow);  // directories
  int Commit();
  int Rollback();
  bool InTransaction() const { return inTransaction_; }
  // The server gave the transaction up (an error inside it): nothing more
  // may pretend to belong to it.
  bool TransactionLost() const;
  // Takes a schema's writer lock in the running transaction.
  int Lock(const std::string& schema, bool fileLevel);
  bool Locked(const std::string& schema) const { return locked_.count(schema) > 0; }
  void MarkWritten() { ++writes_; }
  // Changes at every begin and end of a transaction.
  uint64_t Epoch() const { return epoch_; }
  uint64_t Writes() const { return writes_; }
  // Times this process waited for the server's answer since it started.
  uint64_t RoundTrips() const { return roundTrips_; }
  void SetBusyTimeout(int milliseconds);
  // Units inside units (and inside a transaction) are savepoints.
  int& UnitDepth() { return unitDepth_; }

 private:
  Server();
  int ApplyBusyTimeout();
  int Reconnect();
  // Puts a statement into the pipeline (prepared there when new).
  bool Send(const std::string& sql, const std::vector<Param>& params);
  // Syncs the pipeline and reads every outcome; the last one when wanted.
  PgResult Collect(bool wantLast);
  void EndTransaction();

  HeldTable& Held(const ServerFile& file);
  void Hold(const ServerFile& file, int64_t id, HeldRow row);
  // Sends the held writes of the tables a statement names (all without one).
  int SendHeld(const std::string* statement = nullptr);
  int SendHeldTable(const std::string& qualified, const HeldTable& table);
  void DropHeld();

  // A statement in the pipeline whose outcome is not read yet.
  struct Sent {
    enum Kind { kPrepare, kWrite, kWanted } kind;
    int failure = 0;  // kWrite: the status when it did not do what was meant
    std::string sql;  // kPrepare: the statement prepared
    int64_t rows = -1;  // kWrite: the rows it must change, -1 any
  };

  PGconn* conn_ = nullptr;
  std::string connection_;
  std::string root_;
  std::string prefix_;
  int busyMs_;
  bool inTransaction_ = false;
  std::set<std::string> locked_;
  std::set<std::string> knownSchemas_;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<ServerFile>> files_;
  // Files found missing under the schema's writer lock in the running
  // transaction: nobody else can make them meanwhile.
  std::set<std::pair<std::string, std::string>> missing_;
  std::unordered_map<std::string, std::string> prepared_;
  uint64_t statements_ = 0;
  std::deque<Sent> sent_;
  int deferredFailure_ = 0;
  struct IdsGiven {
    std::string sequence;
    int64_t last = 0;
  };
  std::map<std::string, IdsGiven> idsGiven_;  // by table
  std::map<std::string, HeldTable> held_;     // by table
  size_t heldRows_ = 0;
  uint64_t statementsRun_ = 0;
  uint64_t generation_ = 1;
  uint64_t writes_ = 0;
  uint64_t roundTrips_ = 0;
  int unitDepth_ = 0;
  uint64_t epoch_ = 1;
};

// Runs the statements between its making and Release() as one unit: its
// own transaction outside one, a savepoint inside, with the writer locks of
// the schemas given. Rolled back when not released.
class ServerUnit {
 public:
  explicit ServerUnit(const std::vector<std::string>& schemas);
  ~ServerUnit();
  ServerUnit(const ServerUnit&) = delete;
  ServerUnit& operator=(const ServerUnit&) = delete;
  int status() const { return status_; }
  int Release();

 private:
  bool own_ = false;
  bool open_ = false;
  int status_ = 0;
};

std::string QuoteIdentifier(const std::string& identifier);

}  // namespace recman
