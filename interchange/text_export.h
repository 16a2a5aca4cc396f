// Lines of a text export: every field followed by the separator (and a
// blank after it when asked), the line ended by CR LF, in the chosen
// character set. With ";" as separator a ";" inside a text becomes ",", so
// that the file reads back with the same fields. The file is written under
// a temporary name and put in place when whole (core/safe_file.h).
#pragma once

#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/safe_file.h"

namespace talvera::interchange {

struct TextExportOptions {
  unsigned char separator = ';';
  CodePage codePage = CodePage::kWindows1252;
  bool blankAfterSeparator = false;
  // The target may be replaced (the user chose it knowing it is there).
  bool replace = false;
};

class TextExportWriter {
 public:
  TextExportWriter(const std::string& path, const TextExportOptions& options);
  bool Open() { return writer_.Open(); }
  // A field of Windows-1252 text (a record's bytes).
  void Field(std::string_view cp1252);
  // A field of UTF-8 text.
  void Utf8Field(std::string_view utf8);
  bool EndLine();
  bool Commit() { return ok_ && writer_.Commit(); }

 private:
  TextExportOptions options_;
  SafeFileWriter writer_;
  std::string line_;
  bool ok_ = true;
};

// An amount text (12) as the import reads it back: "-1234,56", "0,00".
std::string AmountForFile(const char* amount);
// A period date (DDPPYY) as DD.MM.YYYY; empty for none.
std::string DateForFile(const char* date);
// The blanks in front of a right-aligned number removed.
std::string WithoutLeadingBlanks(std::string_view text);

}  // namespace talvera::interchange
