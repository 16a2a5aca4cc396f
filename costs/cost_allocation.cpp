/*
 * Builds the cost allocation report. A matrix of cost centres against class-8 Sachkonten is filled
 * from the journal postings of a date range, then printed as one section per cost centre.
 * ComputeCostAllocation reads the centres and the types first, sizes the cell vector from their
 * counts, and only then adds postings, because AddPosting indexes cells directly.
 * BuildCostAllocation picks the centres to print, opens the report and lets AllocationBuilder
 * write each section with its sums and balances, breaking pages when printing.
 */
#include "costs/cost_allocation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/layouts/bube.h"
#include "core/message_numbers.h"
#include "costs/cost_centre_lists.h"
#include "reports/account_values.h"
#include "reports/report_buffer.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;

// Kind bit for variable costs; a posting without it counts as fixed.
constexpr unsigned kVariable = 2;
// Kind bit for revenue, which is charged to the credit account and the credit columns.
constexpr unsigned kRevenue = 32;
constexpr int kLastTab = 12;

// Reads a fixed-width field up to its first NUL and never past its width, so a field filled to the
// brim still ends.
std::string Raw(const void* record, const layouts::Field& f) {
  const char* bytes = layouts::FieldBytes(record, f);
  return std::string(bytes, strnlen(bytes, f.width));
}

// TypeIndex searches this vector by binary search, so it depends on the accounts arriving in
// ascending number order as std::string compares them; only class-8 accounts are kept.
bool ReadCostTypes(std::vector<CostType>& out) {
  return ForEachAccount(kSachkonto, true, [&out](const AccountValues& a) {
    if (a.accountClass == 8) out.push_back({a.number, a.name});
    return true;
  });
}

// Numbers are compared raw, leading blanks included. Example: with types "   4900" and "   6000",
// the number "   5000" lands on "   6000", which differs, so the result is -1.
int TypeIndex(const std::vector<CostType>& types, const std::string& number) {
  auto at = std::lower_bound(types.begin(), types.end(), number,
                             [](const CostType& t, const std::string& n) { return t.number < n; });
  return at != types.end() && at->number == number ? static_cast<int>(at - types.begin()) : -1;
}

// A revenue posting takes its credit account as cost type and flips the sign, so cents of -10000
// add 10000 to the credit column; other postings take the debit account. A posting whose account
// is no cost type adds nothing.
void AddPosting(CostAllocation& a, const CostPosting& p) {
  const bool revenue = p.kind & kRevenue;
  const int type = TypeIndex(a.types, Raw(p.record, revenue ? bube::kCreditAccount : bube::kDebitAccount));
  if (type < 0) return;
  const long long amount = revenue ? -p.amount.cents : p.amount.cents;
  const bool variable = p.kind & kVariable;
  // Each named centre gets the full amount, so a centre named twice is charged twice; an empty or
  // unknown name is skipped.
  for (const std::string& named : {p.amount.centre1, p.amount.centre2}) {
    if (named.empty()) continue;
    int centre = a.CentreIndex(named);
    if (centre < 0) continue;
    CostCell& cell = a.At(static_cast<std::size_t>(centre), static_cast<std::size_t>(type));
    long long& side = variable ? (revenue ? cell.variableCredit : cell.variableDebit)
                               : (revenue ? cell.fixedCredit : cell.fixedDebit);
    side += amount;
  }
}

}  // namespace

// The sides are checked one by one, so a centre whose debit and credit cancel in a cell still
// counts as posted.
bool CostAllocation::Posted(std::size_t centre) const {
  for (std::size_t t = 0; t < types.size(); ++t)
    if (!At(centre, t).IsZero()) return true;
  return false;
}

// Compares the shown forms of both numbers, so "100" and "    100" match; the first match in the
// centres' order wins.
int CostAllocation::CentreIndex(const std::string& number) const {
  const std::string wanted = CostCentreShown(number);
  for (std::size_t c = 0; c < centres.size(); ++c)
    if (CostCentreShown(centres[c]) == wanted) return static_cast<int>(c);
  return -1;
}

