/*
 * Drives TextFileReader over in-memory streams to check how lines of various code pages are split
 * into fields, converted and refused, then checks the single-field readers ReadDigits, ReadNumber,
 * ReadAmount and ReadText. ReadAll flattens every line the reader yields into one text row, so a
 * whole file's outcome compares as one string. LineOf builds a one-line file whose second field
 * holds the value under test, and the field readers are passed that line with field index 1. A
 * refused line carries a fault and an error text, yet reading goes on with the next line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/amount.h"
#include "core/cp1252.h"
#include "interchange/text_file_reader.h"

using namespace talvera;
using namespace talvera::interchange;

namespace {

// Short labels for the rows ReadAll builds; "?" comes back only for a value outside the listed
// enumerators.
const char* FaultName(LineFault fault) {
  switch (fault) {
    case LineFault::kNone: return "ok";
    case LineFault::kTooLong: return "too long";
    case LineFault::kNoLineEnd: return "no line end";
    case LineFault::kNotUtf8: return "not UTF-8";
    case LineFault::kControlCharacter: return "control character";
    case LineFault::kUnmappable: return "unmappable";
  }
  return "?";
}

// One row per line read: "<number> <fields, | between>", or
// "<number> refused: <fault>"; fields shown in UTF-8.
std::string ReadAll(const std::string& file, const TextFileOptions& options) {
  std::istringstream in(file);
  TextFileReader reader(in, options);
  std::string rows;
  TextLine line;
  // Next returns false once the input is used up; each true result is one counted line, either
  // with fields or refused.
  while (reader.Next(line)) {
    // Checked on every line: a line is refused exactly when its error text is non-empty, reported
    // with the line number.
    EXPECT_EQ(line.refused(), !line.error.empty()) << line.number;
    rows += std::to_string(line.number) + " ";
    if (line.refused()) {
      rows += std::string("refused: ") + FaultName(line.fault);
    } else {
      // Fields come out in Windows-1252 whatever the file's code page, so they are turned into
      // UTF-8 to match the expected rows written as UTF-8 literals.
      for (std::size_t f = 0; f < line.fields.size(); ++f)
        rows += (f ? "|" : "") + Cp1252ToUtf8(line.fields[f]);
    }
    rows += "\n";
  }
  return rows;
}

// Only code page and separator are set; every other option keeps its TextFileOptions default,
// which the default 240-character limit case relies on.
TextFileOptions With(CodePage page, unsigned char separator = ';') {
  TextFileOptions o;
  o.codePage = page;
  o.separator = separator;
  return o;
}

TEST(TextFileReader, LinesFieldsAndRefusedLines) {
  TextFileOptions shortLines;
  shortLines.maxLineLength = 10;
  // Lines starting with a semicolon and lines under six characters are skipped, not refused.
  TextFileOptions importRules;  // comment lines and lines too short to hold a record are skipped
  importRules.skipSemicolonLines = true;
  importRules.minLineLength = 6;
  const TextFileOptions ansi = With(CodePage::kWindows1252);
  const TextFileOptions utf8 = With(CodePage::kUtf8);
  const TextFileOptions oem = With(CodePage::kCp850);
  struct Case {
    const char* name;
    TextFileOptions options;
    std::string file;
    const char* rows;
  };
  const Case cases[] = {
      {"semicolons, CR LF, blanks and empty fields kept", ansi, "a; b c ;\r\nd\n", "1 a| b c |\n2 d\n"},
      {"tabulator as separator", With(CodePage::kWindows1252, '\t'), "a\tb;c\n", "1 a|b;c\n"},
      {"any code as separator: CP850 0xB3", With(CodePage::kCp850, 0xB3), "K\xB3\x8Ew\n", "1 K|\xC3\x84w\n"},
      {"Windows-1252", ansi, "Ma\xDF;\x80\n", "1 Maß|€\n"},
      {"DOS code page CP850", oem, "M\x84rz;\x9A\x62\x65r\n", "1 März|Über\n"},
      {"DOS code page CP437", With(CodePage::kCp437), "\xE1;\x9B\n", "1 ß|¢\n"},
      {"UTF-8 without byte order mark", utf8, "Größe;€\n", "1 Größe|€\n"},
      {"a byte order mark makes the file UTF-8", ansi, "\xEF\xBB\xBFGröße\n", "1 Größe\n"},
      {"a line of the maximum length is read", shortLines, "1234567890\n", "1 1234567890\n"},
      {"over-long line refused, reading goes on", shortLines, "12345678901\nnext\n",
       "1 refused: too long\n2 next\n"},
      {"the maximum counts characters, not bytes", With(CodePage::kUtf8), std::string(240, 'x') + "ä\n",
       "1 refused: too long\n"},
      {"cut last line refused", ansi, "a;1\nb;25", "1 a|1\n2 refused: no line end\n"},
      {"DOS end-of-file mark after the last line", ansi, "a\r\n\x1A", "1 a\n"},
      {"character Windows-1252 cannot hold", utf8, "Ωmega;1\nnext\n", "1 refused: unmappable\n2 next\n"},
      {"box drawing of the DOS code page", oem, "\xC9\xCD;1\n", "1 refused: unmappable\n"},
      {"tabulator inside a field", ansi, "a\tb;c\n", "1 refused: control character\n"},
      {"NUL inside a field", ansi, std::string("a\0b\n", 4), "1 refused: control character\n"},
      {"carriage return inside a line", ansi, "a\rb\r\n", "1 refused: control character\n"},
      {"hole of Windows-1252", ansi, "a\x81\n", "1 refused: control character\n"},
      {"byte that is no UTF-8", utf8, "a\xE4;b\n", "1 refused: not UTF-8\n"},
      {"empty and blank lines skipped but counted", ansi, "\n\r\n   \na\n", "4 a\n"},
      {"comment and short lines skipped", importRules, ";Kein Kürzel:\nkurz\n123456\n", "3 123456\n"},
      {"short cut line is skipped like any short line", importRules, "123456\nkurz", "1 123456\n"},
  };
  // The case name is printed with any failing comparison.
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.file, c.options), c.rows) << c.name;
}

// The file's reader stopped at a line longer than its buffer as if the file
// had ended, and the import reported success with the rest of the file unread.
TEST(TextFileReader, OverLongLineEndedTheFile) {
  // The 5000-character middle line is far over the default limit of 240; the reader must refuse it
  // and still deliver the third line intact.
  std::string file = "K;1000;Kasse\n" + std::string(5000, 'x') + "\nK;1200;Bank\n";
  std::istringstream in(file);
  TextFileReader reader(in, TextFileOptions{});
  std::vector<TextLine> lines(3);
  // ASSERT stops the test at the first of the three lines the reader fails to deliver.
  for (TextLine& line : lines) ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(lines[1].fault, LineFault::kTooLong);
  EXPECT_EQ(lines[1].error, "Die Zeile ist länger als 240 Zeichen (sie hat 5000).");
  // Even a refused line keeps all 5000 of its bytes in raw.
  EXPECT_EQ(lines[1].raw.size(), 5000u);  // whole, for the error file
  EXPECT_EQ(lines[2].number, 3);
  EXPECT_EQ(lines[2].fields[1], "1200");
  TextLine end;
  // After the third line Next reports the end, and LinesCounted includes the refused line in its
  // count of three.
  EXPECT_FALSE(reader.Next(end));
  EXPECT_EQ(reader.LinesCounted(), 3);
}

TEST(TextFileReader, RefusedLineKeepsItsBytesAndSaysWhy) {
  // A UTF-8 line whose second field holds a character Windows-1252 has followed by one it lacks;
  // the error names field 2, position 2 and the code point.
  std::istringstream in("Kunde;\xC3\xA4\xCE\xA9\n");
  TextFileReader reader(in, With(CodePage::kUtf8));
  TextLine line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line.raw, "Kunde;\xC3\xA4\xCE\xA9");
  // A refused line hands out no fields, only its raw bytes and the error.
  EXPECT_TRUE(line.fields.empty());
  EXPECT_EQ(line.error, "Feld 2 enthält an Stelle 2 das Zeichen \"Ω\" (U+03A9), das der Windows-Zeichensatz nicht kennt.");
}

// A line whose second field (index 1) is `field`: the first keeps an empty
// field from making an empty, skipped line.
TextLine LineOf(const std::string& field) {
  std::istringstream in("#;" + field + "\n");
  TextFileReader reader(in, TextFileOptions{});
  TextLine line;
  EXPECT_TRUE(reader.Next(line));
  return line;
}

// A number cut to its field's width was another number: the 8-digit account
// 84000001 in a 7-digit field became account 8400000.
TEST(TextFieldReading, CutNumberNamedAnotherAccount) {
  std::string account;
  std::string why;
  // A value longer than the width is refused with kTooLong and the output left empty, never cut to
  // seven digits.
  EXPECT_EQ(ReadDigits(LineOf("84000001"), 1, 7, &account, &why), FieldStatus::kTooLong);
  EXPECT_EQ(why, "Feld 2 \"84000001\" hat 8 Stellen, das Feld fasst nur 7.");
  EXPECT_EQ(account, "");
}

TEST(TextFieldReading, NumbersAreRefusedTextsAreCut) {
  struct Case {
    const char* name;
    const char* field;
    int width;
    FieldStatus status;
    const char* value;
  };
  // Surrounding blanks are trimmed (" 8400 " gives "8400"), leading zeros kept, letters and signs
  // invalid, a blank field missing; why stays empty exactly on kOk.
  const Case digits[] = {
      {"account fits", " 8400 ", 7, FieldStatus::kOk, "8400"},
      {"leading zeros are digits", "0001234", 7, FieldStatus::kOk, "0001234"},
      {"one digit too many", "00012345", 7, FieldStatus::kTooLong, ""},
      {"a letter", "84O0", 7, FieldStatus::kInvalid, ""},
      {"a sign", "-8400", 7, FieldStatus::kInvalid, ""},
      {"empty", "  ", 7, FieldStatus::kMissing, ""},
  };
  for (const Case& c : digits) {
    std::string out, why;
    EXPECT_EQ(ReadDigits(LineOf(c.field), 1, c.width, &out, &why), c.status) << c.name;
    EXPECT_EQ(out, c.value) << c.name;
    EXPECT_EQ(why.empty(), c.status == FieldStatus::kOk) << c.name;
  }

  struct NumberCase {
    const char* name;
    const char* field;
    long long min, max;
    FieldStatus status;
    long long value;
  };
  // The min and max bounds decide kTooLong: 256 is over 255, -2 under -1. A 30-digit value is also
  // kTooLong rather than overflowing, while 30 characters of leading zeros still read as 42. A
  // minus where min is 0 is kInvalid. out stays 0 on every failure.
  const NumberCase numbers[] = {
      {"in range", "128", 0, 255, FieldStatus::kOk, 128},
      {"negative allowed", "-1", -1, 0, FieldStatus::kOk, -1},
      {"above the field", "256", 0, 255, FieldStatus::kTooLong, 0},
      {"below the field", "-2", -1, 0, FieldStatus::kTooLong, 0},
      {"more digits than any number", "123456789012345678901234567890", 0, 255, FieldStatus::kTooLong, 0},
      {"many leading zeros", "000000000000000000000000000042", 0, 255, FieldStatus::kOk, 42},
      {"sign where none is allowed", "-1", 0, 255, FieldStatus::kInvalid, 0},
      {"decimal comma", "1,5", 0, 255, FieldStatus::kInvalid, 0},
      {"empty", "", 0, 255, FieldStatus::kMissing, 0},
  };
  for (const NumberCase& c : numbers) {
    long long out = 0;
    std::string why;
    EXPECT_EQ(ReadNumber(LineOf(c.field), 1, c.min, c.max, &out, &why), c.status) << c.name;
    EXPECT_EQ(out, c.value) << c.name;
  }

  struct AmountCase {
    const char* name;
    const char* field;
    FieldStatus status;
    const char* value;
  };
  // German notation becomes the fixed amount text: " 1.234,56 " gives "000001234,56", and "-116"
  // gives "000000116-00" with the minus in place of the decimal comma. Ten integer digits exceed
  // kAmountWidth; a decimal point or a third decimal is invalid.
  const AmountCase amounts[] = {
      {"German amount", " 1.234,56 ", FieldStatus::kOk, "000001234,56"},
      {"credit note", "-116", FieldStatus::kOk, "000000116-00"},
      {"ten digits do not fit", "1234567890,00", FieldStatus::kTooLong, ""},
      {"decimal point", "116.00", FieldStatus::kInvalid, ""},
      {"three decimals", "12,345", FieldStatus::kInvalid, ""},
      {"empty", "", FieldStatus::kMissing, ""},
  };
  for (const AmountCase& c : amounts) {
    AmountText out = "";
    std::string why;
    EXPECT_EQ(ReadAmount(LineOf(c.field), 1, kAmountWidth, true, out, &why), c.status) << c.name;
    // The amount is compared only on success; otherwise the test only requires that a reason was
    // given.
    if (c.status == FieldStatus::kOk) EXPECT_STREQ(out, c.value) << c.name;
    else EXPECT_NE(why, "") << c.name;
  }

  bool cut = false;
  // Leading and trailing blanks are trimmed before cutting to the width, and cut reports that text
  // was lost: "Miete März" at width 5 gives "Miete".
  EXPECT_EQ(ReadText(LineOf("  Miete M\xE4rz  "), 1, 5, &cut), "Miete");
  EXPECT_TRUE(cut);
  EXPECT_EQ(ReadText(LineOf("Miete M\xE4rz"), 1, 6, &cut), "Miete");  // no blank left at the cut
  EXPECT_EQ(ReadText(LineOf("Miete M\xE4rz"), 1, 26, &cut), "Miete M\xE4rz");
  // At width 26 the whole text fits, so cut comes back false.
  EXPECT_FALSE(cut);
  EXPECT_EQ(ReadText(LineOf("a;b"), 5, 26), "");  // fewer fields: missing
}

}  // namespace
