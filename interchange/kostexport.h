// The cost-accounting export (KOSTEXPORT): the cost types with their
// figures, the cost journal, or the table of cost types by cost centre
// (BAB), as lines for a spreadsheet. Every cost figure is read by the one
// rule of posting/cost_centre_amount.h (the P&L side's net amount,
// negative for revenue, in the month of the document date), compared as a
// number.
//
// The file of that name is kept as <name>.bak before the new one is put in
// place (an older .bak goes). The cost journal marks the postings it wrote
// as exported (bit 16 of the cost-centre kind), so that "nur neue
// Buchungen" leaves them out the next time; the marks are set once the
// file is in place, so a run that dies in between writes those postings
// again next time rather than never.
#pragma once

#include <string>

#include "core/code_pages.h"

namespace talvera::interchange {

enum class CostExportKind { kTable, kJournal, kCostTypes };

struct CostExportRequest {
  CostExportKind kind = CostExportKind::kCostTypes;
  std::string path;         // default KOSTEN.TXT in the path of "KostExport"
  std::string year;         // fiscal year; empty: the current one
  int period = 17;          // PeriodSelector: 1..12, 13..16 quarters, 17 the year
  std::string from, to;     // journal "Tagesgenau": document dates DDPPYY
  bool onlyNew = false;     // journal: "nur neue Buchungen"
  bool onlyPostedCentres = false;  // table: "nur bebuchte KoSt."
  bool allPnlAccounts = false;     // table: "mit allen GuV-Konten"
  unsigned char separator = ';';
  CodePage codePage = CodePage::kWindows1252;
};

// The message to show: 133 done; 742 the old file cannot be kept as .bak;
// 131 the file cannot be written; 743, 527, 744, 739 nothing to export.
int ExportCosts(const CostExportRequest& request, long* lines = nullptr);

// Bit of the journal's cost-centre kind that marks a posting exported.
inline constexpr int kCostExportedMark = 16;

}  // namespace talvera::interchange
