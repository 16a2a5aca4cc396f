/*
 * Turns the fields of one import line into a SachkontoLine, PersonLine, CostCentreLine or
 * PostingLine, returning 0 or a message number. The small helpers turn the FieldStatus results of
 * ReadDigits, ReadAmount and ReadNumber into the message that fits each field. Account and
 * cost-centre numbers are right-aligned to seven places. Each Read…Line function resets its output
 * first, so a refused line leaves no values from an earlier line. DocumentNumberOf is separate: it
 * works on the raw line, before any field is read, so that lines can be grouped into one booking.
 */
#include "interchange/datimp_lines.h"

#include <cctype>
#include <cstring>

#include "core/message_numbers.h"

namespace talvera::interchange {
namespace {

constexpr int kAccountWidth = 7;
constexpr int kAmountWidth = 12;
constexpr int kRateWidth = 5;
constexpr int kDocumentNumberWidth = 8;
constexpr std::size_t kDateWidth = 16;

// The order must match ImportKind, because ImportKindName indexes this table by the enum value and
// ImportKindOfName casts the index back to the enum.
const char* const kKindNames[] = {"sachkonten", "buchungen", "kreditoren", "debitoren", "stapel", "kostenstellen"};

// Pads on the left with blanks, so "4711" at width 7 becomes "   4711". Text that is already the
// width or longer comes back unchanged.
std::string RightAligned(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width) ? text
                                                         : std::string(width - text.size(), ' ') + text;
}

// A required account number of digits: missing, not digits, too long.
int ReadAccountNumber(const TextLine& line, int index, std::string& out, int missing, int notDigits,
                      int tooLong) {
  std::string digits;
  // All four statuses are handled. The return after the switch only catches a value outside the
  // enum.
  switch (ReadDigits(line, index, kAccountWidth, &digits, nullptr)) {
    case FieldStatus::kOk: out = RightAligned(digits, kAccountWidth); return 0;
    case FieldStatus::kMissing: return missing;
    case FieldStatus::kInvalid: return notDigits;
    case FieldStatus::kTooLong: return tooLong;
  }
  return notDigits;
}

// An optional amount or rate: empty when not given, 0 when read, `wrong`
// when it is no amount or does not fit.
int ReadOptionalAmount(const TextLine& line, int index, int width, bool sign, std::string& out, int wrong) {
  // The buffer holds the widest amount (12) plus its terminator. A rate passes width 5 into the
  // same buffer.
  char amount[kAmountWidth + 1] = "";
  switch (ReadAmount(line, index, width, sign, amount, nullptr)) {
    case FieldStatus::kOk: out = amount; return 0;
    // An absent optional value is a success with empty text, not an error.
    case FieldStatus::kMissing: out.clear(); return 0;
    default: return wrong;
  }
}

int ReadRequiredAmount(const TextLine& line, int index, std::string& out, int missing, int wrong) {
  // The emptiness check must come first, because ReadOptionalAmount accepts a missing field and
  // would let a required amount through as empty.
  if (FieldText(line, index).empty()) return missing;
  return ReadOptionalAmount(line, index, kAmountWidth, true, out, wrong);
}

// An optional whole number of a record field; empty counts as 0.
int ReadOptionalNumber(const TextLine& line, int index, long long min, long long max, int& out) {
  long long value = 0;
  switch (ReadNumber(line, index, min, max, &value, nullptr)) {
    case FieldStatus::kOk: out = static_cast<int>(value); return 0;
    case FieldStatus::kMissing: out = 0; return 0;
    // A field that is not a number and a number outside min..max give the same message.
    default: return msg::kImportNumberDoesNotFit;
  }
}

// Only the exact text "1" counts as set. Any other text, including an empty field, is false.
bool IsOne(const TextLine& line, int index) { return FieldText(line, index) == "1"; }

// The rate classes of the account dialog (2, 4, 8, 16, 128, and 1 for tax
// owed by the recipient under § 13b UStG), each also with 32 for input tax.
bool ValidTaxKey(long long key) {
  if (key == 0) return true;
  // Bit 32 is removed before the class is compared. For example, 34 gives 2 and 36 gives 4, both
  // accepted, while 32 alone gives 0 and 3 gives 3, both refused.
  long long rateClass = key & ~32LL;
  return rateClass == 1 || rateClass == 2 || rateClass == 4 || rateClass == 8 || rateClass == 16 ||
         rateClass == 128;
}

// Maps the file's codes 1, 2 and 4 to the classes 2, 4 and 8. Any other text, including an empty
// field, gives 0 without refusing the line.
int AccountClassOfCode(std::string_view code) {
  if (code == "1") return 2;
  if (code == "2") return 4;
  if (code == "4") return 8;
  return 0;
}

// The name, short code and number every master-data line starts with.
int ReadHead(const TextLine& line, std::string& number, std::string& shortCode, std::string& name, int nameWidth) {
  if (int error = ReadAccountNumber(line, 0, number, msg::kImportNoAccountNumber, msg::kImportAccountNotDigits,
                                    msg::kImportAccountTooLong))
    return error;
  shortCode = ReadText(line, 1, 8);
  if (shortCode.empty()) return msg::kImportNoShortCode;
  name = ReadText(line, 2, nameWidth);
  if (name.empty()) return msg::kImportNoAccountName;
  return 0;
}

int ReadCostCentreField(const TextLine& line, int index, std::string& out) {
  // The field is read up to 100 characters, so an over-long number is refused instead of being cut
  // to seven and naming another cost centre.
  std::string text = ReadText(line, index, 100);
  if (text.size() > static_cast<std::size_t>(kAccountWidth)) return msg::kImportCostCentreNotAllowed;
  out = text.empty() ? text : RightAligned(text, kAccountWidth);
  return 0;
}

}  // namespace

