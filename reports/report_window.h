// The report window: shows a report in the main frame, scrolled by keys,
// mouse wheel and scroll bars. The frame hands it each evaluation's report
// (ShowReport); when the evaluation asked for the printer, showing means
// printing. The window keeps the report it shows, so "Drucken" prints that
// very report, whatever was built or printed since.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <functional>
#include <vector>

#include "reports/report.h"

#include "reports/line_renderer.h"

class QMenu;

namespace talvera {

class ReportWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ReportWindow(QWidget* parent = nullptr);

  // Shows the report; an empty one clears the window. With a print
  // request the report is printed instead, and the window is cleared.
  void ShowReport(Report report);
  // The same for `lineCount` lines the builders have just written as a
  // report of `kind` (TakeBuiltReport).
  void ShowReport(int kind, int lineCount);
  void ClearReport();
  // Esc: clears the report unless a print job runs; true when it cleared.
  bool HandleEscape();
  // "Drucken" (Ctrl+P): prints the report shown, as it is shown. 54 while
  // a print job runs, 49 when the print font is too wide; false when
  // nothing is shown or it was not printed.
  bool PrintShown();
  // "Kopieren in Zwischenablage": the shown report as plain text; message
  // 146 when memory runs out.
  bool CopyToClipboard() const;

  const Report& Shown() const { return shown_; }
  int DisplayWidth() const { return displayWidth_; }
  const std::vector<int>& Tabs() const { return tabs_; }
  // Builds the report font anew from "Font" / "Fontgr" (after "BSSCHRIFT").
  void RebuildFont();

  int ShownLines() const { return shownLines_; }
  double CharWidth() const { return charWidth_; }
  double LineHeight() const { return lineHeight_; }
  int VisibleRows() const;
  int VisibleColumns() const;
  const QFont& ReportFont() const { return font_; }
  // Where the window draws the columns of its lines, scrolled as they are.
  // For `band`, a widget that draws headings above the window, the left
  // edge moves by the distance between the two, so that the headings stand
  // over their columns.
  LineGeometry ColumnGeometry(const QWidget* band = nullptr) const;

 signals:
  // A report is shown (kind > 0) or cleared (kind 0); the frame enables
  // "Kopieren in Zwischenablage" and makes room for the journal's heading.
  void reportShown(int kind);
  // Right mouse button; the frame pops up its menu there (PopUpReportMenu).
  void contextMenuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollRanges();

  Report shown_;
  int displayWidth_ = 0;      // the kind's width, or wider after stretching
  std::vector<int> tabs_;     // tab list the renderer uses, in characters
  QFont font_;
  double charWidth_ = 8;
  double lineHeight_ = 16;
  int shownLines_ = 0;
};

// Command ids of the report window's menu.
namespace reportmenu {
enum : int {
  kAccountWindowsVisible = 3099,
  kSachkonten = 3091,
  kKreditoren = 3092,
  kDebitoren = 3093,
  kKostenstellen = 10002,
  kPrint = 3049,
  kCopy = 3071,
  kClear = 3081,
  kQuit = 3032,
};
}

// The report window's right-button menu; the chosen command goes to `run`.
// An entry whose command may not run now (`enabled`) is greyed. Shown only
// while a Mandant is open, which the frame knows.
void PopUpReportMenu(QWidget* parent, const QPoint& globalPos, bool accountWindowsVisible,
                     const std::function<void(int)>& run,
                     const std::function<bool(int)>& enabled = {});

}  // namespace talvera
