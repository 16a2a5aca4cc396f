/*
 * Prints the text items of the shared form buffer, each at its position in tenths of a millimetre,
 * either on the current printer with the user's font and shift or into an A4 PDF at a fixed size
 * and no shift. PrintForm and PrintFormToPdf both lead to DrawForms, which runs one PrintJob over
 * the buffer's items, begins pages at page-break items and hands each text item to DrawItem.
 * PrintForm marks the current report as printing for the whole run, and the PDF is drawn under a
 * temporary name and put in place only when drawing succeeded.
 */
#include "reports/print_form.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinter>

#include <string>

#include "core/cp1252.h"
#include "core/message.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/form_buffer.h"
#include "reports/print_job.h"
#include "reports/printer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

// 25.4 mm to the inch is 254 tenths; on a 600 dpi device one tenth is 600 / 254 ≈ 2.36 pixels, so
// an item at x = 100 (1 cm) lands near pixel 236.
constexpr double kTenthsPerInch = 254.0;

struct FormDevice {
  QPainter& painter;
  double unit;       // device pixels per tenth of a millimetre
  int offX, offY;    // the user's shift, tenths of a millimetre
  int pitch;         // character cell, tenths of a millimetre; 0 for none
};

void DrawItem(const FormDevice& d, const FormItem& item) {
  QFontMetricsF metrics(d.painter.font(), d.painter.device());
  QString text = QString::fromStdString(Cp1252ToUtf8(item.text));
  double x = (item.x + d.offX) * d.unit;
  double baseline = (item.y + d.offY) * d.unit + metrics.ascent();
  bool onPitch = d.pitch > 0 && !(item.flags & kFormProportional);
  if (!onPitch) {
    if (item.flags & kFormRightAligned) x -= metrics.horizontalAdvance(text);
    d.painter.drawText(QPointF(x, baseline), text);
    return;
  }
  // Pre-printed forms have a box per character: each one centred in its cell.
  double cell = d.pitch * d.unit;
  // Right-aligned items end at their x, so the start moves back by whole cells: with a pitch of 25
  // tenths and 4 characters it moves 100 tenths to the left.
  if (item.flags & kFormRightAligned) x -= cell * text.size();
  for (int i = 0; i < text.size(); ++i) {
    QString c = text.mid(i, 1);
    d.painter.drawText(QPointF(x + i * cell + (cell - metrics.horizontalAdvance(c)) / 2, baseline), c);
  }
}

bool DrawForms(QPrinter* printer, QWidget* owner, const QFont& font, int offX, int offY) {
  const FormBuffer& forms = TheFormBuffer();
  PrintJob job(printer, owner, "TALVI: Formular", "Formularausdruck",
               QString::number(forms.FormCount()));
  // Finish is still called so the job ends its document and drops any temporary file; its result
  // here is false.
  if (!job.Start()) return job.Finish();
  FormDevice device{job.Painter(), printer->resolution() / kTenthsPerInch, offX, offY, forms.Pitch()};
  job.Painter().setFont(font);
  // Start has already begun the first page. A break only marks the page closed, and the next item
  // begins the new one, so two breaks in a row give one page and a break at the end gives no blank
  // page; an item that is neither text nor break still opens a pending page.
  bool pageOpen = true;
  for (const FormItem& item : forms.Items()) {
    if (item.flags & kFormPageBreak) {
      pageOpen = false;
      continue;
    }
    if (!pageOpen) {
      if (!job.NextPage()) return job.Finish();
      job.Painter().setFont(font);
      pageOpen = true;
    }
    if (item.flags & kFormText) DrawItem(device, item);
  }
  return job.Finish();
}

bool PrintItems(QWidget* owner) {
  if (!SelectPrintFont(kReportForm)) return false;
  const Settings& s = CurrentSettings();
  return DrawForms(CurrentPrinter(), owner, PrintFont(), s.formOffX, s.formOffY);
}

}  // namespace

bool PrintForm(QWidget* owner) {
  ReportState& report = CurrentReport();
  // The flag stays set while the job runs; a list print asked for meanwhile is refused.
  report.printing = true;
  bool printed = PrintItems(owner);
  report.printing = false;
  if (!printed) {
    ShowTextBox(std::string(ReportTitle(kReportForm)) + " konnte nicht gedruckt werden.", "TALVI",
                BoxStyle::kExclamationOk);
    OpenPrinter();
  }
  return printed;
}

bool PrintFormToPdf(const std::string& path, QWidget* owner) {
  constexpr double kPdfPointSize = 9.0;
  // Drawn under a temporary name and put in place whole.
  std::string temporary = SafeFileWriter::TemporaryPathOf(path);
  bool drawn;
  {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromStdString(temporary));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setFullPage(false);
    QFont font(DefaultPrintFace());
    font.setPointSizeF(kPdfPointSize);
    drawn = DrawForms(&pdf, owner, font, 0, 0);
  }
  if (!drawn) {
    RemoveOwnFile(temporary, OwnFileRule::Ours());
    return false;
  }
  return PlaceWrittenFile(temporary, path, OwnFileRule::Ours());
}

}  // namespace talvera
