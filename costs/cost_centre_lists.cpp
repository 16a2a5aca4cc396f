/*
 * Reads the cost centres of the working year in number or short-code order. From them it builds
 * the cost-centre list, the balances over a period range and a month-by-month chart.
 * ReadCostCentres serves all three. The two lists write a head through CentreListBuilder, one
 * template line per centre and a closing count, breaking pages only when printing. A line that
 * fails ends the report and clears its buffer.
 */
#include "costs/cost_centre_lists.h"

#include <cstring>
#include <string>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/kore.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "reports/account_values.h"
#include "reports/report_buffer.h"
#include "reports/report_page.h"

namespace talvera {
namespace {

namespace kore = layouts::kore;

// Two ASCII digits as a number, unchecked: "07" gives 7.
int Two(const char* s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

std::string Raw(const void* record, const layouts::Field& f) {
  const char* bytes = layouts::FieldBytes(record, f);
  return std::string(bytes, strnlen(bytes, f.width));
}

// The columns of both lists: number, short code, name; short code first
// when the list is in short-code order.
void SetCentreSlots(const CostCentre& c, bool byNumber) {
  SetFieldSlot(0, byNumber ? CostCentreShown(c.number) : c.shortCode);
  SetFieldSlot(1, byNumber ? c.shortCode : CostCentreShown(c.number));
  SetFieldSlot(2, c.name);
}

std::string CentreColumnHead(bool byNumber) {
  return byNumber ? "\2Kontonr\2" + ReportText("Kürzel") + "\2Name" : "\2" + ReportText("Kürzel") + "\2Kontonr\2Name";
}

// Shared paging for both lists: the title appears only on the first page, while later pages repeat
// the page head and the column lines.
class CentreListBuilder {
 public:
  CentreListBuilder(int linesPerPage, int lastTab, std::string title, std::string columns)
      : page_(linesPerPage), lastTab_(lastTab), title_(std::move(title)), columns_(std::move(columns)) {}

  void Head() {
    if (page_.Printing()) AddCostPageHead(page_, lastTab_);
    if (page_.Page() <= 1) {
      AddTextLine("\x11" + title_);
      page_.Count(1);
    }
    AddEmptyLine();
    AddTextLine(columns_);
    AddCodeLine(kLineRule);
    page_.Count(3);
  }

  // A new page when `lines` more would reach the end of this one.
  void KeepRoom(int lines) {
    // A printed report starts a new page, heads included, when the used lines plus `lines` reach
    // the page length; the lines are counted either way.
    if (page_.Printing() && page_.Used() + lines >= page_.LinesPerPage()) {
      AddPageBreak();
      Head();
    }
    page_.Count(lines);
  }

  bool End() {
    if (page_.Printing()) AddPageBreak();
    EndReport();
    return true;
  }

 private:
  ReportPage page_;
  int lastTab_;
  std::string title_, columns_;
};

CostReportResult Failed(int message) {
  EndReport();
  TheReportBuffer().Clear();
  return {0, message};
}

}  // namespace

// Walks the kore file by key 0 or 1 until no record is found or the store fails. Out is cleared
// first and keeps the centres read before a failure.
bool ReadCostCentres(bool byNumber, std::vector<CostCentre>& out) {
  out.clear();
  char r[kore::kLayout.recordLength];
  bool found = false;
  const FileId id = MakeFileId(kSlotKore, byNumber ? 0 : 1);
  bool ok = GetFirstFound(r, found, id);
  while (ok && found) {
    CostCentre c;
    c.number = Raw(r, kore::kNumber);
    c.shortCode = Raw(r, kore::kShortCode);
    c.name = Raw(r, kore::kName);
    for (int p = 0; p < 12; ++p) {
      const char* amount = layouts::FieldBytes(r, kore::kPeriodAmount.At(p));
      // An amount field that starts with NUL leaves its period at zero; one that does not parse
      // ends the read with false.
      if (amount[0] != '\0' && !AmountToCents(amount, &c.periods[p])) return false;
    }
    out.push_back(std::move(c));
    ok = GetNextFound(r, found, id);
  }
  return ok;
}

// Steps from `first` to `last`, with 12 followed by 1. Example: first 11 and last 2 sum periods
// 11, 12, 1 and 2. When first equals last, only that period is summed. Both must lie in 1..12.
long long CostCentreAmount(const CostCentre& centre, int first, int last) {
  long long sum = 0;
  for (int p = first;; p = p % 12 + 1) {
    sum += centre.periods[p - 1];
    if (p == last) break;
  }
  return sum;
}

CostReportResult BuildCostCentreList(const CostListOptions& o) {
  std::vector<CostCentre> centres;
  if (!ReadCostCentres(o.byNumber, centres)) return {0, msg::kCostCentreListFailed};
  if (centres.empty()) return {0, msg::kNoCostCentres};
  if (!BeginReport("TQKOSTOBJ", "TQKOSTTAB")) return {0, msg::kCostCentreListFailed};
  CentreListBuilder b(o.linesPerPage, 4, "Kostenstellen", CentreColumnHead(o.byNumber));
  b.Head();
  for (const CostCentre& c : centres) {
    b.KeepRoom(1);
    SetCentreSlots(c, o.byNumber);
    if (!AddTemplateLine()) return Failed(msg::kCostCentreListFailed);
  }
  // Room for the rule and the count line together.
  b.KeepRoom(2);
  AddCodeLine(kLineRule);
  if (!AddTextLine("\2Anzahl Kostenstellen:  " + std::to_string(centres.size()))) return Failed(msg::kCostCentreListFailed);
  b.End();
  return {TheReportBuffer().LineCount(), 0};
}

CostReportResult BuildCostBalances(const CostBalanceOptions& o) {
  std::vector<CostCentre> centres;
  if (!ReadCostCentres(o.byNumber, centres)) return {0, msg::kCostBalancesFailed};
  if (centres.empty()) return {0, msg::kNoCostCentres};
  if (!BeginReport("TQKOSALOBJ", "TQKOSALTAB")) return {0, msg::kCostBalancesFailed};
  // The period numbers are the third and fourth characters of the first and the last date.
  const int first = Two(o.first + 2), last = Two(o.last + 2);
  const std::string period = CostPeriodTitle(o.selector, o.first, o.last);
  CentreListBuilder b(o.linesPerPage, 4, "Kostensalden " + ReportText(period),
                      CentreColumnHead(o.byNumber) + "\2\3Saldo");
  b.Head();
  long long total = 0;
  for (const CostCentre& c : centres) {
    b.KeepRoom(1);
    long long amount = CostCentreAmount(c, first, last);
    total += amount;
    SetCentreSlots(c, o.byNumber);
    SetFieldSlot(3, DisplayAmount(amount));
    if (!AddTemplateLine()) return Failed(msg::kCostBalancesFailed);
  }
  // Room for the double rule, the empty line and the total line together.
  b.KeepRoom(3);
  AddCodeLine(kLineDoubleRule);
  AddEmptyLine();
  if (!AddTextLine("\x12" "Anzahl Kostenstellen:  " + std::to_string(centres.size()) + "\2\2\2Summe:\3" +
                   DisplayAmount(total)))
    return Failed(msg::kCostBalancesFailed);
  b.End();
  return {TheReportBuffer().LineCount(), 0};
}

// The categories are set before reading, so a failed read still returns the twelve month names
// with no series. Names go from Windows-1252 to UTF-8 for the chart.
ReportChart CostBalanceChart() {
  ReportChart chart;
  chart.title = "Kostenstellen: Salden je Monat";
  for (int p = 1; p <= 12; ++p) chart.categories.push_back(FiscalMonthShortName(p));
  std::vector<CostCentre> centres;
  if (!ReadCostCentres(true, centres)) return chart;
  for (const CostCentre& c : centres) {
    ReportChartSeries line{Cp1252ToUtf8(CostCentreShown(c.number) + " " + c.name), {}, true};
    line.cents.assign(std::begin(c.periods), std::end(c.periods));
    chart.series.push_back(std::move(line));
  }
  return chart;
}

}  // namespace talvera
