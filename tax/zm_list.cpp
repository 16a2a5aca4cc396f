/*
 * Turns the movements of the EC sales list into one line per VAT ID and kind, then puts those
 * lines out as a CSV file and as a report list. ResolveZmPeriod maps the chosen month, quarter or
 * calendar year onto spans of fiscal periods, which the reader of the books walks. BuildZmLines
 * sums the movements by normalised VAT ID and kind, and drops IDs of the own country and sums of
 * zero. ZmCsvText with WriteZmCsv and BuildZmList then render the same lines. The list goes into
 * the shared report buffer between BeginReport and EndReport.
 */
#include "tax/zm_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/safe_file.h"
#include "reports/report_buffer.h"
#include "reports/report_page.h"

namespace talvera {
namespace {

constexpr char kHeadingLine = 'a';
// Separates the columns within one report line.
constexpr char kColumn = 0x03;
// The first line of the CSV file, and the mark that WriteFileSafely is given. An existing file not
// recognised by this mark is left alone, as the error texts below show.
constexpr const char* kCsvVersion = "#v3.0";
constexpr const char* kCsvCaptions = "USt-IdNr.,Betrag (EUR),Art der Leistung";
// Whole euros are limited to nine digits in either direction.
constexpr long long kCsvMaxEuros = 999999999;

const char* const kMonthNames[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Fiscal year (by its first calendar year) and period of a calendar month.
ZmPeriodSpan SpanOfMonth(int year, int month, int startMonth) {
  // With a fiscal year starting in July (7), March 2026 lies in fiscal year 2025, period (3 - 7 +
  // 12) % 12 + 1 = 9.
  int fiscalYear = month >= startMonth ? year : year - 1;
  int period = (month - startMonth + 12) % 12 + 1;
  return {fiscalYear, period, period};
}

// Drops blanks and NUL bytes and uppercases the rest, so "de 123" becomes "DE123".
std::string Normalised(const std::string& vatId) {
  std::string out;
  for (char c : vatId)
    if (c != ' ' && c != '\0') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Amount(long long cents) {
  AmountDisplayText display = {};
  // An amount that cannot be shown is printed as "*".
  if (!AmountFromCents(display, cents)) std::strcpy(display, "*");
  else AmountFormat(display);
  return display;
}

// Report lines are CP1252, so each UTF-8 line is converted as it is added.
bool Add(const std::string& utf8) { return AddTextLine(Utf8ToCp1252(utf8)); }

}  // namespace

ZmKind ZmKindOfKennzahl(int kennzahl, bool triangularCustomer) {
  switch (kennzahl) {
    // Kennzahl 41 becomes a triangular deal when the customer is flagged for one.
    case 41:
      return triangularCustomer ? ZmKind::kTriangular : ZmKind::kSupply;
    case 42:
      return ZmKind::kTriangular;
    case 21:
      return ZmKind::kService;
    default:
      return ZmKind::kNone;
  }
}

bool ResolveZmPeriod(int choice, int enteredYear, int startMonth, const std::function<bool(int)>& yearOpen,
                     ZmPeriod& out) {
  out = {};
  out.choice = choice;
  out.enteredYear = enteredYear;
  // Choices from 13 up to, but not including, kZmCalendarYear are quarters.
  if (startMonth < 1 || startMonth > 12 || choice < 1 || choice > kZmCalendarYear) return false;
  if (choice <= 12) {
    // A period of the fiscal year; the text names the calendar month and
    // the calendar year it lies in.
    int month = (startMonth - 1 + choice - 1) % 12 + 1;
    out.spans.push_back({enteredYear, choice, choice});
    out.calendarYear = month >= startMonth ? enteredYear : enteredYear + 1;
    out.firstMonth = out.lastMonth = month;
    out.text = std::string(kMonthNames[month - 1]) + " " + std::to_string(out.calendarYear);
  } else {
    out.calendarYear = enteredYear;
    if (choice == kZmCalendarYear) {
      out.firstMonth = 1;
      out.lastMonth = 12;
      out.text = (startMonth == 1 ? std::string() : std::string("Kalenderjahr ")) + std::to_string(enteredYear);
    } else {
      int q = choice - kZmFirstQuarter + 1;
      out.firstMonth = 3 * q - 2;
      out.lastMonth = 3 * q;
      out.text = std::to_string(q) + ". Quartal " + std::to_string(enteredYear);
    }
    // Each calendar month becomes a span, and consecutive periods of one fiscal year merge. With a
    // July start, calendar year 2026 gives two spans: fiscal 2025 periods 7 to 12, then fiscal
    // 2026 periods 1 to 6. The third quarter gives one span, fiscal 2026 periods 1 to 3.
    for (int m = out.firstMonth; m <= out.lastMonth; ++m) {
      ZmPeriodSpan s = SpanOfMonth(enteredYear, m, startMonth);
      if (!out.spans.empty() && out.spans.back().fiscalYear == s.fiscalYear &&
          out.spans.back().lastPeriod + 1 == s.firstPeriod)
        out.spans.back().lastPeriod = s.lastPeriod;
      else
        out.spans.push_back(s);
    }
  }
  // Every span's fiscal year must be open; when one is not, the result is false and out keeps what
  // was filled in so far.
  for (const ZmPeriodSpan& s : out.spans)
    if (!yearOpen(s.fiscalYear)) return false;
  return true;
}

bool ZmListsVatId(const std::string& vatId, const std::string& ownVatId, const std::string& ownCountry) {
  // IDs shorter than three characters are never listed.
  std::string id = Normalised(vatId);
  if (id.size() < 3) return false;
  std::string own = Normalised(ownVatId);
  // The own country prefix comes from the own VAT ID, or else from the own country. If neither
  // gives two characters, "DE" is used.
  std::string ownPrefix = own.size() >= 2 ? own.substr(0, 2) : Normalised(ownCountry);
  if (ownPrefix.size() != 2) ownPrefix = "DE";
  return id.substr(0, 2) != ownPrefix;
}

std::vector<ZmLine> BuildZmLines(const std::vector<ZmCustomer>& customers, const std::vector<ZmMovement>& movements,
                                 const std::string& ownVatId, const std::string& ownCountry) {
  // When customers repeat an account, the last one wins.
  std::map<std::string, const ZmCustomer*> byAccount;
  for (const ZmCustomer& c : customers) byAccount[c.account] = &c;
  std::map<std::pair<std::string, char>, ZmLine> sums;
  for (const ZmMovement& m : movements) {
    if (m.kind == ZmKind::kNone) continue;
    auto it = byAccount.find(m.account);
    if (it == byAccount.end() || !ZmListsVatId(it->second->vatId, ownVatId, ownCountry)) continue;
    std::string id = Normalised(it->second->vatId);
    // Keying by VAT ID and kind merges accounts that share an ID, and it returns the lines sorted
    // by ID, then by kind. The name is the one of the last customer that contributed.
    ZmLine& line = sums[{id, static_cast<char>(m.kind)}];
    line.vatId = id;
    line.kind = m.kind;
    line.name = it->second->name;
    line.net += m.net;
  }
  std::vector<ZmLine> out;
  for (const auto& [key, line] : sums)
    if (line.net != 0) out.push_back(line);
  return out;
}

std::string ZmCsvText(const std::vector<ZmLine>& lines) {
  std::string text = std::string(kCsvVersion) + "\r\n" + kCsvCaptions + "\r\n";
  for (const ZmLine& l : lines) {
    long long euros = l.net / 100;  // toward zero: whole euros
    // A single amount out of range empties the whole text, which is the signal WriteZmCsv checks
    // for. An empty list still gives the two header lines.
    if (euros > kCsvMaxEuros || euros < -kCsvMaxEuros) return {};
    text += l.vatId + "," + std::to_string(euros) + "," + static_cast<char>(l.kind) + "\r\n";
  }
  return text;
}

bool WriteZmCsv(const std::string& path, const std::vector<ZmLine>& lines, std::string& error) {
  std::string text = ZmCsvText(lines);
  if (text.empty()) {
    error = "Ein Betrag der Zusammenfassenden Meldung hat mehr als neun Stellen; die Datei wurde nicht geschrieben.";
    return false;
  }
  SafeWriteError why = SafeWriteError::kNone;
  if (WriteFileSafely(path, text, OwnFileRule::Marked(kCsvVersion), &why)) return true;
  error = why == SafeWriteError::kNotOurs || why == SafeWriteError::kNotAFile
              ? "Die Datei " + path + " gibt es schon und sie ist keine Datei der Zusammenfassenden Meldung; sie wurde nicht überschrieben."
              : "Die Datei " + path + " kann nicht geschrieben werden.";
  return false;
}

bool BuildZmList(const std::vector<ZmLine>& lines, const ZmPeriod& period, const ZmHeading& heading, int& lineCount,
                 int linesPerPage) {
  lineCount = 0;
  if (!BeginReport("TQZMOBJ0", "TQZMTAB0")) return false;
  ReportPage page(linesPerPage);
  constexpr int kHeadingLines = 5;
  // Printed, every page starts with the heading and its number; on the
  // screen the heading stands once.
  auto pageHeading = [&] {
    // A page break is added only before the second and later printed pages.
    if (page.Printing() && page.Page() > 0 && !AddPageBreak()) return false;
    page.StartPage();
    page.Count(kHeadingLines);
    std::string title = std::string(1, kHeadingLine) + "Zusammenfassende Meldung vom " + heading.created;
    if (page.Printing()) title += "   Seite : " + PageNumberText(page.Page());
    return Add(title) && Add(std::string(1, kHeadingLine) + heading.company) &&
           Add(std::string(1, kHeadingLine) + period.text) && AddEmptyLine() && AddEmptyLine();
  };
  bool ok = pageHeading();
  for (const ZmLine& l : lines) {
    // A new page starts once the lines counted on the current page reach its limit.
    if (page.Printing() && page.Used() >= page.LinesPerPage()) ok = ok && pageHeading();
    page.Count(1);
    ok = ok && Add(std::string(1, 0x02) + l.vatId + kColumn + Amount(l.net) + kColumn + static_cast<char>(l.kind));
  }
  // The report is ended even after a failed line; lineCount then stays 0.
  EndReport();
  if (!ok) return false;
  lineCount = TheReportBuffer().LineCount();
  return true;
}

}  // namespace talvera
