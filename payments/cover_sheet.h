// The cover sheet ("Begleitzettel") that goes with each logical file of a
// DTA file: the lines of the protocol, UTF-8. The report ends it with a
// page break.
#pragma once

#include <string>
#include <vector>

#include "payments/dta_file.h"

namespace talvera::payments {

// `programDate` in the display form ("13.12.2026").
std::vector<std::string> CoverSheetLines(const DtaHeader& header, TransferKind kind, const DtaTotals& totals,
                                         const std::string& programDate);

// A sum of cents in display form with thousands points ("1.234.567.890,12"),
// also beyond the range of a single amount.
std::string GroupedAmount(long long cents);

}  // namespace talvera::payments
