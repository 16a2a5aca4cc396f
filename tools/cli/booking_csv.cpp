/*
 * Reads the semicolon-separated booking file one booking at a time. ReadRecord splits physical
 * lines into fields, letting double-quoted fields run over several lines, and rejects text that is
 * not UTF-8. ReadHeader maps each header name to a column once and stores that mapping in
 * columnOf_. ReadLine places each later record's trimmed fields into those columns and rejects
 * control characters or a wrong field count. Next joins consecutive lines that share a Buchung
 * value into one booking, and keeps the first line that breaks a group in ahead_ for the next
 * call. ReadHeader must run first: until it does, columnOf_ is empty, so every line fails the
 * field count.
 */
#include "tools/cli/booking_csv.h"

#include <algorithm>
#include <cctype>

#include "core/code_pages.h"

namespace talvera::cli {
namespace {

// kColumns sizes kNames and ReadHeader's seen array.
constexpr int kColumns = static_cast<int>(CsvColumn::kCount);
constexpr char kSeparator = ';';

// Header names; the second is what a keyboard without umlauts writes.
struct ColumnNames {
  const char* name;
  const char* alternative;
};
// ColumnName and ReadHeader index this table by CsvColumn value, so its entries must keep the
// enum's order.
constexpr ColumnNames kNames[kColumns] = {
    {"Datum", nullptr},   {"Beleg", nullptr},  {"Soll", nullptr},     {"Haben", nullptr},
    {"Betrag", nullptr},  {"Satz", nullptr},   {"Steuer", nullptr},   {"Text", nullptr},
    {"KoSt1", nullptr},   {"KoSt2", nullptr},  {"KoArt", nullptr},    {"Währung", "Waehrung"},
    {"Fremdbetrag", nullptr}, {"Buchung", nullptr},
};
// These are the only columns ReadHeader demands; a column left out of the header stays empty in
// every CsvLine.
constexpr CsvColumn kRequired[] = {CsvColumn::kDate, CsvColumn::kDebit, CsvColumn::kCredit,
                                   CsvColumn::kGross};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips spaces and tabs at both ends only; an all-blank string returns empty before substr could
// be reached with npos.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Trims and lowers the header text, then compares it with each lowered name and alternative: "
// DATUM " gives column 0, and "waehrung" gives the index of kCurrency; anything else gives -1.
int ColumnOfName(const std::string& header) {
  std::string name = Lower(Trim(header));
  for (int c = 0; c < kColumns; ++c) {
    if (name == Lower(kNames[c].name)) return c;
    if (kNames[c].alternative && name == Lower(kNames[c].alternative)) return c;
  }
  return -1;
}

// Overlong forms, surrogates and code points above U+10FFFF are no UTF-8
// either: an overlong "/" must not pass as a harmless byte.
bool ValidUtf8(const std::string& s) {
  char32_t c;
  for (std::size_t i = 0; i < s.size();)
    if (!DecodeUtf8At(s, i, &c)) return false;
  return true;
}

}  // namespace

// The first control character of a field: a byte below 0x20 (a NUL cuts
// a text and vanishes from an amount, a line break has no place in a
// booking), DEL, or one of the C1 controls U+0080..U+009F. npos if none.
std::size_t ControlCharacterAt(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return i;
    // In UTF-8 a C1 control is 0xC2 followed by 0x80..0x9F. Fields checked in this file have
    // already passed ValidUtf8, so the byte after 0xC2 is a continuation byte and the test narrows
    // it to that range.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return i;
  }
  return std::string::npos;
}

std::string ControlCharacterText(const std::string& field, std::size_t at) {
  static const char kHex[] = "0123456789ABCDEF";
  unsigned code = static_cast<unsigned char>(field[at]);
  // For a C1 control the second byte equals the code point, so C2 85 is reported as 0x85.
  if (code == 0xC2) code = static_cast<unsigned char>(field[at + 1]);
  std::string name = code == '\n' ? "einen Zeilenumbruch"
                     : code == '\r' ? "einen Wagenrücklauf"
                     : code == '\t' ? "einen Tabulator"
                                     : std::string("das Steuerzeichen 0x") + kHex[code >> 4] + kHex[code & 15];
  // Characters, not bytes, are what a user counts.
  std::size_t position = 1;
  // Counts bytes that are not continuation bytes (10xxxxxx). For "Ä" followed by a line break (C3
  // 84 0A, at 2), only C3 counts, so the text says Stelle 2.
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(field[i]) & 0xC0) != 0x80) ++position;
  return "Das Feld enthält " + name + " an Stelle " + std::to_string(position) +
         "; erlaubt sind nur druckbare Zeichen.";
}

const char* ColumnName(CsvColumn column) { return kNames[static_cast<int>(column)].name; }

