/*
 * Provides the record manager's user-facing tools. These are German texts for status codes, a
 * description of a file's definition and keys, record walks through the Call interface, and
 * batched reads of stored records in id order. They also include flat-file save and load, checks
 * of a file's SQLite table against its catalogue definition, and a copy of a whole data root
 * between a local directory and a server. OpenFile wraps kOpen and kClose around one position
 * block for the walks and for LoadFlat. ReadStoredBatch and CheckFile take RecmanMutex and use the
 * shared connection, while CheckDatabasePages opens its own read-only one. CopyDataRoot copies
 * each file with CopyFile and verifies it with CompareCopies.
 */
#include "maintenance.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "durable_files.h"
#include "open_files.h"
#include "recman.h"
#include "server_files.h"
#include <algorithm>

namespace recman {
namespace {

// An open file that closes itself.
class OpenFile {
 public:
  // The path is copied into a NUL-terminated buffer for Call, and status_ keeps the open's result.
  // The destructor closes only when that result was kOk.
  explicit OpenFile(const std::string& path) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    uint32_t length = 0;
    status_ = Call(kOpen, block_, nullptr, &length, name.data(), kMaxKeyLength, 0);
  }
  ~OpenFile() {
    if (status_ == kOk) {
      uint32_t length = 0;
      Call(kClose, block_, nullptr, &length, nullptr, 0, 0);
    }
  }
  int status() const { return status_; }
  int Stat(FilePart* file, std::vector<KeyDefinition>* keys) {
    // The buffer holds a FilePart plus room for 256 key definitions. Call leaves in length what it
    // wrote, so the remainder divided by the definition size is the key-definition count: a
    // FilePart plus three definitions gives three entries.
    std::vector<uint8_t> buffer(sizeof(FilePart) + 256 * sizeof(KeyDefinition));
    uint32_t length = uint32_t(buffer.size());
    uint8_t key[kMaxKeyLength];
    if (int status = Call(kStat, block_, buffer.data(), &length, key, kMaxKeyLength, 0))
      return status;
    memcpy(file, buffer.data(), sizeof *file);
    keys->resize((length - sizeof *file) / sizeof(KeyDefinition));
    memcpy(keys->data(), buffer.data() + sizeof *file, keys->size() * sizeof(KeyDefinition));
    return kOk;
  }
  int Get(uint16_t op, std::vector<uint8_t>* record, int keyNumber) {
    uint32_t length = uint32_t(record->size());
    // key_ persists between calls, so kGetNext continues from the position of the previous Get on
    // the same key; the key number is narrowed to int8_t for Call.
    return Call(op, block_, record->data(), &length, key_, kMaxKeyLength, int8_t(keyNumber));
  }
  // Insert is Get with kInsert on key 0, using the same position block and key buffer.
  int Insert(std::vector<uint8_t>* record) { return Get(kInsert, record, 0); }

