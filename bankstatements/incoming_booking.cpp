/*
 * Turns the text forms banks use into the shared types. It parses amounts digit by digit into
 * whole cents without floating point, and it collapses white space in texts taken from statements.
 */
#include "bankstatements/incoming_booking.h"

#include <cctype>

namespace talvera::bankstatements {

std::optional<Money> ParseStatementAmount(std::string_view text, char decimalPoint) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  long long cents = 0;
  int integerDigits = 0, decimals = -1;
  for (char c : text) {
    // Only the first decimal point counts; a second one is no digit and refuses the text.
    if (c == decimalPoint && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    if (decimals >= 0) {
      if (++decimals > 2) return std::nullopt;
    } else if (++integerDigits > 12) {
      return std::nullopt;  // far beyond what the books hold; stops overflow
    }
    cents = cents * 10 + (c - '0');
  }
  // Empty text, "-" and ".50" are refused, since they have no integer digit.
  if (integerDigits == 0) return std::nullopt;
  // E.g. "12.5" collects 125 with one decimal and is scaled to 1250 cents; "12" becomes 1200.
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) cents *= 10;
  Money money = Money::FromCents(negative ? -cents : cents);
  if (!money.Fits()) return std::nullopt;
  return money;
}

// A blank is only written before the next visible character, so leading and trailing white space
// disappear.
std::string CollapseSpaces(std::string_view text) {
  std::string out;
  bool pendingBlank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

}  // namespace talvera::bankstatements
