/*
 * Decides when the journal's heading band is shown and how tall it is, and paints its title and
 * column heads.
 */
#include "reports/journal_band.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "core/message.h"
#include "reports/clipboard_text.h"
#include "reports/report.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"

namespace talvera {

bool JournalBandVisible(const Report& shown) {
  // The band is hidden for an empty journal and during a print job, when the printed pages carry
  // their own heading.
  return shown.kind == kReportJournal && !shown.Empty() && !CurrentReport().printing;
}

// For example, a line height of 15 gives ceil(52.5) = 53 pixels.
int JournalBandHeight(double lineHeight) { return static_cast<int>(std::ceil(3.5 * lineHeight)); }

bool PaintJournalBand(QPainter& painter, const QRect& band, const LineGeometry& columns,
                      const Report& shown) {
  std::optional<std::string> title =
      JournalTitleText(JournalPeriodText(shown.journalFirst, shown.journalLast));
  if (!title) return false;
  QFontMetricsF metrics(columns.font, painter.device());
  double lineHeight = metrics.lineSpacing();
  double left = band.left() + metrics.averageCharWidth();
  // Saving and restoring the painter keeps the font and pen set here out of the frame's later
  // painting.
  painter.save();
  painter.setFont(columns.font);
  painter.fillRect(band, Qt::white);
  painter.setPen(Qt::black);
  // The title's baseline sits half a line below the band top, and the column heads start two lines
  // down.
  painter.drawText(QPointF(left, band.top() + 0.5 * lineHeight + metrics.ascent()),
                   QString::fromStdString(*title));
  RenderLine(painter, columns, band.top() + 2 * lineHeight, JournalColumnHeadLine());
  painter.restore();
  return true;
}

}  // namespace talvera
