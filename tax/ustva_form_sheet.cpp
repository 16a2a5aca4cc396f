/*
 * Lays out a computed VAT return as a printable sheet in a FormBuffer: LayOutUstvaFormSheet writes
 * the header from a filled form record and the column heads, then Sheet::Rows walks the form's
 * rows downward from kRowStart, breaking pages past kPageEnd. Texts come from numbered messages
 * with one %s argument and are converted to cp1252 before entering the buffer. The tax-number code
 * line and the master-data completeness test are built here too.
 */
#include "tax/ustva_form_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/message.h"
#include "tax/ustva_form_record.h"
#include "tax/ustva_list.h"
#include "tax/ustva_outputs.h"

namespace talvera {
namespace {

// Positions in tenths of a millimetre; every row of the form fits one page.
constexpr int kLeft = 200;
constexpr int kRight = 1100;
constexpr int kLineNumberEnd = 270;
constexpr int kTextLeft = 310;
constexpr int kHeadRow = 700;
constexpr int kRowStart = 750;
// A drawn row advances 33 units (3.3 mm); an empty row only kEmptyStep.
constexpr int kRowStep = 33;
constexpr int kEmptyStep = 12;
// A row starting below this line moves to a new page, which begins at kLeft.
constexpr int kPageEnd = 2800;
constexpr int kTextChars = 40;       // beside a base
constexpr int kLongTextChars = 62;   // rows with a tax only
// Index 0 is the base column, 1 the tax column: x of the Kz number and right edge of the amount.
constexpr int kCellKz[2] = {1060, 1520};
constexpr int kCellAmountEnd[2] = {1480, 1900};
// The Land whose code line has the tax office's own marks (Nordrhein-Westfalen).
constexpr int kOwnCodeLineState = 10;
constexpr std::size_t kCodeLineChars = 34;  // the record's field less its ending zero

enum SheetText : int {
  kTextTitle = 6290,
  kTextForm = 6293,
  kTextSheetLine = 6250,
  kTextSheetBase = 6251,
  kTextSheetTax = 6252,
  kTextCorrected = 6253,
  kTextTaxNumber = 6254,
};

// Only the first %s is replaced; an unknown message number gives an empty text, which Put then
// skips.
std::string Text(int number, const std::string& argument = "") {
  std::string text = MessageText(number).value_or("");
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

std::string Amount(long long cents) {
  AmountDisplayText display = {};
  // An amount the formatter rejects is shown as a single asterisk.
  if (!AmountFromCents(display, cents)) return "*";
  AmountFormat(display);
  return display;
}

class Sheet {
 public:
  Sheet(const UstvaReturn& r, FormBuffer& b) : r_(r), b_(b) {}

  void Put(int x, int y, const std::string& utf8, unsigned flags = 0) {
    if (!utf8.empty()) b_.AddText(x, y, Utf8ToCp1252(utf8), flags | kFormProportional);
  }

  void Rows() {
    const UstvaForm& f = *r_.form;
    for (const UstvaRow& row : f.rows) {
      if (row.kind == UstvaRow::kEmpty) {
        // Empty rows add a gap without a page check, so the check happens at the next drawn row.
        y_ += kEmptyStep;
        continue;
      }
      if (y_ > kPageEnd) {
        b_.AddPageBreak();
        y_ = kLeft;
      }
      if (row.kind == UstvaRow::kHeading) {
        Put(kLeft, y_, Text(row.text));
      } else if (row.kind == UstvaRow::kResult) {
        LineNumber(row);
        // A negative result uses the row's refund text instead of its normal text.
        Put(kTextLeft, y_, Text(r_.result < 0 ? row.refundText : row.text));
        Cell(1, row.resultKz, r_.result);
      } else {
        LineNumber(row);
        std::string text = Text(row.text, RateText(row));
        // Rows whose first cell is empty have room for 62 characters, the others 40.
        Put(kTextLeft, y_, Utf8Prefix(text, row.cells[0].Empty() ? kLongTextChars : kTextChars));
        for (int c = 0; c < 2; ++c) {
          const UstvaCell& cell = row.cells[c];
          // A text cell shows its text where the Kz number would go; otherwise a cell with a term
          // shows the term's value.
          if (cell.text) Put(kCellKz[c], y_, Text(cell.text));
          else if (!cell.term.empty()) Cell(c, cell.shownKz, r_.Term(cell.term));
        }
      }
      y_ += kRowStep;
    }
  }

 private:
  void LineNumber(const UstvaRow& row) {
    if (row.formLine) Put(kLineNumberEnd, y_, std::to_string(row.formLine), kFormRightAligned);
  }
  // At most `chars` characters, never cutting one in two.
  static std::string Utf8Prefix(const std::string& s, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < chars) {
      ++i;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
      ++n;
    }
    return s.substr(0, i);
  }
  void Cell(int c, int kz, long long cents) {
    if (kz) Put(kCellKz[c], y_, std::to_string(kz));
    Put(kCellAmountEnd[c], y_, Amount(cents), kFormRightAligned);
  }
  // "7,00", not the table's "07,00".
  static std::string Shown(std::string rate) {
    // Only a leading zero followed by a digit goes: "07,00" becomes "7,00", "0,50" stays.
    if (rate.size() > 1 && rate[0] == '0' && std::isdigit(static_cast<unsigned char>(rate[1]))) rate.erase(0, 1);
    return rate;
  }
  std::string RateText(const UstvaRow& row) const { return Shown(TableRate(row)); }
  std::string TableRate(const UstvaRow& row) const {
    // For R and E the rate comes from the first numerically named term: its line's nominal rate
    // for the period's end year, else the rate the computation used, else the marker itself.
    if (row.rate != "R" && row.rate != "E") return row.rate;
    for (const UstvaCell& c : row.cells) {
      if (c.term.empty() || !std::isdigit(static_cast<unsigned char>(c.term[0]))) continue;
      int kz = std::atoi(c.term.c_str());
      const UstvaLine* line = r_.form->Line(kz);
      std::string nominal = line ? line->NominalRate(r_.period.endYear) : "";
      if (!nominal.empty()) return nominal;
      auto used = r_.ratesUsed.find(kz);
      if (used != r_.ratesUsed.end()) return used->second;
    }
    return row.rate;
  }

  const UstvaReturn& r_;
  FormBuffer& b_;
  int y_ = kRowStart;
};

}  // namespace

bool UstvaMasterDataComplete(const CompanyMaster& m) { return UstvaMissingMasterData(m, false, true).empty(); }

std::string UstvaTaxNumberCodeLine(const CompanyMaster& m, const UstvaPeriod& p) {
  // No Land entered gives no code line.
  if (m.federalState == 0) return "";
  const bool ownMarks = m.federalState == kOwnCodeLineState;
  std::string number = m.taxNumber;
  std::replace(number.begin(), number.end(), '/', ' ');
  char code[16];
  // Choices 1 to 12 give their own two-digit number (3 gives "03"); choices below kUstvaYear count
  // from 41 at kUstvaFirstQuarter; any other choice gives "19".
  if (p.choice >= 1 && p.choice <= 12)
    std::snprintf(code, sizeof code, "%02d", p.choice);
  else if (p.choice < kUstvaYear)
    std::snprintf(code, sizeof code, "%02d", 41 + p.choice - kUstvaFirstQuarter);
  else
    std::strcpy(code, "19");
  char year[16];
  std::snprintf(year, sizeof year, "%02d", p.calendarYear % 100);
  // The fixed parts take 19 characters, so a 13-character tax number yields 32 and stays whole.
  std::string line = std::string("    ") + (ownMarks ? "  " : "11") + " " + number + " " +
                     (ownMarks ? "21" : "  ") + "57" + (ownMarks ? "11" : "  ") + " " + year + code;
  // A tax number longer than the form's field is cut with the line, never
  // written past it.
  if (line.size() > kCodeLineChars) line.resize(kCodeLineChars);
  return line;
}

void LayOutUstvaFormSheet(const UstvaReturn& ret, const CompanyMaster& m, FormBuffer& buffer) {
  buffer.Clear();
  buffer.SetPitch(0);
  // The buffer is cleared even without a form, leaving an empty sheet.
  if (!ret.form) return;
  UstvaFormRecord record;
  FillUstvaFormRecord(ret, m, record);
  using namespace ustva_record;
  Sheet sheet(ret, buffer);
  int y = kLeft;
  for (UstvaFormField f : {kTaxOffice, kTaxOfficeStreet, kTaxOfficeTown}) {
    sheet.Put(kLeft, y, UstvaFormText(record, f));
    y += 42;
  }
  sheet.Put(kRight, kLeft, Text(kTextTaxNumber) + " " + m.taxNumber);
  sheet.Put(kRight, kLeft + 42, UstvaFormText(record, kCodeLine));
  y = 360;
  for (UstvaFormField f : {kCompany, kCompanyExtra, kStreet, kTown, kPhone}) {
    sheet.Put(kLeft, y, UstvaFormText(record, f));
    y += 42;
  }
  sheet.Put(kLeft, 590, Text(kTextTitle) + " " + UstvaFormText(record, kPeriodText));
  sheet.Put(kLeft, 632, Text(kTextForm, ret.form->name));
  // The corrected mark carries the form's own Kz for a corrected return.
  if (ret.corrected) sheet.Put(kRight, 590, Text(kTextCorrected, std::to_string(ret.form->correctedKz)));
  sheet.Put(kLineNumberEnd, kHeadRow, Text(kTextSheetLine), kFormRightAligned);
  for (int kz : kCellKz) sheet.Put(kz, kHeadRow, "Kz");
  sheet.Put(kCellAmountEnd[0], kHeadRow, Text(kTextSheetBase), kFormRightAligned);
  sheet.Put(kCellAmountEnd[1], kHeadRow, Text(kTextSheetTax), kFormRightAligned);
  sheet.Rows();
}

}  // namespace talvera
