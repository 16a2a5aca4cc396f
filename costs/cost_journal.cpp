/*
 * Builds the cost journal line by line into the shared report buffer. Build opens the report,
 * writes the head, walks the cost postings of the period through ForEachCostPosting and writes one
 * template line per posting, keeping debit and credit totals and a count; it then adds the closing
 * lines. KeepRoom starts a new printed page with a fresh head when the next lines would not fit.
 * Any failure ends the report and empties the buffer, so no partial journal is shown.
 */
#include "costs/cost_journal.h"

#include <cstring>
#include <string>

#include "core/layouts/bube.h"
#include "core/message_numbers.h"
#include "reports/account_values.h"
#include "reports/report_buffer.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;

// Bits of the posting's kind byte: kFixed prints "F" (otherwise "V"), and kRevenue sends the
// amount to the credit column.
constexpr unsigned kFixed = 1;
constexpr unsigned kRevenue = 32;
// The journal template's tabs run from 0 to 10, matching the eleven values of each line; the page
// head needs the last index.
constexpr int kLastTab = 10;
// Double rule, count, totals and balance: the four lines Closing writes, reserved in one piece so
// they stay together.
constexpr int kClosingLines = 4;

std::string Raw(const void* record, const layouts::Field& f) {
  const char* bytes = layouts::FieldBytes(record, f);
  // A fixed-width field may be NUL-padded or completely full; strnlen stops at the first NUL or at
  // the width, so the string never runs past the field.
  return std::string(bytes, strnlen(bytes, f.width));
}

class CostJournalBuilder {
 public:
  explicit CostJournalBuilder(const CostJournalOptions& o)
      : o_(o), page_(o.linesPerPage), title_("Kostenjournal " + ReportText(CostPeriodTitle(o.selector, o.first, o.last))) {}

  CostReportResult Build() {
    if (!BeginReport("TQKOJOUOBJ1", "TQKOJOUTAB1")) return {0, msg::kCostJournalFailed};
    SetReportWidth(kCostJournalWidth);
    Head();
    bool added = true;
    bool read = ForEachCostPosting(o_.first, o_.last, [&](const CostPosting& p) {
      added = Line(p);
      return added;
    });
    // A store failure and a rejected line give the same message; only a complete walk that found
    // no posting reaches the no-centres check.
    if (!read || !added) return Failed(msg::kCostJournalFailed);
    if (count_ == 0) return Failed(msg::kNoPostedCostCentres);
    if (!Closing()) return Failed(msg::kCostJournalFailed);
    if (page_.Printing()) AddPageBreak();
    EndReport();
    return {TheReportBuffer().LineCount(), 0};
  }

 private:
  static CostReportResult Failed(int message) {
    EndReport();
    TheReportBuffer().Clear();
    return {0, message};
  }

  void Head() {
    if (page_.Printing()) AddCostPageHead(page_, kLastTab);
    // The title is written only on the first page; later printed pages repeat just the page head
    // and the column heads.
    if (page_.Page() <= 1) {
      AddTextLine("\x11" + title_);
      page_.Count(1);
    }
    AddEmptyLine();
    AddTextLine("\2Datum\2Belegdat\2Beleg\2Buchungstext\2Sollkto\2Habenkto\2KoSt.1\2KoSt.2\2F/V\3Soll\3Haben");
    AddCodeLine(kLineRule);
    page_.Count(3);
  }

  void KeepRoom(int lines) {
    // The test uses >=, so with 60 lines per page and 57 used, the 4 closing lines break the page.
    // On screen nothing breaks, but the lines are still counted.
    if (page_.Printing() && page_.Used() + lines >= page_.LinesPerPage()) {
      AddPageBreak();
      Head();
    }
    page_.Count(lines);
  }

  bool Line(const CostPosting& p) {
    KeepRoom(1);
    const void* r = p.record;
    const bool revenue = p.kind & kRevenue;
    // The engine's figure is negative for revenue; the column says the side.
    const long long amount = revenue ? -p.amount.cents : p.amount.cents;
    (revenue ? credit_ : debit_) += amount;
    // The count decides between the no-centres message and a finished journal.
    ++count_;
    const std::string values[11] = {DisplayDate(layouts::FieldBytes(r, bube::kPostingDate)),
                                    DisplayDate(layouts::FieldBytes(r, bube::kVoucherDate)),
                                    Raw(r, bube::kVoucherNo),
                                    Raw(r, bube::kText),
                                    Raw(r, bube::kDebitAccount),
                                    Raw(r, bube::kCreditAccount),
                                    CostCentreShown(Raw(r, bube::kCostCentre1)),
                                    CostCentreShown(Raw(r, bube::kCostCentre2)),
                                    p.kind & kFixed ? "F" : "V",
                                    revenue ? std::string() : DisplayAmount(amount),
                                    revenue ? DisplayAmount(amount) : std::string()};
    for (int i = 0; i < 11; ++i) SetFieldSlot(i, values[i]);
    return AddTemplateLine();
  }

  // Totals on the line after the count; the balance in the column of its side.
  bool Closing() {
    KeepRoom(kClosingLines);
    AddCodeLine(kLineDoubleRule);
    AddTextLine("\2Anzahl Buchungen:  " + std::to_string(count_));
    // Label in the text column, the totals in the two amount columns.
    const std::string toAmounts(5, '\2');
    AddTextLine("\2\2\2\2Summen:" + toAmounts + "\3" + DisplayAmount(debit_) + "\3" + DisplayAmount(credit_));
    // Example: debit 500,00 and credit 800,00 give -300,00, printed as 300,00 under Haben; a zero
    // balance goes under Soll.
    const long long balance = debit_ - credit_;
    return AddTextLine("\2\2\2\2Saldo:" + toAmounts +
                       (balance >= 0 ? "\3" + DisplayAmount(balance) + "\3" : "\3\3" + DisplayAmount(-balance)));
  }

  // A reference: the options must outlive the builder, which holds within BuildCostJournal's
  // single expression.
  const CostJournalOptions& o_;
  ReportPage page_;
  std::string title_;
  long long debit_ = 0, credit_ = 0;
  long count_ = 0;
};

}  // namespace

CostReportResult BuildCostJournal(const CostJournalOptions& options) { return CostJournalBuilder(options).Build(); }

}  // namespace talvera
