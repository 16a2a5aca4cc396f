/*
 * Tests the fixed-width amount texts the core computes with: twelve characters, nine integer
 * digits, a separator that is a comma for positive and a minus for negative amounts, and two
 * decimals, so "000000011-25" is -11,25. Rates use the same form five characters wide, "19,00".
 * The tests cover adding, subtracting, zero and one-cent checks, parsing typed input, strictly
 * reading file fields, display formatting, net from gross, percentages, comparing by value and
 * conversion to cents. Each table test loops over named rows under SCOPED_TRACE, so a failure
 * names its row.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/amount.h"
#include "core/file_amount.h"

using namespace talvera;

namespace {

struct BinaryCase {
  const char* name;
  const char* a;
  const char* b;
  const char* expected;  // nullptr: the operation must fail
};

// Signs combine by value: 5,00 plus -7,50 gives -2,50, written "000000002-50". Going past
// 999999999,99 in either direction makes the call return false rather than wrap.
TEST(AmountAdd, Table) {
  const BinaryCase cases[] = {
      {"plus_minus_cancel", "000000000,01", "000000000-01", "000000000,00"},
      {"both_positive", "000001234,56", "000000765,44", "000002000,00"},
      {"both_negative", "000000010-50", "000000000-75", "000000011-25"},
      {"mixed_negative_wins", "000000005,00", "000000007-50", "000000002-50"},
      {"mixed_positive_wins", "000000007-50", "000000010,00", "000000002,50"},
      {"carry_through", "000000999,99", "000000000,01", "000001000,00"},
      {"overflow", "999999999,99", "000000000,01", nullptr},
      {"negative_overflow", "999999999-99", "000000000-01", nullptr},
      {"largest", "999999999,98", "000000000,01", "999999999,99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmountText r;
    bool ok = AmountAdd(r, c.a, c.b);
    // For a refused row only the return value is checked; what r holds after a failed addition is
    // not asserted.
    if (!c.expected) {
      EXPECT_FALSE(ok);
      continue;
    }
    EXPECT_TRUE(ok);
    EXPECT_STREQ(r, c.expected);
  }
}

// The result buffer may be one of the operands: 1,50 + 1,50 = 3,00 in place, then a is both the
// result and the second operand, and -0,50 + 3,00 = 2,50.
TEST(AmountAdd, ResultMayBeAnOperand) {
  AmountText a = "000000001,50";
  ASSERT_TRUE(AmountAddInPlace(a, "000000001,50"));
  EXPECT_STREQ(a, "000000003,00");
  ASSERT_TRUE(AmountAdd(a, "000000000-50", a));
  EXPECT_STREQ(a, "000000002,50");
}

// AmountSubtract writes the difference and returns whether it is negative; AmountSubtractRaw
// returns the side instead. In every row 'H' appears exactly where negative is true, and 'S'
// otherwise, zero included.
TEST(AmountSubtract, Table) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    const char* result;
    bool negative;
    char side;
  };
  const Case cases[] = {
      {"smaller_minus_larger", "000000005,00", "000000007,50", "000000002-50", true, 'H'},
      {"larger_minus_smaller", "000000007,50", "000000005,00", "000000002,50", false, 'S'},
      {"equal", "000000003,00", "000000003,00", "000000000,00", false, 'S'},
      // Zero is never negative (it showed as "-0,00").
      {"equal_negatives", "000000003-00", "000000003-00", "000000000,00", false, 'S'},
      {"both_negative_result_positive", "000000005-00", "000000007-50", "000000002,50", false, 'S'},
      {"both_negative_result_negative", "000000007-50", "000000005-00", "000000002-50", true, 'H'},
      // A positive minus a negative amount lies on the debit side, and the
      // other way round on the credit side.
      {"positive_minus_negative", "000000005,00", "000000003-00", "000000008,00", false, 'S'},
      {"negative_minus_positive", "000000005-00", "000000003,00", "000000008-00", true, 'H'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmountText r;
    EXPECT_EQ(AmountSubtract(r, c.a, c.b), c.negative);
    EXPECT_STREQ(r, c.result);
    AmountText raw;
    EXPECT_EQ(AmountSubtractRaw(raw, c.a, c.b), c.side);
  }
}

// For -5,00 minus -7,50 the value is +2,50 and the side is 'S', yet the raw text keeps the minus,
// "000000002-50", where AmountSubtract writes "000000002,50" for the same operands.
TEST(AmountSubtractRaw, KeepsTheMinusWhenBothOperandsAreNegative) {
  AmountText raw;
  EXPECT_EQ(AmountSubtractRaw(raw, "000000005-00", "000000007-50"), 'S');
  EXPECT_STREQ(raw, "000000002-50");
}

// Zero is recognised at any width and with either separator, and the empty text counts as zero;
// "123" without a separator is not zero. One cent is recognised with either sign, but the empty
// text is not one cent.
TEST(AmountPredicates, ZeroAndOneCent) {
  for (const char* zero : {"", "0,00", "00,00", "000000000,00", "000000000-00", "0-00"})
    EXPECT_TRUE(AmountIsZero(zero)) << zero;
  for (const char* nonzero : {"0,01", "01,00", "000000001,00", "000000000-01", "123"})
    EXPECT_FALSE(AmountIsZero(nonzero)) << nonzero;
  for (const char* cent : {"0,01", "00,01", "000000000,01", "000000000-01"})
    EXPECT_TRUE(AmountIsOneCent(cent)) << cent;
  for (const char* other : {"0,02", "000000001,01", "000000000,10", ""})
    EXPECT_FALSE(AmountIsOneCent(other)) << other;
}

// AmountParseWith rewrites the buffer in place to the given width, 12 for amounts and 5 for rates.
// With withoutComma a bare digit string is read as cents, "12345" becoming 123,45, while a typed
// comma still decides. Blanks and thousands dots are dropped and empty input becomes zero.
TEST(AmountParse, Table) {
  struct Case {
    const char* name;
    const char* input;
    int width;
    bool allowSign;
    bool withoutComma;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"thousands_and_one_decimal", "1.234,5", 12, false, false, "000001234,50"},
      {"three_decimals", "12,345", 12, false, false, nullptr},
      {"nine_integer_digits", "999999999,99", 12, false, false, "999999999,99"},
      {"ten_integer_digits", "1234567890", 12, false, false, nullptr},
      {"letters", "abc", 12, false, false, nullptr},
      {"whole_number", "12345", 12, false, false, "000012345,00"},
      {"without_comma", "12345", 12, false, true, "000000123,45"},
      {"without_comma_one_digit", "5", 12, false, true, "000000000,50"},
      {"without_comma_but_typed", "5,5", 12, false, true, "000000005,50"},
      {"signed", "-5", 12, true, false, "000000005-00"},
      {"sign_not_allowed", "-5", 12, false, false, nullptr},
      {"zero", "0", 12, false, false, "000000000,00"},
      {"empty", "", 12, false, false, "000000000,00"},
      {"blanks_ignored", " 1 234 ", 12, false, false, "000001234,00"},
      {"two_commas", "1,2,3", 12, false, false, nullptr},
      {"rate", "16", 5, false, false, "16,00"},
      {"rate_decimal", "7,5", 5, false, false, "07,50"},
      {"rate_too_large", "100", 5, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Thirty-two bytes hold every input and the widest result of twelve characters plus the
    // terminator.
    char buf[32];
    std::strcpy(buf, c.input);
    bool ok = AmountParseWith(buf, c.width, c.allowSign, c.withoutComma);
    EXPECT_EQ(ok, c.expected != nullptr);
    // The rewritten buffer is compared only for accepted inputs; for refused ones its contents are
    // not asserted.
    if (ok && c.expected) {
      EXPECT_STREQ(buf, c.expected);
    }
  }
}

// Files are read without guessing: what the dialogs forgive (dots and
// blanks anywhere) is refused, each with a reason that quotes the field.
TEST(ReadFileAmount, Table) {
  // The input is a std::string so that a row can carry an embedded NUL, which a C string would cut
  // off.
  struct Case {
    const char* name;
    std::string input;
    int width;
    bool allowSign;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"thousands", "1.234,56", 12, true, "000001234,56"},
      {"no_thousands", "1234,56", 12, true, "000001234,56"},
      {"whole", "119", 12, true, "000000119,00"},
      {"one_decimal", "7,5", 12, true, "000000007,50"},
      {"negative", "-12,30", 12, true, "000000012-30"},
      {"negative_zero_is_zero", "-0,00", 12, true, "000000000,00"},
      {"millions", "999.999.999,99", 12, true, "999999999,99"},
      {"leading_zeros", "0001,00", 12, true, "000000001,00"},
      {"rate", "19", 5, false, "19,00"},
      {"rate_with_decimals", "5,5", 5, false, "05,50"},
      {"dot_as_decimal_point", "119.00", 12, true, nullptr},
      {"dot_before_one_digit", "1.1", 12, true, nullptr},
      {"two_dots_in_short_groups", "12.3.4", 12, true, nullptr},
      {"blank_as_thousands", "1 190,00", 12, true, nullptr},
      {"group_of_four", "1.2345,00", 12, true, nullptr},
      {"first_group_of_four", "1234.567,00", 12, true, nullptr},
      {"dot_after_comma", "1,234.5", 12, true, nullptr},
      {"three_decimals", "1,234", 12, true, nullptr},
      {"comma_without_decimals", "12,", 12, true, nullptr},
      {"no_integer_digit", ",50", 12, true, nullptr},
      {"two_commas", "1,2,3", 12, true, nullptr},
      {"minus_not_first", "12-", 12, true, nullptr},
      {"minus_where_forbidden", "-19", 5, false, nullptr},
      {"plus_sign", "+5", 12, true, nullptr},
      {"empty", "", 12, true, nullptr},
      {"letters", "12x", 12, true, nullptr},
      {"nul_inside", std::string("119\0,00", 7), 12, true, nullptr},
      {"ten_integer_digits", "1.234.567.890,00", 12, true, nullptr},
      {"rate_too_large", "100", 5, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output starts with a marker text and has room for a twelve-character result plus the
    // terminator.
    char out[16] = "unchanged";
    std::string why;
    bool ok = ReadFileAmount(c.input, c.width, c.allowSign, out, &why);
    ASSERT_EQ(ok, c.expected != nullptr) << why;
    if (ok) {
      EXPECT_STREQ(out, c.expected);
    } else {
      // rfind with position 0 checks that the reason begins with the quoted-field prefix; the next
      // check keeps the NUL of the nul_inside row out of the message.
      EXPECT_EQ(why.rfind("Der Wert \"", 0), 0u) << why;
      EXPECT_EQ(why.find('\0'), std::string::npos) << "a control character reaches the message";
    }
  }
}

// AmountFormat rewrites a stored text in place for display: leading zeros go, a dot separates each
// three integer digits and a minus moves to the front, so "000123456-78" becomes "-123.456,78".
// The quiet variant shows negative zero as 0,00 and leaves an empty text empty.
TEST(AmountFormat, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"000000000,00", "0,00"},       {"000123456-78", "-123.456,78"},
      {"001234567,89", "1.234.567,89"}, {"000001234,50", "1.234,50"},
      {"000000012-30", "-12,30"},     {"999999999,99", "999.999.999,99"},
      {"000000999,00", "999,00"},     {"000000000-05", "-0,05"},
  };
  for (const auto& [in, out] : cases) {
    AmountDisplayText buf;
    std::strcpy(buf, in);
    AmountFormat(buf);
    EXPECT_STREQ(buf, out) << in;
  }
  AmountDisplayText quiet = "000000000-00";
  AmountFormatQuiet(quiet);
  EXPECT_STREQ(quiet, "0,00");
  AmountDisplayText empty = "";
  AmountFormatQuiet(empty);
  EXPECT_STREQ(empty, "");
  char withCurrency[32];
  AmountFormatWithCurrency(withCurrency, sizeof withCurrency, "000001234,50", "EUR");
  EXPECT_STREQ(withCurrency, "1.234,50 EUR");
}

// The net is the magnitude of gross divided by one plus rate/100, rounded in two steps as the next
// test shows; an empty rate counts as zero, so the gross comes back unchanged.
TEST(AmountNetFromGross, Table) {
  struct Case {
    const char* name;
    const char* gross;
    const char* rate;
    const char* net;
  };
  const Case cases[] = {
      {"sixteen_percent", "000000116,00", "16,00", "000000100,00"},
      {"nineteen_percent", "000000119,00", "19,00", "000000100,00"},
      {"zero_rate", "000000050,00", "00,00", "000000050,00"},
      {"negative_gross_gives_magnitude", "000000116-00", "16,00", "000000100,00"},
      // 1,02 / 1,07 = 0,953271...: four decimals 0,9533, third decimal 3 -> 0,95.
      {"third_decimal_three", "000000001,02", "07,00", "000000000,95"},
      // 10,00 / 1,07 = 9,345794...: four decimals 9,3458, third decimal 5 -> 9,35.
      {"third_decimal_five", "000000010,00", "07,00", "000000009,35"},
      {"small", "000000000,10", "19,00", "000000000,08"},
      // 1,99 / 1,19 = 1,672268...: 1,6723 -> third decimal 2 -> 1,67.
      {"third_decimal_two", "000000001,99", "19,00", "000000001,67"},
      {"largest", "999999999,99", "00,00", "999999999,99"},
      {"empty_rate_is_zero", "000000119,00", "", "000000119,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmountText r;
    EXPECT_TRUE(AmountNetFromGross(r, c.gross, c.rate));
    EXPECT_STREQ(r, c.net);
  }
}

TEST(AmountNetFromGross, RoundsTwiceLikeTheTaxTablesDo) {
  // 0,23 / 1,07 = 0,214953...: to four decimals 0,2150, whose third decimal
  // 5 rounds up to 0,22; a single rounding of the quotient would give 0,21.
  AmountText r;
  ASSERT_TRUE(AmountNetFromGross(r, "000000000,23", "07,00"));
  EXPECT_STREQ(r, "000000000,22");
  // 0,47 / 1,19 = 0,394957...: 0,3950 -> 0,40 (once rounded: 0,39).
  ASSERT_TRUE(AmountNetFromGross(r, "000000000,47", "19,00"));
  EXPECT_STREQ(r, "000000000,40");
}

// A malformed gross or rate makes the call return false and leaves the gross itself in r.
TEST(AmountNetFromGross, MalformedInputLeavesTheGross) {
  AmountText r;
  EXPECT_FALSE(AmountNetFromGross(r, "0000001x6,00", "16,00"));
  EXPECT_STREQ(r, "0000001x6,00");
  EXPECT_FALSE(AmountNetFromGross(r, "000000116,00", "1a,00"));
  EXPECT_STREQ(r, "000000116,00");
}

// Cause: the failure path copied twelve bytes of a gross text that may be
// shorter. The text here ends at the end of a readable page.
TEST(AmountNetFromGross, ShortMalformedGrossIsNotReadPastItsEnd) {
  // Two anonymous pages are mapped and the second made inaccessible; the four bytes of "1x5" with
  // its terminator end exactly at the boundary, so reading one byte past the terminator faults and
  // crashes the test.
  long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  char* guard = static_cast<char*>(pages) + page;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
  char* gross = guard - 4;
  std::memcpy(gross, "1x5", 4);
  AmountText r;
  EXPECT_FALSE(AmountNetFromGross(r, gross, "19,00"));
  EXPECT_STREQ(r, "1x5");
  munmap(pages, 2 * page);
}

// Rates must have the "NN,NN" form: "19" without decimals and "19.00" with a dot are refused by
// both calculations, although AmountParseWith accepts "19" as typed input.
TEST(AmountRates, MalformedRateFails) {
  AmountText r;
  for (const char* rate : {"1a,00", "19", "19.00"}) {
    EXPECT_FALSE(AmountPercentOf(r, "000000100,00", rate)) << rate;
    EXPECT_FALSE(AmountNetFromGross(r, "000000119,00", rate)) << rate;
  }
}

// The result is amount times rate over 100, rounded half up to the cent, with signs multiplying:
// 0,50 at 19 % is 0,095, which becomes 0,10, and -100,00 at -7,00 gives +7,00.
TEST(AmountPercentOf, Table) {
  struct Case {
    const char* name;
    const char* amount;
    const char* rate;
    const char* result;
  };
  const Case cases[] = {
      {"below_one_cent", "000000000,04", "10,00", "000000000,00"},
      {"plain", "000000100,00", "16,00", "000000016,00"},
      {"half_cent_rounds_up", "000000000,50", "19,00", "000000000,10"},
      {"negative_amount", "000000100-00", "07,00", "000000007-00"},
      {"negative_rate", "000000100,00", "07-00", "000000007-00"},
      {"both_negative", "000000100-00", "07-00", "000000007,00"},
      {"large", "999999999,99", "99,99", "999899999,99"},
      {"empty_rate_is_zero", "000000100,00", "", "000000000,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmountText r;
    EXPECT_TRUE(AmountPercentOf(r, c.amount, c.rate));
    EXPECT_STREQ(r, c.result);
  }
}

// A text comparison puts -12,30 above 12,30 (the minus stands where the
// comma stands and sorts after it); amounts must sort by value.
TEST(AmountCompare, SortsCreditNotesBelowInvoicesByValue) {
  // The list is in ascending value order with mixed widths side by side ("0-01", "0,01", "00,50");
  // every pair is compared and (i > j) - (i < j) gives the expected -1, 0 or 1.
  const char* ascending[] = {"999999999-99", "000001234-50", "000000012-30", "0-01",
                             "000000000,00", "0,01",         "00,50",        "000000012,30",
                             "000001234,50", "999999999,99"};
  constexpr int n = sizeof ascending / sizeof ascending[0];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      EXPECT_EQ(AmountCompare(ascending[i], ascending[j]), (i > j) - (i < j))
          << ascending[i] << " vs " << ascending[j];

  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int expected;
  };
  // A text that is not an amount sorts below every amount and equal to any other non-amount; each
  // row is checked both ways round.
  const Case cases[] = {
      {"negative zero equals zero", "000000000-00", "000000000,00", 0},
      {"empty text is zero", "", "0,00", 0},
      {"widths mixed", "16,00", "000000016,00", 0},
      {"no amount below every amount", "12x", "999999999-99", -1},
      {"two non-amounts are alike", "abc", "12x", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AmountCompare(c.a, c.b), c.expected) << c.name;
    EXPECT_EQ(AmountCompare(c.b, c.a), -c.expected) << c.name;
  }
}

TEST(AmountCents, RoundTripAndLimits) {
  AmountText t;
  ASSERT_TRUE(AmountFromCents(t, -1230));
  EXPECT_STREQ(t, "000000012-30");
  long long c = 0;
  ASSERT_TRUE(AmountToCents(t, &c));
  EXPECT_EQ(c, -1230);
  EXPECT_FALSE(AmountFromCents(t, 100000000000LL));
  EXPECT_FALSE(AmountToCents("12x", &c));
  EXPECT_DOUBLE_EQ(AmountToDouble("000000012-30"), -12.30);
}

}  // namespace
