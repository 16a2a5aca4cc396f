// Text files that other programs write for us and read from us: one record
// a line, fields divided by a separator. Every import of such a file reads
// it here, so that each one refuses the same faults the same way:
//
//  - a line longer than the maximum is an error of that line, and reading
//    goes on with the next one (it never ends the file early);
//  - a last line without its line end is refused: the file may have been
//    cut while it was written, and its last field with it (25 of 25.000,00);
//  - a byte that is no UTF-8 in a UTF-8 file, a control character in a
//    field, and a character the records (Windows-1252) cannot hold refuse
//    the line instead of being dropped or replaced by a guess;
//  - texts are cut to their field width, but a number that does not fit its
//    field is refused: an 8-digit account number cut to 7 digits would name
//    another account.
//
// Lines are counted from 1, skipped ones included, so that a message names
// the line an editor shows. Fields come in Windows-1252, as the records
// hold them.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_pages.h"

namespace talvera::interchange {

struct TextFileOptions {
  // The file's character set; a UTF-8 byte order mark at the start of the
  // file makes it UTF-8 whatever was chosen.
  CodePage codePage = CodePage::kWindows1252;
  // A byte of the file's code page (TAB 9, ";" 59, any of 1..255); in a
  // UTF-8 file the character that byte is in Windows-1252.
  unsigned char separator = ';';
  // Characters a line may have, its line end not counted.
  std::size_t maxLineLength = 240;
  // Lines with fewer characters are skipped (empty lines and lines of
  // blanks always are).
  std::size_t minLineLength = 1;
  // Lines beginning with ";" are comments (an error file is made of them).
  bool skipSemicolonLines = false;
};

enum class LineFault {
  kNone,
  kTooLong,           // more than maxLineLength characters
  kNoLineEnd,         // the last line of the file has no line end
  kNotUtf8,           // a UTF-8 file holds a byte that is no UTF-8
  kControlCharacter,  // a field holds a control character
  kUnmappable,        // a character Windows-1252 has no place for
};

struct TextLine {
  int number = 0;                   // line in the file, from 1
  std::string raw;                  // the bytes of the file, without the line end
  bool rawCut = false;              // raw keeps only the first kMaxRawBytes of a huge line
  LineFault fault = LineFault::kNone;
  std::string error;                // German, when the line is refused
  std::vector<std::string> fields;  // Windows-1252, as written; none when refused

  bool refused() const { return fault != LineFault::kNone; }
};

// A line beyond this is kept only in part in TextLine::raw; it is refused
// as too long anyway, and the import keeps the whole file elsewhere.
constexpr std::size_t kMaxRawBytes = 1 << 20;

class TextFileReader {
 public:
  TextFileReader(std::istream& in, const TextFileOptions& options);

  // The next line that is not skipped, refused or not; false at the end.
  bool Next(TextLine& line);
  // The lines counted so far, skipped ones included.
  int LinesCounted() const { return lineNumber_; }
  // The character set read: the chosen one, or UTF-8 for a file with a
  // byte order mark.
  CodePage codePage() const { return options_.codePage; }

 private:
  // One line's bytes up to its line end; false at the end of the file.
  bool ReadRaw(std::string& raw, bool& cut, bool& ended);
  bool Skipped(const TextLine& line, std::size_t characters) const;
  void Split(const std::u32string& text, TextLine& line) const;

  std::streambuf* in_;
  TextFileOptions options_;
  int lineNumber_ = 0;
};

// What reading a field found. kTooLong: the value does not fit the field.
enum class FieldStatus { kOk, kMissing, kInvalid, kTooLong };

// Field `index` (from 0) with the blanks around it removed; empty when the
// line has fewer fields. An empty field counts as missing.
std::string_view FieldText(const TextLine& line, int index);

// A text field cut to `width` characters; *cut (when given) says whether
// anything was cut off.
std::string ReadText(const TextLine& line, int index, int width, bool* cut = nullptr);

// A field of digits only, at most `width` of them (account and bank
// numbers: leading zeros are kept, as they are part of the number).
FieldStatus ReadDigits(const TextLine& line, int index, int width, std::string* out, std::string* why);

// A whole number, "-" allowed when min < 0, that must lie in [min, max]
// (the range the record field holds).
FieldStatus ReadNumber(const TextLine& line, int index, long long min, long long max, long long* out,
                       std::string* why);

// An amount in the strict grammar of files into a fixed-width amount text
// of `width` (12 amounts, 5 rates; out holds width + 1 bytes).
FieldStatus ReadAmount(const TextLine& line, int index, int width, bool allowSign, char* out,
                       std::string* why);

}  // namespace talvera::interchange
