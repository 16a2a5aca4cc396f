// The balances of the Sachkonten for the adviser (Kontensalden): a text
// file, one line per Sachkonto in account order, fields separated by ";",
// lines ended by CR LF: number, name (";" as ","; DOS code page), opening
// balance debit and credit, the sums of the twelve period debit and credit
// totals. The collective accounts of the receivables and payables may be
// written under other numbers.
#pragma once

#include <string>

namespace talvera::datev {

struct BalanceExport {
  int slot = 0;                  // sako of the chosen year (kSlotSako or kSlotSakoPrevious)
  std::string receivablesAs;     // number for the receivables collective account; "" keeps it
  std::string payablesAs;
  std::string path;
};

// The file's bytes; false when the store failed. `lines` = 0 when there
// is no Sachkonto.
bool AccountBalancesText(const BalanceExport& request, std::string& out, int& lines);

// Writes the file (message 133; 415 when there is no Sachkonto, 131 when
// it cannot be written).
bool ExportAccountBalances(const BalanceExport& request);

// The number typed for a collective account: its own number asks message
// 909 (receivables) or 910 (payables); another existing account is refused
// with message 4. True when it may be used.
bool AcceptCollectiveReplacement(const std::string& typed, bool receivables, int controlId);

}  // namespace talvera::datev
