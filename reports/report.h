// A built report as a value: what an evaluation hands to the report window
// or to the printer. It owns its lines, so the window keeps showing (and
// prints) the report it was given while other reports are built and
// printed, and a print request travels with the report it asks for.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reports/report_buffer.h"
#include "reports/report_chart.h"
#include "reports/report_kinds.h"

namespace talvera {

// Printing asked for with a report: how many of its lines the job prints,
// and what is taken once they are printed (the VAT return's posting lock,
// which must not stand for a list that was never printed); false with a
// German error, which is shown.
struct PrintRequest {
  int lines = 0;
  std::function<bool(std::string& error)> afterPrint;
};

struct Report {
  int kind = kReportNone;
  int lines = 0;  // lines the evaluation built
  std::unique_ptr<ReportBuffer> buffer = std::make_unique<ReportBuffer>();
  std::optional<PrintRequest> print;  // set: the report goes to the printer
  std::string journalFirst;           // period dates (DDPPYY) of a journal
  std::string journalLast;
  std::optional<ReportChart> chart;   // what "&Grafik..." shows of it

  bool Empty() const { return kind == kReportNone || lines == 0 || !buffer; }
};

// Takes what the builders wrote into the report buffer as a report of
// `kind` with `lines` lines; the builders' buffer is empty afterwards.
Report TakeBuiltReport(int kind, int lines);
// The same with a request to print all of its lines.
Report TakeBuiltReportToPrint(int kind, int lines);

}  // namespace talvera
