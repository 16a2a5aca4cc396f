/*
 * Exercises the TextPdf writer directly and through the print path. A two-page document in two
 * faces is written both compressed and plain, then read back with the poppler tools and compared
 * letter by letter and page by page. Unreadable fonts, bad paths and unopened documents must be
 * refused with a result the caller can see. A sample report printed inside a PrintRun must read
 * back exactly like the same report painted through Qt. Tests skip when poppler or the font is
 * missing from the machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "print_fixture.h"
#include "reports/print_report.h"
#include "reports/printer.h"
#include "reports/report.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "reports/text_pdf.h"
#include "support/temp_dir.h"

using namespace talvera;
using talvera::testing::HavePoppler;
using talvera::testing::PrintTest;
using talvera::testing::RunCommand;

namespace {

// An empty result means the face is not installed, which SetUp turns into a skip.
std::string MonoFont(bool bold) { return FindFontFile("DejaVu Sans Mono", bold); }

// Two pages in both faces, Windows-1252 letters beyond ASCII, a rule.
bool WriteTwoPages(const std::string& path, bool compress, std::string* error = nullptr) {
  TextPdf pdf;
  TextPdfOptions options;
  options.compress = compress;
  options.title = "Kontenblätter";
  // On failure error carries the reason and nothing more is written; both faces and pages need an
  // open document.
  if (!pdf.Open(options, error)) return false;
  // A face is a font index, a size and a bold flag; a negative index means Font refused the file,
  // which the two checks below catch.
  TextPdfFace regular{pdf.Font(MonoFont(false)), 10, false};
  TextPdfFace bold{pdf.Font(MonoFont(true)), 15, true};
  EXPECT_GE(regular.font, 0);
  EXPECT_GE(bold.font, 0);
  EXPECT_TRUE(pdf.NewPage());
  // Texts go in as Windows-1252 bytes; the expected pdftotext output shows them coming back as
  // their UTF-8 letters.
  pdf.Text(72, 100, bold, "Kontenbl\xE4tter \x80");
  pdf.Rule(72, 400, 110, 0.5);
  pdf.Text(72, 130, regular, "1200 Bank 1.234,56 \xDF");
  EXPECT_TRUE(pdf.NewPage());
  pdf.Text(72, 100, regular, "Seite 2");
  // One page per NewPage call, so two here.
  EXPECT_EQ(pdf.Pages(), 2);
  return pdf.Save(path, error);
}

class TextPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skip rather than fail, since the checks read the PDF back with these tools.
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed";
    if (MonoFont(false).empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  talvera::testing::TempDir dir_;
};

TEST_F(TextPdfTest, TextsComeBackPageByPageInTheirLetters) {
  // The same content is written both ways, so compression is the only difference; the size
  // comparison after the loop relies on that.
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    std::string path = Path(compress ? "z.pdf" : "p.pdf");
    ASSERT_TRUE(WriteTwoPages(path, compress));
    // With "-" the text goes to standard output; each page ends with a blank line and a form feed,
    // as the expected string shows.
    std::string text = RunCommand("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_EQ(text, "Kontenblätter €\n1200 Bank 1.234,56 ß\n\n\fSeite 2\n\n\f") << text;
    // pdfinfo prints the title, so the option's title must reach the document's metadata with its
    // non-ASCII letter intact.
    EXPECT_NE(RunCommand("pdfinfo '" + path + "'").find("Kontenblätter"), std::string::npos);
  }
  EXPECT_LT(std::filesystem::file_size(Path("z.pdf")), std::filesystem::file_size(Path("p.pdf")));
}

TEST_F(TextPdfTest, FailuresAreReportedNotHidden) {
  TextPdf pdf;
  // Default options are enough to open a document.
  ASSERT_TRUE(pdf.Open({}));
  // A font that cannot be read is refused; the document stays usable.
  std::ofstream(Path("kaputt.ttf")) << "keine Schrift";
  // A file holding plain text is not a font and gets -1, like an empty path.
  EXPECT_EQ(pdf.Font(Path("kaputt.ttf")), -1);
  EXPECT_EQ(pdf.Font(""), -1);
  int font = pdf.Font(MonoFont(false));
  ASSERT_GE(font, 0);
  // Asking again for the same file returns the same index instead of embedding it twice.
  EXPECT_EQ(pdf.Font(MonoFont(false)), font) << "each file is embedded once";
  ASSERT_TRUE(pdf.NewPage());
  pdf.Text(10, 10, {font, 10, false}, "Text");
  std::string error;
  // A directory that does not exist makes Save fail and fill error; the same document still saves
  // afterwards.
  EXPECT_FALSE(pdf.Save(Path("fehlt/out.pdf"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(pdf.Save(Path("out.pdf"), &error)) << error;
  // A document never opened saves nothing.
  EXPECT_FALSE(TextPdf().Save(Path("leer.pdf"), &error));
  EXPECT_FALSE(std::filesystem::exists(Path("leer.pdf")));
}

// A small report with what lines can hold: centred and tabbed texts, right
// ends, the three attributes, rules, two pages.
int BuildSampleReport() {
  EXPECT_TRUE(BeginReport("TQKSALOBJ0", "TQKSALTAB0"));
  AddEmptyLine();  // the screen's
  for (int page = 1; page <= 2; ++page) {
    // Each text line starts with one attribute byte made by OR-ing the line flags; the text
    // follows it.
    AddTextLine(std::string(1, static_cast<char>(kLineCentred | kLineLarge | kLineBold)) +
                "Summen- und Saldenliste Seite " + std::to_string(page));
    AddTextLine(std::string(1, static_cast<char>(kLineCentred | kLineUnderlined)) + "Gr\xF6\xDF" "e \x80 M\xE4rz");
    AddCodeLine(kLineRule);
    for (int i = 0; i < 12; ++i) {
      // Slots 0, 2 and 3 fill the template line, e.g. page 2, i = 3 gives "2003", the account text
      // ending in 2003, and 7*3 = 21 followed by ".234,5" and 3 % 10, so "21.234,53".
      SetFieldSlot(0, std::to_string(1000 * page + i));
      SetFieldSlot(2, "Konto \xC4rger " + std::to_string(1000 * page + i));
      SetFieldSlot(3, std::to_string(7 * i) + ".234,5" + std::to_string(i % 10));
      AddTemplateLine();
    }
    AddCodeLine(kLineDoubleRule);
    AddCodeLine(kLineEquals);
    // A break after each page gives the two pages that PdfPages counts.
    AddPageBreak();
  }
  EndReport();
  return TheReportBuffer().LineCount();
}

// Reports printed one by one are painted through Qt; a run writes texts.
// Read back, both must give the same text in the same places.
TEST_F(PrintTest, ARunWrittenAsTextsReadsBackAsThePaintedReport) {
  if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed";
  // The whole report is rebuilt for each print, so both prints start from the same buffer.
  auto print = [&] {
    EXPECT_TRUE(PreparePrintFont(kReportSaldenliste));
    int lines = BuildSampleReport();
    return PrintReport(nullptr, TakeBuiltReportToPrint(kReportSaldenliste, lines));
  };
  ASSERT_TRUE(print());
  std::string painted = PdfText();
  // Plain pdftotext output is kept as a second comparison beside PdfText.
  std::string paintedRaw = RunCommand("pdftotext '" + pdf() + "' -");
  {
    // While the run lives, prints are written as texts; the checks come after the block, once the
    // run has ended.
    PrintRun run;
    ASSERT_TRUE(print());
  }
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(PdfPages(), 2);
  ASSERT_NE(painted.find("Konto"), std::string::npos) << painted;
  EXPECT_EQ(PdfText(), painted);
  EXPECT_EQ(RunCommand("pdftotext '" + pdf() + "' -"), paintedRaw);
  // The run's file says it is a document of ours, as the painted one does.
  std::string info = RunCommand("pdfinfo '" + pdf() + "'");
  // The painted path titles its PDFs with this prefix, and the run's file must carry it too.
  EXPECT_NE(info.find("TALVI: "), std::string::npos) << info;
}

}  // namespace
