/*
 * Checks the posting lock and converts between calendar months and posting months, which consist
 * of a fiscal period and a year index counted from 1980. A lock date counts only when it is six
 * digits, so an empty or malformed setting disables the lock. MonthOf and CalendarMonthOf are
 * inverses built on the Mandant's fiscal start month. ChoosePostingMonth, ProposedPostingMonth and
 * ParseEntryDate build on them for the month dialog and the entry dialogs.
 */
#include "posting/posting_lock.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/settings.h"
#include "core/today.h"

namespace talvera {
namespace {

// Reads two ASCII digits, which only makes sense after IsDate has checked them.
int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Requires exactly six characters, all digits. Day and period are not range-checked.
bool IsDate(const char* d) {
  if (std::strlen(d) != 6) return false;
  for (int i = 0; i < 6; ++i)
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

// A start month outside 1..12 falls back to January, which keeps the period arithmetic below in
// range.
int FiscalStartMonth() {
  int start = CurrentMandant().fiscalStartMonth;
  return start >= 1 && start <= 12 ? start : 1;
}

}  // namespace

const char* PostingLockDate() { return CurrentMandantSettings().buchungssperre.c_str(); }

CheckResult CheckPostingLock(const char* date, LockAnswer answer, std::string_view bookingName,
                             int control) {
  const char* lock = PostingLockDate();
  // The check passes without asking when the lock setting is not a valid six-digit date or when
  // CompareDates(lock, date) is false.
  if (!IsDate(lock) || !CompareDates(lock, date)) return CheckResult::Pass();
  if (answer == LockAnswer::kRefuse)
    return CheckResult::Refuse(msg::kLockedBookingRefused, control, std::string(bookingName));
  // A yes from the user passes the booking. A no refuses with message 0, because the user has
  // already answered.
  if (ShowMessage(msg::kAskPostInLockedPeriod)) return CheckResult::Pass();
  return CheckResult::Refuse(0, control);
}

bool PostingMonth::Holds(const char* date) const {
  // Digits 3–4 must equal the period and digits 5–6 the year index, while the day is ignored. For
  // example, "150307" lies in period 3 of year index 7.
  return IsDate(date) && TwoDigits(date + 2) == period && TwoDigits(date + 4) == yearIndex;
}

PostingMonth MonthOf(int calendarMonth, int calendarYear) {
  int start = FiscalStartMonth();
  PostingMonth m;
  // Example: with the fiscal year starting in July, March 2026 gives period (3-7+12)%12+1 = 9 and
  // year index 2026-1980-1 = 45, because March belongs to the fiscal year begun the July before.
  m.period = (calendarMonth - start + 12) % 12 + 1;
  m.yearIndex = calendarYear - 1980 - (calendarMonth < start ? 1 : 0);
  return m;
}

CheckResult ChoosePostingMonth(int calendarMonth, int calendarYear, PostingMonth& out) {
  PostingMonth month = MonthOf(calendarMonth, calendarYear);
  // A lock date within the month still leaves its later days open.
  char lastDay[7];
  // The month's last day is built as a period date, so the lock is compared against that day
  // rather than the first.
  MakePeriodDate(lastDay, DaysInPeriod(month.period, month.yearIndex), month.period,
                 month.yearIndex);
  const char* lock = PostingLockDate();
  if (IsDate(lock) && CompareDates(lock, lastDay)) return CheckResult::Refuse(msg::kMonthLocked, 0);
  const Today& today = DayToday();
  PostingMonth current = MonthOf(today.m, today.y);
  // A month earlier than today's posting month only shows a warning, and the check still passes.
  if (month.yearIndex < current.yearIndex ||
      (month.yearIndex == current.yearIndex && month.period < current.period))
    ShowMessage(msg::kBackdatedPeriod);
  // Both out and the remembered month are set only after the lock check has passed.
  out = month;
  RememberPostingMonth(calendarMonth, calendarYear);
  return CheckResult::Pass();
}

void CalendarMonthOf(const PostingMonth& month, int& calendarMonth, int& calendarYear) {
  // Inverse of MonthOf. With a July start, period 9 gives m = 15, i.e. calendar month 3 of
  // 1980+45+1 = 2026.
  int m = FiscalStartMonth() + month.period - 1;
  calendarMonth = m > 12 ? m - 12 : m;
  calendarYear = 1980 + month.yearIndex + (m > 12 ? 1 : 0);
}

void ProposedPostingMonth(int& calendarMonth, int& calendarYear) {
  const Today& today = DayToday();
  calendarMonth = today.m;
  calendarYear = today.y;
  // "MM.YYYY"; anything else, or a month of a closed year, is not proposed.
  const std::string& kept = CurrentMandantSettings().buchMonat;
  // Today's month is already in the outputs, so every early return below leaves it as the
  // proposal.
  if (kept.size() != 7 || kept[2] != '.') return;
  int month = std::atoi(kept.substr(0, 2).c_str());
  int year = std::atoi(kept.substr(3).c_str());
  if (month < 1 || month > 12 || year < 1980 || year > 2079) return;
  PostingMonth m = MonthOf(month, year);
  // A negative year index, or a first day whose YearOfDate is 0, keeps today's month.
  if (m.yearIndex < 0) return;
  char first[7];
  MakePeriodDate(first, 1, m.period, m.yearIndex);
  if (YearOfDate(first) == 0) return;
  calendarMonth = month;
  calendarYear = year;
}

int ParseEntryDate(char* text, const PostingMonth& month) {
  // Without a chosen month plain ParseDate applies. Otherwise the posting month's calendar month
  // and year are passed on to ParseDateIn.
  if (!month.chosen()) return ParseDate(text);
  int calendarMonth = 0, calendarYear = 0;
  CalendarMonthOf(month, calendarMonth, calendarYear);
  return ParseDateIn(text, calendarMonth, calendarYear);
}

}  // namespace talvera
