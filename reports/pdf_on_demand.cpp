// libharu and fontconfig, loaded when the first text PDF is begun: a command
// writing text never maps them and the font libraries they bring. Only the
// functions text_pdf.cpp calls are here; a new one is added in the same way
// (the link fails until it is).
#include <fontconfig/fontconfig.h>
#include <hpdf.h>

#include "loader/on_demand_library.h"
#include "reports/pdf_on_demand.h"

namespace {

// The function-local static is built at the first call only, once even if threads race to it, and
// each libharu forward below reaches the library through this one shared object, so all of them
// see the same loaded or failed state.
talvera::OnDemandLibrary& Libhpdf() {
  static talvera::OnDemandLibrary library(TALVERA_HPDF_SONAME);
  return library;
}

// Built apart from the libharu object, so fontconfig has a state of its own: the fontconfig
// forwards can fail while the libharu ones work, and the reverse.
talvera::OnDemandLibrary& Fontconfig() {
  static talvera::OnDemandLibrary library(TALVERA_FONTCONFIG_SONAME);
  return library;
}

// Given as the last argument of each HPDF_STATUS forward below, as HPDF_New's is nullptr; it is a
// nonzero libharu error code, so a caller that tests the result against HPDF_OK takes it as a
// failure.
constexpr HPDF_STATUS kNoLibrary = HPDF_INVALID_DOCUMENT;

}  // namespace

namespace talvera {

// Going through Libhpdf() builds the shared object if no forward has yet; only libharu's problem
// is told here, and a fontconfig that cannot be loaded does not show in the result.
std::string PdfLibraryProblem() { return Libhpdf().Problem(); }

}  // namespace talvera

// Without libharu no document is made; nothing else is called then.
TALVERA_FORWARD(Libhpdf(), HPDF_Doc, HPDF_New, (HPDF_Error_Handler user_error_fn, void* user_data),
                (user_error_fn, user_data), nullptr)
TALVERA_FORWARD(Libhpdf(), void, HPDF_Free, (HPDF_Doc pdf), (pdf), (void)0)
TALVERA_FORWARD(Libhpdf(), void, HPDF_ResetError, (HPDF_Doc pdf), (pdf), (void)0)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_SetCompressionMode, (HPDF_Doc pdf, HPDF_UINT mode), (pdf, mode),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_SetInfoAttr, (HPDF_Doc pdf, HPDF_InfoType type, const char* value),
                (pdf, type, value), kNoLibrary)
TALVERA_FORWARD(Libhpdf(), const char*, HPDF_LoadTTFontFromFile,
                (HPDF_Doc pdf, const char* file_name, HPDF_BOOL embedding), (pdf, file_name, embedding), nullptr)
TALVERA_FORWARD(Libhpdf(), HPDF_Font, HPDF_GetFont, (HPDF_Doc pdf, const char* font_name, const char* encoding_name),
                (pdf, font_name, encoding_name), nullptr)
TALVERA_FORWARD(Libhpdf(), HPDF_Page, HPDF_AddPage, (HPDF_Doc pdf), (pdf), nullptr)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_SaveToFile, (HPDF_Doc pdf, const char* file_name), (pdf, file_name),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_TextWidth, HPDF_Font_TextWidth, (HPDF_Font font, const HPDF_BYTE* text, HPDF_UINT len),
                (font, text, len), HPDF_TextWidth{})

TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_SetWidth, (HPDF_Page page, HPDF_REAL value), (page, value),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_SetHeight, (HPDF_Page page, HPDF_REAL value), (page, value),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_BeginText, (HPDF_Page page), (page), kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_EndText, (HPDF_Page page), (page), kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_SetFontAndSize, (HPDF_Page page, HPDF_Font font, HPDF_REAL size),
                (page, font, size), kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_SetCharSpace, (HPDF_Page page, HPDF_REAL value), (page, value),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_TextOut,
                (HPDF_Page page, HPDF_REAL xpos, HPDF_REAL ypos, const char* text), (page, xpos, ypos, text),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_REAL, HPDF_Page_TextWidth, (HPDF_Page page, const char* text), (page, text), 0)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_SetLineWidth, (HPDF_Page page, HPDF_REAL line_width),
                (page, line_width), kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_MoveTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_LineTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y),
                kNoLibrary)
TALVERA_FORWARD(Libhpdf(), HPDF_STATUS, HPDF_Page_Stroke, (HPDF_Page page), (page), kNoLibrary)

// Without fontconfig no pattern is made and no font file found.
TALVERA_FORWARD(Fontconfig(), FcPattern*, FcPatternCreate, (void), (), nullptr)
TALVERA_FORWARD(Fontconfig(), void, FcPatternDestroy, (FcPattern * p), (p), (void)0)
TALVERA_FORWARD(Fontconfig(), FcBool, FcPatternAddString, (FcPattern * p, const char* object, const FcChar8* s),
                (p, object, s), FcFalse)
TALVERA_FORWARD(Fontconfig(), FcBool, FcPatternAddInteger, (FcPattern * p, const char* object, int i), (p, object, i),
                FcFalse)
TALVERA_FORWARD(Fontconfig(), FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
                (config, p, kind), FcFalse)
TALVERA_FORWARD(Fontconfig(), void, FcDefaultSubstitute, (FcPattern * pattern), (pattern), (void)0)
TALVERA_FORWARD(Fontconfig(), FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
                (config, p, result), nullptr)
TALVERA_FORWARD(Fontconfig(), FcResult, FcPatternGetString, (const FcPattern* p, const char* object, int n, FcChar8** s),
                (p, object, n, s), FcResultNoMatch)
