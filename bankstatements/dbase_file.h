// A dBase III table (.dbf) read whole into memory: the column descriptions
// and every record with its fields as text, decoded from the DOS code page
// the predecessor version wrote (CP850) into UTF-8.
//
// The reader trusts nothing in the header: a header, a column list or a
// record area that does not fit the file, or a record size that differs
// from the sum of the columns, is refused with a German text that names the
// file (and the record where one is known) instead of reading past the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvera::bankstatements {

struct DbaseColumn {
  std::string name;  // upper case as stored, e.g. "KONTONR"
  char type = 'C';   // C, N, D, L, M, F
  int width = 0;
};

struct DbaseRecord {
  long number = 0;      // 1-based, as the user counts them in the file
  bool deleted = false;  // marked "*": skipped by the importers
  std::vector<std::string> values;  // one per column, blanks cut at both ends
};

struct DbaseTable {
  std::vector<DbaseColumn> columns;
  std::vector<DbaseRecord> records;

  // Index of a column by name (case-insensitive), -1 when there is none.
  int ColumnIndex(std::string_view name) const;
  // The value of a column in a record; empty when the column is missing.
  std::string Value(const DbaseRecord& record, std::string_view column) const;
};

// The text of a header whose record size does not fit its columns; the
// import treats it as fatal.
inline constexpr const char* kDbaseWrongRecordSize = "Falsche Datei bzw. Datensatzgröße!";

// Reads `bytes` as the contents of the file `name`. Empty on success,
// otherwise the German reason.
std::string ParseDbase(std::string_view bytes, const std::string& name, DbaseTable& out);

// Reads the file at `path`; a file that cannot be read gives the reason too.
std::string ReadDbaseFile(const std::string& path, DbaseTable& out);

}  // namespace talvera::bankstatements
