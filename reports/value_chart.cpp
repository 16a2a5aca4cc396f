/*
 * Shows report values as a Qt chart and prints or saves it. ChartDataOf converts a report's chart
 * from cents to units; BuildValueChart turns the result into a QChartView with bars and lines on
 * shared axes. ChartWindow places that view in a dialog whose buttons print it or save it as PNG
 * or PDF. Both save paths write to a temporary file, and Placed then moves it into place or
 * removes it.
 */
#include "reports/value_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineSeries>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/safe_file.h"
#include "reports/print_job.h"
#include "reports/printer.h"
#include "reports/report_page.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

// Each series its own colour, bars and lines alike, in the order given.
QColor SeriesColour(std::size_t index) {
  static const QColor colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xe6, 0x7e, 0x22), QColor(0x2c, 0xa0, 0x2c),
                                   QColor(0xc0, 0x39, 0x2b)};
  // The index is the series' position among all series, so bars and lines never share a colour; a
  // fifth series reuses the first series' colour.
  return colours[index % std::size(colours)];
}

// The chart drawn into `target` at the size of the page or image.
void RenderChart(QChartView* view, QPainter& painter, const QRectF& target) {
  // Scales the whole viewport into `target`, so the output takes the page's or image's size and
  // not the window's size.
  view->render(&painter, target, view->viewport()->rect());
}

}  // namespace

QStringList FiscalMonthCategories() {
  QStringList months;
  // Each category is the first three characters of the fiscal month's name, for months 1 to 12.
  for (int p = 1; p <= 12; ++p) months << QString::fromStdString(FiscalMonthName(p)).left(3);
  return months;
}

ChartData ChartDataOf(const ReportChart& chart) {
  ChartData data;
  data.title = QString::fromStdString(chart.title);
  for (const std::string& category : chart.categories) data.categories << QString::fromStdString(category);
  for (const ReportChartSeries& s : chart.series) {
    ChartSeries series{QString::fromStdString(s.name), {}, s.line};
    // Cents become units for the axis, for example 123456 becomes 1234.56.
    for (long long cents : s.cents) series.values.push_back(static_cast<double>(cents) / 100.0);
    data.series.push_back(std::move(series));
  }
  return data;
}

QChartView* BuildValueChart(const ChartData& data, QWidget* parent) {
  auto* chart = new QChart;
  chart->setTitle(data.title);
  auto* x = new QBarCategoryAxis;
  x->append(data.categories);
  QFont small = x->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  x->setLabelsFont(small);
  chart->addAxis(x, Qt::AlignBottom);
  auto* y = new QValueAxis;
  y->setLabelFormat("%.0f");
  chart->addAxis(y, Qt::AlignLeft);

  // Both limits start at zero, so the value axis always includes zero: values from 200 to 500 give
  // a range of 0 to 500.
  double low = 0, high = 0;
  for (const ChartSeries& s : data.series)
    for (double v : s.values) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  // Bars first, so the lines of cumulated values are drawn over them.
  QBarSeries* bars = nullptr;
  for (std::size_t index = 0; index < data.series.size(); ++index) {
    const ChartSeries& s = data.series[index];
    if (s.line) continue;
    // A single QBarSeries holds one QBarSet per bar series, so the sets appear side by side in
    // each category; it is created only if a bar series exists.
    if (!bars) {
      bars = new QBarSeries;
      chart->addSeries(bars);
      bars->attachAxis(x);
      bars->attachAxis(y);
    }
    auto* set = new QBarSet(s.name);
    set->setColor(SeriesColour(index));
    set->setBorderColor(SeriesColour(index).darker(120));
    for (double v : s.values) *set << v;
    bars->append(set);
  }
  for (std::size_t index = 0; index < data.series.size(); ++index) {
    const ChartSeries& s = data.series[index];
    if (!s.line) continue;
    auto* line = new QLineSeries;
    line->setName(s.name);
    QPen pen(SeriesColour(index));
    pen.setWidth(3);
    line->setPen(pen);
    line->setPointsVisible(true);
    // Point i sits at category index i on the category axis, so a line's points line up with the
    // bars of the same month.
    for (std::size_t i = 0; i < s.values.size(); ++i) line->append(static_cast<double>(i), s.values[i]);
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
  }
  // If all values are zero, or there are none, high equals low and the range becomes 0 to 1 so
  // that the axis is not empty.
  y->setRange(low, high > low ? high : low + 1);
  y->applyNiceNumbers();
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  // SavePng relies on this minimum when the view has not yet been laid out.
  view->setMinimumSize(620, 360);
  return view;
}

