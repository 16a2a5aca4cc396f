// The EC sales list (Zusammenfassende Meldung): per customer VAT id and kind
// of supply the net tax-free intra-EU supplies (L), triangular deals (D) and
// services taxed in the customer's state (S) of a month, a calendar quarter
// or a calendar year, credit notes subtracted; and the file the BZSt portal
// imports.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talvera {

enum class ZmKind : char { kNone = 0, kSupply = 'L', kTriangular = 'D', kService = 'S' };

// The kind a revenue account gives by the Kennzahl its UStVA key names:
// 41 intra-EU supplies, 42 triangular deals, 21 services not taxable here.
// A supply to a customer marked for triangular deals is one.
ZmKind ZmKindOfKennzahl(int kennzahl, bool triangularCustomer);

// The period: the months of the fiscal year 1..12 (its periods, so with a
// July start choice 1 is July), calendar quarters 13..16, the calendar
// year 17.
constexpr int kZmFirstQuarter = 13;
constexpr int kZmCalendarYear = 17;

struct ZmPeriodSpan {
  int fiscalYear = 0;  // the calendar year the fiscal year begins in
  int firstPeriod = 0, lastPeriod = 0;
};

struct ZmPeriod {
  int choice = 0;
  int enteredYear = 0;
  std::vector<ZmPeriodSpan> spans;  // oldest fiscal year first
  std::string text;                 // "März 2026", "1. Quartal 1997", "Kalenderjahr 2026"
  int calendarYear = 0;             // of the period's months
  int firstMonth = 0, lastMonth = 0;  // calendar months (quarterly or monthly filing)
};

// Resolves a choice: a month of the fiscal year beginning in `enteredYear`,
// or a quarter or the whole of the calendar year `enteredYear`; with a
// fiscal year not starting in January a quarter or the year may reach into
// the fiscal year before. `yearOpen(fy)` says whether the fiscal year
// beginning in fy can be read (current, open or archived). False when a
// needed year is not there.
bool ResolveZmPeriod(int choice, int enteredYear, int startMonth, const std::function<bool(int)>& yearOpen,
                     ZmPeriod& out);

// A customer and its net movements of ZM kinds in the period.
struct ZmCustomer {
  std::string account;
  std::string vatId;  // with the country prefix, as stored
  std::string name;
  bool triangular = false;  // marked for triangular deals: its supplies are D
};

struct ZmMovement {
  std::string account;  // the customer's
  ZmKind kind = ZmKind::kNone;
  long long net = 0;  // cents; invoices positive, credit notes negative
};

struct ZmLine {
  std::string vatId;  // normalised: upper case, no blanks
  ZmKind kind = ZmKind::kSupply;
  long long net = 0;  // cents
  std::string name;
};

// Whether the customer is reported: a VAT id of another country than the
// company's own (its own id's prefix, else the Mandant's country).
bool ZmListsVatId(const std::string& vatId, const std::string& ownVatId, const std::string& ownCountry);

// One line per VAT id and kind, sorted by VAT id then kind; zero sums left out.
std::vector<ZmLine> BuildZmLines(const std::vector<ZmCustomer>& customers, const std::vector<ZmMovement>& movements,
                                 const std::string& ownVatId, const std::string& ownCountry);

// The portal's import file (CSV version 3.0, UTF-8): version line, captions,
// one line per VAT id and kind with the amount in whole euros (cents cut
// toward zero, as the portal takes no decimals). Empty when a line's amount
// exceeds nine digits.
std::string ZmCsvText(const std::vector<ZmLine>& lines);

// Writes the file safely (temporary name, renamed when whole); an existing
// file is replaced only when it is an earlier one of ours. False with a
// German message in `error`.
bool WriteZmCsv(const std::string& path, const std::vector<ZmLine>& lines, std::string& error);

// The list (report kind 11) into the report buffer. `linesPerPage` > 0 lays
// it out for the printer: every page starts with the heading, its first
// line carrying the page number.
struct ZmHeading {
  std::string company;
  std::string created;  // "13.12.2026"
};
bool BuildZmList(const std::vector<ZmLine>& lines, const ZmPeriod& period, const ZmHeading& heading, int& lineCount,
                 int linesPerPage = 0);

}  // namespace talvera

namespace talvera {

// The open Mandant's lines of a period: every Debitor of the years the
// period reaches (merged by account number, the newer record's VAT id
// winning), and their journal lines against revenue accounts whose UStVA
// key names 41, 42 or 21. The current year's files are selected again
// afterwards. False when the store failed.
bool ComputeMandantZm(const ZmPeriod& period, std::vector<ZmLine>& out);

// Whether the fiscal year beginning in `fiscalYear` can be read: the
// current or the previous year, or the archived year open for viewing.
bool ZmYearThere(int fiscalYear);

// The open Mandant's list of a period into the report buffer and, with a
// path, the portal's file, as the dialog and talvi-cli make them. False
// with `error` (UTF-8) set to what the user is told: a period that cannot
// be placed in the open years (85; 88 while an archive is open), the file,
// or the list that cannot be made (422).
bool BuildMandantZm(int choice, int year, const std::string& csvPath, int& lineCount, std::string& error,
                    int linesPerPage = 0);

}  // namespace talvera
