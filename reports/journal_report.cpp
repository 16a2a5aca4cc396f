/*
 * Builds the posting journal into the report buffer. JournalBuilder starts the report, takes one
 * record at a time and closes with the totals. BuildJournalReportOf drives it over a caller's
 * feed, and BuildJournalReport drives it over the stored journal. When printing, a ReportPage
 * counts lines so that each page starts with a heading and the totals are not split by a break.
 */
#include "reports/journal_report.h"

#include <string>

#include "core/mandant_values.h"
#include "reports/account_values.h"
#include "reports/clipboard_text.h"
#include "reports/report_buffer.h"
#include "reports/report_page.h"

namespace talvera {
namespace {

// These are the lines Heading adds besides the subtitles: title, company and page, empty, column
// heads, rule and empty.
constexpr int kHeadingLines = 6;
// This is the room the totals block needs on the current page before Finish starts a new one.
constexpr int kTotalLines = 8;

class JournalBuilder {
 public:
  explicit JournalBuilder(const JournalReportOptions& o)
      : o_(o), page_(o.linesPerPage), period_(JournalPeriodText(o.first, o.last)) {}

  bool Begin() {
    // A false result here makes BuildJournalReportOf return -1.
    if (!BeginReport("TQBJOUOBJ0", "TQBJOUTAB0")) return false;
    AddEmptyLine();
    // On the screen no heading goes into the report, because the frame draws it in its own band.
    if (page_.Printing()) Heading();
    return true;
  }

  bool Add(const JournalLine& l) {
    // Collective-account records repeat a personal line on the receivables
    // or payables account; they are no posting of their own.
    if (l.IsCollectiveRecord()) return true;
    // The page break comes before the line is counted, so the new page's heading and this line
    // both land on the fresh page.
    if (page_.Printing() && page_.Used() + 1 > page_.LinesPerPage()) {
      AddPageBreak();
      Heading();
    }
    page_.Count(1);
    const std::string values[10] = {
        l.voucherNo,
        DisplayDate(l.voucherDate.c_str()),
        DisplayDate(l.postingDate.c_str()),
        l.text,
        l.debitAccount,
        l.debitAccount.empty() && l.debit == 0 ? std::string() : DisplayAmount(l.debit),
        l.creditAccount,
        l.creditAccount.empty() && l.credit == 0 ? std::string() : DisplayAmount(l.credit),
        l.taxAccount,
        l.taxAccount.empty() ? std::string() : DisplayAmount(l.tax)};
    // Slots 0..9 line up with the template's columns in the order of `values`. An amount stays
    // blank only when both its account and its amount are empty, so a non-zero amount without an
    // account is still shown.
    for (int i = 0; i < 10; ++i) SetFieldSlot(i, values[i]);
    debit_ += l.debit;
    credit_ += l.credit;
    // The tax sums follow the tax accounts, as the return does: a credit
    // note lowers the output tax, a cash discount received the input tax.
    // The grand totals stay the journal's sides.
    long long tax = l.TaxDebitMinusCredit();
    // Input tax adds debit minus credit. Output tax subtracts it, so an output-tax credit of 19
    // makes tax -19 and outputTax_ +19, which the totals later show as -19.
    if (l.InputTax()) inputTax_ += tax;
    else outputTax_ -= tax;
    // Tax on a side is added to that side's grand total, not to the column sums.
    if (l.TaxOnDebitSide()) debitTax_ += l.tax;
    if (l.TaxOnCreditSide()) creditTax_ += l.tax;
    ++count_;
    // A false result goes back through the feed's visitor, and BuildJournalReportOf then reports
    // -1.
    return AddTemplateLine();
  }

  int Finish() {
    // With no postings the report is ended and the buffer emptied, and 0 is returned.
    if (count_ == 0) {
      EndReport();
      TheReportBuffer().Clear();
      return 0;
    }
    // The totals block is moved to a new page when it would not fit on the current one.
    if (page_.Printing() && page_.Used() + kTotalLines > page_.LinesPerPage()) {
      AddPageBreak();
      Heading();
    }
    AddEmptyLine();
    AddCodeLine(kLineDoubleRule);
    // The slots are cleared first so that the sum line shows only the debit sum (slot 5) and the
    // credit sum (slot 7).
    for (int i = 0; i < 10; ++i) SetFieldSlot(i, "");
    SetFieldSlot(5, DisplayAmount(debit_));
    SetFieldSlot(7, DisplayAmount(credit_));
    AddTemplateLine();
    // Output tax is owed: shown with a minus, as a credit balance.
    Total("Summe Umsatzsteuer  :", DisplayAmount(-outputTax_));
    Total("Summe Vorsteuer     :", DisplayAmount(inputTax_));
    Total("Gesamt Soll   :", DisplayAmount(debit_ + debitTax_));
    Total("Gesamt Haben  :", DisplayAmount(credit_ + creditTax_));
    Total("Anzahl Buchungen :", std::to_string(count_));
    AddEmptyLine();
    if (page_.Printing()) AddPageBreak();
    EndReport();
    return TheReportBuffer().LineCount();
  }

 private:
  // A total: its label in the text column, its value ending at the debit
  // amount column.
  void Total(const char* label, const std::string& value) {
    AddTextLine(std::string("\2\2\2\2") + label + "\3" + value);
  }

  void Heading() {
    page_.StartPage();
    AddTextLine("\x11" + (o_.title.empty() ? ReportText("Buchungsjournal vom ") + period_ : o_.title));
    for (const std::string& line : o_.subtitles) AddTextLine("\1" + line);
    AddTextLine("\2\2\2\2" + ReportText(CurrentMandant().companyName) + std::string(6, '\3') +
                "Seite : " + PageNumberText(page_.Page()));
    AddEmptyLine();
    AddTextLine(JournalColumnHeadLine());
    AddCodeLine(kLineRule);
    AddEmptyLine();
    // The count is added after StartPage, so the heading's own lines, including one per subtitle,
    // are counted on the new page.
    page_.Count(kHeadingLines + static_cast<int>(o_.subtitles.size()));
  }

  const JournalReportOptions& o_;
  ReportPage page_;
  std::string period_;
  long long debit_ = 0, credit_ = 0, outputTax_ = 0, inputTax_ = 0, debitTax_ = 0, creditTax_ = 0;
  long count_ = 0;
};

}  // namespace

int BuildJournalReportOf(const JournalReportOptions& options, const JournalFeed& feed) {
  JournalBuilder builder(options);
  if (!builder.Begin()) return -1;
  bool added = true;
  // Add's result is both stored and handed back, so a failed line is noticed even when the feed
  // itself reports success.
  bool read = feed([&](const JournalLine& l) {
    added = builder.Add(l);
    return added;
  });
  // A failed read or a failed line both end the started report and return -1.
  if (!read || !added) {
    EndReport();
    return -1;
  }
  return builder.Finish();
}

int BuildJournalReport(const JournalReportOptions& options) {
  return BuildJournalReportOf(options, [&](const std::function<bool(const JournalLine&)>& visit) {
    // The options choose which walker supplies the lines: by document date or by posting date.
    return options.byDocumentDate ? ForEachJournalLineByDocumentDate(options.first, options.last, visit)
                                  : ForEachJournalLine(options.first, options.last, visit);
  });
}

}  // namespace talvera
