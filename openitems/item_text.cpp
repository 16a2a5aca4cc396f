/*
 * Converts typed text on the open-item screens into amounts, dates and account keys, and stored
 * values back into display text.
 */
#include "openitems/item_text.h"

#include <cstdio>
#include <cstring>

#include "core/amount.h"
#include "core/period_date.h"

namespace talvera::openitems {

// Only spaces are trimmed; text of spaces alone gives an empty string.
std::string TrimmedText(const std::string& text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string AccountKey(const std::string& typed) {
  char key[16];
  // "4711" becomes "   4711". Input is cut to eight characters, so an eight-character number stays
  // eight wide.
  std::snprintf(key, sizeof key, "%7s", TrimmedText(typed).substr(0, 8).c_str());
  return key;
}

std::optional<Money> TypedMoney(const std::string& typed, bool allowSign) {
  std::string t = TrimmedText(typed);
  // Empty text or text over twenty characters is refused before parsing.
  if (t.empty() || t.size() > 20) return std::nullopt;
  char text[64] = {};
  std::strncpy(text, t.c_str(), sizeof text - 1);
  if (!AmountParse(text, 12, allowSign)) return std::nullopt;
  return Money::FromText(text);
}

std::string ShownMoney(Money m) {
  char t[32] = {};
  if (!m.ToText(t)) return "?";
  AmountFormat(t);
  return TrimmedText(t);
}

std::optional<std::string> TypedDate(const std::string& typed) {
  std::string t = TrimmedText(typed);
  if (t.empty() || t.size() > 10) return std::nullopt;
  char d[32] = {};
  std::strncpy(d, t.c_str(), sizeof d - 1);
  if (ParseDate(d) != kDateOk) return std::nullopt;
  return std::string(d);
}

std::string ShownDate(const std::string& date, bool fourDigitYear) {
  // Anything not six characters long, such as an empty date, shows as empty.
  if (date.size() != 6) return {};
  char out[16] = {};
  FormatDate(date.c_str(), out, fourDigitYear);
  return out;
}

std::string SortedDate(const std::string& date) {
  char d[16] = {};
  std::strncpy(d, date.c_str(), sizeof d - 1);
  ToSortDate(d);
  return d;
}

}  // namespace talvera::openitems
