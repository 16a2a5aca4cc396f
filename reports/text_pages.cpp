#include "reports/text_pages.h"

#include <QFontInfo>
#include <QPageLayout>
#include <QPrinter>

#include <algorithm>

#include "core/cp1252.h"
#include "reports/glyph_table.h"
#include "reports/line_layout.h"
#include "reports/report_buffer.h"

namespace talvera {

TextPageFrame TextPageFrameOf(const QPrinter& printer, const QFont& font) {
  TextPageFrame frame;
  QPageLayout layout = printer.pageLayout();
  QRectF page = layout.fullRect(QPageLayout::Point);
  frame.scale = 72.0 / printer.resolution();
  // The painter's origin lies on a whole device unit, as Qt rounds the
  // margins to the printer's resolution.
  QRect paint = printer.fullPage() ? QRect() : layout.paintRectPixels(printer.resolution());
  frame.originX = paint.left() * frame.scale;
  frame.originY = paint.top() * frame.scale;
  frame.pageWidth = page.width();
  frame.pageHeight = page.height();
  // The family Qt took for the font, which fontconfig gave it.
  std::string family = QFontInfo(font).family().toStdString();
  frame.fontFile = FindFontFile(family, false);
  frame.boldFile = frame.fontFile.empty() ? std::string() : FindFontFile(family, true);
  if (frame.boldFile.empty()) frame.fontFile.clear();
  return frame;
}

TextLineWriter::TextLineWriter(TextPdf& pdf, const LineGeometry& geometry, const QPaintDevice* device,
                               const TextPageFrame& frame)
    : pdf_(pdf), geometry_(geometry), device_(device), frame_(frame) {
  regular_ = pdf_.Font(frame.fontFile);
  bold_ = pdf_.Font(frame.boldFile);
  ruleUnit_ = std::max(1.0, device->logicalDpiY() / 96.0);
}

TextLineWriter::~TextLineWriter() = default;

const TextLineWriter::Face& TextLineWriter::FaceFor(unsigned char attributes) {
  std::unique_ptr<Face>& face = faces_[(attributes >> 4) & 7];
  if (!face) {
    QFont font = attributes ? AttributeFont(geometry_.font, attributes) : geometry_.font;
    QFontMetricsF metrics(font, device_);
    // Widths do not depend on the underline, so the table of the font
    // without it serves both; the line renderer measures the same widths.
    QFont plain = font;
    plain.setUnderline(false);
    const GlyphTable& table = GlyphTable::For(plain, device_);
    TextPdfFace pdf{(attributes & kLineBold) ? bold_ : regular_, font.pointSizeF(),
                    (attributes & kLineUnderlined) != 0, 0};
    // A fixed-pitch font advances by its width on the printer, rounded to
    // the device; the texts get that pitch, so they end where painted ones do.
    if (table.Usable() && table.Advance('i') > 0 && table.Advance('i') == table.Advance('M'))
      pdf.spacing = table.Advance('M') / 64.0 * frame_.scale - pdf_.Width(pdf.font, pdf.size, "M");
    face.reset(new Face{pdf, metrics, metrics.ascent(), table.Usable() ? &table : nullptr});
  }
  return *face;
}

double TextLineWriter::Width(const Face& face, std::string_view cp1252) {
  long long width = face.glyphs ? face.glyphs->Width(cp1252) : -1;
  if (width >= 0) return static_cast<double>(width) / 64;
  text_.resize(static_cast<qsizetype>(cp1252.size()));
  QChar* out = text_.data();
  for (unsigned char b : cp1252) *out++ = QChar(static_cast<char16_t>(Cp1252CodePoint(b)));
  return face.metrics.horizontalAdvance(text_);
}

void TextLineWriter::Draw(double top, std::string_view line) {
  LineHead head = ReadLineHead(line);
  if (head.code == kLineEmpty || head.code == kLinePageBreak) return;
  const Face& face = FaceFor(head.attributes);
  const LineGeometry& g = geometry_;
  LineFrame frame{g.charWidth, g.width, g.leftChars, g.tabs};
  LineLayout layout = LayOutLine(line, frame, [&](std::string_view text) { return Width(face, text); });
  double baseline = Y(top + face.ascent);
  for (const LineItem& item : layout.items) {
    if (item.kind == LineItem::kText) {
      pdf_.Text(X(item.x), baseline, face.pdf, item.text);
      continue;
    }
    double y = top + g.lineHeight / 2;
    double width = ruleUnit_ * frame_.scale;
    pdf_.Rule(X(item.x), X(item.right), Y(y), width);
    if (item.kind == LineItem::kDoubleRule) pdf_.Rule(X(item.x), X(item.right), Y(y + 2 * ruleUnit_), width);
  }
}

}  // namespace talvera
