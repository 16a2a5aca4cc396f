/*
 * Reads a dBase III table from bytes held in memory. It takes the record count, header size and
 * record size from the fixed 32-byte header, then reads the 32-byte column descriptions up to the
 * 0x0D end mark. Each check against the file size runs before the bytes it guards are read.
 * Records are then cut field by field at the column widths, trimmed, and decoded from CP850 to
 * UTF-8. DbaseTable afterwards looks up values by column name without regard to case.
 */
#include "bankstatements/dbase_file.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/code_pages.h"

namespace talvera::bankstatements {
namespace {

// The fixed file header before the first column description.
constexpr std::size_t kHeaderBlock = 32;
constexpr std::size_t kColumnBlock = 32;
// The byte that ends the column list inside the header.
constexpr unsigned char kColumnsEnd = 0x0D;

// Little-endian: bytes 0x10 0x02 read with bytes = 2 give 0x0210, i.e. 528.
unsigned Little(std::string_view b, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// NULs are cut as well as blanks, since names and fields may be padded with either.
std::string Trimmed(std::string_view s) {
  std::size_t a = 0, e = s.size();
  while (a < e && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (e > a && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(a, e - a));
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Damaged(const std::string& name, const std::string& what) {
  return "Die dBase-Datei " + name + " ist beschädigt: " + what;
}

// The column descriptions between the header block and the end mark.
std::string ReadColumns(std::string_view bytes, std::size_t headerSize, const std::string& name,
                        std::vector<DbaseColumn>& columns) {
  std::size_t at = kHeaderBlock;
  for (;;) {
    // Reaching the header size without the end mark means the column list never ends.
    if (at >= headerSize) return Damaged(name, "das Ende der Spaltenliste fehlt.");
    if (static_cast<unsigned char>(bytes[at]) == kColumnsEnd) break;
    // A column description that would run past the header is refused before any of its bytes are
    // read.
    if (at + kColumnBlock > headerSize) return Damaged(name, "die Spaltenliste ist abgeschnitten.");
    DbaseColumn c;
    // The name fills the first 11 bytes and ends at the first NUL; the type is at offset 11 and
    // the width at offset 16.
    std::string_view raw = bytes.substr(at, 11);
    c.name = Upper(Trimmed(raw.substr(0, raw.find('\0'))));
    c.type = bytes[at + 11];
    c.width = static_cast<unsigned char>(bytes[at + 16]);
    if (c.name.empty() || c.width == 0)
      return Damaged(name, "Spalte " + std::to_string(columns.size() + 1) + " ohne Namen oder Breite.");
    columns.push_back(c);
    at += kColumnBlock;
  }
  if (columns.empty()) return Damaged(name, "die Datei hat keine Spalten.");
  return {};
}

}  // namespace

// The name is upper-cased before the search because ReadColumns stores names upper case.
int DbaseTable::ColumnIndex(std::string_view name) const {
  std::string wanted = Upper(name);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == wanted) return static_cast<int>(i);
  return -1;
}

std::string DbaseTable::Value(const DbaseRecord& record, std::string_view column) const {
  int i = ColumnIndex(column);
  // A record with fewer values than the column index also gives empty text.
  return i < 0 || i >= static_cast<int>(record.values.size()) ? std::string() : record.values[i];
}

std::string ParseDbase(std::string_view bytes, const std::string& name, DbaseTable& out) {
  out = DbaseTable();
  // At least the header block and the one byte of the end mark are needed.
  if (bytes.size() < kHeaderBlock + 1) return Damaged(name, "der Dateikopf ist unvollständig.");
  // Record count at offset 4 (4 bytes), header size at 8 and record size at 10 (2 bytes each).
  unsigned count = Little(bytes, 4, 4);
  std::size_t headerSize = Little(bytes, 8, 2);
  std::size_t recordSize = Little(bytes, 10, 2);
  if (headerSize < kHeaderBlock + 1 || headerSize > bytes.size())
    return Damaged(name, "die Kopflänge " + std::to_string(headerSize) + " passt nicht zur Datei.");
  if (std::string error = ReadColumns(bytes, headerSize, name, out.columns); !error.empty()) return error;

  // E.g. columns 10 and 8 wide need records of 19 bytes.
  std::size_t sum = 1;  // the deletion mark
  for (const DbaseColumn& c : out.columns) sum += c.width;
  if (recordSize != sum) return std::string(kDbaseWrongRecordSize) + " (" + name + ")";

  std::size_t at = headerSize;
  // Only count records are read from the header size on; any bytes after them are never looked at.
  for (unsigned n = 1; n <= count; ++n, at += recordSize) {
    // A last byte 0x1A after the records is the end-of-file mark, not data.
    if (at + recordSize > bytes.size())
      return Damaged(name, "Datensatz " + std::to_string(n) + " von " + std::to_string(count) +
                               " ist abgeschnitten.");
    DbaseRecord r;
    r.number = n;
    r.deleted = bytes[at] == '*';
    std::size_t field = at + 1;
    for (const DbaseColumn& c : out.columns) {
      // Fields are trimmed before decoding, so only ASCII blanks and NULs are cut.
      r.values.push_back(ConvertText(Trimmed(bytes.substr(field, c.width)), CodePage::kCp850, CodePage::kUtf8));
      field += c.width;
    }
    out.records.push_back(std::move(r));
  }
  return {};
}

std::string ReadDbaseFile(const std::string& path, DbaseTable& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "Die Datei " + path + " kann nicht geöffnet werden!";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A failed open has already returned above; only a read error is caught here.
  if (in.bad()) return "Die Datei " + path + " kann nicht gelesen werden.";
  return ParseDbase(bytes.str(), path, out);
}

}  // namespace talvera::bankstatements