const char* ImportKindName(ImportKind kind) { return kKindNames[static_cast<int>(kind)]; }

bool ImportKindOfName(const std::string& name, ImportKind& kind) {
  // Six is the number of entries in kKindNames. The comparison is case-sensitive.
  for (int i = 0; i < 6; ++i)
    if (name == kKindNames[i]) {
      kind = static_cast<ImportKind>(i);
      return true;
    }
  return false;
}

int ReadSachkontoLine(const TextLine& line, SachkontoLine& out) {
  out = {};
  if (int error = ReadHead(line, out.number, out.shortCode, out.name, 25)) return error;
  out.openingDate = ReadText(line, 3, kDateWidth);
  out.accountClass = AccountClassOfCode(FieldText(line, 4));
  long long key = 0;
  // A tax key must be present and within 0..255. It must then also pass ValidTaxKey.
  switch (ReadNumber(line, 5, 0, 255, &key, nullptr)) {
    case FieldStatus::kOk: break;
    case FieldStatus::kMissing: return msg::kImportNoTaxKey;
    default: return msg::kImportTaxKeyNotAllowed;
  }
  if (!ValidTaxKey(key)) return msg::kImportTaxKeyNotAllowed;
  out.taxKey = static_cast<int>(key);
  if (int error = ReadOptionalAmount(line, 6, kRateWidth, false, out.rate, msg::kImportBadRate)) return error;
  out.revenue = IsOne(line, 7);
  out.fixedAsset = IsOne(line, 8);
  long long ustva = 0;
  // A UStVA key that is missing, not a number or outside 21..99 becomes 0. The line is not refused
  // for it.
  bool kept = ReadNumber(line, 9, 21, 99, &ustva, nullptr) == FieldStatus::kOk;
  out.ustvaKey = kept ? static_cast<int>(ustva) : 0;
  return 0;
}

int ReadPersonLine(const TextLine& line, PersonLine& out) {
  out = {};
  if (int error = ReadHead(line, out.number, out.shortCode, out.name, 25)) return error;
  out.extra = ReadText(line, 3, 25);
  out.street = ReadText(line, 4, 30);
  out.postalCode = ReadText(line, 5, 6);
  out.town = ReadText(line, 6, 30);
  out.country = ReadText(line, 7, 3);
  out.openingDate = ReadText(line, 8, kDateWidth);
  std::string digits;
  // The counter account is kept only when it is all digits and fits in seven places. Otherwise it
  // stays empty, and the line is still accepted.
  if (ReadDigits(line, 9, kAccountWidth, &digits, nullptr) == FieldStatus::kOk)
    out.counterAccount = RightAligned(digits, kAccountWidth);
  out.bankName = ReadText(line, 10, 27);
  // The bank code is kept only when it has exactly eight digits.
  if (ReadDigits(line, 11, 8, &digits, nullptr) == FieldStatus::kOk && digits.size() == 8) out.bankCode = digits;
  out.bankAccount = ReadText(line, 12, 10);
  if (int error = ReadOptionalNumber(line, 13, 0, 32767, out.discountDays)) return error;
  if (int error = ReadOptionalNumber(line, 14, 0, 32767, out.paymentDays)) return error;
  // A wrong discount percent leaves the field empty.
  if (ReadOptionalAmount(line, 15, kRateWidth, false, out.discountPercent, 1) != 0) out.discountPercent.clear();
  // The dunning key range is -1..0, so any other number refuses the line.
  if (int error = ReadOptionalNumber(line, 16, -1, 0, out.dunningKey)) return error;
  out.vatId = ReadText(line, 17, 15);
  out.currency = ReadText(line, 18, 4);
  out.contractProcessing = IsOne(line, 19);
  return 0;
}

