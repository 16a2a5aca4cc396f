// An item's dunning mark as MAHNKZ edits it: dunned or not, its level and
// its own days to the second and third reminder.
#pragma once

#include <string>

#include "openitems/open_item.h"

namespace talvera::openitems {

struct DunningMarkEntry {
  bool dun = true;          // "mahnen"; false: "nicht mahnen" (level -1)
  std::string level, days2, days3;  // as typed
};

// What the dialog shows for an item: its level, and its own reminder days
// or, where those are 0, the settings' (Mahn2, Mahn3).
DunningMarkEntry DunningMarkOf(const OpenItem& item);

enum class MarkField { kNone, kLevel, kDays2, kDays3 };
struct MarkRefusal {
  int message = 0;  // 0: stored
  MarkField field = MarkField::kNone;
  explicit operator bool() const { return message == 0; }
};

// Checks the entry (digits 3, a level above 3: 173) and stores it in the
// item (730 when the item is gone).
MarkRefusal SaveDunningMark(int personalKind, const OpenItem& item, const DunningMarkEntry& entry);

}  // namespace talvera::openitems
