// Pieces both DATEV formats write: account numbers as digits, amounts in
// cents, the calendar day of a posting date and the texts of the records.
#pragma once

#include <string>
#include <string_view>

namespace talvera::datev {

// A record's account field without its blanks; "" when it holds anything
// but digits (or nothing).
std::string AccountDigits(std::string_view field);
// The same into `out`, which keeps its buffer (once per field of a million rows).
void AssignAccountDigits(std::string& out, std::string_view field);

// A record's text field without the blanks at either end.
std::string Trimmed(std::string_view field);
std::string_view TrimmedView(std::string_view field);

// 123456 -> "1234,56": the magnitude with a decimal comma, no thousands
// separators, no sign.
std::string CommaAmount(long long cents);
void AppendCommaAmount(std::string& out, long long cents);
// The same written at `out`, which has room for kCommaAmountMax bytes;
// returns the end of what was written.
inline constexpr std::size_t kCommaAmountMax = 24;
char* WriteCommaAmount(char* out, long long cents);

// The calendar day of a posting date (DDPPYY of the open Mandant).
struct CalendarDay {
  int day = 0, month = 0, year = 0;
  int Sortable() const { return year * 10000 + month * 100 + day; }
};
CalendarDay CalendarDayOf(const char* periodDate);

// "DD.MM.YYYY" -> CalendarDay; false when it is no valid date.
bool ParseCalendarDay(std::string_view text, CalendarDay& out);

}  // namespace talvera::datev