// Only when memory runs out is out emptied again; the other failures return with whatever was
// gathered so far.
int ComputeCostAllocation(const char* first, const char* last, CostAllocation& out) {
  out = CostAllocation{};
  try {
    std::vector<CostCentre> centres;
    if (!ReadCostCentres(true, centres)) return msg::kCostAllocationFailed;
    if (centres.empty()) return msg::kNoCostCentres;
    for (const CostCentre& c : centres) {
      out.centres.push_back(c.number);
      out.centreNames.push_back(c.name);
    }
    if (!ReadCostTypes(out.types)) return msg::kCostAllocationFailed;
    if (out.types.empty()) return msg::kNoCostTypes;
    // Sized before any posting is added, since At indexes without checks. Example: 3 centres and
    // 40 types give 120 cells, and centre 2's type 5 sits at 2*40+5 = 85.
    out.cells.assign(out.centres.size() * out.types.size(), CostCell{});
    bool read = ForEachCostPosting(first, last, [&out](const CostPosting& p) {
      AddPosting(out, p);
      return true;
    });
    // A failed journal read reports failure even though some postings were already added.
    return read ? 0 : msg::kCostAllocationFailed;
  } catch (const std::bad_alloc&) {
    // A matrix that does not fit is no reason for a report that silently
    // leaves cost centres out.
    out = CostAllocation{};
    return msg::kCostAllocationFailed;
  }
}

namespace {

// Holds references to the options and the allocation, so both must outlive it.
class AllocationBuilder {
 public:
  AllocationBuilder(const CostAllocationOptions& o, const CostAllocation& a)
      : o_(o), a_(a), page_(o.linesPerPage), period_(ReportText(CostPeriodTitle(o.selector, o.first, o.last))) {}

  // An index of -1 (a single centre that is not found) prints the head without a name and treats
  // every cell as zero. Only sections after the first start a new page.
  bool Centre(const std::string& number, int index, bool first) {
    if (page_.Printing()) {
      if (!first) AddPageBreak();
      AddCostPageHead(page_, kLastTab);
    }
    std::string head = "Kostenaufteilung KoSt. " + CostCentreShown(number);
    if (index >= 0) head += ", \"" + a_.centreNames[static_cast<std::size_t>(index)] + "\"";
    AddTextLine("\x11" + head);
    AddTextLine("\1Zeitraum: " + period_);
    page_.Count(2);
    ColumnHead();
    CostCell sum;
    for (std::size_t t = 0; t < a_.types.size(); ++t) {
      const CostCell cell = index >= 0 ? a_.At(static_cast<std::size_t>(index), t) : CostCell{};
      // Zero rows are left out unless every cost type was asked for.
      if (cell.IsZero() && !o_.allCostTypes) continue;
      // Room is made before the row, so a page break repeats the heads above it.
      KeepRoom(1);
      sum.fixedDebit += cell.fixedDebit;
      sum.fixedCredit += cell.fixedCredit;
      sum.variableDebit += cell.variableDebit;
      sum.variableCredit += cell.variableCredit;
      SetFieldSlot(0, a_.types[t].number);
      SetFieldSlot(1, a_.types[t].name);
      SetAmounts(cell);
      if (!AddTemplateLine()) return false;
    }
    return Closing(sum);
  }

  bool End() {
    if (page_.Printing()) AddPageBreak();
    EndReport();
    return true;
  }

 private:
  void ColumnHead() {
    AddEmptyLine();
    AddTextLine("\2\3Konto\2Name\2Fix:\3Soll\2\3Haben\2Variabel:\3Soll\3Haben\2Gesamt:\3Soll\3Haben");
    AddCodeLine(kLineRule);
    page_.Count(3);
  }

