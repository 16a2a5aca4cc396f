// The cost journal (Kostenjournal): every journal record of a posting-date
// range that names a cost centre, with the amount the engine posted to its
// cost centres (the net amount of the P&L side), in the credit column for
// revenue and in the debit column otherwise. The document date is printed
// beside the posting date: the balances count a posting in the month of
// its document date, the journal selects by posting date.
#pragma once

#include "core/period_date.h"
#include "costs/cost_report_page.h"

namespace talvera {

struct CostJournalOptions {
  PeriodSelector selector = 17;      // 0 for "Tagesgenau"
  PeriodDate first = "", last = "";  // posting dates, one fiscal year
  int linesPerPage = 0;              // 0: the screen
};

// Kind 18. Messages: 744 when the range holds no posting with a cost
// centre, 738 when the journal cannot be read or the report fails.
CostReportResult BuildCostJournal(const CostJournalOptions& options);

// The report's width: its own template is wider than the kind's.
constexpr int kCostJournalWidth = 117;

}  // namespace talvera
