// The cost-centre list (Kostenstellenliste) and the cost-centre balances
// (Kostensalden): every cost centre of the working year in number or
// short-code order, the balances with the sum of their period amounts over
// the chosen periods. A period amount is what the engine posted: the net
// amount of the P&L side in the month of the document date, negative for
// revenue.
#pragma once

#include <string>
#include <vector>

#include "core/period_date.h"
#include "costs/cost_report_page.h"
#include "reports/report_chart.h"

namespace talvera {

struct CostCentre {
  std::string number;     // "    100", as stored
  std::string shortCode;  // Windows-1252
  std::string name;       // Windows-1252
  long long periods[12] = {};  // cents, fiscal periods 1..12
};

// The cost centres of the working year, by number (key 0) or short code
// (key 1). False when the store failed (reported) or an amount is no amount.
bool ReadCostCentres(bool byNumber, std::vector<CostCentre>& out);

// The sum of the period amounts from period `first` to `last` (1..12),
// counted round the fiscal year.
long long CostCentreAmount(const CostCentre& centre, int first, int last);

struct CostListOptions {
  bool byNumber = true;  // else by short code
  int linesPerPage = 0;  // 0: the screen
};
// Kind 20. Messages: 739 without cost centres, 741 when the list fails.
CostReportResult BuildCostCentreList(const CostListOptions& options);

struct CostBalanceOptions {
  bool byNumber = true;
  PeriodSelector selector = 17;      // a fiscal period, quarter or the year
  PeriodDate first = "", last = "";  // its first and last day
  int linesPerPage = 0;
};
// Kind 19. Messages: 739 without cost centres, 740 when the list fails.
CostReportResult BuildCostBalances(const CostBalanceOptions& options);

// The balances of every cost centre month by month over the fiscal year,
// one line each (the chart of the balances).
ReportChart CostBalanceChart();

}  // namespace talvera