 private:
  uint8_t block_[kPositionBlockSize] = {};
  uint8_t key_[kMaxKeyLength] = {};
  int status_;
};

const char* TypeName(const KeyDefinition& definition) {
  // Without kExtendedType only the kBinary flag separates binary from character keys. With it the
  // type field decides, and an unknown type yields unbekannt.
  if (!(definition.flags & kExtendedType)) return definition.flags & kBinary ? "binär" : "Zeichen";
  switch (definition.type) {
    case kString: return "Zeichen";
    case kInteger: return "Ganzzahl";
    case kZString: return "Zeichen (NUL-terminiert)";
    case kUnsignedBinary: return "vorzeichenlos";
    case kAutoIncrement: return "Autoinkrement";
  }
  return "unbekannt";
}

std::string FlagText(const KeyDefinition& definition) {
  // Uniqueness and modifiability are always named; descending, supplemental and null-key follow
  // only when set, in that order.
  std::string text = definition.flags & kDuplicates ? "Duplikate" : "eindeutig";
  text += definition.flags & kModifiable ? ", änderbar" : ", nicht änderbar";
  if (definition.flags & kDescending) text += ", absteigend";
  if (definition.flags & kSupplemental) text += ", nachträglich";
  if (definition.flags & kNullKey) text += ", Nullschlüssel";
  return text;
}

void AppendKeys(const std::vector<KeyDefinition>& keys, std::string* text) {
  int keyNumber = 0;
  bool startOfKey = true;
  char line[200];
  // A definition with kSegmented set continues the same key, so a key header precedes only a key's
  // first segment and takes its flags. keyNumber counts keys, not segments: segmented, plain,
  // plain gives key 0 with two segments and key 1 with one.
  for (const KeyDefinition& definition : keys) {
    if (startOfKey) {
      snprintf(line, sizeof line, "Schlüssel %d: %s\n", keyNumber++, FlagText(definition).c_str());
      *text += line;
    }
    snprintf(line, sizeof line, "  Segment: Position %u, Länge %u, %s%s\n", definition.position,
             definition.length, TypeName(definition), definition.flags & kDescending ? ", absteigend" : "");
    *text += line;
    startOfKey = !(definition.flags & kSegmented);
  }
}

}  // namespace

std::string StatusText(int status) {
  static const std::map<int, const char*> texts = {
      {kInvalidOperation, "Ungültige Operation"},
      {kIoError, "Datei-Fehler (Ein-/Ausgabe oder beschädigte Datei)"},
      {kFileNotOpen, "Die Datei ist nicht geöffnet"},
      {kKeyNotFound, "Schlüsselwert nicht gefunden"},
      {kDuplicateKey, "Doppelter Schlüsselwert"},
      {kInvalidKeyNumber, "Ungültige Schlüsselnummer"},
      {kDifferentKeyNumber, "Andere Schlüsselnummer"},
      {kInvalidPositioning, "Ungültige Positionierung"},
      {kEndOfFile, "Dateiende"},
      {kModifiableKeyChanged, "Nicht änderbarer Schlüssel wurde geändert"},
      {kInvalidFileName, "Ungültiger Dateiname"},
      {kFileNotFound, "Datei nicht gefunden"},
      {kDiskFull, "Datenträger voll"},
      {kDataBufferTooShort, "Datenpuffer passt nicht zur Satzlänge"},
      {kNotAFile, "Keine Datensatzdatei oder beschädigt"},
      {kDirectoryError, "Verzeichnis nicht gefunden"},
      {kTransactionError, "Transaktionsfehler"},
      {kAccessDenied, "Zugriff verweigert"},
      {kFileExists, "Datei existiert bereits"},
      {kConflict, "Datensatz wurde von einem anderen Platz aus geändert"},
      {kRecordInUse, "Datensatz wird von einem anderen Platz aus benutzt"},
      {kFileInUse, "Datei wird von einem anderen Platz aus benutzt"},
  };
  // Codes without an entry read Fehler, and every text ends with the number, so 999 gives Fehler
  // (Status 999).
  auto found = texts.find(status);
  std::string text = found != texts.end() ? found->second : "Fehler";
  return text + " (Status " + std::to_string(status) + ")";
}

int DescribeFile(const std::string& path, std::string* text) {
  // The file is opened through Call, not the catalogue. The header overwrites *text, and the key
  // lines are appended to it.
  OpenFile file(path);
  if (file.status()) return file.status();
  FilePart definition;
  std::vector<KeyDefinition> keys;
  if (int status = file.Stat(&definition, &keys)) return status;
  char line[200];
  snprintf(line, sizeof line,
           "Datei:        %s\nSatzlänge:    %u\nSeitengröße:  %u\nSätze:        %u\n"
           "Schlüssel:    %u\n",
           path.c_str(), definition.recordLength, definition.pageSize, definition.recordCount, definition.keyCount);
  *text = line;
  AppendKeys(keys, text);
  return kOk;
}

