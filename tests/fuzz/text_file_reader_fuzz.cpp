// libFuzzer target: the text file reader, its field readers and the code
// page conversions on any bytes. The first two bytes choose the code page,
// the separator and the maximum line length. Besides crashes and undefined
// behaviour (ASan/UBSan) it checks what the import relies on: line numbers
// rise, a line read is never longer than allowed and holds no control
// character, a field reader's result fits its field, and a DOS or Windows
// text goes to UTF-8 and back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/code_pages.h"
#include "core/cp1252.h"
#include "interchange/text_file_reader.h"

namespace {

using namespace talvera;
using namespace talvera::interchange;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrip(const std::string& bytes, CodePage page) {
  int lost = 0;
  std::string utf8 = ConvertText(bytes, page, CodePage::kUtf8, &lost);
  Check(lost == 0);
  Check(ConvertText(utf8, CodePage::kUtf8, page, &lost) == bytes && lost == 0);
}

void CheckFields(const TextLine& line) {
  for (int i = 0; i < static_cast<int>(line.fields.size()); ++i) {
    for (char c : line.fields[i]) {
      unsigned char b = static_cast<unsigned char>(c);
      Check(b >= 0x20 && b != 0x7F);
      if (b >= 0x80 && b < 0xA0) Check(Cp1252CodePoint(b) != b);  // no hole of the code page
    }
    bool cut = false;
    Check(ReadText(line, i, 7, &cut).size() <= 7);
    std::string digits;
    if (ReadDigits(line, i, 7, &digits, nullptr) == FieldStatus::kOk)
      Check(digits.size() <= 7 && !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
    long long number = 0;
    if (ReadNumber(line, i, -1, 255, &number, nullptr) == FieldStatus::kOk) Check(number >= -1 && number <= 255);
    char amount[13];
    if (ReadAmount(line, i, 12, true, amount, nullptr) == FieldStatus::kOk) Check(amount[12] == '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const CodePage pages[] = {CodePage::kWindows1252, CodePage::kUtf8, CodePage::kCp850, CodePage::kCp437};
  TextFileOptions options;
  options.codePage = pages[data[0] & 3];
  options.separator = data[1] ? data[1] : ';';
  options.maxLineLength = (data[0] & 4) ? 240 : 16;
  options.skipSemicolonLines = data[0] & 8;
  options.minLineLength = (data[0] & 16) ? 6 : 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  CheckRoundTrip(bytes, CodePage::kCp850);
  CheckRoundTrip(bytes, CodePage::kCp437);
  CheckRoundTrip(bytes, CodePage::kWindows1252);

  std::istringstream in(bytes);
  TextFileReader reader(in, options);
  TextLine line;
  int last = 0;
  while (reader.Next(line)) {
    Check(line.number > last);
    last = line.number;
    Check(line.refused() == !line.error.empty());
    if (line.refused()) {
      Check(line.fields.empty());
      continue;
    }
    std::size_t characters = line.fields.size() - 1;
    for (const std::string& f : line.fields) characters += f.size();
    Check(characters <= options.maxLineLength);
    CheckFields(line);
  }
  Check(reader.LinesCounted() >= last);
  return 0;
}