std::optional<std::vector<std::string>> BookingCsvReader::ReadRecord(int& lineNumber, CsvError& error) {
  std::string line;
  while (true) {
    // At the end of input this returns nullopt without touching error, which is how callers tell
    // an end from a fault.
    if (!std::getline(in_, line)) return std::nullopt;
    ++lineNumber_;
    // getline sets eof only when the line had no terminating newline, so this records whether the
    // last physical line read was cut.
    endedWithoutLineEnd_ = in_.eof();
    // A byte order mark is dropped only from the file's very first line.
    if (lineNumber_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines holding only spaces, tabs and separators are skipped, so a trailing ";;;" line is no
    // record.
    if (line.find_first_not_of(" \t;") != std::string::npos) break;
  }
  // The record reports the line it began on, even when quoted fields carry it over later lines.
  lineNumber = lineNumber_;
  // Starts with one empty field, and each unquoted separator adds another, so "a;;b" gives three
  // fields.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0;; ++i) {
    if (i == line.size()) {
      if (!quoted) break;
      // A quoted field goes on in the next line.
      std::string next;
      if (!std::getline(in_, next)) {
        error = {lineNumber, "", "Ein Anführungszeichen wird nicht geschlossen."};
        return std::nullopt;
      }
      ++lineNumber_;
      endedWithoutLineEnd_ = in_.eof();
      if (!next.empty() && next.back() == '\r') next.pop_back();
      // The line break stays in the field as a single line feed, because a CR ending has been
      // stripped from the next line.
      fields.back() += '\n';
      line = next;
      // Wraps to the largest size_t so the loop's ++i restarts at 0 on the new line.
      i = static_cast<std::size_t>(-1);
      continue;
    }
    char c = line[i];
    // Inside quotes a doubled quote gives one literal quote, a single quote ends quoting, and
    // separators stay text.
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
      else quoted = false;
    } else if (c == '"') {
      // A quote opens quoting anywhere in an unquoted field, not only at its start.
      quoted = true;
    } else if (c == kSeparator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Checked after the whole record is split, so an invalid byte on any of its lines is reported at
  // the line where the record began.
  for (const std::string& f : fields) {
    if (!ValidUtf8(f)) {
      error = {lineNumber, "", "Die Zeile ist nicht in UTF-8 geschrieben."};
      return std::nullopt;
    }
  }
  return fields;
}

bool BookingCsvReader::ReadHeader(CsvError& error) {
  int line = 0;
  std::optional<std::vector<std::string>> header = ReadRecord(line, error);
  if (!header) {
    // When the caller passes an empty error, a text that is still empty means ReadRecord reached
    // the end without finding a single nonblank line.
    if (error.text.empty()) error = {0, "", "Die Datei ist leer: die erste Zeile muss die Spalten nennen."};
    return false;
  }
  columnOf_.clear();
  bool seen[kColumns] = {};
  // Control characters in any header field are reported before any name is matched.
  for (std::size_t i = 0; i < header->size(); ++i) {
    std::size_t at = ControlCharacterAt((*header)[i]);
    if (at != std::string::npos) {
      error = {line, "", "Spalte " + std::to_string(i + 1) + " der Kopfzeile: " + ControlCharacterText((*header)[i], at)};
      return false;
    }
  }
  for (const std::string& name : *header) {
    int c = ColumnOfName(name);
    if (c < 0) {
      error = {line, Trim(name), "Unbekannte Spalte \"" + Trim(name) + "\"."};
      return false;
    }
    if (seen[c]) {
      error = {line, kNames[c].name, "Die Spalte \"" + std::string(kNames[c].name) + "\" steht zweimal in der Kopfzeile."};
      return false;
    }
    seen[c] = true;
    // Holds one entry per file column, in file order; ReadLine uses its size as the expected field
    // count.
    columnOf_.push_back(c);
  }
  for (CsvColumn required : kRequired) {
    if (!seen[static_cast<int>(required)]) {
      error = {line, ColumnName(required),
               "Die Kopfzeile nennt die Spalte \"" + std::string(ColumnName(required)) + "\" nicht."};
      return false;
    }
  }
  return true;
}

bool BookingCsvReader::ReadLine(CsvLine& out, bool& end, CsvError& error) {
  end = false;
  int line = 0;
  std::optional<std::vector<std::string>> fields = ReadRecord(line, error);
  if (!fields) {
    // nullopt with no error text is the end of the file, not a fault; Next clears error first, so
    // this holds.
    end = error.text.empty();
    return false;
  }
  // A line with fields missing is most often a file cut short: its last
  // field may be cut too (25 of 25.000,00), so it is never filled up.
  if (fields->size() != columnOf_.size()) {
    std::string text = "Die Zeile hat " + std::to_string(fields->size()) + " Felder, die Kopfzeile nennt " +
                       std::to_string(columnOf_.size()) + " Spalten.";
    if (fields->size() < columnOf_.size()) text += " Ist die Datei abgeschnitten?";
    error = {line, "", text};
    return false;
  }
  // A fresh CsvLine leaves the columns the header does not name empty.
  out = CsvLine{};
  out.lineNumber = line;
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const std::string& field = (*fields)[i];
    std::size_t at = ControlCharacterAt(field);
    if (at != std::string::npos) {
      error = {line, kNames[columnOf_[i]].name, ControlCharacterText(field, at)};
      return false;
    }
    // Quoted fields are trimmed too, so blanks just inside the quotes are dropped.
    out.fields[columnOf_[i]] = Trim(field);
  }
  return true;
}

bool BookingCsvReader::Next(CsvBooking& out, CsvError& error) {
  // Cleared so that ReadLine can tell the end of the file from an error by an empty text.
  error = CsvError{};
  out.lines.clear();
  CsvLine line;
  bool end = false;
  // A line read ahead by the previous call begins this booking before anything new is read.
  if (ahead_) {
    line = std::move(*ahead_);
    ahead_.reset();
  } else if (!ReadLine(line, end, error)) {
    return false;
  }
  const std::string group = line[CsvColumn::kBooking];
  out.lines.push_back(std::move(line));
  if (group.empty()) return true;
  // The lines of a split follow one another with the same value.
  while (true) {
    CsvLine next;
    // The end of the file closes the group as a success; an error returns false, and out still
    // holds the lines read so far.
    if (!ReadLine(next, end, error)) return end;
    // Example: Buchung values A, A, B give one booking of two lines, and the B line waits in
    // ahead_. A following empty value also ends the group.
    if (next[CsvColumn::kBooking] != group) {
      ahead_ = std::move(next);
      return true;
    }
    out.lines.push_back(std::move(next));
  }
}

}  // namespace talvera::cli
