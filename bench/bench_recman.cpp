// bench-recman: the record manager against plain SQLite doing the same work.
//
// 100,000 records of the posting journal layout (211 bytes, eight keys) are
// inserted in one transaction, read back in key 0 order by GetNext, and
// looked up by 100,000 GetEqual on random journal keys. The plain-SQLite run
// uses the same table shape, the same indexes and prepared statements.
// Prints "FIGURE <name> <value>" lines; the ratios are recman / SQLite.
// When libpq's environment names a PostgreSQL server (PGHOST, PGPORT or
// PGDATABASE, as pg_virtualenv sets them), the record manager runs once
// more with the file on that server: "server_*" figures, and
// "server_*_ratio" = server / recman on SQLite.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "recman.h"
#include "temp_directory.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Sets the record count, the range of lookup keys and the count the scan must reach.
constexpr int kRecords = 100000;
// The record length is passed on create and reset before every call that reads or writes a record.
constexpr uint16_t kLength = 211;

struct KeyPart {
  // The position is 1-based, so the record offsets in MakeRecords are one lower: offset 0 for
  // position 1, offset 18 for position 19.
  uint16_t position;  // 1-based
  uint16_t length;
  uint8_t type;
  uint16_t flags;
};

// The journal's keys: journal key, debit, credit and tax account, journal key
// descending, auto posting number, voucher number, entry date.
const KeyPart kKeys[] = {
    {1, 10, recman::kString, recman::kModifiable},
    {19, 8, recman::kString, recman::kDuplicates | recman::kModifiable},
    {27, 8, recman::kString, recman::kDuplicates | recman::kModifiable},
    {35, 8, recman::kString, recman::kDuplicates | recman::kModifiable},
    {1, 10, recman::kString, recman::kModifiable | recman::kDescending},
    {169, 4, recman::kAutoIncrement, recman::kModifiable},
    {48, 9, recman::kString, recman::kDuplicates | recman::kModifiable},
    {173, 7, recman::kString, recman::kDuplicates | recman::kModifiable},
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Figure(const char* name, double value) { std::printf("FIGURE %s %.4f\n", name, value); }

// Formats n into a 10-character key, for example n = 42 gives "J00000042". That is exactly the
// length of key 0, and every lookup copies those 10 bytes.
std::string JournalKey(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "J%08d", n);
  return text;
}

