// The sales statistics (Umsatzstatistik): the Debitoren or the Kreditoren
// ordered by their turnover over some periods of the fiscal year, each with
// its share of the turnover of all accounts of the kind, optionally only
// those above a minimum turnover, of one country or of a postal-code area.
//
// Turnover is the debit side of a Debitor's monthly totals and the credit
// side of a Kreditor's. Amounts are compared as numbers: a Debitor whose
// credit notes (posted as negative invoices) exceed its invoices has a
// negative turnover and passes no minimum of zero or more.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/period_date.h"
#include "core/text_helpers.h"
#include "reports/report_chart.h"

namespace talvera {

struct SalesStatisticsOptions {
  AccountKind kind = kDebitor;  // kDebitor or kKreditor
  PeriodDate first = "", last = "";  // the first and last day (DDPPYY)
  bool withMinimum = false;     // "&Mindestumsatz:" not empty
  long long minimum = 0;        // cents; listed only above it
  std::string country;          // "&Land:", UTF-8; empty: any
  std::string postalArea;       // "&PLZ-Bereich:", UTF-8; empty: any
  int linesPerPage = 0;         // 0: the screen
  // The most accounts one run keeps; more ends the run as too large a
  // choice. Tests make it small.
  std::size_t entryLimit = static_cast<std::size_t>(-1);
};

struct SalesEntry {
  std::string number;  // "  10000"
  std::string name;    // Windows-1252
  long long turnover = 0;
};

struct SalesStatistics {
  std::vector<SalesEntry> listed;  // largest turnover first
  long long total = 0;             // every account of the kind, listed or not
  long long listedTotal = 0;
};

enum class SalesOutcome {
  kBuilt,
  kFailed,     // message 722
  kTooLarge,   // message 727
  kNoAccount,  // message 725: no account passes the filters
};

// Whether a postal code lies in an area: the area typed is the beginning
// of the code ("80" lists 80331 and 80995); an empty area holds every code.
bool PostalAreaHolds(const std::string& area, const std::string& postalCode);

// The share of `part` in `total` in per cent, two decimals rounded half
// away from zero: "12,35 %"; "--- %" when the total is zero or negative.
std::string TurnoverShareText(long long part, long long total);

// Reads the accounts of the working year into `out`.
SalesOutcome ComputeSalesStatistics(const SalesStatisticsOptions& options, SalesStatistics& out);

// The list into the report buffer (kind 16); its number of lines, 0 when
// the buffer failed.
int BuildSalesStatisticsReport(const SalesStatisticsOptions& options, const SalesStatistics& statistics);

// The ten largest turnovers as bars.
ReportChart SalesChart(const SalesStatisticsOptions& options, const SalesStatistics& statistics);

}  // namespace talvera
