// What the four cost-accounting reports share: the outcome a dialog or the
// command line turns into its message, the printed page head (firm, today
// and the page number), the name of the period in their titles, and the
// walk over the journal records of a posting-date range that carry cost
// centres.
#pragma once

#include <functional>
#include <string>

#include "core/period_date.h"
#include "posting/cost_centre_amount.h"
#include "reports/report_page.h"

namespace talvera {

// The lines built, or the message that says why there are none.
struct CostReportResult {
  int lines = 0;
  int message = 0;  // shown when lines is 0
};

// The period as the titles name it: "Juli 2026", "1. Quartal 2026/27",
// "2026/27" for the whole year (the fiscal year's name), "vom 03.07.2026 bis
// 15.07.2026" for selector 0 ("Tagesgenau"). UTF-8.
std::string CostPeriodTitle(PeriodSelector selector, const char* first, const char* last);

// A cost centre's number as the reports show it: without leading blanks.
std::string CostCentreShown(const std::string& number);

// The printed page head of a report whose tab template has `lastTab` + 1
// tabs: the firm at the first tab, today's date and "Seite : n" ending at
// the last. Starts the page in `page`.
void AddCostPageHead(ReportPage& page, int lastTab);

// A journal record in the posting-date range `first`..`last` (DDPPYY) that
// names a cost centre, with what the engine posted to its cost centres.
struct CostPosting {
  const void* record;  // the journal record, for its other fields
  posting::CostCentreAmount amount;
  unsigned kind = 0;   // the kind byte: 1 fixed, 2 variable, 32 revenue
};
// Calls `visit` in journal-key order until it returns false; false when the
// store failed (reported), a record naming a cost centre holds no amount,
// or visit stopped.
bool ForEachCostPosting(const char* first, const char* last, const std::function<bool(const CostPosting&)>& visit);

}  // namespace talvera
