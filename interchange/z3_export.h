// The data export for the tax audit (Datenträgerüberlassung): one fiscal
// year of the open Mandant as flat files that the auditors' software reads
// by their description, index.xml after the Beschreibungsstandard, with the
// DTD it names beside it.
//
// Tables: the journal (every record, stornos and cancelled bookings
// included, with posting, document and entry date, the user who posted,
// Festschreibung and the chain hash), the Sachkonten, Debitoren, Kreditoren, the tax rates and
// accounts, and the change log. Windows-1252, ";" between columns, text in
// double quotes, CR LF after each row, a header row first, dates
// DD.MM.YYYY, amounts with a decimal comma and no digit grouping. The
// auditors' readers split blindly, so text never holds the delimiter, the
// quote, a line break or "!": those are replaced (by ",", "'", a blank and
// ".").
//
// The files are written under temporary names and put in place together;
// a failed export leaves the directory as it was, and a file there that is
// not one of ours is never replaced.
#pragma once

#include <string>
#include <vector>

#include "core/progress.h"

namespace talvera::z3 {

enum class ColumnKind { kText, kNumber, kAmount, kDate };

struct Column {
  const char* name;
  const char* description;
  ColumnKind kind;
};

struct Table {
  const char* file;         // "buchungen.csv"
  const char* name;         // "Buchungsjournal"
  const char* description;
  std::vector<Column> columns;
  int keyColumns;           // the first columns form the primary key
};

// Every table of the export, in the order of index.xml.
const std::vector<Table>& Tables();

inline constexpr char kIndexFile[] = "index.xml";
inline constexpr char kDtdFile[] = "gdpdu-01-09-2004.dtd";
// The DTD the index names, as written beside it.
const char* Dtd();

struct Request {
  std::string year;       // "2026": an open or archived fiscal year
  std::string directory;  // must exist
  ProgressObserver* progress = nullptr;  // one step per table read
};

struct Result {
  std::vector<std::string> files;  // paths written
  long journalRows = 0;
};

// False with a German `error`; nothing is written then.
bool Export(const Request& request, Result& result, std::string& error);

// A text as the auditors' readers take it: Windows-1252, without the
// characters they cannot read inside a value.
std::string CleanText(const std::string& utf8);

}  // namespace talvera::z3