// The records, in a shuffled order of their journal keys.
std::vector<Bytes> MakeRecords() {
  // The fixed seed gives every run and both sides the same insertion order. The shuffle keeps the
  // inserts out of key order.
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[size_t(i)] = i;
  std::mt19937 random(42);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<Bytes> records;
  records.reserve(kRecords);
  for (int n : order) {
    // The record starts zero-filled, and put copies text without its terminator. Any key field
    // left shorter than its length therefore ends in zero bytes, and offset 168, which holds the
    // auto-increment key, stays zero.
    Bytes record(kLength, 0);
    auto put = [&](size_t offset, const std::string& text) {
      std::memcpy(record.data() + offset, text.data(), text.size());
    };
    put(0, JournalKey(n));
    // The generator keeps running after the shuffle, so the account fields are reproducible too.
    // Debit accounts fall in 1000..1399, four digits in an 8-byte key.
    put(18, std::to_string(1000 + random() % 400));
    put(26, std::to_string(8000 + random() % 300));
    put(34, std::to_string(1570 + random() % 6));
    // Three consecutive n share a voucher number, for example n = 6, 7 and 8 all get "B2". Key 6
    // therefore holds duplicates, which its flags allow.
    put(47, "B" + std::to_string(n / 3));
    char date[16];
    // Builds a 6-character date in a 7-byte key, so the last byte stays zero. For example n = 13
    // gives day 14, month 02, "140296".
    std::snprintf(date, sizeof date, "%02d%02d96", 1 + n % 28, 1 + n % 12);
    put(172, date);
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<int> RandomLookups() {
  // Each lookup falls in 0..kRecords-1, so every one names an existing key; the same key may be
  // looked up more than once.
  std::mt19937 random(7);
  std::vector<int> lookups(kRecords);
  for (int& n : lookups) n = int(random() % kRecords);
  return lookups;
}

// ---- recman -----------------------------------------------------------------

struct Times {
  double insert = 0, next = 0, equal = 0;
};

// The definition is the file part followed by one key definition per entry of kKeys, so keyCount
// is 8. Every key also gets the kExtendedType flag.
Bytes CreateDefinition() {
  recman::FilePart file{};
  file.recordLength = kLength;
  file.pageSize = 2048;
  file.keyCount = sizeof kKeys / sizeof kKeys[0];
  Bytes definition(sizeof file);
  std::memcpy(definition.data(), &file, sizeof file);
  for (const KeyPart& key : kKeys) {
    recman::KeyDefinition part{};
    part.position = key.position;
    part.length = key.length;
    part.flags = key.flags | recman::kExtendedType;
    part.type = key.type;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&part);
    definition.insert(definition.end(), bytes, bytes + sizeof part);
  }
  return definition;
}

bool Check(int status, const char* what) {
  if (status == recman::kOk) return true;
  std::fprintf(stderr, "bench-recman: %s: status %d\n", what, status);
  return false;
}

bool RunRecman(const std::string& dir, const std::vector<Bytes>& records,
               const std::vector<int>& lookups, Times* times) {
  std::string path = dir + "/bube.btr";
  // Makes a writable, zero-terminated copy of the path for the call's name argument.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // One position block serves every call on this file, from create through the last lookup.
  uint8_t block[recman::kPositionBlockSize] = {};
  uint8_t key[255] = {};
  uint32_t length = 0;
  Bytes definition = CreateDefinition();
  length = uint32_t(definition.size());
  if (!Check(recman::Call(recman::kCreate, block, definition.data(), &length, name.data(), 255, 0),
             "create"))
    return false;
  if (!Check(recman::Call(recman::kOpen, block, nullptr, &length, name.data(), 255, 0), "open"))
    return false;

  auto start = Clock::now();
  // Begin and end of the transaction take no position block, and both are timed together with the
  // inserts.
  if (!Check(recman::Call(recman::kBeginTransaction, nullptr, nullptr, &length, nullptr, 0, 0),
             "begin"))
    return false;
  Bytes record(kLength);
  for (const Bytes& source : records) {
    // Each insert gets a fresh copy of its source record, so nothing a call writes into the buffer
    // carries over to the next record.
    record = source;
    // The length is passed by pointer, so it is reset before every call.
    length = kLength;
    if (!Check(recman::Call(recman::kInsert, block, record.data(), &length, key, 255, 0),
               "insert"))
      return false;
  }
  if (!Check(recman::Call(recman::kEndTransaction, nullptr, nullptr, &length, nullptr, 0, 0),
             "end"))
    return false;
  times->insert = Seconds(start);

  start = Clock::now();
  int count = 0;
  length = kLength;
  int status = recman::Call(recman::kGetFirst, block, record.data(), &length, key, 255, 0);
  // The scan stops at the first status other than kOk. It counts as good only if that status is
  // end-of-file and exactly kRecords records were read.
  while (status == recman::kOk) {
    ++count;
    length = kLength;
    status = recman::Call(recman::kGetNext, block, record.data(), &length, key, 255, 0);
  }
  times->next = Seconds(start);
  if (status != recman::kEndOfFile || count != kRecords) {
    std::fprintf(stderr, "bench-recman: read %d records, status %d\n", count, status);
    return false;
  }

  start = Clock::now();
  for (int n : lookups) {
    std::string wanted = JournalKey(n);
    // Only the 10 key bytes are copied, without a terminator, over whatever the key buffer held
    // from the call before.
    std::memcpy(key, wanted.c_str(), 10);
    length = kLength;
    if (!Check(recman::Call(recman::kGetEqual, block, record.data(), &length, key, 255, 0),
               "get equal"))
      return false;
  }
  times->equal = Seconds(start);
  // Shuts the record manager down after each run, so the next round or the server run starts from
  // a fresh state.
  recman::Shutdown();
  return true;
}

// ---- plain SQLite ---------------------------------------------------------------

// The key blobs as plain code would build them: bytes, the descending journal
// key inverted, the posting number big-endian with its sign bit flipped.
void KeyBlobs(const Bytes& record, int32_t number, std::vector<std::string>* blobs) {
  // Expects blobs to hold eight strings already; the caller sizes the vector.
  for (size_t k = 0; k < 8; ++k) {
    const KeyPart& key = kKeys[k];
    std::string& blob = (*blobs)[k];
    if (key.type == recman::kAutoIncrement) {
      // Flipping the sign bit and storing the value big-endian makes byte order match signed
      // order: -1 becomes 7F FF FF FF and 1 becomes 80 00 00 01.
      uint32_t value = uint32_t(number) ^ 0x80000000u;
      blob = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
      continue;
    }
    blob.assign(reinterpret_cast<const char*>(record.data()) + key.position - 1, key.length);
    // Inverting each byte turns ascending blob order into descending key order; 'J' (0x4A) becomes
    // 0xB5.
    if (key.flags & recman::kDescending)
      for (char& c : blob) c = char(~c);
  }
}

bool Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  std::fprintf(stderr, "bench-recman: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
  return false;
}

bool CreatePlainTable(sqlite3* db) {
  // Key blobs sit in their own columns beside the whole record in data. Indexes are unique unless
  // the key allows duplicates, so keys 0, 4 and 5 get unique indexes.
  std::string columns = "id INTEGER PRIMARY KEY, ver INTEGER NOT NULL, data BLOB NOT NULL";
  for (int k = 0; k < 8; ++k) columns += ", k" + std::to_string(k) + " BLOB NOT NULL";
  if (!Exec(db, "CREATE TABLE bube(" + columns + ")")) return false;
  for (int k = 0; k < 8; ++k) {
    bool unique = !(kKeys[k].flags & recman::kDuplicates);
    std::string n = std::to_string(k);
    if (!Exec(db, std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX bube_k" + n +
                      " ON bube(k" + n + ")"))
      return false;
  }
  return true;
}

bool InsertPlain(sqlite3* db, const std::vector<Bytes>& records) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO bube(ver, data, k0, k1, k2, k3, k4, k5, k6, k7) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                     -1, &insert, nullptr);
  // IMMEDIATE takes the write lock at once, and the whole insert runs in this one transaction, as
  // on the record manager side.
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  std::vector<std::string> blobs(8);
  int32_t number = 0;
  Bytes record(kLength);
  for (const Bytes& source : records) {
    record = source;
    ++number;
    // Numbers run from 1 and are written at offset 168, the auto-increment key's place, in native
    // byte order. The key blob then gets the same number in its sortable big-endian form.
    std::memcpy(record.data() + 168, &number, 4);
    KeyBlobs(record, number, &blobs);
    sqlite3_bind_int64(insert, 1, 1);
    // SQLITE_STATIC requires the record and the blobs to stay unchanged until the step. They are
    // rewritten only on the next pass, after step and reset.
    sqlite3_bind_blob(insert, 2, record.data(), kLength, SQLITE_STATIC);
    for (int k = 0; k < 8; ++k)
      sqlite3_bind_blob(insert, k + 3, blobs[size_t(k)].data(), int(blobs[size_t(k)].size()),
                        SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return false;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return Exec(db, "COMMIT");
}

bool RunPlain(const std::string& dir, const std::vector<Bytes>& records,
              const std::vector<int>& lookups, Times* times) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/plain.db").c_str(), &db) != SQLITE_OK) return false;
  // The record manager's settings: rollback journal, full sync, 8 MiB cache.
  Exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192");
  if (!CreatePlainTable(db)) return false;

  auto start = Clock::now();
  if (!InsertPlain(db, records)) return false;
  times->insert = Seconds(start);

  Bytes record(kLength);
  start = Clock::now();
  sqlite3_stmt* scan = nullptr;
  // The scan orders by the unique k0 index and copies each data blob, so it does the same work per
  // record as GetNext filling its buffer.
  sqlite3_prepare_v2(db, "SELECT id, ver, data, k0 FROM bube ORDER BY k0", -1, &scan, nullptr);
  int count = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    std::memcpy(record.data(), sqlite3_column_blob(scan, 2), kLength);
    ++count;
  }
  sqlite3_finalize(scan);
  times->next = Seconds(start);
  if (count != kRecords) return false;

  start = Clock::now();
  sqlite3_stmt* equal = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, ver, data, k0 FROM bube WHERE k0=?1", -1, &equal, nullptr);
  for (int n : lookups) {
    std::string wanted = JournalKey(n);
    // The key is bound as a blob because k0 holds blobs, and in SQLite a text value never compares
    // equal to a blob.
    sqlite3_bind_blob(equal, 1, wanted.data(), 10, SQLITE_STATIC);
    if (sqlite3_step(equal) != SQLITE_ROW) return false;
    std::memcpy(record.data(), sqlite3_column_blob(equal, 2), kLength);
    sqlite3_reset(equal);
  }
  sqlite3_finalize(equal);
  times->equal = Seconds(start);
  sqlite3_close(db);
  return true;
}