int ForEachRecord(const std::string& path, int keyNumber,
                  const std::function<void(const uint8_t*, size_t)>& visit) {
  OpenFile file(path);
  if (file.status()) return file.status();
  FilePart definition;
  std::vector<KeyDefinition> keys;
  if (int status = file.Stat(&definition, &keys)) return status;
  // The key number is checked against the count kStat reported, so a negative or too large key
  // fails before any record is read.
  if (keyNumber < 0 || keyNumber >= definition.keyCount) return kInvalidKeyNumber;
  std::vector<uint8_t> record(definition.recordLength);
  int status = file.Get(kGetFirst, &record, keyNumber);
  while (status == kOk) {
    visit(record.data(), record.size());
    status = file.Get(kGetNext, &record, keyNumber);
  }
  // kEndOfFile ends the walk normally, so an empty file gives kOk with no visits. Any other status
  // is returned after the records already visited.
  return status == kEndOfFile ? kOk : status;
}

namespace {

// Records read per locked query when ForEachStoredRecord walks a local file.
constexpr int kStoredBatch = 2048;

// Up to kStoredBatch records with an id above `after`, under the lock.
int ReadStoredBatch(const std::string& path, int64_t* after, std::vector<uint8_t>* records, size_t* length) {
  // The lock is held for one batch only, so other callers can run between batches. *after ends at
  // the last id read, where the next batch resumes with id > after.
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    std::string directory, name;
    if (int status = SplitPath(path, &directory, &name)) return status;
    Database& db = Database::Instance();
    FileState* file = nullptr;
    // *length is set from the layout before the query, so the caller can step through the batch by
    // record length.
    if (int status = db.ExistingFile(directory, name, &file)) return status;
    *length = file->layout.recordLength;
    std::string sql = "SELECT id, data FROM " + file->qualified + " WHERE id>?1 ORDER BY id LIMIT " +
                      std::to_string(kStoredBatch);
    sqlite3_stmt* query = nullptr;
    int rc = sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &query, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(query, 1, *after);
    while (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
      // A stored record of the wrong length ends the batch as SQLITE_CORRUPT.
      if (sqlite3_column_bytes(query, 1) != int(*length)) {
        rc = SQLITE_CORRUPT;
        break;
      }
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(query, 1));
      records->insert(records->end(), data, data + *length);
      *after = sqlite3_column_int64(query, 0);
      rc = SQLITE_OK;
    }
    sqlite3_finalize(query);
    return rc == SQLITE_DONE ? kOk : StatusOf(rc, false);
  } catch (...) {
    return kIoError;
  }
}

bool PathOnServer(const std::string& path) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  return OnServer(path);
}

}  // namespace

int ForEachStoredRecord(const std::string& path, const std::function<void(const uint8_t*, size_t)>& visit) {
  // A server path is walked through Call in key 0 order. A local file is read in id order from
  // below every id, and a batch shorter than kStoredBatch records ends the walk. A last batch of
  // exactly 2048 records costs one more, empty read.
  if (PathOnServer(path)) return ForEachRecord(path, 0, visit);
  int64_t after = INT64_MIN;
  std::vector<uint8_t> records;
  for (;;) {
    records.clear();
    size_t length = 0;
    if (int status = ReadStoredBatch(path, &after, &records, &length)) return status;
    for (size_t at = 0; at < records.size(); at += length) visit(records.data() + at, length);
    if (records.size() < size_t(kStoredBatch) * length) return kOk;
  }
}

// Backslash is doubled and NUL becomes \0. Printable ASCII is kept, bytes from 0xA0 become
// two-byte UTF-8 of the same code point, and the rest become \xHH. For example 0xE4 becomes 0xC3
// 0xA4, and 0x85 becomes \x85.
std::string FormatRecord(const uint8_t* record, size_t length) {
  std::string line;
  char hex[8];
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = record[i];
    if (c == '\\') {
      line += "\\\\";
    } else if (c == 0) {
      line += "\\0";
    } else if (c >= 0x20 && c < 0x7f) {
      line += char(c);
    } else if (c >= 0xa0) {  // Windows-1252 agrees with Latin-1 here
      line += char(0xc0 | (c >> 6));
      line += char(0x80 | (c & 0x3f));
    } else {
      snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    }
  }
  return line;
}

