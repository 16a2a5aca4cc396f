#include "interchange/text_file_reader.h"

#include <cstdio>

#include "core/cp1252.h"
#include "core/file_amount.h"

namespace talvera::interchange {
namespace {

constexpr int kEndOfFile = std::char_traits<char>::eof();
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What DOS put after the last line of a text file.
constexpr char kDosEndOfFile = '\x1A';

// Covers the C0 controls, DEL and the C1 range 0x80..0x9F; a tab, or a CR that is not the last
// byte of a line, is caught here too.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

std::string CodePointName(char32_t c) {
  char hex[16];
  // Code points below 0x100 are printed as two hex digits, such as "0x1F"; larger ones are printed
  // with at least four, such as "U+0100".
  std::snprintf(hex, sizeof hex, c < 0x100 ? "0x%02X" : "U+%04X", static_cast<unsigned>(c));
  return hex;
}

std::string ControlName(char32_t c) {
  if (c == '\t') return "einen Tabulator";
  if (c == '\r') return "einen Wagenrücklauf";
  return "das Steuerzeichen " + CodePointName(c);
}

// A field as a message quotes it: the record's Windows-1252 shown in UTF-8.
std::string Shown(std::string_view field) { return "\"" + Cp1252ToUtf8(field) + "\""; }

std::string FieldName(int index) { return "Feld " + std::to_string(index + 1); }

bool IsBlank(char c) { return c == ' '; }

// Wider than any amount field, to tell an amount too large from no amount.
constexpr int kWideAmount = 64;

}  // namespace

TextFileReader::TextFileReader(std::istream& in, const TextFileOptions& options)
    : in_(in.rdbuf()), options_(options) {}

bool TextFileReader::ReadRaw(std::string& raw, bool& cut, bool& ended) {
  raw.clear();
  cut = false;
  ended = false;
  if (!in_) return false;
  int c = in_->sbumpc();
  if (c == kEndOfFile) return false;
  for (; c != kEndOfFile; c = in_->sbumpc()) {
    if (c == '\n') {
      ended = true;
      break;
    }
    // Past kMaxRawBytes the rest of a long line is still read and dropped, so that the next call
    // begins at the next line.
    if (raw.size() < kMaxRawBytes) raw += static_cast<char>(c);
    else cut = true;
  }
  // A CR is removed only before a real LF and only from a whole line; on an unterminated last line
  // it stays in raw.
  if (ended && !cut && !raw.empty() && raw.back() == '\r') raw.pop_back();
  return true;
}

bool TextFileReader::Skipped(const TextLine& line, std::size_t characters) const {
  if (options_.skipSemicolonLines && !line.raw.empty() && line.raw[0] == ';') return true;
  // characters is the decoded length, or the byte count when decoding failed; with minLineLength
  // 5, a line "abc" is skipped without any error.
  if (characters == 0 || characters < options_.minLineLength) return true;
  return line.raw.find_first_not_of(' ') == std::string::npos;
}

void TextFileReader::Split(const std::u32string& text, TextLine& line) const {
  // For a UTF-8 file the separator byte is read as a Windows-1252 character, as TextFileOptions
  // describes.
  CodePage page = options_.codePage == CodePage::kUtf8 ? CodePage::kWindows1252 : options_.codePage;
  const char32_t separator = ByteCodePoint(page, options_.separator);
  // Splitting comes before the checks so that a fault can name its field; n separators give n + 1
  // fields, so a trailing separator leaves an empty last field.
  std::vector<std::u32string> fields(1);
  for (char32_t c : text) {
    if (c == separator) fields.emplace_back();
    else fields.back() += c;
  }
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const std::u32string& field = fields[f];
    for (std::size_t at = 0; at < field.size(); ++at) {
      char32_t c = field[at];
      unsigned char byte;
      if (IsControl(c)) {
        line.fault = LineFault::kControlCharacter;
        line.error = FieldName(static_cast<int>(f)) + " enthält " + ControlName(c) + " an Stelle " +
                     std::to_string(at + 1) + "; erlaubt sind nur druckbare Zeichen.";
      } else if (!CodePointByte(CodePage::kWindows1252, c, &byte)) {
        std::string shown;
        AppendUtf8(shown, c);
        line.fault = LineFault::kUnmappable;
        line.error = FieldName(static_cast<int>(f)) + " enthält an Stelle " + std::to_string(at + 1) +
                     " das Zeichen \"" + shown + "\" (" + CodePointName(c) +
                     "), das der Windows-Zeichensatz nicht kennt.";
      } else {
        continue;
      }
      // The first bad character refuses the whole line: fields already added are dropped, and the
      // rest of the line is not checked.
      line.fields.clear();
      return;
    }
    line.fields.push_back(EncodeText(field, CodePage::kWindows1252));
  }
}