ChartWindow::ChartWindow(QWidget* parent, const ChartData& data)
    : TalviDialog(parent, "GRAFIK", "Grafik") {
  setWindowTitle(data.title);
  view_ = Register(grafik::kChart, BuildValueChart(data, this));
  form_->addRow(view_);
  connect(AddButton(grafik::kPrint, "&Drucken"), &QPushButton::clicked, this, [this] { Print(); });
  connect(AddButton(grafik::kSavePng, "Als &PNG speichern..."), &QPushButton::clicked, this, [this] {
    QString path = QFileDialog::getSaveFileName(this, "Grafik als PNG speichern", "grafik.png", "PNG (*.png)");
    if (!path.isEmpty()) SavePng(path);
  });
  connect(AddButton(grafik::kSavePdf, "Als P&DF speichern..."), &QPushButton::clicked, this, [this] {
    QString path = QFileDialog::getSaveFileName(this, "Grafik als PDF speichern", "grafik.pdf", "PDF (*.pdf)");
    if (!path.isEmpty()) SavePdf(path);
  });
  auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
  box->button(QDialogButtonBox::Close)->setText("&Schließen");
  // Closing the dialog with the Close button or Escape both end in reject.
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer_->addWidget(box);
}

namespace {

// A file Qt wrote under a temporary name, put in place whole. The name is
// the save dialog's, which asked before replacing a file.
bool Placed(bool written, const std::string& temporary, const std::string& target) {
  // On success the temporary file replaces the target; on failure it is removed and the target is
  // left untouched.
  if (written) return PlaceWrittenFile(temporary, target, OwnFileRule::Ours());
  RemoveOwnFile(temporary, OwnFileRule::Ours());
  return false;
}

}  // namespace

bool ChartWindow::SavePng(const QString& path) const {
  // An image is never smaller than the view's minimum size, 620 × 360.
  QSize size = view_->size().expandedTo(view_->minimumSize());
  QImage image(size, QImage::Format_ARGB32);
  // The ARGB32 image starts uninitialised; filling it with white gives the chart an opaque
  // background.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  RenderChart(view_, painter, QRectF(QPointF(0, 0), size));
  painter.end();
  std::string target = path.toStdString(), temporary = SafeFileWriter::TemporaryPathOf(target);
  return Placed(image.save(QString::fromStdString(temporary), "PNG"), temporary, target);
}

bool ChartWindow::SavePdf(const QString& path) const {
  std::string target = path.toStdString(), temporary = SafeFileWriter::TemporaryPathOf(target);
  bool written = false;
  {
    QPdfWriter writer(QString::fromStdString(temporary));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setTitle(windowTitle());
    QPainter painter;
    if (painter.begin(&writer)) {
      RenderChart(view_, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
      written = painter.end();
    }
  }
  return Placed(written, temporary, target);
}

bool ChartWindow::Print() {
  // Only one print job may run at a time; a chart cannot start printing while a report is still
  // printing.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  QPrinter* printer = CurrentPrinter();
  if (!printer) return false;
  printer->setPageOrientation(QPageLayout::Landscape);
  PrintJob job(printer, this, windowTitle(), "Grafik", "1");
  if (!job.Start()) return false;
  // The page's printable area in device pixels at the printer's resolution, which is the
  // coordinate space of the job's painter.
  QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  RenderChart(view_, job.Painter(), QRectF(QPointF(0, 0), QSizeF(page.width(), page.height())));
  bool ok = job.Finish();
  // The printer is shared with other jobs, so it is set back to portrait after the chart has
  // printed.
  printer->setPageOrientation(QPageLayout::Portrait);
  return ok;
}

}  // namespace talvera
