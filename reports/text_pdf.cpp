/*
 * Writes PDF reports of positioned Windows-1252 text and horizontal rules through libharu,
 * embedding TrueType files that fontconfig locates. A TextPdf is used in order: Open creates the
 * document and installs an error callback that records only the first libharu error in the shared
 * State; Font loads and caches fonts; NewPage starts each page; Text and Rule draw on the current
 * page; Save writes the file. State also remembers the font, size and character spacing last sent
 * to the page, and whether a text object is open, so that only changes are written to the content
 * stream. Rule and NewPage close an open text object first.
 */
#include "reports/text_pdf.h"

#include <fontconfig/fontconfig.h>
#include <hpdf.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "reports/pdf_on_demand.h"

namespace talvera {
namespace {

// Compares the tail case-insensitively for ASCII by adding 32 to 'A'..'Z', so "Font.TTF" matches
// ".ttf"; `end` must already be lower case.
bool EndsWith(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  std::string tail = text.substr(text.size() - end.size());
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == end;
}

// The document information is PDFDocEncoding, which matches Latin-1 where
// report titles have their letters; others become '?'.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += code < 0x100 ? static_cast<char>(code) : '?';
    } else {
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
      out += '?';
    }
  }
  return out;
}

}  // namespace

namespace {

std::string MatchFontFile(const std::string& family, bool bold) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Applies the configured and default substitutions before matching, as fontconfig requires, so
  // the match is the font the system would actually use for the family.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  // Only a TrueType file of its own can be embedded; a font that comes in
  // another form leaves the report to the other printing.
  return EndsWith(path, ".ttf") ? path : std::string();
}

}  // namespace

std::string FindFontFile(const std::string& family, bool bold) {
  // Asked for every report of a run; fontconfig's answer does not change
  // while the program runs.
  static std::mutex mutex;
  // Keyed by family and weight; an empty answer is cached too, so a family without a usable .ttf
  // is looked up only once.
  static std::map<std::pair<std::string, bool>, std::string> found;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(family, bold);
  auto at = found.find(key);
  if (at == found.end()) at = found.emplace(key, MatchFontFile(family, bold)).first;
  return at->second;
}

struct TextPdf::State {
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  std::vector<std::pair<std::string, HPDF_Font>> fonts;  // by file
  // Set by KeepError; Font and Save reset it after failures the document can survive.
  HPDF_STATUS error = HPDF_OK;  // the first error libharu reported
  HPDF_STATUS detail = HPDF_OK;
  TextPdfOptions options;
  bool inText = false;
  HPDF_Font font = nullptr;  // the font and size the text object has
  double size = 0;
  double spacing = 0;  // the page's character spacing
  // Kept as a std::string so c_str() supplies the zero byte HPDF_Page_TextOut needs.
  std::string text;  // the text being written, with its terminating zero

  ~State() {
    if (doc) HPDF_Free(doc);
  }
};

namespace {

// Registered with HPDF_New and given the State as user data; later errors are ignored so that
// Failed reports the first cause.
void KeepError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* state = static_cast<TextPdf::State*>(data);
  if (state->error != HPDF_OK) return;
  state->error = error;
  state->detail = detail;
}

void LeaveText(TextPdf::State& s) {
  if (!s.inText) return;
  HPDF_Page_EndText(s.page);
  s.inText = false;
}

}  // namespace

TextPdf::TextPdf() : state_(std::make_unique<State>()) {}

TextPdf::~TextPdf() = default;

bool TextPdf::Failed(std::string* error) const {
  if (state_->error == HPDF_OK) return false;
  if (error) {
    char code[64];
    // Formats the libharu code in hex and the detail in decimal, for example error 0x1015 with
    // detail 0 gives "PDF-Fehler 1015/0".
    std::snprintf(code, sizeof code, "PDF-Fehler %04X/%u", static_cast<unsigned>(state_->error),
                  static_cast<unsigned>(state_->detail));
    *error = code;
  }
  return true;
}

