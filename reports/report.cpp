/*
 * Moves what the builders wrote out of the shared report buffer into a new Report, with or without
 * a request to print all its lines.
 */
#include "reports/report.h"

namespace talvera {

Report TakeBuiltReport(int kind, int lines) {
  Report report;
  report.kind = kind;
  report.lines = lines;
  report.buffer->SwapReport(TheReportBuffer());
  return report;
}

Report TakeBuiltReportToPrint(int kind, int lines) {
  Report report = TakeBuiltReport(kind, lines);
  report.print = PrintRequest{lines, nullptr};
  return report;
}

}  // namespace talvera
