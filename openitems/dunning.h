// Dunning: which Debitor items are due for their next reminder, the
// serial-letter file of the reminders, and the raised levels.
//
// The letter file is written whole under a temporary name and renamed into
// place first; only then are the levels of the items in it raised, all in
// one transaction. A failed write raises nothing; a failed raise leaves the
// letters for the unchanged levels, and the next run writes them again.
#pragma once

#include <string>
#include <vector>

#include "openitems/open_item.h"

namespace talvera::openitems {

// The level an item moves to when dunned on `today` (DDPPYY), or -1 when it
// is not to be dunned: level 0 when its due date is before today, 1 when
// due + days of the second reminder is, 2 when due + both reminders' days
// is; level 3 and not dunnable (-1) never. An item's own reminder days
// replace the settings' (Mahn2, Mahn3) when not zero. An item dunned today
// already is not dunned again.
int NextDunningLevel(const OpenItem& item, const std::string& today, int mahn2, int mahn3);

// A Debitor item due for its next reminder, with the account it belongs to
// (its record; zero-filled when the account is gone).
struct DueItem {
  OpenItem item;
  int level = 0;  // the level it moves to
  std::vector<char> account;
};
// Every such item on `today` (DDPPYY), in the order of account, value date
// and voucher. False after a store failure.
bool CollectDueItems(const std::string& today, std::vector<DueItem>& out);
// Raises the items to their new levels and marks them dunned today, all in
// one transaction; an item settled meanwhile is passed over.
bool RaiseDunningLevels(const std::vector<DueItem>& items, const std::string& today);

// mahn.txt beside the data root (in the directory that holds it).
std::string DunningFilePath();

struct DunningRun {
  std::string path;       // the letter file
  std::string today;      // DDPPYY
  bool windows1252 = false;  // else UTF-8 with byte-order mark
};

// Today's run as the settings want it: mahn.txt beside the data root, in
// Windows-1252 when TALVI.INI says MahnAnsi, else UTF-8 with BOM.
DunningRun DunningRunFor(const std::string& today);

// Writes the letters of every Debitor item due for a reminder and raises
// their levels. The message number to show: 165 written, 172 no item to
// dun (the file then holds the header line only), 164 the file could not
// be written (nothing raised).
int WriteDunningLetters(const DunningRun& run);

}  // namespace talvera::openitems
