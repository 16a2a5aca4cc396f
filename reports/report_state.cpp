/*
 * Keeps the program-wide print flag and printer metrics as function-local statics that every
 * caller shares. It also turns a print font's measurements into line counts, widens a report's
 * width and tab stops to the available columns, and picks the first automatic print font height
 * that fits a required width.
 */
#include "reports/report_state.h"

#include <algorithm>
#include <cmath>

#include "reports/report_buffer.h"
#include "reports/report_kinds.h"

namespace talvera {

ReportState& CurrentReport() {
  static ReportState state;
  return state;
}

PrinterMetrics& CurrentPrinterMetrics() {
  static PrinterMetrics metrics;
  return metrics;
}

PrinterMetrics MeasurePrinter(double printableWidth, double printableHeight, double charWidth,
                              double lineHeight) {
  PrinterMetrics m;
  m.charWidth = charWidth;
  m.lineHeight = lineHeight;
  if (charWidth > 0) m.lineWidth = static_cast<int>(printableWidth / charWidth);
  // Example: printable height 3000 at line height 50 gives 60 lines, of which 56 remain; a zero
  // line height leaves linesPerPage at 0.
  if (lineHeight > 0) m.linesPerPage = std::max(0, static_cast<int>(printableHeight / lineHeight) - 4);
  return m;
}

StretchedLayout Stretch(int width, const std::vector<int>& tabs, int columns) {
  StretchedLayout out{width, tabs};
  if (width <= 0) return out;  // lists and forms have no width to spread
  // Example: width 80 and 130 columns give 124 / 80 = 1.55, capped at 1.5, so the width becomes
  // 120 and a tab at 26 becomes 39; with 86 columns the factor is 1.0 and nothing changes.
  double factor = std::min(1.5, static_cast<double>(columns - 6) / width);
  if (factor < 1.01) return out;
  out.width = static_cast<int>(std::lround(width * factor));
  for (int& tab : out.tabs) tab = static_cast<int>(std::lround(tab * factor));
  return out;
}

StretchedLayout StretchReport(int kind, const ReportBuffer& buffer, int columns, bool forScreen) {
  StretchedLayout unstretched{ReportWidth(kind, buffer.Width()), buffer.TemplateTabs()};
  if (forScreen && kind == kReportKontenblatt) return unstretched;
  return Stretch(unstretched.width, unstretched.tabs, columns);
}

int ChooseAutoFontHeight(int requiredWidth,
                         const std::function<double(int twips)>& charsPerLine) {
  for (int twips : kAutoFontHeights)
    if (charsPerLine(twips) >= requiredWidth) return twips;
  return 0;
}

}  // namespace talvera
