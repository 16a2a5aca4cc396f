/*
 * Turns a period radio into the selector that BuildPeriodBounds takes, and reads a chosen period
 * into its first and last date, either from the two "Tagesgenau" dates or from the year field.
 */
#include "reports/evaluation_period.h"

#include <cstdio>

#include "core/field_readers.h"
#include "core/mandant_values.h"
#include "core/postable_year.h"

namespace talvera {
namespace {

int FiscalStartMonth() {
  // Any value outside 1..12 falls back to 1, so the month arithmetic below always gets a valid
  // start month.
  int start = CurrentMandant().fiscalStartMonth;
  return start >= 1 && start <= 12 ? start : 1;
}

}  // namespace

PeriodSelector SelectorOfRadio(int radio) {
  // This maps a calendar month onto its fiscal period. With the fiscal year starting in April (4),
  // April gives (4-4+12)%12+1 = 1 and March gives (3-4+12)%12+1 = 12.
  if (int month = CalendarMonthOfRadio(radio)) return (month - FiscalStartMonth() + 12) % 12 + 1;
  if (radio >= periodids::kFirstQuarter && radio < periodids::kFirstQuarter + 4)
    return 13 + radio - periodids::kFirstQuarter;
  if (radio == periodids::kGesamtjahr) return kWholeYear;
  return 0;
}

bool ReadPeriod(DialogFields& d, int radio, char* first, char* last) {
  if (radio == periodids::kTagesgenau) {
    if (!ReadDateField(d, periodids::kFirstDate, first)) return false;
    if (!ReadDateField(d, periodids::kLastDate, last)) return false;
    return CheckDateRange(first, last, periodids::kFirstDate);
  }
  char yearStart[11];
  if (!ReadYearField(d, periodids::kYear, yearStart, CalendarMonthOfRadio(radio))) return false;
  char year[5];
  // Digits '0','7' at index 4 and 5 give "1987", and '4','5' give "2025".
  std::snprintf(year, sizeof year, "%d", 1980 + (yearStart[4] - '0') * 10 + (yearStart[5] - '0'));
  BuildPeriodBounds(SelectorOfRadio(radio), year, first, last);
  // Only the first date is checked for a postable year.
  return CheckPostableYear(first, periodids::kYear);
}

}  // namespace talvera
