/*
 * Turns an open item's dunning mark into text fields for the MAHNKZ dialog, and checks and stores
 * the edited fields. DunningMarkOf shows a not-dunned item (level below 0) as level 0 and falls
 * back to the settings' days where the item's own are 0. SaveDunningMark checks the level, then
 * the second and third days, and reports the first bad one with its message and field.
 */
#include "openitems/dunning_mark.h"

#include <cstdlib>

#include "core/message_numbers.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "openitems/item_text.h"

namespace talvera::openitems {
namespace {

bool Digits(const std::string& typed, int& out) {
  std::string t = TrimmedText(typed);
  // At most four digits are accepted; empty input is refused.
  if (t.empty() || t.size() > 4 || !IsDigitsOnly(t.c_str())) return false;
  out = std::atoi(t.c_str());
  return true;
}

}  // namespace

DunningMarkEntry DunningMarkOf(const OpenItem& item) {
  const Settings& s = CurrentSettings();
  DunningMarkEntry e;
  e.dun = item.dunningLevel >= 0;
  e.level = std::to_string(item.dunningLevel < 0 ? 0 : item.dunningLevel);
  e.days2 = std::to_string(item.reminder2Days != 0 ? item.reminder2Days : s.mahn2);
  e.days3 = std::to_string(item.reminder3Days != 0 ? item.reminder3Days : s.mahn3);
  return e;
}

MarkRefusal SaveDunningMark(int personalKind, const OpenItem& item, const DunningMarkEntry& e) {
  // A not-dunned item is stored with level -1.
  int level = -1, days2 = 0, days3 = 0;
  if (e.dun) {
    // The level must be a single digit no higher than 3, and it is checked only when dunning.
    if (TrimmedText(e.level).size() != 1 || !Digits(e.level, level)) return {msg::kDigitsOnly, MarkField::kLevel};
    if (level > 3) return {msg::kDunningLevelTooHigh, MarkField::kLevel};
  }
  // Days shown from the settings are stored as the item's own when they are confirmed unchanged.
  if (!Digits(e.days2, days2)) return {msg::kDigitsOnly, MarkField::kDays2};
  if (!Digits(e.days3, days3)) return {msg::kDigitsOnly, MarkField::kDays3};
  // A failed store is reported as the item having changed meanwhile, with no field to point at.
  if (!StoreDunningMark(personalKind, item.id, level, days2, days3)) return {msg::kOpenItemChangedMeanwhile};
  return {};
}

}  // namespace talvera::openitems
