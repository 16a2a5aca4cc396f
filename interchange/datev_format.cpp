/*
 * Turns the fixed-width fields of stored records into what the DATEV files carry: trimmed text,
 * account numbers as digit strings, amounts in cents as unsigned decimal-comma text, and posting
 * dates as calendar days. The string-returning helpers wrap the in-place ones, so hot loops can
 * reuse their buffers.
 */
#include "interchange/datev_format.h"

#include <cstdio>
#include <cstring>

#include "core/period_date.h"

namespace talvera::datev {

std::string_view TrimmedView(std::string_view field) {
  // A field ends at its first NUL, if any, before its blanks are trimmed.
  std::size_t end = field.find('\0');
  if (end != std::string_view::npos) field = field.substr(0, end);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

std::string Trimmed(std::string_view field) { return std::string(TrimmedView(field)); }

void AssignAccountDigits(std::string& out, std::string_view field) {
  std::string_view digits = TrimmedView(field);
  for (char c : digits)
    if (c < '0' || c > '9') {
      out.clear();
      return;
    }
  out.assign(digits);
}

std::string AccountDigits(std::string_view field) {
  std::string digits;
  AssignAccountDigits(digits, field);
  return digits;
}

std::string CommaAmount(long long cents) {
  std::string out;
  AppendCommaAmount(out, cents);
  return out;
}

void AppendCommaAmount(std::string& out, long long cents) {
  char text[kCommaAmountMax];
  out.append(text, static_cast<std::size_t>(WriteCommaAmount(text, cents) - text));
}

char* WriteCommaAmount(char* out, long long cents) {
  // Negating in unsigned arithmetic gives the magnitude even for the most negative long long; the
  // sign is dropped.
  unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
  char text[kCommaAmountMax];
  char* end = text + sizeof text;
  // Digits are written backwards from the end of the buffer: two cent digits, the comma, then the
  // units. Example: 5 gives "0,05".
  char* p = end;
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10 % 10);
  *--p = ',';
  unsigned long long units = magnitude / 100;
  // The do-while writes at least one unit digit, so amounts under one unit start with "0".
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  std::size_t n = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, n);
  return out + n;
}

CalendarDay CalendarDayOf(const char* periodDate) {
  char shown[11] = "";
  // The period date is rendered as DD.MM.YYYY text and parsed back; if parsing fails, `out` keeps
  // its zero fields.
  FormatDate(periodDate, shown, true);
  CalendarDay out;
  ParseCalendarDay(shown, out);
  return out;
}

bool ParseCalendarDay(std::string_view text, CalendarDay& out) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  int values[3] = {};
  const int starts[3] = {0, 3, 6}, widths[3] = {2, 2, 4};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < widths[i]; ++k) {
      char c = text[starts[i] + k];
      if (c < '0' || c > '9') return false;
      values[i] = values[i] * 10 + (c - '0');
    }
  // February is allowed 29 days here and checked against the leap rule below. Example: 29.02.1900
  // is refused, since 1900 is divisible by 100 but not by 400.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (values[1] < 1 || values[1] > 12 || values[0] < 1 || values[0] > kDays[values[1] - 1]) return false;
  bool leap = (values[2] % 4 == 0 && values[2] % 100 != 0) || values[2] % 400 == 0;
  if (values[1] == 2 && values[0] == 29 && !leap) return false;
  out = {values[0], values[1], values[2]};
  return true;
}

}  // namespace talvera::datev