int SaveFlat(const std::string& path, const std::string& flatPath, uint64_t* count) {
  *count = 0;
  std::vector<uint8_t> bytes;
  // Records are gathered in key 0 order into memory and written only if the walk ended with kOk.
  // *count holds the records visited even when the walk failed.
  int status = ForEachRecord(path, 0, [&](const uint8_t* record, size_t length) {
    bytes.insert(bytes.end(), record, record + length);
    ++*count;
  });
  // Whole or not at all: a failed save leaves an earlier flat file as it was.
  return status == kOk ? WriteDurably(flatPath, bytes) : status;
}

int LoadFlat(const std::string& path, const std::string& flatPath, uint64_t* count) {
  *count = 0;
  std::ifstream in(flatPath, std::ios::binary);
  if (!in) return kFileNotFound;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  OpenFile file(path);
  if (file.status()) return file.status();
  FilePart definition;
  std::vector<KeyDefinition> keys;
  if (int status = file.Stat(&definition, &keys)) return status;
  // The flat file must hold whole records: with record length 100, 250 bytes give
  // kDataBufferTooShort before any insert.
  if (bytes.size() % definition.recordLength) return kDataBufferTooShort;
  uint32_t none = 0;
  // All inserts run in one transaction, begun only after the file is open. The first failing
  // insert aborts it and resets *count to 0, so a failed load never reports a partial count.
  if (int status = Call(kBeginTransaction, nullptr, nullptr, &none, nullptr, 0, 0)) return status;
  std::vector<uint8_t> record(definition.recordLength);
  for (size_t at = 0; at < bytes.size(); at += record.size()) {
    memcpy(record.data(), bytes.data() + at, record.size());
    if (int status = file.Insert(&record)) {
      Call(kAbortTransaction, nullptr, nullptr, &none, nullptr, 0, 0);
      *count = 0;
      return status;
    }
    ++*count;
  }
  return Call(kEndTransaction, nullptr, nullptr, &none, nullptr, 0, 0);
}

}  // namespace recman

namespace recman {
namespace {

// Two uppercase hex digits per byte; digits has room for the two digits and the NUL.
std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char c : bytes) {
    snprintf(digits, sizeof digits, "%02X", c);
    text += digits;
  }
  return text;
}

// Runs a query and hands each row's text columns to `row`.
void EachRow(sqlite3* db, const std::string& sql, std::vector<std::string>* problems,
             const std::function<void(sqlite3_stmt*)>& row) {
  // A failed prepare or step adds one problem carrying the connection's error message, and rows
  // already handed to row stay handled.
  sqlite3_stmt* query = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
    row(query);
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) problems->push_back(std::string("SQLite: ") + sqlite3_errmsg(db));
  sqlite3_finalize(query);
}

