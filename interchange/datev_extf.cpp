/*
 * Text pieces of the DATEV-Format (EXTF) files: the column tables read once from built-in text,
 * the header line, the column-name line and the booking lines. Quoting cuts the text to a length,
 * doubles quotes and turns control characters into spaces. AppendQuoted and AppendBookingLine make
 * room for the longest form, write through a raw pointer, then shrink the string to what was
 * written. BuKeyOfRow picks a row's key through BuKeyFor.
 */
#include "interchange/datev_extf.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/cp1252.h"

namespace talvera {
extern const char kDatevBookingColumns[];
extern const char kDatevPersonColumns[];
}

namespace talvera::datev {

namespace {

// A column table: one name a line, "| text" or "| zahl" after it where the
// kind is given (a name alone is a text column), "#" lines are comments.
std::vector<ExtfColumn> ReadColumns(std::string_view table) {
  std::vector<ExtfColumn> columns;
  while (!table.empty()) {
    std::size_t nl = table.find('\n');
    std::string_view line = table.substr(0, nl);
    table = nl == std::string_view::npos ? std::string_view() : table.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t bar = line.find('|');
    ExtfColumn c;
    c.name = Trimmed(line.substr(0, bar));
    // A name with no "|", or with "text" after the bar, is a text column; any other kind after the
    // bar is not.
    c.text = bar == std::string_view::npos || Trimmed(line.substr(bar + 1)) == "text";
    columns.push_back(c);
  }
  return columns;
}

std::string Ymd(const CalendarDay& d) {
  char text[16];
  // Zero-padded: year 5, month 3, day 9 give "00050309".
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// The texts of the program are UTF-8; the file is Windows-1252.
std::string Ansi(std::string_view utf8) { return Utf8ToCp1252(utf8); }

}  // namespace

const std::vector<ExtfColumn>& BookingColumns() {
  // A function-local static, built on the first call.
  static const std::vector<ExtfColumn> columns = ReadColumns(kDatevBookingColumns);
  return columns;
}

const std::vector<ExtfColumn>& PersonColumns() {
  static const std::vector<ExtfColumn> columns = ReadColumns(kDatevPersonColumns);
  return columns;
}

std::string Quoted(std::string_view text, std::size_t maxLength) {
  std::string out;
  AppendQuoted(out, text, maxLength);
  return out;
}

namespace {

std::string_view CutTo(std::string_view text, std::size_t maxLength) {
  // A maxLength of 0 means no limit.
  return maxLength != 0 && text.size() > maxLength ? text.substr(0, maxLength) : text;
}

// The quoted text written at `out`, which has room for QuotedMax bytes of
// it; returns the end of what was written.
std::size_t QuotedMax(std::string_view text, std::size_t maxLength) { return 2 * CutTo(text, maxLength).size() + 2; }

// Writes at most 2n+2 bytes for n kept characters: a"b gives "a""b", which is 6 of the 8 reserved.
char* WriteQuoted(char* out, std::string_view text, std::size_t maxLength) {
  text = CutTo(text, maxLength);
  *out++ = '"';
  for (char c : text) {
    // Bytes below 0x20 become spaces, so a tab or newline cannot break the line; bytes from 0x80
    // pass unchanged.
    if (c == '"') *out++ = '"';
    *out++ = static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  *out++ = '"';
  return out;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text, std::size_t maxLength) {
  std::size_t at = out.size();
  out.resize(at + QuotedMax(text, maxLength));
  // Shrinks the string back to the bytes actually written.
  out.resize(static_cast<std::size_t>(WriteQuoted(out.data() + at, text, maxLength) - out.data()));
}

bool ValidVoucherField(std::string_view voucher) {
  // One look-up a character: every booking line's voucher passes here.
  static const auto kAllowed = [] {
    std::array<bool, 256> allowed{};
    for (int c = 0; c < 256; ++c)
      allowed[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '$' || c == '%' || c == '/' || c == '-';
    return allowed;
  }();
  // Up to 36 characters; an empty voucher passes.
  if (voucher.size() > 36) return false;
  for (char c : voucher)
    if (!kAllowed[static_cast<unsigned char>(c)]) return false;
  return true;
}

std::string ExtfHeaderLine(const ExtfHeader& h) {
  // Category 21 is the booking batch and 20 the account labels; any other value gets the
  // Debitoren/Kreditoren name and version 5.
  const char* name = h.category == 21 ? "Buchungsstapel" : h.category == 20 ? "Kontenbeschriftungen" : "Debitoren/Kreditoren";
  int version = h.category == 21 ? 13 : h.category == 20 ? 2 : 5;
  bool batch = h.category == 21;
  // 31 fields; those left unset stay empty, so the line has ";;" runs. Fields 14 to 21 are set
  // only for the booking batch.
  std::vector<std::string> f(31);
  f[0] = "\"EXTF\"";
  f[1] = "700";
  f[2] = std::to_string(h.category);
  f[3] = Quoted(Ansi(name));
  f[4] = std::to_string(version);
  f[5] = h.createdAt;
  f[7] = "\"TA\"";
  f[8] = "\"TALVERA\"";
  f[10] = std::to_string(h.adviser);
  f[11] = std::to_string(h.client);
  f[12] = Ymd(h.fiscalYearStart);
  f[13] = std::to_string(h.accountLength);
  if (batch) {
    f[14] = Ymd(h.from);
    f[15] = Ymd(h.to);
    f[16] = Quoted(h.title, 30);
    f[18] = "1";  // Finanzbuchführung
    f[19] = "0";  // for every purpose
    f[20] = "0";  // not fixed: the adviser fixes the batch after checking it
    f[21] = Quoted(h.currency);
  }
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) line += (i ? ";" : "") + f[i];
  return line;
}

std::string ColumnLine(const std::vector<ExtfColumn>& columns) {
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) line += (i ? ";" : "") + Ansi(columns[i].name);
  return line;
}

bool BuKeyOfRow(const PostingRow& row, const std::vector<BuKeyRow>& table, std::string& key) {
  key.clear();
  // An automatic row gets "40" only when lifted, and no key otherwise. A row of class 0 gets no
  // key. Any other row fails when the table has no row for its class, side and date.
  if (row.automatic) {
    if (row.lifted) key = "40";
    return true;
  }
  if (row.rateClass == 0) return true;
  key = BuKeyFor(table, row.rateClass, row.inputTax, row.date.Sortable());
  return !key.empty();
}

std::string BookingLine(const PostingRow& row, const std::string& buKey, const std::string& currency) {
  std::string line;
  AppendBookingLine(line, row, buKey, currency);
  return line;
}

void AppendBookingLine(std::string& line, const PostingRow& row, const std::string& buKey, const std::string& currency) {
  // A batch of a year has a million lines: each is written in place into
  // room made for its longest form, then cut to what it took.
  constexpr std::size_t kText = 60, kCostCentre = 36;
  // Each line carries one separator fewer than there are columns.
  const std::size_t lastColumn = BookingColumns().size() - 1;
  std::size_t at = line.size();
  // The room is the longest form of each field: the amount, 3 bytes for "S" or "H", the quoted
  // fields at 2n+2, the account numbers as given, 4 bytes of date, and all the separators.
  line.resize(at + kCommaAmountMax + 3 + QuotedMax(currency, 0) + row.account.size() + row.contraAccount.size() +
              QuotedMax(buKey, 0) + 4 + QuotedMax(row.voucher, 0) + QuotedMax(row.text, kText) +
              QuotedMax(row.costCentre1, kCostCentre) + QuotedMax(row.costCentre2, kCostCentre) + lastColumn);
  char* p = line.data() + at;
  std::size_t column = 0;
  // Writes the separators that reach column `upTo`, leaving the skipped columns empty; `upTo` must
  // not be below `column`.
  auto next = [&](std::size_t upTo) {  // separators up to the field of index `upTo`
    std::memset(p, ';', upTo - column);
    p += upTo - column;
    column = upTo;
  };
  auto put = [&](const std::string& text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };
  p = WriteCommaAmount(p, row.cents);
  next(1);
  // A negative amount is marked "H", any other "S".
  std::memcpy(p, row.cents < 0 ? "\"H\"" : "\"S\"", 3);
  p += 3;
  next(2);
  p = WriteQuoted(p, currency, 0);
  next(6);
  put(row.account);
  next(7);
  put(row.contraAccount);
  next(8);
  if (!buKey.empty()) p = WriteQuoted(p, buKey, 0);
  next(9);
  *p++ = static_cast<char>('0' + row.date.day / 10);
  *p++ = static_cast<char>('0' + row.date.day % 10);
  *p++ = static_cast<char>('0' + row.date.month / 10);
  *p++ = static_cast<char>('0' + row.date.month % 10);
  next(10);
  p = WriteQuoted(p, row.voucher, 0);
  next(13);
  p = WriteQuoted(p, row.text, kText);
  next(36);
  // The cost centres are written only when given, while the voucher and the text are always
  // quoted, even as "".
  if (!row.costCentre1.empty()) p = WriteQuoted(p, row.costCentre1, kCostCentre);
  next(37);
  if (!row.costCentre2.empty()) p = WriteQuoted(p, row.costCentre2, kCostCentre);
  next(lastColumn);
  // Cuts the reserved room down to what this line took.
  line.resize(static_cast<std::size_t>(p - line.data()));
}

}  // namespace talvera::datev
