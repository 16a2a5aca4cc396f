// Maintenance of record files for talvi-butil and the tests: describing a
// file, listing its records, checking its indexes, and flat-file save/load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recman {

// German short text of a status for messages ("Datei nicht gefunden").
std::string StatusText(int status);

// Record length, page size, record count and the keys with their segments.
int DescribeFile(const std::string& path, std::string* text);

// Calls visit with every record in the order of key keyNumber.
int ForEachRecord(const std::string& path, int keyNumber,
                  const std::function<void(const uint8_t* record, size_t length)>& visit);

// Calls visit with every record in the order the records were stored, a
// batch of them per query: for sums over a whole file, where key order does
// not matter, far cheaper than stepping along a key. visit runs outside the
// record manager's lock and may use the record manager. On the server the
// records come in the order of key 0.
int ForEachStoredRecord(const std::string& path,
                        const std::function<void(const uint8_t* record, size_t length)>& visit);

// One record as one readable line: printable characters as they are (text in
// records is Windows-1252; letters above 0xA0 are shown as UTF-8), NUL as \0,
// backslash as \\, anything else as \xHH.
std::string FormatRecord(const uint8_t* record, size_t length);

// Runs SQLite's integrity check on the whole records.db of the file's
// directory, checks that every key of the file definition has its index
// (unique where the key is) and that no trigger or view is in the
// database, and compares every stored key with the key computed from the
// record bytes. Each finding becomes one line in problems. kOk means the
// file could be checked. kQuick checks every page and record of the
// database but not that each index holds exactly its table's rows: the
// quick check of a database copied page by page whose checksum matched.
// kKeysOnly leaves SQLite's check out, for a caller that runs it at the
// same time through CheckDatabasePages.
enum class CheckDepth { kFull, kQuick, kKeysOnly };
int CheckFile(const std::string& path, std::vector<std::string>* problems, CheckDepth depth = CheckDepth::kFull);

// SQLite's integrity check (kFull) or quick check (otherwise) of the whole
// records.db of a directory, on a read-only connection of its own and
// outside the record manager's lock: it may run on a second thread while
// this process reads the same database through the record manager, and it
// costs most of the time of CheckFile on a large database. Each finding
// becomes one line in problems. Not for a directory on the server.
int CheckDatabasePages(const std::string& directory, CheckDepth depth, std::vector<std::string>* problems);

// A flat file of fixed-length records in key 0 order, and back (the records
// are added to the file, all in one transaction).
int SaveFlat(const std::string& path, const std::string& flatPath, uint64_t* count);
int LoadFlat(const std::string& path, const std::string& flatPath, uint64_t* count);

// Whether a data-root argument names a PostgreSQL database (a
// postgresql:// URI or a libpq "key=value" string) rather than a directory.
bool NamesServer(const std::string& where);

// Copies every record file of a data root (the root and its directories)
// to another data root, one a directory (SQLite), the other a directory or
// a PostgreSQL database, and compares every copy with its source record by
// record: in insertion order and in the order of every key. Refused while
// the target already holds record files. say() hears one line per file.
// schemaPrefix: as for UseServer().
int CopyDataRoot(const std::string& from, const std::string& to, const std::string& schemaPrefix,
                 const std::function<void(const std::string&)>& say, uint64_t* files,
                 uint64_t* records);

}  // namespace recman
