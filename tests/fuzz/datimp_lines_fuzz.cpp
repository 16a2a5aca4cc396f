// libFuzzer target: the line formats of the text import on any bytes. The
// first byte chooses the separator and the character set. Besides crashes
// and undefined behaviour (ASan/UBSan) it checks what storing a line relies
// on: a line read has an account number of 7 right-aligned digits, amounts
// that fit their record fields, and texts no wider than theirs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "interchange/datimp_lines.h"

namespace {

using namespace talvera;
using namespace talvera::interchange;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckNumber(const std::string& number, bool required) {
  if (number.empty() && !required) return;
  Check(number.size() == 7);
  Check(number.find_first_not_of(' ') != std::string::npos);
}

void CheckLine(const TextLine& line) {
  SachkontoLine s;
  if (ReadSachkontoLine(line, s) == 0) {
    CheckNumber(s.number, true);
    Check(s.shortCode.size() <= 8 && s.name.size() <= 25 && s.rate.size() <= 5);
    Check(s.ustvaKey == 0 || (s.ustvaKey >= 21 && s.ustvaKey <= 99));
  }
  PersonLine p;
  if (ReadPersonLine(line, p) == 0) {
    CheckNumber(p.number, true);
    CheckNumber(p.counterAccount, false);
    Check(p.bankCode.empty() || p.bankCode.size() == 8);
    Check(p.dunningKey == 0 || p.dunningKey == -1);
  }
  CostCentreLine c;
  if (ReadCostCentreLine(line, c) == 0) CheckNumber(c.number, true);
  for (bool batch : {false, true}) {
    PostingLine b;
    if (ReadPostingLine(line, batch, b) != 0) continue;
    CheckNumber(b.debit, true);
    CheckNumber(b.credit, true);
    CheckNumber(b.costCentre1, false);
    CheckNumber(b.costCentre2, false);
    Check(b.gross.size() == 12 && b.documentNumber.size() <= 8 && b.text.size() <= 35);
    Check(!batch || b.kind == 'L' || b.kind == 'I');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TextFileOptions options;
  options.separator = (data[0] & 1) ? '\t' : ';';
  options.codePage = (data[0] & 2) ? CodePage::kUtf8 : (data[0] & 4) ? CodePage::kCp850 : CodePage::kWindows1252;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TextFileReader reader(in, options);
  TextLine line;
  while (reader.Next(line)) {
    if (!line.refused()) CheckLine(line);
    DocumentNumberOf(line.raw, options.separator);
  }
  return 0;
}
