// The balance reorganisation: the period totals of Sachkonten, Kreditoren,
// Debitoren and the period amounts of cost centres rebuilt from the
// journal, by the rules the consistency check reads the journal with (the
// engine's rules), each account in its own transaction and written back
// only when it changed. When a previous year is rebuilt, the current
// year's carried figures (opening balances, previous-year turnovers and
// balances, carry-forward records, the result on the carry-forward account)
// are brought in line with it through the engine's carry-forward.
//
// Runs with the Mandant alone, so nobody posts between the reading of the
// journal and the writing of an account.
#pragma once

#include <string>

#include "core/progress.h"

namespace talvera {

enum RebuildKind : unsigned {
  kRebuildSachkonten = 1,
  kRebuildKreditoren = 2,
  kRebuildDebitoren = 4,
  kRebuildCostCentres = 8,
  kRebuildAllKinds = 15,
};

struct BalanceRebuild {
  unsigned kinds = kRebuildAllKinds;
  bool previousYear = false;  // "auch im Vorjahr"
};

struct BalanceRebuildResult {
  bool ok = false;
  int accountsChanged = 0;  // account records written back
};

// Rebuilds the working year (and with previousYear, when the working year
// is the current one, the previous year too) in the order Sachkonten,
// Kreditoren, Debitoren, cost centres. Messages of the store are shown
// where they arise; the caller says 522 or 732. The working year is the
// same afterwards.
BalanceRebuildResult RebuildBalances(const BalanceRebuild& request, ProgressObserver* progress);

}  // namespace talvera
