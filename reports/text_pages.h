// Report lines written as texts and rules on the pages of a TextPdf, where
// the line renderer would paint them on the printer: the same layout, the
// same text widths, turned from the printer's device units into points.
#pragma once

#include <QFontMetricsF>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "reports/line_renderer.h"
#include "reports/text_pdf.h"

class QPaintDevice;
class QPrinter;

namespace talvera {

class GlyphTable;

// Where the printer's device units lie on a page of points.
struct TextPageFrame {
  double scale = 1;    // points per device unit
  double originX = 0;  // the device origin on the page, in points
  double originY = 0;
  double pageWidth = 0;  // the whole page, in points
  double pageHeight = 0;
  std::string fontFile;  // the report font's TrueType files
  std::string boldFile;
};

// The frame of `printer`'s pages for `font`; its font files are empty when
// fontconfig has no TrueType file of the font's family.
TextPageFrame TextPageFrameOf(const QPrinter& printer, const QFont& font);

class TextLineWriter {
 public:
  // Measures on `device` (the printer the layout was made for); the
  // document, the geometry and the device must outlive it.
  TextLineWriter(TextPdf& pdf, const LineGeometry& geometry, const QPaintDevice* device,
                 const TextPageFrame& frame);
  ~TextLineWriter();
  // False when the document cannot take the report's fonts.
  bool Usable() const { return regular_ >= 0 && bold_ >= 0; }
  // Writes `line` (Windows-1252) into the row whose top is at `top`
  // device units, on the document's current page.
  void Draw(double top, std::string_view line);

 private:
  struct Face {
    TextPdfFace pdf;
    QFontMetricsF metrics;
    double ascent;
    const GlyphTable* glyphs;
  };
  const Face& FaceFor(unsigned char attributes);
  double Width(const Face& face, std::string_view cp1252);
  double X(double x) const { return frame_.originX + x * frame_.scale; }
  double Y(double y) const { return frame_.originY + y * frame_.scale; }

  TextPdf& pdf_;
  const LineGeometry& geometry_;
  const QPaintDevice* device_;
  TextPageFrame frame_;
  int regular_ = -1;
  int bold_ = -1;
  double ruleUnit_ = 1;  // one screen pixel in device units, as the painter's rules
  std::array<std::unique_ptr<Face>, 8> faces_;
  QString text_;
};

}  // namespace talvera