bool TextPdf::Open(const TextPdfOptions& options, std::string* error) {
  State& s = *state_;
  s.options = options;
  s.doc = HPDF_New(&KeepError, &s);
  if (!s.doc) {
    // If HPDF_New returns null, PdfLibraryProblem may explain why, for example that the library
    // was not loaded; its text is used when it is not empty.
    std::string missing = PdfLibraryProblem();
    if (error) *error = missing.empty() ? "PDF-Dokument kann nicht angelegt werden" : missing;
    return false;
  }
  HPDF_SetCompressionMode(s.doc, options.compress ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  if (!options.title.empty()) HPDF_SetInfoAttr(s.doc, HPDF_INFO_TITLE, Latin1(options.title).c_str());
  if (!options.creator.empty())
    HPDF_SetInfoAttr(s.doc, HPDF_INFO_CREATOR, Latin1(options.creator).c_str());
  return !Failed(error);
}

int TextPdf::Font(const std::string& path) {
  State& s = *state_;
  // The cache is searched first, so a path that is already loaded returns its index even after the
  // document has failed.
  for (std::size_t i = 0; i < s.fonts.size(); ++i)
    if (s.fonts[i].first == path) return static_cast<int>(i);
  // An empty path (FindFontFile found no TrueType file) or an earlier error gives -1 without
  // touching libharu.
  if (!s.doc || s.error != HPDF_OK || path.empty()) return -1;
  // HPDF_TRUE embeds the font file; CP1252 matches the encoding of the report buffer's bytes.
  const char* name = HPDF_LoadTTFontFromFile(s.doc, path.c_str(), HPDF_TRUE);
  HPDF_Font font = name ? HPDF_GetFont(s.doc, name, "CP1252") : nullptr;
  if (!font) {
    // The document stays usable: the font is simply not there.
    HPDF_ResetError(s.doc);
    // The load's error is the only one cleared, because the function returned earlier if an error
    // was already recorded.
    s.error = s.detail = HPDF_OK;
    return -1;
  }
  s.fonts.emplace_back(path, font);
  return static_cast<int>(s.fonts.size()) - 1;
}

bool TextPdf::NewPage() {
  State& s = *state_;
  if (!s.doc || s.error != HPDF_OK) return false;
  LeaveText(s);
  s.page = HPDF_AddPage(s.doc);
  if (!s.page) return false;
  HPDF_Page_SetWidth(s.page, static_cast<HPDF_REAL>(s.options.pageWidth));
  HPDF_Page_SetHeight(s.page, static_cast<HPDF_REAL>(s.options.pageHeight));
  // A new page starts with no font set and zero character spacing, so Select must emit both again.
  s.font = nullptr;
  s.spacing = 0;
  ++pages_;
  return s.error == HPDF_OK;
}

double TextPdf::Width(int font, double size, std::string_view cp1252) const {
  const State& s = *state_;
  if (font < 0 || font >= static_cast<int>(s.fonts.size())) return 0;
  HPDF_TextWidth width = HPDF_Font_TextWidth(s.fonts[static_cast<std::size_t>(font)].second,
                                             reinterpret_cast<const HPDF_BYTE*>(cp1252.data()),
                                             static_cast<HPDF_UINT>(cp1252.size()));
  // libharu measures in thousandths of the font size: 5000 units at 10 pt give 50 points.
  return width.width * size / 1000;
}

void TextPdf::Select(const TextPdfFace& face) {
  State& s = *state_;
  // The caller must pass a valid font index; Text checks it before calling.
  HPDF_Font font = s.fonts[static_cast<std::size_t>(face.font)].second;
  if (font != s.font || face.size != s.size) {
    HPDF_Page_SetFontAndSize(s.page, font, static_cast<HPDF_REAL>(face.size));
    s.font = font;
    s.size = face.size;
  }
  if (face.spacing != s.spacing) {
    HPDF_Page_SetCharSpace(s.page, static_cast<HPDF_REAL>(face.spacing));
    s.spacing = face.spacing;
  }
}

void TextPdf::Text(double x, double baseline, const TextPdfFace& face, std::string_view cp1252) {
  State& s = *state_;
  if (!s.page || cp1252.empty() || face.font < 0 || face.font >= static_cast<int>(s.fonts.size())) return;
  // A zero byte would end the text early; the report buffer has none.
  s.text.assign(cp1252.data(), cp1252.size());
  for (char& c : s.text)
    if (c == '\0') c = ' ';
  if (!s.inText) {
    HPDF_Page_BeginText(s.page);
    s.inText = true;
    // Forgetting the font makes the first Select in each text object set the font and size again.
    s.font = nullptr;
  }
  Select(face);
  // Converts the top-down coordinate to PDF's bottom-up one: baseline 72 on A4 gives 841.89 − 72 =
  // 769.89.
  double y = s.options.pageHeight - baseline;
  HPDF_Page_TextOut(s.page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), s.text.c_str());
  if (!face.underlined) return;
  // Where and how thick a font of its size puts its underline, about.
  double width = HPDF_Page_TextWidth(s.page, s.text.c_str());
  // At 10 pt the rule lies 1.2 pt below the baseline and is 0.6 pt thick; Rule ends the text
  // object, so the next Text opens a new one.
  Rule(x, x + width, baseline + face.size * 0.12, face.size * 0.06);
}

void TextPdf::Rule(double x, double right, double y, double width) {
  State& s = *state_;
  if (!s.page) return;
  LeaveText(s);
  double pdfY = s.options.pageHeight - y;
  HPDF_Page_SetLineWidth(s.page, static_cast<HPDF_REAL>(width));
  HPDF_Page_MoveTo(s.page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(pdfY));
  HPDF_Page_LineTo(s.page, static_cast<HPDF_REAL>(right), static_cast<HPDF_REAL>(pdfY));
  HPDF_Page_Stroke(s.page);
}

bool TextPdf::Save(const std::string& path, std::string* error) {
  State& s = *state_;
  if (!s.doc) {
    if (error) *error = "kein PDF-Dokument";
    return false;
  }
  // Closes any open text object so the last page's content is complete before it is written.
  LeaveText(s);
  // Errors from filling the pages are reported here, with the libharu code, before any file is
  // created.
  if (Failed(error)) return false;
  if (HPDF_SaveToFile(s.doc, path.c_str()) != HPDF_OK || Failed(error)) {
    if (error) *error = path + ": kann nicht geschrieben werden";
    // Deletes any partly written file so that no incomplete PDF remains at `path`.
    std::remove(path.c_str());
    // The pages are whole still: another place may take them.
    HPDF_ResetError(s.doc);
    s.error = s.detail = HPDF_OK;
    return false;
  }
  return true;
}

}  // namespace talvera
