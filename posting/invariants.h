// The engine's second invariant as a check: the stored period totals of
// every account of the working year equal the sums of its journal records,
// the receivables and payables collective accounts move in every period (and
// in their closing postings and opening balance) as the sum of their
// Debitoren or Kreditoren, and, when the working year is the current year,
// every account's previous-year figures equal the previous year's own
// figures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace talvera {

// What the journal of the working year says each account's totals are:
// per account number, 12 periods x 2 sides (debit, credit), then the two
// closing totals. Accounts without journal records are absent.
using JournalTotals = std::map<std::string, std::array<long long, 26>>;
bool SumJournalTotals(JournalTotals& totals);
// One journal record's part of them, for a pass that sums more than the
// totals (records of another length are left out).
void AddToJournalTotals(const uint8_t* record, size_t length, JournalTotals& totals);

// One German line per account total that disagrees; a collective account's
// line names the period, the year and both sums. False when the store
// failed. The cross-year rule is part of it.
bool CheckTotalsAgainstJournal(std::vector<std::string>& problems);
// The same without the cross-year rule: what the year's own files decide.
bool CheckTotalsOfYear(std::vector<std::string>& problems);
// The same against totals already summed from the working year's journal;
// adds to `problems` without clearing it.
bool CheckTotalsOfYear(JournalTotals fromJournal, std::vector<std::string>& problems);
// The cross-year rule alone: previous-year turnovers and balance of every
// account of the current year against the previous year's accounts.
bool CheckCarryForward(std::vector<std::string>& problems);

}  // namespace talvera
