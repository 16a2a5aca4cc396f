/*
 * Formats the page number and the month names of printed headings, counting months from the open
 * Mandant's fiscal start month.
 */
#include "reports/report_page.h"

#include <cstdio>

#include "core/mandant_values.h"

namespace talvera {

std::string PageNumberText(int page) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", page);
  return text;
}

std::string FiscalMonthName(int month) {
  static const char* const kNames[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                       "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  int start = CurrentMandant().fiscalStartMonth;
  if (start < 1 || start > 12) start = 1;
  if (month < 1 || month > 12) return {};
  // With a fiscal start of 7, month 1 is "Juli" and month 7 is (6 + 6) % 12 = 0, "Januar"; a start
  // outside 1..12 counts as January.
  return kNames[(start - 1 + month - 1) % 12];
}

std::string FiscalMonthShortName(int month) {
  std::string name = FiscalMonthName(month);
  std::size_t end = 0;
  // Counts letters, not bytes: "März" gives "Mär" and keeps both bytes of 'ä'.
  for (int letters = 0; end < name.size() && letters < 3; ++letters) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;  // UTF-8 continuation
  }
  return name.substr(0, end);
}

}  // namespace talvera
