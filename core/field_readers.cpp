/*
 * Reads and checks the dialog fields of amounts, dates, years, account numbers and short codes
 * into the program's fixed-width texts. Each reader cuts the field to its maximum length, shows a
 * message on the offending control and returns false on bad input, so a caller only checks the
 * result. The sum and tax helpers build on the amount readers and write their formatted result
 * into a target field.
 */
#include "core/field_readers.h"

#include <cstring>
#include <string>

#include "core/account_lookup.h"
#include "core/amount.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/text_helpers.h"

namespace talvera {
namespace {

// The cut-off keeps every field text short enough for the fixed buffers the readers copy it into.
std::string Limited(const DialogFields& d, int control, std::size_t max) {
  std::string text = d.FieldText(control);
  if (text.size() > max) text.resize(max);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses an amount text of a field; empty gives zero when allowed.
bool ParseAmountText(std::string text, char* out, int width, bool allowSign) {
  // Trailing non-digits ("12,50 EUR") are dropped; a text without any digit is no amount.
  while (!text.empty() && !IsDigit(text.back())) text.pop_back();
  // A text of blanks or letters only is empty by now and is refused as no amount.
  if (text.empty()) return false;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  if (!AmountParse(buf, width, allowSign)) return false;
  // A zero with a minus sign is stored as plain zero: position width-3 is where the sign or the
  // comma sits.
  if (allowSign && AmountIsZero(buf)) buf[width - 3] = ',';
  // `out` must hold width + 1 bytes, the amount and its terminating NUL.
  std::memcpy(out, buf, width + 1);
  return true;
}

// emptyMessage: what an empty field shows.
bool ReadAmount(DialogFields& d, int control, char* out, int width, bool allowSign,
                int emptyMessage = msg::kFieldEmpty) {
  // 14 characters leave room for an amount typed with dots and a sign.
  std::string text = Limited(d, control, 14);
  if (text.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(emptyMessage, control);
    return false;
  }
  if (!ParseAmountText(text, out, width, allowSign)) {
    ShowMessage(width == kRateWidth ? msg::kBadPercentage : msg::kAmountFormat, control);
    return false;
  }
  return true;
}

void ShowAmount(DialogFields& d, int target, const char* amount) {
  AmountDisplayText shown;
  std::memcpy(shown, amount, kAmountWidth + 1);
  AmountFormat(shown);
  d.SetFieldText(target, shown);
}

}  // namespace

bool ReadAmountField(DialogFields& d, int control, char* out, int width) {
  return ReadAmount(d, control, out, width, false);
}

bool ReadSignedAmountField(DialogFields& d, int control, char* out, int width) {
  return ReadAmount(d, control, out, width, true);
}

bool ReadDateField(DialogFields& d, int control, char* out) {
  std::string text = Limited(d, control, 10);
  if (text.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kFieldEmpty, control);
    return false;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  int result = ParseDate(buf);
  if (result != kDateOk) {
    // The message number is taken from ParseDate's result by an offset of five.
    ShowMessage(result + 5, control);
    return false;
  }
  // Only the first seven bytes of the parsed date are kept.
  std::memcpy(out, buf, 7);
  return true;
}

bool ReadYearField(DialogFields& d, int control, char* out, int month) {
  std::string text = Limited(d, control, 4);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (text.empty()) {
    ShowMessage(2, control);
    return false;
  }
  int year = 0;
  for (char c : text) {
    if (!IsDigit(c)) {
      ShowMessage(8, control);
      return false;
    }
    year = year * 10 + (c - '0');
  }
  if (year < 100) {
    // Two digits pick a century: 80 to 99 give 1980 to 1999, 00 to 79 give 2000 to 2079, so "85"
    // is 1985 and "05" is 2005.
    year += year >= 80 ? 1900 : 2000;
  } else if (year < 1980 || year >= 2080) {
    ShowMessage(8, control);
    return false;
  }
  // A month before the mandant's first fiscal month belongs to the fiscal year begun the year
  // before: with start month 7, month 3 of 2024 gives 2023.
  if (month != 0 && month < CurrentMandant().fiscalStartMonth) --year;
  // The year is checked again because the step back can leave the range: month 3 of 1980 with a
  // later fiscal start gives 1979.
  if (year < 1980) {
    ShowMessage(8, control);
    return false;
  }
  // The stored year is the offset from 1980.
  MakePeriodDate(out, 1, 1, year - 1980);
  return true;
}

bool ReadAccountField(DialogFields& d, int control, char* out, AccountKind& kind,
                      int notFoundMessage, bool digitsOnly) {
  std::string text = Limited(d, control, kAccountNoWidth);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kFieldEmpty, control);
    return false;
  }
  if (digitsOnly && !IsDigitsOnly(text.c_str())) {
    ShowMessage(msg::kDigitsOnly, control);
    return false;
  }
  AccountNo number;
  std::snprintf(number, sizeof number, "%s", text.c_str());
  TrimLeft(number);
  // The number is stored right-aligned in the full account width, so "4711" and " 4711" look up
  // the same account.
  PadLeft(number, kAccountNoWidth);
  // A failing lookup returns without a message here; only an account that does not exist shows
  // notFoundMessage, and a notFoundMessage of 0 shows nothing.
  if (!LookUpAccount(number, kind)) return false;
  if (kind == kNoAccount) {
    if (notFoundMessage) ShowMessage(notFoundMessage, control);
    return false;
  }
  std::memcpy(out, number, sizeof number);
  return true;
}

