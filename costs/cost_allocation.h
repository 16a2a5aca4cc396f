// The cost allocation (Kostenaufteilung): for each cost centre a matrix of
// the cost types (the P&L Sachkonten) against fixed and variable costs, each
// with its debit and credit side, from the journal records of a posting-date
// range. A record's cost type is its P&L account: the credit account for
// revenue (kind byte 32), else the debit account; a record with no P&L
// account reaches no cost type and is left out. Its figure is the one the
// engine posted to the cost centres (the net amount of the P&L side), once
// for each cost centre it names, twice when it names one twice.
#pragma once

#include <string>
#include <vector>

#include "core/period_date.h"
#include "costs/cost_report_page.h"

namespace talvera {

struct CostCell {
  long long fixedDebit = 0, fixedCredit = 0, variableDebit = 0, variableCredit = 0;
  bool IsZero() const { return fixedDebit == 0 && fixedCredit == 0 && variableDebit == 0 && variableCredit == 0; }
};

struct CostType {
  std::string number;  // "   4900"
  std::string name;    // Windows-1252
};

struct CostAllocation {
  std::vector<std::string> centres;      // kore numbers in number order, as stored
  std::vector<std::string> centreNames;  // Windows-1252
  std::vector<CostType> types;           // class-8 Sachkonten in number order
  std::vector<CostCell> cells;           // centre-major: cells[c * types.size() + t]

  CostCell& At(std::size_t centre, std::size_t type) { return cells[centre * types.size() + type]; }
  const CostCell& At(std::size_t centre, std::size_t type) const { return cells[centre * types.size() + type]; }
  bool Posted(std::size_t centre) const;
  // The index of a cost centre given with or without its leading blanks;
  // -1 when there is none.
  int CentreIndex(const std::string& number) const;
};

// Collects the cost centres and cost types and adds the range's postings.
// 0 when built, else the message: 739 no cost centres, 743 no cost types,
// 747 when the journal cannot be read or memory runs out.
int ComputeCostAllocation(const char* first, const char* last, CostAllocation& out);

struct CostAllocationOptions {
  PeriodSelector selector = 17;
  PeriodDate first = "", last = "";
  std::string single;         // "Einzeln": this cost centre only; empty: "Alle"
  bool allCostTypes = false;  // "mit allen GuV-Konten"
  int linesPerPage = 0;
};

// Kind 21. "Alle" prints every posted cost centre (744 when none is),
// "Einzeln" the one given, posted or not. 747 when the report fails.
CostReportResult BuildCostAllocation(const CostAllocationOptions& options);

}  // namespace talvera