int ReadCostCentreLine(const TextLine& line, CostCentreLine& out) {
  out = {};
  std::string number = ReadText(line, 0, 100);
  if (number.empty()) return msg::kImportNoCostCentreNumber;
  if (number.size() > static_cast<std::size_t>(kAccountWidth)) return msg::kImportCostCentreTooLong;
  out.number = RightAligned(number, kAccountWidth);
  out.shortCode = ReadText(line, 1, 8);
  if (out.shortCode.empty()) return msg::kImportNoShortCode;
  out.name = ReadText(line, 2, 30);
  if (out.name.empty()) return msg::kImportNoAccountName;
  return 0;
}

int ReadPostingLine(const TextLine& line, bool batch, PostingLine& out) {
  out = {};
  std::string_view kind = FieldText(line, 0);
  // The kind must be a single character, compared in upper case. An empty or longer field gives
  // '\0'.
  char k = kind.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0]))) : '\0';
  // The k != '\0' test is needed because strchr finds the string's own terminator when it searches
  // for '\0'.
  bool allowed = batch ? (k == 'L' || k == 'I') : std::strchr("LIUAE", k) != nullptr && k != '\0';
  if (!allowed) return msg::kImportKindNotAllowed;
  out.kind = k;
  std::string_view date = FieldText(line, 1);
  // Only the presence and length of the date are checked here.
  if (date.empty() || date.size() > kDateWidth) return msg::kImportBadDocumentDate;
  out.date = date;
  std::string_view number = FieldText(line, 2);
  // An empty document number is accepted.
  if (number.size() > static_cast<std::size_t>(kDocumentNumberWidth)) return msg::kImportDocumentNumberTooLong;
  out.documentNumber = number;
  // A debit account that is not all digits and one that is too long both give the "unknown"
  // message.
  if (int error = ReadAccountNumber(line, 3, out.debit, msg::kImportNoDebitAccount, msg::kImportDebitAccountUnknown,
                                    msg::kImportDebitAccountUnknown))
    return error;
  if (int error = ReadAccountNumber(line, 4, out.credit, msg::kImportNoCreditAccount,
                                    msg::kImportCreditAccountUnknown, msg::kImportCreditAccountUnknown))
    return error;
  out.text = ReadText(line, 5, 35);
  if (int error = ReadRequiredAmount(line, 6, out.gross, msg::kImportNoGross, msg::kImportBadGross)) return error;
  if (int error = ReadOptionalAmount(line, 7, kRateWidth, false, out.rate, msg::kImportBadRate)) return error;
  if (int error = ReadOptionalAmount(line, 8, kAmountWidth, true, out.tax, msg::kImportBadTax)) return error;
  if (k == 'I') {
    if (int error = ReadRequiredAmount(line, 9, out.cashTurnover, msg::kImportNoCashTurnover,
                                       msg::kImportBadCashTurnover))
      return error;
    long long code = 0;
    switch (ReadNumber(line, 10, 0, 255, &code, nullptr)) {
      case FieldStatus::kOk: break;
      case FieldStatus::kMissing: return msg::kImportNoCashTaxCode;
      default: return msg::kImportCashTaxCodeNotAllowed;
    }
    // Bit 64 is removed before the class is compared. For example, 68 gives 4 and is accepted,
    // while 8 and 0 are refused.
    long long rateClass = code & ~64LL;
    if (rateClass != 4 && rateClass != 2 && rateClass != 16 && rateClass != 128)
      return msg::kImportCashTaxCodeNotAllowed;
    out.cashTaxCode = static_cast<int>(code);
    return 0;
  }
  if (int error = ReadCostCentreField(line, 9, out.costCentre1)) return error;
  if (int error = ReadCostCentreField(line, 10, out.costCentre2)) return error;
  std::string_view distribution = FieldText(line, 11);
  out.variable = distribution == "V" || distribution == "v";
  out.currency = ReadText(line, 12, 4);
  // An own-currency amount is required only when a currency is given. The message is then chosen
  // from whether field 13 is empty.
  if (!out.currency.empty() &&
      ReadRequiredAmount(line, 13, out.ownAmount, msg::kImportNoOwnCurrencyAmount,
                         msg::kImportBadOwnCurrencyAmount) != 0)
    return FieldText(line, 13).empty() ? msg::kImportNoOwnCurrencyAmount : msg::kImportBadOwnCurrencyAmount;
  return 0;
}

std::string DocumentNumberOf(std::string_view line, unsigned char separator) {
  std::size_t start = 0;
  // Steps over two separators to reach the third field. For "A;B; 17 ;C" the result is "17", and a
  // line with fewer than two separators gives an empty result.
  for (int field = 0; field < 2; ++field) {
    std::size_t next = line.find(static_cast<char>(separator), start);
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  std::size_t end = line.find(static_cast<char>(separator), start);
  // When the number is the last field, it runs to the end of the line.
  std::string_view number = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
  // A trailing '\r' is also removed, for when the number is the last field of a line that ends
  // with CRLF.
  while (!number.empty() && (number.back() == ' ' || number.back() == '\t' || number.back() == '\r'))
    number.remove_suffix(1);
  return std::string(number);
}


}  // namespace talvera::interchange
