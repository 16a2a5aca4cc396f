/*
 * Checks ParseStatementAmount, which reads a plain amount with the given decimal character into
 * exact cents or refuses it.
 */
#include <gtest/gtest.h>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {
namespace {

struct AmountCase {
  const char* name;
  const char* text;
  char point;
  // Empty when the text must be refused.
  std::optional<long long> cents;
};

class StatementAmount : public testing::TestWithParam<AmountCase> {};

TEST_P(StatementAmount, ReadsExactCentsOrRefuses) {
  const AmountCase& c = GetParam();
  auto money = ParseStatementAmount(c.text, c.point);
  ASSERT_EQ(money.has_value(), c.cents.has_value());
  if (c.cents) {
    EXPECT_EQ(money->cents(), *c.cents);
  }
}

// At most two decimals are allowed, and a trailing decimal character counts as none. The integer
// part is required, and blanks or the other separator are refused. 1000000000.00 is already beyond
// the books. A digit run too long for a long long is refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementAmount,
    testing::Values(AmountCase{"TwoDecimals", "1234.56", '.', 123456},
                    AmountCase{"OneDecimal", "12.5", '.', 1250},
                    AmountCase{"NoDecimals", "12", '.', 1200},
                    AmountCase{"GermanComma", "0,07", ',', 7},
                    AmountCase{"TrailingComma", "100,", ',', 10000},
                    AmountCase{"Negative", "-3.10", '.', -310},
                    AmountCase{"ThreeDecimalsRefused", "1.005", '.', std::nullopt},
                    AmountCase{"WrongPointRefused", "1,50", '.', std::nullopt},
                    AmountCase{"EmptyRefused", "", '.', std::nullopt},
                    AmountCase{"OnlyPointRefused", ".50", '.', std::nullopt},
                    AmountCase{"BlankRefused", "1 000.00", '.', std::nullopt},
                    AmountCase{"BeyondTheBooksRefused", "1000000000.00", '.', std::nullopt},
                    AmountCase{"HugeDigitRunRefused", "99999999999999999999999", '.', std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvera::bankstatements
