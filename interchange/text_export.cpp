/*
 * Builds the lines of a delimited text export field by field, writing each finished line through a
 * SafeFileWriter, and turns amount texts, period dates and right-aligned numbers into the forms
 * the file holds.
 */
#include "interchange/text_export.h"

#include <cstdlib>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/period_date.h"

namespace talvera::interchange {

TextExportWriter::TextExportWriter(const std::string& path, const TextExportOptions& options)
    : options_(options), writer_(path, options.replace ? OwnFileRule::Ours() : OwnFileRule::NewOnly()) {}

void TextExportWriter::Field(std::string_view cp1252) {
  std::string text(cp1252);
  if (options_.separator == ';')
    for (char& c : text)
      if (c == ';') c = ',';
  if (options_.codePage != CodePage::kWindows1252) text = ConvertText(text, CodePage::kWindows1252, options_.codePage);
  line_ += text;
  // The separator follows every field, the last one too: fields "A;B" and "C" give "A,B;C;" before
  // the CR LF.
  line_ += static_cast<char>(options_.separator);
  if (options_.blankAfterSeparator) line_ += ' ';
}

void TextExportWriter::Utf8Field(std::string_view utf8) { Field(Utf8ToCp1252(utf8)); }

bool TextExportWriter::EndLine() {
  line_ += "\r\n";
  // Once a write fails, ok_ stays false and the && skips every later write.
  ok_ = ok_ && writer_.Write(line_);
  line_.clear();
  return ok_;
}

std::string AmountForFile(const char* amount) {
  long long cents = 0;
  if (!AmountToCents(amount, &cents)) return {};
  bool negative = cents < 0;
  // Negating through unsigned keeps the smallest long long in range; -123456 cents gives
  // "-1234,56" and 7 cents gives "0,07".
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents) : cents;
  std::string text = std::to_string(magnitude / 100) + ",";
  unsigned rest = static_cast<unsigned>(magnitude % 100);
  text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  return negative ? "-" + text : text;
}

std::string DateForFile(const char* date) {
  char out[16] = "";
  if (!date || !*date) return {};
  FormatDate(date, out, true);
  return out;
}

std::string WithoutLeadingBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace talvera::interchange