bool ReadShortCodeField(DialogFields& d, int control, char* out, AccountKind& kind,
                        int notFoundMessage) {
  std::string text = Limited(d, control, 11);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    ShowMessage(msg::kFieldEmpty, control);
    return false;
  }
  if (!LookUpShortCode(text.c_str(), kind)) return false;
  if (kind == kNoAccount) {
    if (notFoundMessage) ShowMessage(notFoundMessage, control);
    return false;
  }
  // The short code is written as typed, without its trailing blanks, so `out` needs 12 bytes.
  std::snprintf(out, 12, "%s", text.c_str());
  return true;
}

bool SumAmountFields(DialogFields& d, int a, int b, int c, int target) {
  // The sum starts at a zero amount text, so fields that are all empty give 0,00.
  AmountText sum = "000000000,00";
  for (int control : {a, b, c}) {
    // A control of 0 marks an unused slot, and an empty field counts as zero here instead of being
    // refused.
    if (control == 0) continue;
    AmountText value;
    std::string text = Limited(d, control, 14);
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    if (!ParseAmountText(text, value, kAmountWidth, false)) {
      ShowMessage(msg::kAmountFormat, control);
      return false;
    }
    if (!AmountAddInPlace(sum, value)) {
      ShowMessage(msg::kSumOverflow, control);
      return false;
    }
  }
  ShowAmount(d, target, sum);
  return true;
}

bool SumTwoSignedFields(DialogFields& d, int a, int b, int target) {
  AmountText x, y, sum;
  // Either field failing to read has already shown its message, so nothing more is shown here.
  if (!ReadSignedAmountField(d, a, x, kAmountWidth) || !ReadSignedAmountField(d, b, y, kAmountWidth))
    return false;
  if (!AmountAdd(sum, x, y)) {
    ShowMessage(msg::kSumOverflow, b);
    return false;
  }
  ShowAmount(d, target, sum);
  return true;
}

bool TaxOfFields(DialogFields& d, int amountControl, int rateControl, int target,
                 bool amountIsGross) {
  AmountText amount;
  RateText rate;
  // Here an empty field is a bad amount or rate, not a missing entry.
  if (!ReadAmount(d, amountControl, amount, kAmountWidth, true, msg::kAmountFormat)) return false;
  if (!ReadAmount(d, rateControl, rate, kRateWidth, false, msg::kBadPercentage)) return false;
  // A zero rate means no tax: the target shows 0,00 and is disabled, and any other rate enables it
  // again.
  if (AmountIsZero(rate)) {
    d.SetFieldText(target, "0,00");
    d.EnableField(target, false);
    return true;
  }
  d.EnableField(target, true);
  AmountText tax;
  bool negative = AmountIsNegative(amount);
  if (amountIsGross) {
    AmountText net;
    if (!AmountNetFromGross(net, amount, rate)) {
      ShowMessage(msg::kAmountFormat, amountControl);
      return false;
    }
    AmountText magnitude;
    std::memcpy(magnitude, amount, sizeof magnitude);
    // The tax is the gross amount without its sign less the net; the gross amount's sign is put
    // back afterwards unless the tax is zero.
    magnitude[kAmountSignPos] = ',';
    AmountSubtract(tax, magnitude, net);
    if (negative && !AmountIsZero(tax)) tax[kAmountSignPos] = '-';
  } else if (!AmountPercentOf(tax, amount, rate)) {
    ShowMessage(msg::kSumOverflow, amountControl);
    return false;
  }
  ShowAmount(d, target, tax);
  return true;
}

}  // namespace talvera
