/*
 * Shared helpers of the cost reports: the period wording of their titles, the cost-centre number
 * without leading blanks, the printed page head, and the walk over journal records of a
 * posting-date range. The walk reads the journal in date-key order and hands each record that has
 * a cost-centre amount to the caller's visitor.
 */
#include "costs/cost_report_page.h"

#include <cstring>
#include <string>

#include "core/layouts/bube.h"
#include "core/record_store.h"
#include "core/today.h"
#include "core/mandant_values.h"
#include "reports/account_values.h"
#include "reports/report_buffer.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;

// The journal key YYPPDD of a date DDPPYY.
std::string KeyOf(const char* date) { return std::string(date + 4, 2) + std::string(date + 2, 2) + std::string(date, 2); }

}  // namespace

std::string CostPeriodTitle(PeriodSelector selector, const char* first, const char* last) {
  if (selector == 0) return "vom " + DisplayDate(first, true) + " bis " + DisplayDate(last, true);
  // The year index is the two digits at positions 4 and 5 of the DDPPYY date, for example 26 for
  // "030726".
  const int yearIndex = (first[4] - '0') * 10 + (first[5] - '0');
  // Selectors 1 to 12 name one period as a single bit, so selector 3 passes mask 4; 13 to 16 are
  // quarters, so 14 gives "2. Quartal"; any other selector names the whole fiscal year.
  if (selector >= 1 && selector <= 12) return PeriodName(1u << (selector - 1), yearIndex);
  const std::string year = FiscalYearLabel(std::to_string(1980 + yearIndex).c_str());
  if (selector >= 13 && selector <= 16) return std::to_string(selector - 12) + ". Quartal " + year;
  return year;
}

std::string CostCentreShown(const std::string& number) {
  std::size_t first = number.find_first_not_of(' ');
  // An empty or all-blank number shows as empty.
  return first == std::string::npos ? std::string() : number.substr(first);
}

void AddCostPageHead(ReportPage& page, int lastTab) {
  page.StartPage();
  AddTextLine("\2" + ReportText(CurrentMandant().companyName) + std::string(static_cast<std::size_t>(lastTab), '\3') +
              DayToday().text + "   Seite : " + PageNumberText(page.Page()));
  page.Count(1);
}

bool ForEachCostPosting(const char* first, const char* last, const std::function<bool(const CostPosting&)>& visit) {
  // The key is YYPPDD followed by four more characters; padding with "0000" and "9999" takes in
  // every record of the first and of the last date, compared over ten characters.
  const std::string from = KeyOf(first) + "0000", to = KeyOf(last) + "9999";
  char r[bube::kLayout.recordLength];
  bool found = false;
  const FileId byKey = MakeFileId(kSlotBube, 0);
  bool ok = GetGreaterOrEqualFound(r, KeyValue(from.c_str(), 10), found, byKey);
  while (ok && found && std::strncmp(layouts::FieldBytes(r, bube::kPostingKey), to.c_str(), 10) <= 0) {
    CostPosting p{r, {}, static_cast<unsigned>(layouts::GetNumber(r, bube::kCostCentreKind))};
    if (posting::CostCentreAmountOf(r, p.amount)) {
      if (!visit(p)) return false;
    } else if (p.kind != 0 && (layouts::FieldBytes(r, bube::kCostCentre1)[0] || layouts::FieldBytes(r, bube::kCostCentre2)[0])) {
      // A record that names a cost centre but whose amount cannot be read:
      // leaving it out would give figures that look whole and are not.
      return false;
    }
    ok = GetNextFound(r, found, byKey);
  }
  // Leaving the range or finding no further record ends the walk with ok as the store left it.
  return ok;
}

}  // namespace talvera
