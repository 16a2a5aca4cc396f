// The posting journal's column heading. On the screen it is not part of the
// report: the main frame draws it in a band above the report window, so it
// stays in place while the journal scrolls.
#pragma once

#include <QRect>

#include "reports/line_renderer.h"

class QPainter;

namespace talvera {

struct Report;

// True while the journal is shown and no print job is running.
bool JournalBandVisible(const Report& shown);
// Height of the band: three and a half lines.
int JournalBandHeight(double lineHeight);
// Draws the title (message text 1407 with the period of the shown journal) and the
// column heads into `band`, the heads by `columns`, the report window's
// geometry for the band (ReportWindow::ColumnGeometry), so that they move
// with the columns when the journal scrolls sideways. False when the title
// text is missing (the frame then shows message 52).
bool PaintJournalBand(QPainter& painter, const QRect& band, const LineGeometry& columns,
                      const Report& shown);

}  // namespace talvera
