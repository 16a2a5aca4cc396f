/*
 * Holds the special-account rows the user edits and checks them before they are used.
 * CurrentSpecialAccounts keeps one set for the process, starting from the basic chart's defaults.
 * CheckSpecialAccounts normalises each row's number while checking it, then looks for duplicate
 * numbers, then for duplicate short codes, and reports the first problem through the row, the
 * field flag and a message number.
 */
#include "core/mandant/special_accounts.h"

#include <cstdio>
#include <cstring>

#include "core/charts/chart_catalog.h"
#include "core/message_numbers.h"
#include "core/text_helpers.h"

namespace talvera {
namespace {

// Only spaces count as blank; an empty string is blank too.
bool Blank(const char* text) {
  while (*text == ' ') ++text;
  return *text == '\0';
}

// Returns 0 or a message number; numberField says whether the number (true) or the short code
// (false) is at fault.
int CheckRow(SpecialAccountValue& v, bool& numberField) {
  numberField = true;
  if (Blank(v.number)) return msg::kEnterAccountNumber;
  if (!IsDigitsOnly(v.number)) return msg::kDigitsOnly;
  TrimLeft(v.number);
  // After trimming and padding to kAccountNoWidth, numbers typed with and without leading spaces
  // compare equal here and in the duplicate check.
  PadLeft(v.number, kAccountNoWidth);
  if (std::strcmp(v.number, kCarryForwardAccount) == 0) return msg::kCarryForwardAccountReserved;
  numberField = false;
  if (Blank(v.shortCode)) return msg::kEnterShortCode;
  return 0;
}

}  // namespace

SpecialAccountSet DefaultSpecialAccounts() {
  SpecialAccountSet set;
  auto defaults = charts::BasicChartSpecialAccounts();
  // Rows beyond the defaults stay as SpecialAccountSet makes them.
  for (std::size_t i = 0; i < set.size() && i < defaults.size(); ++i) {
    std::snprintf(set[i].number, sizeof set[i].number, "%s", defaults[i].number);
    std::snprintf(set[i].shortCode, sizeof set[i].shortCode, "%s", defaults[i].shortCode);
  }
  return set;
}

SpecialAccountSet& CurrentSpecialAccounts() {
  // Initialised once, on the first call.
  static SpecialAccountSet set = DefaultSpecialAccounts();
  return set;
}

int CheckSpecialAccounts(SpecialAccountSet& set, int& row, bool& numberField) {
  // The set is changed in place: rows checked before a failing row keep their normalised numbers.
  for (row = 0; row < static_cast<int>(set.size()); ++row)
    if (int message = CheckRow(set[row], numberField)) return message;
  for (row = 0; row < static_cast<int>(set.size()); ++row) {
    // Each row is compared only with earlier rows, so the row reported is the later of the pair.
    for (int other = 0; other < row; ++other) {
      if (std::strcmp(set[row].number, set[other].number) == 0) {
        numberField = true;
        return msg::kAccountNumbersEqual;
      }
    }
  }
  for (row = 0; row < static_cast<int>(set.size()); ++row) {
    for (int other = 0; other < row; ++other) {
      if (std::strcmp(set[row].shortCode, set[other].shortCode) == 0) {
        numberField = false;
        return msg::kShortCodesEqual;
      }
    }
  }
  // -1 tells the caller that no row is at fault.
  row = -1;
  return 0;
}

}  // namespace talvera
