// The consistency checks of a Mandant's books, each finding one German line.
// They are the oracle of everything that rebuilds derived figures (the
// balance reorganisation, a restore), and "talvi-cli pruefen" prints them.
//  - in every open year the stored totals of every account against the
//    journal, each collective account against the sum of its Debitoren or
//    Kreditoren per period (and, in the current year, the previous-year
//    figures against the previous year);
//  - the period amounts of every cost centre against the journal: the net
//    amount of the P&L side, negative for revenue, in the month of the
//    document date (CostCentreAmountOf);
//  - the hash chain of each open year's journal (journal_chain.h);
//  - every record file of each open year: its stored keys and indexes;
//  - every open item of a Debitor or Kreditor: its account exists, its
//    outstanding amount does not exceed the invoice amount.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "posting/invariants.h"

namespace talvera {

// What the working year's journal says each cost centre's period amounts
// are, by the centre's number without padding.
using CostCentreSums = std::map<std::string, std::array<long long, 12>>;
bool CostCentreSumsOfJournal(CostCentreSums& sums);

// The period amounts of the working year's cost centres against the
// journal; one line per centre and month that disagrees, and one per
// centre named in the journal that does not exist. False when the store
// failed.
bool CheckCostCentres(std::vector<std::string>& problems);
// The same against sums already taken from the working year's journal.
bool CheckCostCentres(CostCentreSums fromJournal, std::vector<std::string>& problems);

// The account totals and the cost centres' amounts of the working year's
// journal, both from one pass over it: the journal is by far the largest
// file, and reading it once halves the check after a restore.
struct JournalSums {
  JournalTotals totals;
  CostCentreSums costCentres;
};
bool SumJournalOnce(JournalSums& sums);
// The same from the journal file at `journalPath` (a restored year's
// database before it takes the year's place).
bool SumJournalOnce(const std::string& journalPath, JournalSums& sums);

// CheckTotalsOfYear and CheckCostCentres, from one pass over the journal;
// the totals' findings first. False when the store failed.
bool CheckTotalsAndCostCentres(std::vector<std::string>& problems);

// Everything about one year that its own files decide: account totals,
// collective accounts, cost centres, the indexes of its files. With
// `crossYear` also the previous-year figures against the previous year.
// Switches the working year to `year`. Findings begin with "Jahr <year>: ".
bool CheckYearBooks(const std::string& year, bool crossYear, std::vector<std::string>& findings);

// Both open years and the open items. False when a check could not run
// (the store failed); findings go to `findings` either way.
bool CheckBooks(std::vector<std::string>& findings);

}  // namespace talvera
