/*
 * Develops, totals, reads and writes an account's twelve budget figures in cents. DevelopBudget
 * fills the twelve values by one of three rules, then checks their sum through BudgetTotal.
 * WriteBudget stores the twelve values and their total as thirteen amount texts, and ReadBudget
 * turns the twelve texts back into cents. Every value and every running total must stay within
 * ±kLargestAmount, else the result is message kSumOverflow.
 */
#include "accounts/account_budget.h"

#include <cstdlib>

#include "core/message_numbers.h"

namespace talvera {

namespace {

constexpr long long kLargestAmount = 99999999999LL;  // 999.999.999,99 in cents

bool Fits(long long cents) { return cents <= kLargestAmount && cents >= -kLargestAmount; }

// numerator / denominator rounded half away from zero (denominator > 0).
long long DivideRounded(long long numerator, long long denominator) {
  long long q = numerator / denominator, r = numerator % denominator;
  // Half away from zero: -7 / 2 gives q -3 and r -1; since 2·1 ≥ 2, q becomes -4.
  if (2 * std::llabs(r) >= denominator) q += numerator < 0 ? -1 : 1;
  return q;
}

}  // namespace

int DevelopBudget(BudgetRule rule, long long start, long long end, long long percent,
                  BudgetValues& out) {
  if (!Fits(start) || !Fits(end)) return msg::kSumOverflow;
  // Products stay far inside 64 bits: |start| < 1e11, |percent| < 1e6 for
  // any rate a percentage field takes, k < 12.
  if (std::llabs(percent) > 999999) return msg::kSumOverflow;
  for (int k = 0; k < 12; ++k) {
    long long value = 0;
    switch (rule) {
      case BudgetRule::kStartToEnd:
        // Start 0 and end 100 cents: k 5 gives 500/11 = 45 with remainder 5, rounded down; k 6
        // gives 54 with remainder 6, rounded up to 55. Setting k 11 to `end` keeps rounding from
        // missing it.
        value = k == 11 ? end : start + DivideRounded(k * (end - start), 11);
        break;
      case BudgetRule::kPercentLinear:
        // `percent` is in hundredths of a per cent, hence the division by 10000. Start 10000 with
        // percent 500 gives 10500 at k 1 and 15500 at k 11.
        value = start + DivideRounded(k * start * percent, 10000);
        break;
      case BudgetRule::kPercentCompound:
        // Each step rounds on the previous rounded value, so the rounding compounds over the
        // twelve periods.
        value = k == 0 ? start : out[k - 1] + DivideRounded(out[k - 1] * percent, 10000);
        break;
    }
    // Checked before storing, so a failing period leaves out[k] and all later entries as they
    // were.
    if (!Fits(value)) return msg::kSumOverflow;
    out[k] = value;
  }
  long long total = 0;
  // Each value may fit while their sum does not; the total itself is discarded here.
  return BudgetTotal(out, total);
}

int BudgetTotal(const BudgetValues& values, long long& total) {
  total = 0;
  for (long long v : values) {
    total += v;
    // The running sum is checked, so overflow is reported at the first period that pushes it out,
    // even if later negative values would bring it back.
    if (!Fits(total)) return msg::kSumOverflow;
  }
  return 0;
}

bool ReadBudget(const void* record, const layouts::Field& budget, BudgetValues& out) {
  for (int k = 0; k < 12; ++k) {
    char text[kAmountWidth + 1] = {};
    const char* field = layouts::FieldBytes(record, budget.At(k));
    // Exactly kAmountWidth bytes go into a zeroed buffer one longer, so the text is terminated
    // even when the field is full.
    for (int i = 0; i < kAmountWidth; ++i) text[i] = field[i];
    long long cents = 0;
    if (!AmountToCents(text, &cents)) cents = 0;  // a never-set field reads as zero
    out[k] = cents;
  }
  return true;
}

int WriteBudget(void* record, const layouts::Field& budget, const BudgetValues& values) {
  long long total = 0;
  // The total is checked before any field is written, so on overflow the record is left untouched.
  if (int message = BudgetTotal(values, total)) return message;
  char text[kAmountWidth + 1];
  for (int k = 0; k < 13; ++k) {
    // Thirteen fields: indices 0 to 11 take the periods, index 12 the total.
    AmountFromCents(text, k < 12 ? values[k] : total);
    layouts::SetRawText(record, budget.At(k), text);
  }
  return 0;
}

}  // namespace talvera