// A NULL column reads as the empty string instead of a null pointer.
std::string TextOf(sqlite3_stmt* query, int column) {
  const unsigned char* text = sqlite3_column_text(query, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Milliseconds CheckDatabasePages waits for a lock held by another connection.
constexpr int kCheckBusyMs = 1500;

// SQLite's own check of the whole records.db: every table and index of
// the directory, not only this file's.
void CheckIntegrity(sqlite3* db, const std::string& schema, CheckDepth depth, std::vector<std::string>* problems) {
  // kFull runs integrity_check and any other depth quick_check, with the schema name put in front,
  // as in main.quick_check. Each result line other than ok becomes a problem.
  const char* pragma = depth == CheckDepth::kFull ? ".integrity_check" : ".quick_check";
  EachRow(db, "PRAGMA " + schema + pragma, problems, [&](sqlite3_stmt* q) {
    std::string line = TextOf(q, 0);
    if (line != "ok") problems->push_back("SQLite: " + line);
  });
}

// The number in a name of the form `prefix` + digits ("k3", "r1_k3"); -1 for any other name.
int NumberAfter(const std::string& name, const std::string& prefix) {
  // k12 with prefix k gives 12, while k, k1a or x3 give -1. A number already above 1000 when
  // another digit follows gives -1, so k12345 stops after 1234 and the int cannot overflow.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 1000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// How many keys the catalogue's definition describes with all its segment
// definitions: a definition whose key count was lowered still carries the
// segments of the keys it no longer counts.
int KeysDescribed(sqlite3* db, const FileState& file, std::vector<std::string>* problems) {
  // -1 when no catalogue row matches or the blob is shorter than a FilePart. Segment definitions
  // start right after the FilePart, and a trailing piece shorter than one definition is ignored. A
  // key starts at each definition that follows one without kSegmented, as in AppendKeys.
  int described = -1;
  EachRow(db, "SELECT definition FROM " + file.schema + "." + kCatalogue + " WHERE tbl=" +
                  std::to_string(file.table), problems, [&](sqlite3_stmt* q) {
    const int size = sqlite3_column_bytes(q, 0);
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(q, 0));
    if (!bytes || size_t(size) < sizeof(FilePart)) return;
    described = 0;
    bool open = false;
    for (size_t at = sizeof(FilePart); at + sizeof(KeyDefinition) <= size_t(size); at += sizeof(KeyDefinition)) {
      KeyDefinition definition;
      memcpy(&definition, bytes + at, sizeof definition);
      if (!open) ++described;
      open = (definition.flags & kSegmented) != 0;
    }
  });
  return described;
}

// The catalogue's key definitions against the table, both ways: every key
// has its column and its index (on that column, unique where the key is),
// and the table has no key column or index that no key of the definition
// accounts for. The database holds no trigger or view (nothing may act on
// the records behind the record manager's back). False when a key's column
// is missing, so that the stored keys cannot be compared.
bool CheckSchemaObjects(sqlite3* db, const FileState& file, std::vector<std::string>* problems) {
  // The table is r<id>, and each key's index is expected under the name r<id>_k<n>, so key 2 of
  // table 7 needs r7_k2.
  const std::string table = "r" + std::to_string(file.table);
  const size_t keys = file.layout.keys.size();
  const std::string counted = "der Dateidefinition (sie nennt " + std::to_string(keys) + " Schlüssel)";
  const int described = KeysDescribed(db, file, problems);
  // Only more described keys than counted is reported; fewer is not checked here.
  if (described > int(keys))
    problems->push_back("Dateidefinition: sie nennt " + std::to_string(keys) +
                        " Schlüssel, ihre Segmente beschreiben aber " + std::to_string(described));

  std::vector<bool> hasColumn(keys, false);
  // The second column of table_info is the column name. Columns not of the form k<n>, such as id,
  // ver and data, are ignored, and a k<n> beyond the key count is reported.
  EachRow(db, "PRAGMA " + file.schema + ".table_info(" + Quote(table) + ")", problems, [&](sqlite3_stmt* q) {
    const std::string column = TextOf(q, 1);
    const int k = NumberAfter(column, "k");
    if (k < 0) return;
    if (size_t(k) < keys)
      hasColumn[size_t(k)] = true;
    else
      problems->push_back("Spalte " + column + " der Tabelle " + table + ": kein Schlüssel " + counted);
  });

  struct Index {
    bool unique = false;
    std::vector<std::string> columns;
  };
  std::map<std::string, Index> indexes;
  // index_list gives each index's name and unique flag, and index_info then gives its column names
  // in order, so a key's index must cover exactly its own column.
  EachRow(db, "PRAGMA " + file.schema + ".index_list(" + Quote(table) + ")", problems,
          [&](sqlite3_stmt* q) { indexes[TextOf(q, 1)].unique = sqlite3_column_int(q, 2) != 0; });
  for (auto& [name, index] : indexes)
    EachRow(db, "PRAGMA " + file.schema + ".index_info(" + Quote(name) + ")", problems,
            [&](sqlite3_stmt* q) { index.columns.push_back(TextOf(q, 2)); });

  bool columnsComplete = true;
  for (size_t k = 0; k < keys; ++k) {
    const std::string key = "Schlüssel " + std::to_string(k);
    const std::string column = "k" + std::to_string(k);
    if (!hasColumn[k]) {
      problems->push_back(key + ": die Spalte " + column + " fehlt in der Tabelle " + table);
      columnsComplete = false;
    }
    // A unique key needs a unique index, while a non-unique key with a unique index is not
    // reported.
    auto found = indexes.find(table + "_" + column);
    if (found == indexes.end())
      problems->push_back(key + ": der Index fehlt");
    else if (found->second.columns != std::vector<std::string>{column})
      problems->push_back(key + ": der Index " + found->first + " gilt nicht der Spalte " + column);
    else if (file.layout.keys[k].unique && !found->second.unique)
      problems->push_back(key + ": der Index ist nicht eindeutig, der Schlüssel aber schon");
  }
  for (const auto& [name, index] : indexes) {
    // Any index not named r<id>_k<n> with n below the key count is reported, whatever its columns.
    const int k = NumberAfter(name, table + "_k");
    if (k < 0 || size_t(k) >= keys)
      problems->push_back("Index " + name + ": gehört zu keinem Schlüssel " + counted);
  }
  // The sqlite_schema of the file's schema is searched, so a trigger or view anywhere in that
  // database is reported, not only one on this table.
  EachRow(db,
          "SELECT type, name FROM " + file.schema +
              ".sqlite_schema WHERE type IN ('trigger', 'view') ORDER BY name",
          problems, [&](sqlite3_stmt* q) {
            std::string what = TextOf(q, 0) == "trigger" ? "Trigger" : "Sicht (View)";
            problems->push_back(what + " " + TextOf(q, 1) + " gehört nicht in die Datenbank");
          });
  // False only when a key column is missing, since the other problems still let CheckKeys run.
  return columnsComplete;
}

// Recomputes every key of every record and compares it with the stored one.
int CheckKeys(sqlite3* db, const FileState& file, std::vector<std::string>* problems) {
  std::string columns = "id, data";
  // id and data are columns 0 and 1, so key k is read from column k + 2.
  for (size_t k = 0; k < file.layout.keys.size(); ++k) columns += ", k" + std::to_string(k);
  std::string sql = "SELECT " + columns + " FROM " + file.qualified + " ORDER BY id";
  sqlite3_stmt* query = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr);
  std::string computed;
  while (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
    // rc is reset before the checks so that the continue below keeps stepping.
    rc = SQLITE_OK;
    std::string where = "Satz an Position " + std::to_string(sqlite3_column_int64(query, 0));
    // A record of the wrong length is reported once, and its keys are not compared.
    if (sqlite3_column_bytes(query, 1) != file.layout.recordLength) {
      problems->push_back(where + ": Länge " + std::to_string(sqlite3_column_bytes(query, 1)) +
                          " statt " + std::to_string(file.layout.recordLength));
      continue;
    }
    const auto* record = static_cast<const uint8_t*>(sqlite3_column_blob(query, 1));
    for (size_t k = 0; k < file.layout.keys.size(); ++k) {
      EncodeFromRecord(file.layout.keys[k], record, &computed);
      const char* blob = static_cast<const char*>(sqlite3_column_blob(query, int(k) + 2));
      // A NULL or empty stored key compares as the empty string.
      std::string stored(blob ? blob : "", size_t(sqlite3_column_bytes(query, int(k) + 2)));
      if (stored != computed)
        problems->push_back(where + ": Schlüssel " + std::to_string(k) + " gespeichert " +
                            Hex(stored) + ", aus dem Satz " + Hex(computed));
    }
  }
  sqlite3_finalize(query);
  return rc == SQLITE_DONE ? kOk : StatusOf(rc, true);
}

}  // namespace

