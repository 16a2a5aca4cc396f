/*
 * Converts money between text and integer cents and scales it by a ratio, returning nullopt
 * whenever a helper reports failure.
 */
#include "core/money.h"

namespace talvera {

std::optional<Money> Money::FromText(const char* text) {
  // Empty text yields a default Money, not a failure.
  if (text[0] == '\0') return Money();
  long long cents = 0;
  if (!AmountToCents(text, &cents)) return std::nullopt;
  return Money(cents);
}

bool Money::ToText(AmountText out) const { return Fits() && AmountFromCents(out, cents_); }

std::optional<Money> Money::Scaled(long long numerator, long long denominator) const {
  long long result = 0;
  if (!ScaleCents(cents_, numerator, denominator, &result)) return std::nullopt;
  return Money(result);
}

}  // namespace talvera
