// The BU-Schlüssel (tax keys) of the booking batch as data: a table by the
// date each key applies from, resources/datev/bu-schluessel.txt, so that a
// new key is a new row, not new code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvera::datev {

struct BuKeyRow {
  int from = 0;        // YYYYMMDD
  int rateClass = 0;   // 2 standard, 4 reduced
  bool inputTax = false;
  std::string key;     // "3"
};

// Reads a table; false with a German `error` naming the line.
bool ParseBuKeyTable(std::string_view text, std::vector<BuKeyRow>& out, std::string& error);

// The table built into the program.
const std::vector<BuKeyRow>& BuiltInBuKeys();

// The key of the newest row of the class and side whose date is not after
// `day` (YYYYMMDD); "" when the table has none.
std::string BuKeyFor(const std::vector<BuKeyRow>& table, int rateClass, bool inputTax, int day);

}  // namespace talvera::datev
