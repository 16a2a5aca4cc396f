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
  if (maxLength != 0 && text.size() > maxLength) text = text.substr(0, maxLength);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (static_cast<unsigned char>(c) < 0x20) out += ' ';
    else out += c;
  }
  return out + "\"";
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
  std::vector<std::string> f(BookingColumns().size());
  f[0] = CommaAmount(row.cents);
  f[1] = row.cents < 0 ? "\"H\"" : "\"S\"";
  f[2] = Quoted(currency);
  f[6] = row.account;
  f[7] = row.contraAccount;
  if (!buKey.empty()) f[8] = Quoted(buKey);
  char ddmm[8];
  std::snprintf(ddmm, sizeof ddmm, "%02d%02d", row.date.day, row.date.month);
  f[9] = ddmm;
  f[10] = Quoted(row.voucher);
  f[13] = Quoted(row.text, 60);
  if (!row.costCentre1.empty()) f[36] = Quoted(row.costCentre1, 36);
  if (!row.costCentre2.empty()) f[37] = Quoted(row.costCentre2, 36);
  std::string line;
  line.reserve(400);
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i) line += ';';
    line += f[i];
  }
  return line;
}

}  // namespace talvera::datev
