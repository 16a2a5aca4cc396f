/*
 * A scroll area that draws a report's buffer lines in its viewport, with the vertical scroll bar
 * counting lines and the horizontal one counting characters. ShowReport replaces the kept Report,
 * rebuilds the font, stretches the layout to the visible columns and resets both scroll bars.
 * paintEvent then reads the scroll positions, font metrics and stretched tabs to place each line
 * through LineRenderer. Printing, Esc and copying all act on the kept report, and the shared
 * printing flag blocks clearing and a second print while a job runs.
 */
#include "reports/report_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "reports/clipboard_text.h"
#include "reports/line_renderer.h"
#include "reports/print_report.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

// Horizontal scrolling moves four characters per arrow key or scroll-bar step and sixteen per
// page.
constexpr int kHorizontalLineStep = 4;
constexpr int kHorizontalPageStep = 16;
// The account sheet's first two lines are its heading, which its own dialog shows.
constexpr int kSheetHeadingLines = 2;

// The account sheet always gets an 8 point sans serif font; other kinds use the configured font
// name and size, the size raised to at least 1, or the system fixed-width font when no name is
// set.
QFont ScreenReportFont(int kind) {
  if (kind == kReportKontenblatt) {
    QFont sheet("MS Sans Serif");
    sheet.setStyleHint(QFont::SansSerif);
    sheet.setPointSize(8);
    return sheet;
  }
  const Settings& s = CurrentSettings();
  if (s.font.empty()) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QFont font(QString::fromStdString(s.font));
  font.setPointSize(std::max(1, s.fontgr));
  return font;
}

int FirstBufferLine(int kind) { return kind == kReportKontenblatt ? kSheetHeadingLines : 0; }

}  // namespace

ReportWindow::ReportWindow(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("TLCHILD");
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  viewport()->setPalette(palette);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RebuildFont();
}

void ReportWindow::RebuildFont() {
  font_ = ScreenReportFont(shown_.kind);
  QFontMetricsF metrics(font_, viewport());
  // Both metrics are floored at 1 because VisibleRows and VisibleColumns divide by them.
  charWidth_ = std::max(1.0, metrics.averageCharWidth());
  lineHeight_ = std::max(1.0, metrics.lineSpacing());
  UpdateScrollRanges();
  viewport()->update();
}

int ReportWindow::VisibleRows() const {
  return static_cast<int>(viewport()->height() / lineHeight_);
}

int ReportWindow::VisibleColumns() const {
  return static_cast<int>(viewport()->width() / charWidth_);
}

void ReportWindow::ShowReport(Report report) {
  if (report.print && report.kind != kReportNone && report.buffer) {
    // The window is cleared while the report prints.
    shown_ = Report{};
    shownLines_ = 0;
    RebuildFont();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintReport(window(), std::move(report));
    QApplication::restoreOverrideCursor();
  } else {
    shown_ = !report.Empty() ? std::move(report) : Report{};
    shownLines_ = shown_.lines != 0 ? shown_.lines + 2 : 0;
    RebuildFont();
  }
  // The stretch uses the column count of the font just rebuilt, so RebuildFont has to run before
  // it.
  StretchedLayout layout = StretchReport(shown_.kind, *shown_.buffer, VisibleColumns(), true);
  displayWidth_ = layout.width;
  tabs_ = std::move(layout.tabs);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  UpdateScrollRanges();
  viewport()->update();
  // Listeners get kind 0 whenever nothing is shown, including after a print request, because
  // shownLines_ is then 0.
  emit reportShown(shownLines_ > 0 ? shown_.kind : kReportNone);
}

void ReportWindow::ShowReport(int kind, int lineCount) { ShowReport(TakeBuiltReport(kind, lineCount)); }

void ReportWindow::ClearReport() { ShowReport(Report{}); }

bool ReportWindow::HandleEscape() {
  // Returning false makes keyPressEvent ignore the key, so Esc passes on to the parent while a job
  // runs.
  if (CurrentReport().printing) return false;
  ClearReport();
  return true;
}

bool ReportWindow::PrintShown() {
  if (shownLines_ == 0 || shown_.Empty()) return false;
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  if (!PreparePrintFont(shown_.kind, shown_.buffer->Width())) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool printed = PrintReport(window(), std::as_const(shown_));
  QApplication::restoreOverrideCursor();
  return printed;
}

void ReportWindow::UpdateScrollRanges() {
  int rows = VisibleRows();
  // The vertical range leaves room for two rows past the last line: 100 lines in 30 rows give a
  // maximum of 72. The horizontal range is the width beyond the visible columns, e.g. 120 minus
  // 100 gives 20, and 0 when nothing is shown.
  verticalScrollBar()->setRange(0, std::max(0, shownLines_ - rows + 2));
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(std::max(1, rows));
  int width = shownLines_ > 0 ? displayWidth_ : 0;
  horizontalScrollBar()->setRange(0, std::max(0, width - VisibleColumns()));
  horizontalScrollBar()->setSingleStep(kHorizontalLineStep);
  horizontalScrollBar()->setPageStep(kHorizontalPageStep);
}

void ReportWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setPen(Qt::black);
  if (shownLines_ == 0 || shown_.Empty()) return;
  const ReportBuffer& buffer = *shown_.buffer;

  LineGeometry geometry = ColumnGeometry();

  int top = verticalScrollBar()->value();
  QRect area = event->rect();
  int offset = FirstBufferLine(shown_.kind);
  // The last drawable line is bounded both by the shown count and by the buffer lines left after
  // the heading offset.
  int last = std::min(shownLines_, buffer.LineCount() - offset) - 1;
  int first = std::max(0, static_cast<int>(area.top() / lineHeight_) + top - 2);
  last = std::min(last, static_cast<int>(area.bottom() / lineHeight_) + top);
  LineRenderer renderer(painter, geometry);
  for (int i = first; i <= last; ++i)
    renderer.Draw((i - top + 1) * lineHeight_, buffer.Line(i + offset));
}

LineGeometry ReportWindow::ColumnGeometry(const QWidget* band) const {
  LineGeometry geometry;
  geometry.font = font_;
  geometry.charWidth = charWidth_;
  geometry.lineHeight = lineHeight_;
  geometry.width = displayWidth_;
  // Column 0 sits one character in from the left edge and moves left with the scroll value:
  // scrolled by 4, it starts at -3.
  geometry.leftChars = 1 - horizontalScrollBar()->value();
  geometry.tabs = &tabs_;
  if (band) {
    QPoint text = viewport()->mapToGlobal(QPoint(0, 0));
    QPoint heading = band->mapToGlobal(QPoint(0, 0));
    // Example: if the viewport starts 24 pixels right of the band at a character width of 8, the
    // band's columns shift 3 characters right.
    geometry.leftChars += (text.x() - heading.x()) / charWidth_;
  }
  return geometry;
}

void ReportWindow::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  // Scroll bars clamp setValue to their range, so Home, End and paging past either end stop at the
  // limits.
  switch (event->key()) {
    case Qt::Key_Home: v->setValue(v->minimum()); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); break;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - 1); break;
    case Qt::Key_Down: v->setValue(v->value() + 1); break;
    case Qt::Key_Left: h->setValue(h->value() - kHorizontalLineStep); break;
    case Qt::Key_Right: h->setValue(h->value() + kHorizontalLineStep); break;
    case Qt::Key_Escape:
      if (!HandleEscape()) event->ignore();
      return;
    case Qt::Key_P:
      // Only Ctrl alone prints; P with other modifiers goes to the base class.
      if (event->modifiers() != Qt::ControlModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
      }
      PrintShown();
      break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void ReportWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

void ReportWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit contextMenuRequested(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

// Painting reads the scroll positions itself, so any scroll just repaints the whole viewport
// instead of moving pixels.
void ReportWindow::scrollContentsBy(int, int) { viewport()->update(); }

void PopUpReportMenu(QWidget* parent, const QPoint& globalPos, bool accountWindowsVisible,
                     const std::function<void(int)>& run, const std::function<bool(int)>& enabled) {
  using namespace reportmenu;
  QMenu menu(parent);
  menu.setObjectName("5019");
  auto add = [&](const QString& text, int command) {
    QAction* action = menu.addAction(text);
    action->setData(command);
    // Without an enabled callback every entry is enabled; each action carries its command id as
    // data.
    action->setEnabled(!enabled || enabled(command));
    return action;
  };
  QAction* visible = add("Kontendialoge sichtbar", kAccountWindowsVisible);
  visible->setCheckable(true);
  visible->setChecked(accountWindowsVisible);
  add("Sachkonten...", kSachkonten);
  add("Kreditoren...", kKreditoren);
  add("Debitoren...", kDebitoren);
  add("Kostenstellen...", kKostenstellen);
  menu.addSeparator();
  add("Drucken", kPrint);
  add("Kopieren in Zwischenablage", kCopy);
  add("Bericht löschen", kClear);
  menu.addSeparator();
  add("Beenden", kQuit);
  // exec blocks until the menu closes and returns null when nothing was chosen, in which case run
  // is not called.
  QAction* chosen = menu.exec(globalPos);
  if (chosen && run) run(chosen->data().toInt());
}

bool ReportWindow::CopyToClipboard() const {
  if (shown_.Empty()) return false;
  std::optional<std::string> text =
      ReportPlainText(*shown_.buffer, shown_.kind, JournalPeriodText(shown_.journalFirst, shown_.journalLast));
  if (!text) {
    ShowMessage(msg::kNoMemoryForCopy);
    return false;
  }
  QApplication::clipboard()->setText(QString::fromStdString(*text));
  return true;
}

}  // namespace talvera