bool ServerNamed() {
  for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE"}) {
    const char* value = getenv(name);
    // Any one of the three variables set to a non-empty value counts as naming a server.
    if (value && *value) return true;
  }
  return false;
}

// One round on the server (its times are far above the disk's noise).
bool RunServer(const std::vector<Bytes>& records, const std::vector<int>& lookups, Times* times) {
  std::string dir = TempDirectory("bench-recman");
  if (dir.empty()) return false;
  std::string prefix = std::filesystem::path(dir).filename().string() + "/";
  // The server file gets its own temporary directory, and the prefix is that directory's last path
  // component plus "/". Afterwards the server is selected again to drop its data whether or not
  // the run succeeded, then left, and the directory is removed.
  bool ok = Check(recman::UseServer("", dir, prefix), "server") && RunRecman(dir, records, lookups, times);
  if (recman::UseServer("", dir, prefix) == recman::kOk) recman::DropServerData();
  recman::LeaveServer();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok;
}

Times Best(const Times& a, const Times& b) {
  // Takes the minimum of each figure separately, so the best insert, scan and lookup times may
  // come from different rounds.
  return {std::min(a.insert, b.insert), std::min(a.next, b.next), std::min(a.equal, b.equal)};
}

}  // namespace

// Three rounds, each side in a fresh directory; the best time of each figure
// counts, which keeps the disk's write-back of one round out of the next.
int main() {
  std::vector<Bytes> records = MakeRecords();
  std::vector<int> lookups = RandomLookups();
  // Starting at 1e9 makes the first round's times replace the initial values.
  const double kNone = 1e9;
  Times recmanBest{kNone, kNone, kNone}, plainBest{kNone, kNone, kNone};
  for (int round = 0; round < 3; ++round) {
    std::string dir = TempDirectory("bench-recman");
    if (dir.empty()) return 1;
    Times recmanTimes, plainTimes;
    // The SQLite run happens only if the record manager run succeeded, and the directory is
    // removed before a failure ends the program.
    bool ok = RunRecman(dir, records, lookups, &recmanTimes) &&
              RunPlain(dir, records, lookups, &plainTimes);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) return 1;
    recmanBest = Best(recmanBest, recmanTimes);
    plainBest = Best(plainBest, plainTimes);
  }
  Figure("recman_insert_seconds", recmanBest.insert);
  Figure("sqlite_insert_seconds", plainBest.insert);
  Figure("recman_next_seconds", recmanBest.next);
  Figure("sqlite_next_seconds", plainBest.next);
  Figure("recman_equal_seconds", recmanBest.equal);
  Figure("sqlite_equal_seconds", plainBest.equal);
  // A ratio above 1 means the record manager took longer than plain SQLite.
  Figure("insert_ratio", recmanBest.insert / plainBest.insert);
  Figure("next_ratio", recmanBest.next / plainBest.next);
  Figure("equal_ratio", recmanBest.equal / plainBest.equal);
  // Without a named server the program prints a note and ends with success.
  if (!ServerNamed()) {
    std::printf(
        "(kein PostgreSQL-Server in PGHOST/PGPORT/PGDATABASE: nur SQLite gemessen; mit einem\n"
        " eigenen Server: pg_virtualenv build/bin/bench-recman)\n");
    return 0;
  }
  Times server;
  if (!RunServer(records, lookups, &server)) return 1;
  Figure("server_insert_seconds", server.insert);
  Figure("server_next_seconds", server.next);
  Figure("server_equal_seconds", server.equal);
  // The single server round is compared with the record manager's best time on SQLite, not with
  // plain SQLite.
  Figure("server_insert_ratio", server.insert / recmanBest.insert);
  Figure("server_next_ratio", server.next / recmanBest.next);
  Figure("server_equal_ratio", server.equal / recmanBest.equal);
  return 0;
}
