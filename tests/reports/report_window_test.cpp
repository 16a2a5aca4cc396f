#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

#include "print_fixture.h"
#include "reports/journal_band.h"
#include "reports/line_renderer.h"
#include "reports/print_report.h"
#include "reports/report.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "reports/report_window.h"

using namespace talvera;
using talvera::testing::HavePoppler;
using talvera::testing::PrintTest;

namespace {

int BuildAnalysis(int rows, const std::string& word = "Zeile") {
  EXPECT_TRUE(BeginReport("TQANAOBJ", "TQANATAB"));
  for (int i = 0; i < rows; ++i) {
    SetFieldSlot(0, word + " " + std::to_string(i));
    AddTemplateLine();
  }
  EndReport();
  return rows;
}

void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &press);
}

class ReportWindowTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    window_.resize(600, 300);
  }
  ReportWindow window_;
};

TEST_F(ReportWindowTest, ShowsScrollsAndClearsOnEscape) {
  std::vector<int> shown;
  QObject::connect(&window_, &ReportWindow::reportShown, [&](int kind) { shown.push_back(kind); });
  window_.ShowReport(kReportAnalyse, BuildAnalysis(100));
  EXPECT_EQ(window_.ShownLines(), 102);
  QScrollBar* v = window_.verticalScrollBar();
  EXPECT_EQ(v->maximum(), 102 - window_.VisibleRows() + 2);
  Press(&window_, Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  Press(&window_, Qt::Key_PageUp);
  EXPECT_EQ(v->value(), v->maximum() - window_.VisibleRows());
  Press(&window_, Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  window_.grab();  // paints every visible line

  Press(&window_, Qt::Key_Escape);
  EXPECT_EQ(window_.Shown().kind, kReportNone);
  EXPECT_EQ(window_.ShownLines(), 0);
  // Copying becomes possible, then impossible again.
  EXPECT_EQ(shown, (std::vector<int>{kReportAnalyse, kReportNone}));
}

TEST_F(ReportWindowTest, EscapeKeepsTheReportWhileAPrintJobRuns) {
  window_.ShowReport(kReportAnalyse, BuildAnalysis(3));
  CurrentReport().printing = true;
  EXPECT_FALSE(window_.HandleEscape());
  CurrentReport().printing = false;
  EXPECT_EQ(window_.Shown().kind, kReportAnalyse);
}

TEST_F(ReportWindowTest, ShowingAPrintRequestPrintsInsteadOfShowing) {
  int lines = BuildAnalysis(5);
  window_.ShowReport(TakeBuiltReportToPrint(kReportAnalyse, lines));
  EXPECT_EQ(window_.ShownLines(), 0);
  EXPECT_TRUE(std::filesystem::exists(pdf()));
  EXPECT_TRUE(messages_.shown.empty());
}

// "Drucken" printed the program's one report buffer, which every report
// built or printed after the shown one had overwritten or emptied.
TEST_F(ReportWindowTest, DruckenPrintsTheShownReportNotOneBuiltOrPrintedSince) {
  if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  window_.ShowReport(kReportAnalyse, BuildAnalysis(4, "Zeig"));
  // Another report is printed meanwhile (a batch list, say) and a third is
  // being built.
  ASSERT_TRUE(PrintReport(nullptr, TakeBuiltReportToPrint(kReportAnalyse, BuildAnalysis(3, "Ander"))));
  BuildAnalysis(6, "Entw");
  std::filesystem::remove(pdf());

  Press(&window_, Qt::Key_P, Qt::ControlModifier);
  std::string text = PdfText();
  EXPECT_NE(text.find("Zeig 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ander"), std::string::npos) << text;
  EXPECT_EQ(text.find("Entw"), std::string::npos) << text;
  // The window still shows it and can print it again.
  EXPECT_EQ(window_.ShownLines(), 6);
  std::filesystem::remove(pdf());
  EXPECT_TRUE(window_.PrintShown());
  EXPECT_NE(PdfText().find("Zeig 1"), std::string::npos);
  EXPECT_TRUE(messages_.shown.empty());
  TheReportBuffer().Clear();
}

TEST_F(ReportWindowTest, DruckenWithNothingShownOrWhilePrintingPrintsNothing) {
  EXPECT_FALSE(window_.PrintShown());
  window_.ShowReport(kReportAnalyse, BuildAnalysis(2));
  CurrentReport().printing = true;
  EXPECT_FALSE(window_.PrintShown());
  CurrentReport().printing = false;
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{54});
  EXPECT_FALSE(std::filesystem::exists(pdf()));
}

TEST_F(ReportWindowTest, CopiesTheShownReport) {
  window_.ShowReport(kReportAnalyse, BuildAnalysis(2));
  ASSERT_TRUE(window_.CopyToClipboard());
  EXPECT_EQ(QApplication::clipboard()->text(), "Zeile 0\t\t\t\r\nZeile 1\t\t\t\r\n");
  window_.ClearReport();
}

// The right end of the ink in rows `top` to `bottom` of a picture; -1 when
// they are blank.
int RightmostInk(const QImage& image, int top, int bottom) {
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
      if (qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

// The band above the journal drew its column heads as one space-padded text
// in the screen font, so they stood about 150 px off their columns; they are
// laid out by the journal's tabs now, as the window lays out its lines.
TEST_F(ReportWindowTest, JournalHeadsStandOverTheirColumns) {
  ASSERT_TRUE(BeginReport("TQBJOUOBJ0", "TQBJOUTAB0"));
  const char* row[10] = {"RE0001", "02.03.26", "02.03.26", "Warenverkauf", "1200",
                         "1.190,00", "8400", "1.000,00", "1776", "190,00"};
  for (int i = 0; i < 10; ++i) SetFieldSlot(i, row[i]);
  AddTemplateLine();
  EndReport();
  window_.resize(1600, 200);
  Report journal = TakeBuiltReport(kReportJournal, 1);
  journal.journalFirst = "010346";
  journal.journalLast = "310346";
  window_.ShowReport(std::move(journal));
  QImage rows = window_.viewport()->grab().toImage();  // lays the window out first
  double line = window_.LineHeight();
  QImage band(rows.width(), JournalBandHeight(line), QImage::Format_RGB32);
  {
    QPainter painter(&band);
    ASSERT_TRUE(PaintJournalBand(painter, band.rect(), window_.ColumnGeometry(), window_.Shown()));
  }
  int heads = RightmostInk(band, static_cast<int>(2 * line), static_cast<int>(3 * line));
  int columns = RightmostInk(rows, 0, rows.height());
  ASSERT_GT(columns, 0);
  // "Betrag" and "190,00" both end at the tax column's tab.
  EXPECT_NEAR(heads, columns, 3);
  window_.ClearReport();
}

// A renderer keeps fonts and pen from line to line; every line must still
// look exactly as it does drawn on its own with a fresh painter, whatever
// attributes, rules or characters the lines before it had.
TEST(LineRenderer, DrawsEveryLineAsItWouldBeDrawnAlone) {
  const std::vector<int> tabs = {1, 12, 30, 44};
  const std::vector<std::string> lines = {
      "\x02" "Konto\x03" "1.234,56\x02\x03" "Soll",
      std::string(1, static_cast<char>(16 | 3)) + "\x03Summe:\x03   99,00",
      "\x06",
      std::string(1, static_cast<char>(32 | 64 | 1)) + "Kontenblatt \x80 \xDC" "bertrag",
      "\x02" "Gr\xF6\xDF" "e\x02\x03" "7,00",
      "\x05",
      std::string(1, static_cast<char>(16 | 32 | 4)),
      "\x03   12,50\x02" "danach normal"};
  LineGeometry g;
  g.font = QFont("Monospace");
  g.font.setPointSize(9);
  QFontMetricsF metrics(g.font);
  g.charWidth = metrics.averageCharWidth();
  g.lineHeight = metrics.lineSpacing();
  g.width = 60;
  g.leftChars = 1;
  g.tabs = &tabs;
  QSize size(static_cast<int>(g.charWidth * 64), static_cast<int>(g.lineHeight * (lines.size() + 2)));
  QImage together(size, QImage::Format_RGB32), alone(size, QImage::Format_RGB32);
  together.fill(Qt::white);
  alone.fill(Qt::white);
  {
    QPainter painter(&together);
    LineRenderer renderer(painter, g);
    for (std::size_t i = 0; i < lines.size(); ++i) renderer.Draw(i * g.lineHeight * 1.5, lines[i]);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QPainter painter(&alone);
    QFont before = painter.font();
    RenderLine(painter, g, i * g.lineHeight * 1.5, lines[i]);
    EXPECT_EQ(painter.font(), before) << "line " << i;
  }
  EXPECT_TRUE(together == alone);
}

}  // namespace