int CheckFile(const std::string& path, std::vector<std::string>* problems, CheckDepth depth) {
  std::lock_guard<std::mutex> lock(RecmanMutex());
  try {
    if (OnServer(path)) return ServerCheckFile(path, problems);
    std::string directory, name;
    if (int status = SplitPath(path, &directory, &name)) return status;
    Database& db = Database::Instance();
    FileState* file = nullptr;
    if (int status = db.ExistingFile(directory, name, &file)) return status;
    // kKeysOnly skips SQLite's own check. problems is only appended to, never cleared.
    if (depth != CheckDepth::kKeysOnly) CheckIntegrity(db.Handle(), file->schema, depth, problems);
    // Without a key's column its stored keys cannot be read; that is reported.
    if (!CheckSchemaObjects(db.Handle(), *file, problems)) return kOk;
    return CheckKeys(db.Handle(), *file, problems);
  } catch (...) {
    return kIoError;
  }
}

int CheckDatabasePages(const std::string& directory, CheckDepth depth, std::vector<std::string>* problems) {
  try {
    // Works on the database file through a separate read-only connection, without the shared
    // Database; only the server test takes RecmanMutex.
    if (PathOnServer(directory + "/x")) return kInvalidOperation;
    const std::string path = directory + "/" + kDatabaseName;
    std::error_code ec;
    // Only a regular file named kDatabaseName in the directory is checked; anything else gives
    // kFileNotFound.
    if (!std::filesystem::is_regular_file(path, ec)) return kFileNotFound;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is closed on every return, including a failed open, where SQLite can still return
    // a connection.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(db, sqlite3_close_v2);
    if (rc != SQLITE_OK) return StatusOf(rc, true);
    // A writer of another process may hold the database for a moment.
    sqlite3_busy_timeout(db, kCheckBusyMs);
    // Every page is read once: mapped, they are not copied into the page
    // cache one by one, which makes the check a third cheaper.
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    // The map size equals the file size so the whole file can be mapped; if the size cannot be
    // read, the default stays.
    if (!ec) sqlite3_exec(db, ("PRAGMA mmap_size=" + std::to_string(bytes)).c_str(), nullptr, nullptr, nullptr);
    CheckIntegrity(db, "main", depth, problems);
    return kOk;
  } catch (...) {
    return kIoError;
  }
}

}  // namespace recman

