#include "interchange/datev_extf.h"

#include <cstdio>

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
    c.text = bar == std::string_view::npos || Trimmed(line.substr(bar + 1)) == "text";
    columns.push_back(c);
  }
  return columns;
}

std::string Ymd(const CalendarDay& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// The texts of the program are UTF-8; the file is Windows-1252.
std::string Ansi(std::string_view utf8) { return Utf8ToCp1252(utf8); }

}  // namespace

const std::vector<ExtfColumn>& BookingColumns() {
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

void AppendQuoted(std::string& out, std::string_view text, std::size_t maxLength) {
  if (maxLength != 0 && text.size() > maxLength) text = text.substr(0, maxLength);
  out += '"';
  // Most texts need no change: the runs between changed characters are
  // appended whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '"' && static_cast<unsigned char>(c) >= 0x20) continue;
    out.append(text.data() + run, i - run);
    out += c == '"' ? "\"\"" : " ";
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

bool ValidVoucherField(std::string_view voucher) {
  if (voucher.size() > 36) return false;
  for (char c : voucher) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
              c == '%' || c == '/' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string ExtfHeaderLine(const ExtfHeader& h) {
  const char* name = h.category == 21 ? "Buchungsstapel" : h.category == 20 ? "Kontenbeschriftungen" : "Debitoren/Kreditoren";
  int version = h.category == 21 ? 13 : h.category == 20 ? 2 : 5;
  bool batch = h.category == 21;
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
  // Appended field by field: a batch of a year has a million lines.
  int column = 0;
  auto next = [&](int upTo) {  // separators up to the field of index `upTo`
    line.append(static_cast<std::size_t>(upTo - column), ';');
    column = upTo;
  };
  AppendCommaAmount(line, row.cents);
  next(1);
  line += row.cents < 0 ? "\"H\"" : "\"S\"";
  next(2);
  AppendQuoted(line, currency);
  next(6);
  line += row.account;
  next(7);
  line += row.contraAccount;
  next(8);
  if (!buKey.empty()) AppendQuoted(line, buKey);
  next(9);
  const char ddmm[4] = {static_cast<char>('0' + row.date.day / 10), static_cast<char>('0' + row.date.day % 10),
                        static_cast<char>('0' + row.date.month / 10), static_cast<char>('0' + row.date.month % 10)};
  line.append(ddmm, 4);
  next(10);
  AppendQuoted(line, row.voucher);
  next(13);
  AppendQuoted(line, row.text, 60);
  next(36);
  if (!row.costCentre1.empty()) AppendQuoted(line, row.costCentre1, 36);
  next(37);
  if (!row.costCentre2.empty()) AppendQuoted(line, row.costCentre2, 36);
  next(static_cast<int>(BookingColumns().size()) - 1);
}

}  // namespace talvera::datev
