// The text export (DATEXP): accounts, cost centres, bookings and the three
// statement structures of a fiscal year, one record a line in the field
// order of the import's line formats (datimp_lines.h), so that an export
// imported into a fresh Mandant gives the same books:
//
//  - the account class is written as the import's code ("1" asset, "2"
//    liability, "4" P&L), not as stored (2, 4, 8);
//  - bookings carry their kind letter (E opening posting, U
//    reclassification, I settlement posting, A closing posting, L the
//    rest), the gross amount with "-" in front when negative, the rate
//    worked out from gross and net, and the tax; collective-account
//    records are left out, as the engine writes them anew;
//  - carry-forward records of the year change are left out unless asked
//    for: imported again, they would be posted a second time as opening
//    postings;
//  - a structure is one line per entry in print order: depth, "G" group /
//    "K" account / "A" alternative account, the group's name or the
//    account number, the short code, the group's attributes.
#pragma once

#include <string>

#include "interchange/text_export.h"

namespace talvera::interchange {

enum class ExportKind {
  kKreditoren, kDebitoren, kSachkonten, kBuchungen, kGuvAufbau, kAktivaAufbau, kPassivaAufbau, kKostenstellen
};

const char* ExportKindName(ExportKind kind);  // "kreditoren", ..., "guv", "aktiva", "passiva", "kostenstellen"
bool ExportKindOfName(const std::string& name, ExportKind& kind);

struct ExportRequest {
  ExportKind kind = ExportKind::kSachkonten;
  std::string path;
  std::string year;            // fiscal year ("2026"); empty: the current one
  std::string from, to;        // bookings: document dates DDPPYY; empty: the whole year
  bool withCarryForward = false;
  TextExportOptions file;
};

// Writes the export; the message to show: 133 done, 131 the file cannot
// be written, 86/87 a wrong date range, 88 a year that is not open.
int ExportTextFile(const ExportRequest& request, long* lines = nullptr);

}  // namespace talvera::interchange
