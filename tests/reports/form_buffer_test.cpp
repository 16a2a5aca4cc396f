/*
 * Tests the small parsers and formatters behind form printing and the printer choice: form offsets
 * in tenths of a millimetre, FormBuffer's form count, printer setting strings, the documents
 * directory read from xdg-user-dirs text, and report titles turned into file names. Most tests run
 * a table of cases through one call each and stream the case's text or name into the failure
 * message, so a failing row can be told apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/form_buffer.h"
#include "reports/printer_setting.h"

using namespace talvera;

namespace {

// The text to parse, whether it must be accepted, and the tenths of a millimetre expected when it
// is.
struct OffsetRow {
  const char* text;
  bool ok;
  int tenths;
};

TEST(FormOffset, MillimetresWithOneDecimalWithinTenEitherWay) {
  // "3" gives 30 and "0,7" gives 7; "10,1" and "100" lie beyond ten millimetres, "1,25" has a
  // second decimal, and "", "-" and "1a" are no numbers at all.
  const OffsetRow rows[] = {
      {"10,0", true, 100}, {"-10,0", true, -100}, {"-2,5", true, -25}, {"3", true, 30},
      {"0,7", true, 7},    {"10,1", false, 0},    {"-11", false, 0},   {"1,25", false, 0},
      {"", false, 0},      {"-", false, 0},       {"1a", false, 0},    {"100", false, 0},
  };
  for (const OffsetRow& r : rows) {
    int tenths = 0;
    EXPECT_EQ(ParseFormOffset(r.text, &tenths), r.ok) << r.text;
    // The tenths of a rejected row are not checked, so what the parser leaves there on failure is
    // not pinned down.
    if (r.ok) {
      EXPECT_EQ(tenths, r.tenths) << r.text;
    }
  }
  EXPECT_EQ(FormatFormOffset(-25), "-2,5");
  EXPECT_EQ(FormatFormOffset(100), "10,0");
}

TEST(FormBuffer, CountsFormsByPageBreaks) {
  FormBuffer forms;
  EXPECT_EQ(forms.FormCount(), 0);
  forms.AddText(100, 200, "Empf\xe4nger");
  forms.AddPageBreak();
  EXPECT_EQ(forms.FormCount(), 1);
  forms.AddText(100, 200, "Zweiter", kFormRightAligned);
  // Text after the last page break is counted as a form of its own, though no break ends it.
  EXPECT_EQ(forms.FormCount(), 2);
  // An item's flags join kFormText with the alignment flag passed to AddText.
  EXPECT_EQ(forms.Items().back().flags, unsigned{kFormText | kFormRightAligned});
}

TEST(PrinterSetting, QueuesAndPdfFiles) {
  PrinterChoice pdf = ParsePrinterSetting(PrinterSettingForPdf("/tmp/a,b.pdf"));
  EXPECT_TRUE(pdf.pdf);
  EXPECT_EQ(pdf.pdfPath, "/tmp/a,b.pdf");  // commas belong to the path
  PrinterChoice queue = ParsePrinterSetting(PrinterSettingForQueue("PDF"));
  EXPECT_FALSE(queue.pdf);  // a CUPS queue named PDF stays a queue
  EXPECT_EQ(queue.queue, "PDF");
  // An empty setting chooses neither a file nor a queue.
  EXPECT_TRUE(ParsePrinterSetting("").Empty());
}

TEST(PrinterSetting, DocumentsDirectoryFromUserDirs) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // "$HOME" is replaced by the home directory passed in, a trailing slash is dropped and a bare
  // value is taken relative to home; a commented-out line, an empty value or no XDG_DOCUMENTS_DIR
  // line all give the empty string.
  const Case cases[] = {
      {"German desktop", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/anna/Dokumente"},
      {"absolute path", "XDG_DOCUMENTS_DIR=\"/daten/Dokumente/\"", "/daten/Dokumente"},
      {"relative to home", "XDG_DOCUMENTS_DIR=Papiere", "/home/anna/Papiere"},
      {"commented out", "#XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", ""},
      {"empty value", "XDG_DOCUMENTS_DIR=\"\"\n", ""},
      {"none named", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentsDirectoryFromUserDirs(c.text, "/home/anna"), c.expected) << c.name;
}

TEST(PrinterSetting, ReportTitlesMadeFileNames) {
  struct Case {
    const char* name;
    std::string title;
    std::string expected;
  };
  // "../../etc/passwd" loses its leading dots and slashes and keeps the inner slash as '_'; " . "
  // leaves nothing and falls back to "Bericht"; "ü" takes more than one byte in UTF-8, so a cut
  // that would fall inside it drops the whole character.
  const Case cases[] = {
      {"plain", "Summen- und Saldenliste", "Summen- und Saldenliste"},
      {"umlauts stay", "Hauptabschlussübersicht", "Hauptabschlussübersicht"},
      {"separators and reserved", "GuV/Bilanz: 1?*", "GuV_Bilanz_ 1__"},
      {"no way up or hidden", "../../etc/passwd", "etc_passwd"},
      {"control characters", "Konto\tblatt\n", "Konto_blatt_"},
      {"nothing left", " . ", "Bericht"},
      {"empty", "", "Bericht"},
      {"long, cut before a whole character", std::string(119, 'a') + "ü", std::string(119, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportFileName(c.title), c.expected) << c.name;
}

}  // namespace
