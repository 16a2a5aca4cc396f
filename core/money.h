// An amount of money as a value: whole cents in a 64-bit integer.
//
// Files and records keep amounts as the 12-character amount text of
// amount.h; a Money is read from and written to that text only where a
// record is read or written. In between it is plain integer arithmetic.
// The range is the text's: nine integer digits, at most 999.999.999,99 in
// either direction; Fits() says whether a result still has a text.
#pragma once

#include <compare>
#include <optional>

#include "core/amount.h"

namespace talvera {

class Money {
 public:
  static constexpr long long kMaxCents = 99'999'999'999LL;

  constexpr Money() = default;
  static constexpr Money FromCents(long long cents) { return Money(cents); }

  // The amount a text of width 4, 5 or 12 means; an empty text is zero, as
  // everywhere in the books. Nothing for a text that is no amount.
  static std::optional<Money> FromText(const char* text);

  constexpr long long cents() const { return cents_; }
  constexpr bool IsZero() const { return cents_ == 0; }
  constexpr bool IsNegative() const { return cents_ < 0; }
  constexpr bool Fits() const { return cents_ >= -kMaxCents && cents_ <= kMaxCents; }

  // The 12-character text ("000001234,50", "000000012-30"); false, and
  // nothing written, when the amount does not fit.
  bool ToText(AmountText out) const;

  // amount * numerator / denominator with the one rounding of every
  // currency conversion (half away from zero, ScaleCents); nothing when
  // the denominator is zero or the result does not fit.
  std::optional<Money> Scaled(long long numerator, long long denominator) const;

  constexpr Money operator-() const { return Money(-cents_); }
  constexpr Money operator+(Money other) const { return Money(cents_ + other.cents_); }
  constexpr Money operator-(Money other) const { return Money(cents_ - other.cents_); }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(long long cents) : cents_(cents) {}
  long long cents_ = 0;
};

}  // namespace talvera
