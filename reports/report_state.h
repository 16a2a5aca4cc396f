// Whether a print job runs, the metrics of the selected print font that
// report builders read while they lay out a report, and the stretching of a
// report's layout to the width it is shown or printed in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talvera {

class ReportBuffer;

// The printer is one for the whole program: while a job runs no second one
// may start.
struct ReportState {
  bool printing = false;
};

ReportState& CurrentReport();

// Results of the last print-font selection, in printer device units.
struct PrinterMetrics {
  double charWidth = 0;   // average character width
  double lineHeight = 0;  // line spacing
  int lineWidth = 0;      // characters on a printed line
  int linesPerPage = 0;   // lines a builder may put on a page
};
PrinterMetrics& CurrentPrinterMetrics();
// Lines per page leave four lines for the margins the printing keeps.
PrinterMetrics MeasurePrinter(double printableWidth, double printableHeight, double charWidth,
                              double lineHeight);

// Stretching spreads a report over wider output: with `columns` available
// characters the factor (columns - 6) / width, at most 1.5, widens the report
// and its tabs when it is at least 1.01.
struct StretchedLayout {
  int width = 0;
  std::vector<int> tabs;
};
StretchedLayout Stretch(int width, const std::vector<int>& tabs, int columns);
// The layout of a report of `kind` in `buffer` spread over `columns`,
// always from its unstretched layout, so stretching twice never compounds.
// The account sheet is never stretched on the screen.
StretchedLayout StretchReport(int kind, const ReportBuffer& buffer, int columns, bool forScreen);

// Print font heights tried when a kind has no configured font, in twips
// (1/20 point), largest first: 9.5 pt down to 5 pt.
constexpr int kAutoFontHeights[] = {190, 180, 170, 160, 150, 140, 130, 120, 110, 100};
// The first height at which `charsPerLine(height)` reaches `requiredWidth`;
// 0 when none does.
int ChooseAutoFontHeight(int requiredWidth, const std::function<double(int twips)>& charsPerLine);

}  // namespace talvera