namespace recman {
namespace {

namespace fs = std::filesystem;

// A fresh empty directory standing for the server's data root during a copy.
std::string MirrorDirectory() {
  // mkdtemp replaces the trailing XXXXXX and creates the directory, and an empty string signals
  // failure.
  std::string pattern = (fs::temp_directory_path() / "talvi-kopie-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  return made ? made : "";
}

// The root and every directory below it, root first, each relative to it.
std::vector<std::string> DirectoriesBelow(const std::string& root) {
  // The root is the empty relative path. Sorting keeps it first and puts each parent before its
  // subdirectories, as a before a/b. An iteration error ends the walk with what was found so far.
  std::vector<std::string> relative{""};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec)) relative.push_back(fs::relative(it->path(), root, ec).string());
  std::sort(relative.begin(), relative.end());
  return relative;
}

std::string Join(const std::string& root, const std::string& relative) {
  return relative.empty() ? root : root + "/" + relative;
}

// The records of a file in the order of one key, back to back.
int InKeyOrder(const std::string& path, int key, std::vector<uint8_t>* out) {
  // Appends to *out, so the caller passes an empty vector.
  return ForEachRecord(path, key, [&](const uint8_t* record, size_t length) {
    out->insert(out->end(), record, record + length);
  });
}

// Both files hold the same definition and the same records, in insertion
// order and in the order of every key.
int CompareCopies(const std::string& source, const std::string& copy, uint64_t* count) {
  WholeFile a, b;
  {
    // Both whole reads happen under one hold of RecmanMutex, and the lock is dropped before the
    // key-order walks through Call.
    std::lock_guard<std::mutex> lock(RecmanMutex());
    if (int status = ReadWhole(source, &a)) return status;
    if (int status = ReadWhole(copy, &b)) return status;
  }
  // A difference in definition, in records in insertion order or in any key's order gives
  // kConflict. *count comes from the source and is set only on success.
  if (a.definition != b.definition || a.records != b.records) return kConflict;
  for (size_t key = 0; key < a.layout.keys.size(); ++key) {
    std::vector<uint8_t> x, y;
    if (int status = InKeyOrder(source, int(key), &x)) return status;
    if (int status = InKeyOrder(copy, int(key), &y)) return status;
    if (x != y) return kConflict;
  }
  *count = a.count;
  return kOk;
}

}  // namespace

