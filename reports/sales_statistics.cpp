/*
 * Sums each Debitor's or Kreditor's turnover over a range of periods, then filters and sorts the
 * accounts into a SalesStatistics. That list can be written into the report buffer page by page,
 * or its first ten entries can become a bar chart. ComputeSalesStatistics has to run first; the
 * builder and the chart only read its result. The builder counts used lines through a ReportPage
 * and repeats the firm and column headings on each printed page.
 */
#include "reports/sales_statistics.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/cp1252.h"
#include "core/layouts/personal.h"
#include "core/mandant_values.h"
#include "core/today.h"
#include "reports/account_values.h"
#include "reports/report_buffer.h"
#include "reports/report_page.h"

namespace talvera {
namespace {

namespace personal = layouts::personal;

constexpr int kChartAccounts = 10;

// Two ASCII digits to a number, "07" giving 7; callers point it at the period digits of a DDPPYY
// date.
int Two(const char* s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

std::string Trimmed(std::string s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The turnover of the periods from `first` to `last`, counted round the
// twelve periods of the fiscal year.
long long TurnoverOf(const AccountValues& a, int first, int last) {
  const long long* side = a.kind == kDebitor ? a.periodDebit : a.periodCredit;
  long long sum = 0;
  // The loop wraps after period 12: from 11 to 2 it sums periods 11, 12, 1 and 2; equal first and
  // last sum one period.
  for (int p = first;; p = p % 12 + 1) {
    sum += side[p - 1];
    if (p == last) break;
  }
  return sum;
}

bool PassesFilters(const SalesStatisticsOptions& o, const AccountValues& a, long long turnover) {
  // An account exactly at the minimum is left out; the country must match whole after trimming,
  // the postal area only as a prefix.
  if (o.withMinimum && turnover <= o.minimum) return false;
  if (!o.country.empty() && Trimmed(layouts::GetText(a.record, personal::kCountry)) != o.country) return false;
  return PostalAreaHolds(o.postalArea, Trimmed(layouts::GetText(a.record, personal::kPostalCode)));
}

}  // namespace

bool PostalAreaHolds(const std::string& area, const std::string& postalCode) {
  std::string typed = Trimmed(area);
  // A code shorter than the typed area never matches; an area of blanks trims to empty and matches
  // every code.
  return postalCode.compare(0, typed.size(), typed) == 0;
}

std::string TurnoverShareText(long long part, long long total) {
  if (total <= 0) return "--- %";
  // Hundredths of a per cent, rounded half away from zero.
  long long scaled = part * 10000;
  long long hundredths = scaled / total;
  long long rest = scaled % total;
  // Example: 2 of 3 gives 20000 / 3 = 6666 rest 2; since 4 >= 3 it becomes 6667, shown as 66,67 %.
  // With -2 the quotient truncates to -6666 and the step goes to -6667.
  if (std::llabs(rest) * 2 >= total) hundredths += part < 0 ? -1 : 1;
  return DisplayAmount(hundredths) + " %";
}

SalesOutcome ComputeSalesStatistics(const SalesStatisticsOptions& o, SalesStatistics& out) {
  out = SalesStatistics{};
  const int first = Two(o.first + 2), last = Two(o.last + 2);
  bool tooLarge = false;
  // The total grows before filtering, so shares are relative to every account of the kind;
  // returning false stops the reading.
  bool read = ForEachAccount(o.kind, true, [&](const AccountValues& a) {
    long long turnover = TurnoverOf(a, first, last);
    out.total += turnover;
    if (!PassesFilters(o, a, turnover)) return true;
    // With a limit of 2, a third account that passes the filters ends the run.
    if (out.listed.size() >= o.entryLimit) {
      tooLarge = true;
      return false;
    }
    try {
      out.listed.push_back({a.number, a.name, turnover});
    } catch (const std::bad_alloc&) {
      tooLarge = true;
      return false;
    }
    return true;
  });
  // Too large is checked before the read result and drops the partial list, so a run stopped here
  // reports kTooLarge whatever ForEachAccount returned.
  if (tooLarge) {
    out = SalesStatistics{};
    return SalesOutcome::kTooLarge;
  }
  if (!read) return SalesOutcome::kFailed;
  if (out.listed.empty()) return SalesOutcome::kNoAccount;
  // Read in number order: accounts of equal turnover stay in it.
  std::stable_sort(out.listed.begin(), out.listed.end(),
                   [](const SalesEntry& a, const SalesEntry& b) { return a.turnover > b.turnover; });
  for (const SalesEntry& e : out.listed) out.listedTotal += e.turnover;
  return SalesOutcome::kBuilt;
}

namespace {

class SalesReportBuilder {
 public:
  SalesReportBuilder(const SalesStatisticsOptions& o, const SalesStatistics& s)
      : o_(o), s_(s), page_(o.linesPerPage) {}

  // A failed line stops further entries and the total line; the buffer is then cleared and 0
  // returned.
  int Build() {
    if (!BeginReport("TQUMSTATOBJ", "TQUMSTATTAB")) return 0;
    bool ok = FirstPageHead();
    for (const SalesEntry& e : s_.listed) {
      if (!ok) break;
      KeepRoom(1);
      SetFieldSlot(0, e.number);
      SetFieldSlot(1, e.name);
      SetFieldSlot(2, DisplayAmount(e.turnover));
      SetFieldSlot(3, TurnoverShareText(e.turnover, s_.total));
      ok = AddTemplateLine();
    }
    if (ok) ok = TotalLine();
    if (ok && page_.Printing()) ok = AddPageBreak();
    EndReport();
    if (!ok) {
      TheReportBuffer().Clear();
      return 0;
    }
    return TheReportBuffer().LineCount();
  }

 private:
  bool FirstPageHead() {
    if (page_.Printing()) PageHead();
    const char* kind = o_.kind == kDebitor ? "Debitoren" : "Kreditoren";
    AddTextLine(std::string("\x11") + "Umsatzstatistik " + kind);
    AddTextLine("\1vom " + DisplayDate(o_.first, true) + " bis " + DisplayDate(o_.last, true) +
                " ; erstellt am " + DayToday().text);
    // Counts the two title lines and the optional filter line; ColumnHead counts its own three.
    int lines = 2;
    if (std::string filters = FilterText(); !filters.empty()) {
      AddTextLine("\1" + filters);
      ++lines;
    }
    page_.Count(lines);
    return ColumnHead();
  }

  // The filters entered, three blanks apart.
  std::string FilterText() const {
    std::string text;
    auto add = [&text](const std::string& item) { text += (text.empty() ? "" : "   ") + item; };
    if (o_.withMinimum) add("Mindestumsatz: " + DisplayAmount(o_.minimum));
    if (!o_.country.empty()) add("Land: " + ReportText(o_.country));
    if (!o_.postalArea.empty()) add("PLZ: " + ReportText(o_.postalArea));
    return text;
  }

  // The firm and the page number on top of every printed page.
  void PageHead() {
    page_.StartPage();
    AddTextLine("\2" + ReportText(CurrentMandant().companyName) + "\3\3\3\3Seite : " +
                PageNumberText(page_.Page()));
    page_.Count(1);
  }

  bool ColumnHead() {
    AddEmptyLine();
    AddTextLine("\2\3Kontonr.\2Name\3Umsatz\3Anteil gesamt");
    page_.Count(3);
    return AddCodeLine(kLineRule);
  }

  // A new page when `lines` more would reach the end of this one.
  void KeepRoom(int lines) {
    // Example: at 56 lines per page with 55 used, one more line gives 56 >= 56, so a page break,
    // the firm line and the column heading come first. On the screen no break is made, but lines
    // are still counted.
    if (page_.Printing() && page_.Used() + lines >= page_.LinesPerPage()) {
      AddPageBreak();
      PageHead();
      ColumnHead();
    }
    page_.Count(lines);
  }

  bool TotalLine() {
    // Keeps the rule and the total line together on one page.
    KeepRoom(2);
    AddCodeLine(kLineRule);
    SetFieldSlot(0, "");
    SetFieldSlot(1, "Summe:   ");
    SetFieldSlot(2, DisplayAmount(s_.listedTotal));
    SetFieldSlot(3, TurnoverShareText(s_.listedTotal, s_.total));
    return AddTemplateLine(kLineBold);
  }

  const SalesStatisticsOptions& o_;
  const SalesStatistics& s_;
  ReportPage page_;
};

}  // namespace

int BuildSalesStatisticsReport(const SalesStatisticsOptions& options, const SalesStatistics& statistics) {
  return SalesReportBuilder(options, statistics).Build();
}

ReportChart SalesChart(const SalesStatisticsOptions& o, const SalesStatistics& s) {
  ReportChart chart;
  chart.title = std::string("Umsatz der größten ") + (o.kind == kDebitor ? "Debitoren" : "Kreditoren");
  ReportChartSeries bars{"Umsatz", {}, false};
  // The list is sorted largest first, so its first ten entries are the largest turnovers; fewer
  // accounts give fewer bars. Names are converted from Windows-1252 to UTF-8.
  const std::size_t shown = std::min<std::size_t>(s.listed.size(), kChartAccounts);
  for (std::size_t i = 0; i < shown; ++i) {
    chart.categories.push_back(Cp1252ToUtf8(Trimmed(s.listed[i].number) + " " + s.listed[i].name));
    bars.cents.push_back(s.listed[i].turnover);
  }
  chart.series.push_back(std::move(bars));
  return chart;
}

}  // namespace talvera
