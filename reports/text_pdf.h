// A PDF document of pages holding positioned texts and rules, for reports
// that are lines of plain text. Qt's PDF engine writes every glyph as an
// operator of its own and compresses at a level it fixes; a report of
// thousands of pages spends most of its printing time there. This writer
// puts each text out as one string in a font embedded once, through
// libharu, and needs no Qt.
//
// Positions are in points from the top left corner of the page; texts are
// Windows-1252, as the report buffer holds them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace talvera {

// One of the looks a report line asks for.
struct TextPdfFace {
  int font = 0;  // from TextPdf::Font
  double size = 10;  // points
  bool underlined = false;
  // Added after each character: a printer's fixed pitch is the font's
  // advance rounded to its device units, which this evens out.
  double spacing = 0;
};

struct TextPdfOptions {
  double pageWidth = 595.28;   // A4 in points
  double pageHeight = 841.89;
  bool compress = true;        // page contents and the embedded fonts
  std::string title;           // UTF-8
  std::string creator;
};

// The TrueType file fontconfig picks for `family` (bold or not); empty when
// it picks none or one of another format, which this writer cannot embed.
std::string FindFontFile(const std::string& family, bool bold);

class TextPdf {
 public:
  TextPdf();
  ~TextPdf();
  TextPdf(const TextPdf&) = delete;
  TextPdf& operator=(const TextPdf&) = delete;

  // False, with `error` set, when the document cannot be made.
  bool Open(const TextPdfOptions& options, std::string* error = nullptr);
  // The font of the TrueType file `path` (FindFontFile finds them),
  // embedded on first use; -1 when it cannot be read.
  int Font(const std::string& path);
  // The advance of `cp1252` in `font` at `size` points, without spacing.
  double Width(int font, double size, std::string_view cp1252) const;
  // Begins a page; the texts and rules that follow go on it.
  bool NewPage();
  // Writes `text` with its left end at `x` on the baseline `baseline`.
  void Text(double x, double baseline, const TextPdfFace& face, std::string_view cp1252);
  // A horizontal rule from `x` to `right` centred on `y`, `width` thick.
  void Rule(double x, double right, double y, double width);
  int Pages() const { return pages_; }

  // libharu's document and what the page was last told; public only for
  // libharu's error callback.
  struct State;
  // Writes the document to `path` (directly: callers write temporary
  // files and place them). False with `error` set on any failure, also
  // one that happened while the pages were filled.
  bool Save(const std::string& path, std::string* error = nullptr);

 private:
  bool Failed(std::string* error) const;
  void Select(const TextPdfFace& face);

  std::unique_ptr<State> state_;
  int pages_ = 0;
};

}  // namespace talvera