  // Only a printed report breaks pages. Example: 60 lines per page with 57 used and 4 wanted gives
  // 61 >= 60, so a new page with its heads starts before the lines are counted.
  void KeepRoom(int lines) {
    if (page_.Printing() && page_.Used() + lines >= page_.LinesPerPage()) {
      AddPageBreak();
      AddCostPageHead(page_, kLastTab);
      ColumnHead();
    }
    page_.Count(lines);
  }

  // The six amount columns: fixed, variable and total, each debit and credit.
  static void SetAmounts(const CostCell& c) {
    const long long values[6] = {c.fixedDebit,    c.fixedCredit,   c.variableDebit, c.variableCredit,
                                 c.fixedDebit + c.variableDebit, c.fixedCredit + c.variableCredit};
    for (int i = 0; i < 6; ++i) SetFieldSlot(2 + i, DisplayAmount(values[i]));
  }

  // Debit minus credit of a pair, in the column of its side (a zero
  // balance in the debit column).
  static void SetBalance(int debitSlot, long long debit, long long credit) {
    // Example: debit 500 and credit 800 give -300, shown as 300 in the credit column with the
    // debit column empty.
    const long long balance = debit - credit;
    SetFieldSlot(debitSlot, balance >= 0 ? DisplayAmount(balance) : std::string());
    SetFieldSlot(debitSlot + 1, balance < 0 ? DisplayAmount(-balance) : std::string());
  }

  bool Closing(const CostCell& s) {
    // Keeps the rule, the sums and the balances together on one page.
    KeepRoom(4);
    AddCodeLine(kLineDoubleRule);
    SetFieldSlot(0, "");
    SetFieldSlot(1, "Summen:");
    SetAmounts(s);
    if (!AddTemplateLine()) return false;
    SetFieldSlot(1, "Salden:");
    SetBalance(2, s.fixedDebit, s.fixedCredit);
    SetBalance(4, s.variableDebit, s.variableCredit);
    SetBalance(6, s.fixedDebit + s.variableDebit, s.fixedCredit + s.variableCredit);
    if (!AddTemplateLine(kLineBold)) return false;
    // The screen has no page breaks, so two empty lines separate the sections.
    if (!page_.Printing()) {
      AddEmptyLine();
      AddEmptyLine();
    }
    return true;
  }

  const CostAllocationOptions& o_;
  const CostAllocation& a_;
  ReportPage page_;
  std::string period_;
};

// Ends the report and empties its buffer so no half-built report is shown; the line count returned
// is 0.
CostReportResult Failed(int message) {
  EndReport();
  TheReportBuffer().Clear();
  return {0, message};
}

}  // namespace

// The posted centres are gathered before the report is opened, so 744 returns without an open
// report. "Einzeln" prints the given centre even when it is unknown or unposted.
CostReportResult BuildCostAllocation(const CostAllocationOptions& o) {
  CostAllocation a;
  if (int message = ComputeCostAllocation(o.first, o.last, a)) return {0, message};
  std::vector<int> printed;
  if (o.single.empty()) {
    for (std::size_t c = 0; c < a.centres.size(); ++c)
      if (a.Posted(c)) printed.push_back(static_cast<int>(c));
    if (printed.empty()) return {0, msg::kNoPostedCostCentres};
  }
  if (!BeginReport("TQKOSTAUFTOBJ", "TQKOSTAUFTTAB")) return {0, msg::kCostAllocationFailed};
  AllocationBuilder b(o, a);
  if (o.single.empty()) {
    bool first = true;
    for (int c : printed) {
      if (!b.Centre(a.centres[static_cast<std::size_t>(c)], c, first)) return Failed(msg::kCostAllocationFailed);
      first = false;
    }
  } else if (!b.Centre(o.single, a.CentreIndex(o.single), true)) {
    return Failed(msg::kCostAllocationFailed);
  }
  b.End();
  return {TheReportBuffer().LineCount(), 0};
}

}  // namespace talvera
