/*
 * Reads the BU-key table (rows of "|"-separated cells: date, R or E, USt or VSt, key) into rows
 * and picks the key valid on a given day. The built-in table is parsed once, on first use.
 * BuKeyFor chooses the newest row of the class and side whose date is not after the day.
 */
#include "interchange/datev_bu_keys.h"

#include "interchange/datev_format.h"

namespace talvera {
extern const char kDatevBuKeyTable[];
}

namespace talvera::datev {

namespace {

// Each "|" ends a cell and each cell is trimmed; a line with no bar gives one cell, and a trailing
// bar gives an empty last cell.
std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = line.find('|', start);
    cells.push_back(Trimmed(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return cells;
}

// One to four ASCII digits: "0040" passes, while "12a" and "12345" fail.
bool Digits(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool ParseBuKeyTable(std::string_view text, std::vector<BuKeyRow>& out, std::string& error) {
  out.clear();
  bool header = true;
  int lineNo = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    // A CR is stripped, so files with CR LF endings parse the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a "#" in the first column marks a comment. The first line that is neither blank nor a
    // comment is the header and is skipped.
    if (Trimmed(line).empty() || line.front() == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> c = Cells(line);
    BuKeyRow row;
    CalendarDay from;
    auto fail = [&](const char* what) {
      error = "BU-Schlüssel-Tabelle, Zeile " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    // Cells after the fourth are ignored.
    if (c.size() < 4) return fail("zu wenige Spalten.");
    if (!ParseCalendarDay(c[0], from)) return fail("ungültiges Datum.");
    row.from = from.Sortable();
    // R maps to class 2 and E to class 4, the values BuKeyFor is asked for.
    if (c[1] == "R") row.rateClass = 2;
    else if (c[1] == "E") row.rateClass = 4;
    else return fail("unbekannte Steuerklasse (R oder E).");
    if (c[2] == "USt") row.inputTax = false;
    else if (c[2] == "VSt") row.inputTax = true;
    else return fail("unbekannte Seite (USt oder VSt).");
    if (!Digits(c[3])) return fail("der Schlüssel hat 1 bis 4 Ziffern.");
    row.key = c[3];
    out.push_back(row);
  }
  return true;
}

const std::vector<BuKeyRow>& BuiltInBuKeys() {
  static const std::vector<BuKeyRow> table = [] {
    std::vector<BuKeyRow> rows;
    std::string error;
    // A parse error is not reported here; the table then holds the rows read before the bad line.
    ParseBuKeyTable(kDatevBuKeyTable, rows, error);  // the build's test reads it too
    return rows;
  }();
  return table;
}

std::string BuKeyFor(const std::vector<BuKeyRow>& table, int rateClass, bool inputTax, int day) {
  const BuKeyRow* best = nullptr;
  for (const BuKeyRow& row : table)
    if (row.rateClass == rateClass && row.inputTax == inputTax && row.from <= day && (!best || row.from >= best->from))
      best = &row;
  return best ? best->key : std::string();
}

}  // namespace talvera::datev
