/*
 * Builds the sales statistics and four cost reports into a ReportSink. Each builder reads its
 * period, prepares the sink with the report kind, copies the sink's lines per page into its
 * options, builds, and emits the built lines; the Kostenstellen list has no period. A build that
 * yields no lines or a failing outcome goes to Fail with its message, while a sink refusing to
 * prepare or emit gives kExitRefused.
 */
#include "tools/cli/cli_statistics.h"

#include <cstring>

#include "core/amount.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "costs/cost_allocation.h"
#include "costs/cost_centre_lists.h"
#include "costs/cost_journal.h"
#include "reports/evaluation_period.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/sales_statistics.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

// The period of a request as the period dialogs read it; its selector.
int PeriodOf(const EvaluationRequest& r, bool allowRange, char* first, char* last, PeriodSelector& selector,
             std::string& error) {
  int radio = 0;
  // A non-zero status from ChosenPeriod ends the call; allowRange is true only for the cost
  // journal.
  if (int status = ChosenPeriod(r, allowRange, first, last, radio, error)) return status;
  selector = SelectorOfRadio(radio);
  return kExitOk;
}

int Emit(ReportSink& sink, int kind, const CostReportResult& result, std::string& error) {
  // Zero or fewer lines means the build failed and its message goes to Fail.
  if (result.lines <= 0) return Fail(result.message, error);
  return sink.Emit(kind, result.lines, "") ? kExitOk : kExitRefused;
}

}  // namespace

int BuildUmsatzstatistik(const EvaluationRequest& r, ReportSink& sink, std::string& error) {
  // Both kinds together are refused; neither flag gives Debitoren, since only --kreditoren
  // switches the kind.
  if (r.debtors && r.creditors) {
    error = "--debitoren und --kreditoren schließen einander aus.";
    return kExitUsage;
  }
  SalesStatisticsOptions o;
  o.kind = r.creditors ? kKreditor : kDebitor;
  PeriodSelector selector = 0;
  if (int status = PeriodOf(r, false, o.first, o.last, selector, error)) return status;
  if (!r.minimum.empty()) {
    char minimum[32] = "";
    // At most 14 characters are copied into the 32-byte buffer; parsing and conversion into cents
    // must both succeed, else the amount-format text, or "kein Betrag" without one, is the error.
    bool read = r.minimum.size() <= 14;
    if (read) {
      std::strcpy(minimum, r.minimum.c_str());
      read = AmountParse(minimum, 12, true) && AmountToCents(minimum, &o.minimum);
    }
    if (!read) {
      error = "--mindestumsatz: " + MessageText(msg::kAmountFormat).value_or("kein Betrag");
      return kExitUsage;
    }
    o.withMinimum = true;
  }
  o.country = r.country;
  o.postalArea = r.postalArea;
  // The sink is prepared before computing so the statistics get its lines per page.
  if (!sink.Prepare(kReportUmsatzstatistik, 0)) return kExitRefused;
  o.linesPerPage = sink.linesPerPage();
  SalesStatistics statistics;
  // Each outcome other than kBuilt maps to its own message number.
  switch (ComputeSalesStatistics(o, statistics)) {
    case SalesOutcome::kBuilt: break;
    case SalesOutcome::kFailed: return Fail(msg::kSalesStatisticsFailed, error);
    case SalesOutcome::kTooLarge: return Fail(msg::kSalesStatisticsTooLarge, error);
    case SalesOutcome::kNoAccount: return Fail(msg::kNoAccountMeetsConditions, error);
  }
  int lines = BuildSalesStatisticsReport(o, statistics);
  if (lines <= 0) return Fail(msg::kSalesStatisticsFailed, error);
  return sink.Emit(kReportUmsatzstatistik, lines, "") ? kExitOk : kExitRefused;
}

int BuildKostenstellen(const EvaluationRequest& r, ReportSink& sink, std::string& error) {
  if (!sink.Prepare(kReportKostenstellen, 0)) return kExitRefused;
  CostListOptions o;
  // byNumber is the opposite of byShortCode, so numbers order the list unless short codes are
  // asked for.
  o.byNumber = !r.byShortCode;
  o.linesPerPage = sink.linesPerPage();
  return Emit(sink, kReportKostenstellen, BuildCostCentreList(o), error);
}

int BuildKostensalden(const EvaluationRequest& r, ReportSink& sink, std::string& error) {
  CostBalanceOptions o;
  if (int status = PeriodOf(r, false, o.first, o.last, o.selector, error)) return status;
  o.byNumber = !r.byShortCode;
  if (!sink.Prepare(kReportKostensalden, 0)) return kExitRefused;
  o.linesPerPage = sink.linesPerPage();
  return Emit(sink, kReportKostensalden, BuildCostBalances(o), error);
}

int BuildKostenjournal(const EvaluationRequest& r, ReportSink& sink, std::string& error) {
  CostJournalOptions o;
  if (int status = PeriodOf(r, true, o.first, o.last, o.selector, error)) return status;
  // Only the cost journal passes its own width, kCostJournalWidth; every other report here passes
  // 0.
  if (!sink.Prepare(kReportKostenjournal, kCostJournalWidth)) return kExitRefused;
  o.linesPerPage = sink.linesPerPage();
  return Emit(sink, kReportKostenjournal, BuildCostJournal(o), error);
}

int BuildKostenaufteilung(const EvaluationRequest& r, ReportSink& sink, std::string& error) {
  CostAllocationOptions o;
  if (int status = PeriodOf(r, false, o.first, o.last, o.selector, error)) return status;
  o.single = r.costCentre;
  o.allCostTypes = r.allCostTypes;
  if (!sink.Prepare(kReportKostenaufteilung, 0)) return kExitRefused;
  o.linesPerPage = sink.linesPerPage();
  return Emit(sink, kReportKostenaufteilung, BuildCostAllocation(o), error);
}

}  // namespace talvera::cli