bool NamesServer(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0 ||
         where.find('=') != std::string::npos;
}

int CopyDataRoot(const std::string& from, const std::string& to, const std::string& schemaPrefix,
                 const std::function<void(const std::string&)>& say, uint64_t* files,
                 uint64_t* records) {
  *files = *records = 0;
  bool fromServer = NamesServer(from), toServer = NamesServer(to);
  if (fromServer && toServer) return kInvalidOperation;  // one process, one server
  std::error_code ec;
  std::string mirror;
  if (fromServer || toServer) {
    mirror = MirrorDirectory();
    if (mirror.empty()) return kIoError;
    // The server takes the mirror directory as its local root, so from here on both sides are
    // directory paths; a failed UseServer removes the mirror again.
    if (int status = UseServer(fromServer ? from : to, mirror, schemaPrefix)) {
      fs::remove_all(mirror, ec);
      return status;
    }
  }
  std::string source = fromServer ? mirror : from, target = toServer ? mirror : to;
  // Cleanup runs on every later return. It calls Shutdown even when no server was used and removes
  // the mirror when one was made.
  struct Cleanup {
    std::string mirror;
    ~Cleanup() {
      Shutdown();
      std::error_code ec;
      if (!mirror.empty()) fs::remove_all(mirror, ec);
    }
  } cleanup{mirror};
  if (!fs::is_directory(source, ec) || !fs::is_directory(target, ec)) return kDirectoryError;
  // Refuses to copy a root onto itself.
  if (fs::equivalent(source, target, ec)) return kInvalidFileName;
  // Never over books already there: the target is a new home.
  for (const std::string& relative : DirectoriesBelow(target))
    if (!ListFiles(Join(target, relative)).empty()) return kFileExists;
  // Directories without files are skipped and not created in the target. Each file is copied, then
  // compared, and the first failure is reported through say and returned, leaving *files and
  // *records at the files completed.
  for (const std::string& relative : DirectoriesBelow(source)) {
    std::string from_dir = Join(source, relative), to_dir = Join(target, relative);
    std::vector<std::string> names = ListFiles(from_dir);
    if (names.empty()) continue;
    fs::create_directories(to_dir, ec);
    if (ec) return kDirectoryError;
    for (const std::string& name : names) {
      std::string shown = relative.empty() ? name : relative + "/" + name;
      if (int status = CopyFile(from_dir + "/" + name, to_dir + "/" + name)) {
        say(shown + ": " + StatusText(status));
        return status;
      }
      uint64_t count = 0;
      if (int status = CompareCopies(from_dir + "/" + name, to_dir + "/" + name, &count)) {
        say(shown + ": die Kopie weicht ab (" + StatusText(status) + ")");
        return status;
      }
      say(shown + ": " + std::to_string(count) + " Sätze kopiert und verglichen");
      ++*files;
      *records += count;
    }
  }
  return kOk;
}

}  // namespace recman