bool TextFileReader::Next(TextLine& line) {
  while (true) {
    // Each pass starts from an empty TextLine, so nothing from a skipped line is left in the one
    // returned.
    line = TextLine{};
    bool ended = false;
    if (!ReadRaw(line.raw, line.rawCut, ended)) return false;
    // The line is counted before the skip test, so skipped lines still count toward the numbers
    // that messages give.
    line.number = ++lineNumber_;
    if (line.number == 1 && line.raw.starts_with(kByteOrderMark)) {
      line.raw.erase(0, kByteOrderMark.size());
      options_.codePage = CodePage::kUtf8;
    }
    // A lone DOS end-of-file byte ends the file only when it is an unterminated last line; with a
    // line end after it, the line goes on to the checks.
    if (!ended && line.raw.size() == 1 && line.raw[0] == kDosEndOfFile) return false;

    std::u32string text;
    std::size_t badAt = 0;
    bool decoded = DecodeText(line.raw, options_.codePage, text, &badAt);
    if (Skipped(line, decoded ? text.size() : line.raw.size())) continue;

    std::size_t length = decoded ? text.size() : line.raw.size();
    // The checks run in a fixed order and a line gets one fault: too long first, then no line end,
    // then not UTF-8, then the character checks in Split.
    if (line.rawCut || length > options_.maxLineLength) {
      line.fault = LineFault::kTooLong;
      line.error = "Die Zeile ist länger als " + std::to_string(options_.maxLineLength) + " Zeichen" +
                   (line.rawCut ? "." : " (sie hat " + std::to_string(length) + ").");
    } else if (!ended) {
      line.fault = LineFault::kNoLineEnd;
      line.error = "Die letzte Zeile der Datei endet ohne Zeilenende: die Datei ist vielleicht "
                   "abgeschnitten. Steht die Zeile vollständig da, schließen Sie sie mit einem "
                   "Zeilenumbruch ab.";
    } else if (!decoded) {
      line.fault = LineFault::kNotUtf8;
      line.error = "Die Zeile ist nicht in UTF-8 geschrieben (Byte " + std::to_string(badAt + 1) + ": " +
                   CodePointName(static_cast<unsigned char>(line.raw[badAt])) + ").";
    } else {
      Split(text, line);
    }
    return true;
  }
}

// Only spaces are trimmed; tabs never reach a field, because Split refuses them.
std::string_view FieldText(const TextLine& line, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= line.fields.size()) return {};
  std::string_view text = line.fields[static_cast<std::size_t>(index)];
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string ReadText(const TextLine& line, int index, int width, bool* cut) {
  std::string_view text = FieldText(line, index);
  // A negative width counts as 0, which gives an empty text and sets *cut for any non-empty field.
  std::size_t room = width < 0 ? 0 : static_cast<std::size_t>(width);
  if (cut) *cut = text.size() > room;
  if (text.size() > room) text = text.substr(0, room);
  // A blank left at the cut would end the record's text in a blank.
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

FieldStatus ReadDigits(const TextLine& line, int index, int width, std::string* out, std::string* why) {
  std::string_view text = FieldText(line, index);
  out->clear();
  if (text.empty()) {
    if (why) *why = FieldName(index) + " ist leer.";
    return FieldStatus::kMissing;
  }
  // Leading zeros stay in out and count toward width: "00123" with width 4 is kTooLong.
  if (text.find_first_not_of("0123456789") != std::string_view::npos) {
    if (why) *why = FieldName(index) + " " + Shown(text) + " darf nur Ziffern enthalten.";
    return FieldStatus::kInvalid;
  }
  if (text.size() > static_cast<std::size_t>(width)) {
    if (why)
      *why = FieldName(index) + " " + Shown(text) + " hat " + std::to_string(text.size()) +
             " Stellen, das Feld fasst nur " + std::to_string(width) + ".";
    return FieldStatus::kTooLong;
  }
  *out = text;
  return FieldStatus::kOk;
}

FieldStatus ReadNumber(const TextLine& line, int index, long long min, long long max, long long* out,
                       std::string* why) {
  std::string_view text = FieldText(line, index);
  if (text.empty()) {
    if (why) *why = FieldName(index) + " ist leer.";
    return FieldStatus::kMissing;
  }
  // A minus is taken as a sign only when min is negative; when min >= 0, "-5" is reported as a
  // number without a sign that is not whole.
  bool negative = text.front() == '-' && min < 0;
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    if (why) *why = FieldName(index) + " " + Shown(text) + " ist keine ganze Zahl" + (min < 0 ? "." : " ohne Vorzeichen.");
    return FieldStatus::kInvalid;
  }
  // Counting stops at 18 digits (leading zeros aside): no overflow, however
  // many digits stand there, and no range a record field has is that wide.
  constexpr long long kLargest = 999'999'999'999'999'999LL;
  long long value = 0;
  bool fits = true;
  for (char c : digits) {
    // This keeps value * 10 + d from passing kLargest: after eighteen 9s value equals kLargest,
    // and any further digit fails the test. Leading zeros keep value at 0, so they never count.
    if (value > (kLargest - (c - '0')) / 10) {
      fits = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (!fits || value < min || value > max) {
    if (why)
      *why = FieldName(index) + " " + Shown(text) + " liegt nicht zwischen " + std::to_string(min) + " und " +
             std::to_string(max) + ".";
    // A value out of range, and one with too many digits, both give kTooLong rather than kInvalid.
    return FieldStatus::kTooLong;
  }
  *out = value;
  return FieldStatus::kOk;
}

FieldStatus ReadAmount(const TextLine& line, int index, int width, bool allowSign, char* out,
                       std::string* why) {
  std::string_view text = FieldText(line, index);
  if (text.empty()) {
    if (why) *why = FieldName(index) + " ist leer.";
    return FieldStatus::kMissing;
  }
  std::string utf8 = Cp1252ToUtf8(text);
  std::string reason;
  if (!ReadFileAmount(utf8, width, allowSign, out, &reason)) {
    if (why) *why = FieldName(index) + ": " + reason;
    // Well written but too large for the field, or no amount at all.
    char wide[kWideAmount + 1];
    // Reading again into a buffer kWideAmount wide tells the cases apart: an amount that parses
    // there only outgrew width (kTooLong), and one that fails even there is kInvalid.
    return ReadFileAmount(utf8, kWideAmount, allowSign, wide, nullptr) ? FieldStatus::kTooLong
                                                                        : FieldStatus::kInvalid;
  }
  return FieldStatus::kOk;
}

}  // namespace talvera::interchange
