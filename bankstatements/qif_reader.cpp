/*
 * Reads QIF transactions line by line. ReadQif converts the text to UTF-8 when needed and demands
 * a "!Type" first line. It hands every other non-empty line that does not start with "!" to
 * Reader. Reader gathers one transaction in current_ and its splits in splits_, and Finish emits
 * them on "^" or at the end of the file, then resets all per-transaction state. A date line
 * decides whether that transaction's amounts read in US or German form, so a T or $ line seen
 * before the D line reads German. Any refused line empties the output.
 */
#include "bankstatements/qif_reader.h"

#include <cctype>
#include <cstdio>

#include "core/code_pages.h"

namespace talvera::bankstatements {
namespace {

// True only for min to max characters that are all digits; with min 1, an empty text is refused.
bool Digits(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year, while 1900 and 2100 are not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The books' rule for years: two digits 80–99 are 1980–1999 and 00–79 are
// 2000–2079; four digits must lie in that span.
bool IsoDate(int day, int month, const std::string& yearText, bool apostrophe, std::string& out) {
  int year = std::stoi(yearText);
  // After an apostrophe, two digits always mean 20xx; otherwise 00–79 are 20xx and 80–99 are 19xx.
  // Example: "96" gives 1996 and "05" gives 2005, while "85" after an apostrophe gives 2085, which
  // fails the span check.
  if (yearText.size() == 2) year += apostrophe || year < 80 ? 2000 : 1900;
  // The month tests come before DaysInMonth in the || chain, so its table is only indexed with
  // months 1 to 12.
  if (year < 1980 || year > 2079 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year))
    return false;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  out = text;
  return true;
}

// "D" line without blanks. Sets `usAmounts` for the month-first form.
bool ReadDate(const std::string& value, std::string& out, bool& usAmounts) {
  std::size_t firstSlash = value.find('/');
  if (firstSlash != std::string::npos) {
    // The year follows either a second slash or an apostrophe. Example: "1/15'05" gives 2005-01-15
    // and "3/15/96" gives 1996-03-15.
    std::size_t second = value.find_first_of("/'", firstSlash + 1);
    if (second == std::string::npos) return false;
    std::string month = value.substr(0, firstSlash);
    std::string day = value.substr(firstSlash + 1, second - firstSlash - 1);
    std::string year = value.substr(second + 1);
    bool apostrophe = value[second] == '\'';
    // Four-digit years are accepted only after a slash, never after an apostrophe.
    if (!Digits(month, 1, 2) || !Digits(day, 1, 2) || !(Digits(year, 2, 2) || (!apostrophe && Digits(year, 4, 4))))
      return false;
    usAmounts = true;
    return IsoDate(std::stoi(day), std::stoi(month), year, apostrophe, out);
  }
  // Any date without a slash must be day.month.year and switches the amounts to the German form.
  usAmounts = false;
  std::size_t dot1 = value.find('.');
  std::size_t dot2 = dot1 == std::string::npos ? dot1 : value.find('.', dot1 + 1);
  if (dot2 == std::string::npos) return false;
  std::string day = value.substr(0, dot1);
  std::string month = value.substr(dot1 + 1, dot2 - dot1 - 1);
  std::string year = value.substr(dot2 + 1);
  if (!Digits(day, 1, 2) || !Digits(month, 1, 2) || !(Digits(year, 2, 2) || Digits(year, 4, 4))) return false;
  return IsoDate(std::stoi(day), std::stoi(month), year, false, out);
}

// An amount with thousands separators only where they belong (groups of
// three), so that a German "1.5" is refused instead of read as 15.
std::optional<Money> ReadAmount(std::string text, bool usAmounts) {
  std::string trimmed;
  for (char c : text)
    if (c != ' ') trimmed += c;
  // German example: in "1.234,56" the whole part "1.234" has one separator followed by three
  // digits, so it becomes "1234,56". "1.5" has fewer than three digits after its separator and is
  // refused. "12345", with no separators, is not checked here.
  char point = usAmounts ? '.' : ',';
  char thousands = usAmounts ? ',' : '.';
  std::size_t start = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
  std::size_t pointAt = trimmed.find(point);
  std::string whole = trimmed.substr(start, pointAt == std::string::npos ? std::string::npos : pointAt - start);
  // Starting at the first separator, every fourth character must be a separator followed by
  // exactly three digits, up to the end of the whole part.
  if (whole.find(thousands) != std::string::npos) {
    std::size_t group = whole.find(thousands);
    if (group == 0 || group > 3) return std::nullopt;
    for (std::size_t at = group; at < whole.size(); at += 4)
      if (whole[at] != thousands || at + 4 > whole.size() || !Digits(whole.substr(at + 1, 3), 3, 3))
        return std::nullopt;
  }
  // An empty or blank-only amount is refused here.
  if (trimmed.empty()) return std::nullopt;
  // A leading plus is dropped, while a minus stays for ParseStatementAmount.
  std::string plain = trimmed[0] == '+' ? trimmed.substr(1) : trimmed;
  std::string out;
  for (char c : plain)
    if (c != thousands) out += c;
  return ParseStatementAmount(out, point);
}

std::string Cut(const std::string& text, std::size_t width) {
  std::string collapsed = CollapseSpaces(text);
  if (collapsed.size() <= width) return collapsed;
  // Never cut inside a UTF-8 sequence.
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(collapsed[end]) & 0xC0) == 0x80) --end;
  // Stepping back over continuation bytes (10xxxxxx) lands `end` on a lead byte, and that
  // character is left out, so the result can be a few bytes shorter than `width`.
  return collapsed.substr(0, end);
}

// Either spelling marks the next "$" line as the tax part of the current split.
bool IsTaxMarker(const std::string& category) {
  std::string c = CollapseSpaces(category);
  return c == "[Mehrwertsteuer]" || c == "/_VATCode";
}

// Holds one transaction at a time. started_ records whether any of its lines was seen, so a lone
// "^" or the end of the file right after one adds no booking.
class Reader {
 public:
  explicit Reader(std::vector<IncomingBooking>& out) : out_(out) {}

  // False with `error` set to the error word.
  bool Line(const std::string& line, std::string& error) {
    if (line == "^") return Finish(error);
    // ReadQif passes only non-empty lines. The first character names the field and the rest is its
    // value.
    char field = line[0];
    std::string value = line.substr(1);
    switch (field) {
      case 'D': {
        // Blanks inside the date are removed, so "15. 3.96" reads as 1996-03-15.
        std::string compact;
        for (char c : value)
          if (c != ' ') compact += c;
        if (!ReadDate(compact, current_.bookingDate, usAmounts_)) return Fail(error, "s Datum");
        // QIF carries one date, which serves as the value date too.
        current_.valueDate = current_.bookingDate;
        started_ = true;
        return true;
      }
      case 'T': {
        auto amount = ReadAmount(value, usAmounts_);
        if (!amount) return Fail(error, "r Betrag");
        current_.amount = *amount;
        started_ = true;
        return true;
      }
      case 'N': current_.documentNo = Cut(value, kQifNumberWidth); break;
      case 'P': current_.counterpartyName = Cut(value, kQifTextWidth); break;
      case 'M': current_.purpose = Cut(value, kQifTextWidth); break;
      case 'L': current_.category = Cut(value, kQifTextWidth); break;
      case 'A':
        // Only the first address line is kept; later A lines are dropped.
        if (!sawAddress_) current_.address = Cut(value, kQifTextWidth);
        sawAddress_ = true;
        break;
      case 'S': return Split(value, error);
      case 'E':
        // An E line belongs to the latest split and is ignored before any split.
        if (!splits_.empty()) splits_.back().memo = Cut(value, kQifTextWidth);
        break;
      case '$': return SplitAmount(value, error);
      default: return true;  // other fields the take-over does not use
    }
    // The text fields fall through to here to mark the transaction as begun; D, T and the split
    // lines do this themselves.
    started_ = true;
    return true;
  }

  // The end of the file ends the last transaction as "^" would. A
  // transaction without a date cannot be booked: it is an error of the
  // line that ends it, not a booking dated by guess.
  bool Finish(std::string& error) {
    if (started_ && current_.bookingDate.empty()) return Fail(error, "s Datum");
    if (started_) {
      // Without splits the transaction is one booking. With splits it gives one booking per split
      // and no separate booking for itself.
      if (splits_.empty()) out_.push_back(current_);
      // A split is the transaction with its own category, amount and memo,
      // whatever order the transaction's lines came in.
      for (const SplitPart& split : splits_) {
        IncomingBooking booking = current_;
        booking.category = split.category;
        // The first split has no amount until its "$" line, so without one it keeps the T amount.
        // Later splits start with Money() set and so never fall back to it.
        if (split.amount) booking.amount = *split.amount;
        // A split without a memo keeps the transaction's M text.
        if (!split.memo.empty()) booking.purpose = split.memo;
        out_.push_back(booking);
      }
    }
    // Everything per transaction is reset, including the number form, so each transaction's own
    // date decides its amounts.
    current_ = IncomingBooking();
    splits_.clear();
    state_ = SplitState::kNone;
    started_ = sawAddress_ = usAmounts_ = taxSeen_ = false;
    return true;
  }

 private:
  static bool Fail(std::string& error, const char* word) {
    error = word;
    return false;
  }

  bool Split(const std::string& category, std::string& error) {
    started_ = true;
    if (IsTaxMarker(category)) {
      // Only after a split, and once for it.
      if (splits_.empty()) return Fail(error, " Splitstruktur");
      if (taxSeen_) return Fail(error, " Steuerangabe (Wiederholung)");
      taxSeen_ = true;
      state_ = SplitState::kTaxMarked;
      return true;
    }
    // The first split is the transaction; each further one a copy of it
    // with no amount until its "$" line.
    SplitPart split;
    // The first split's amount stays empty, so it stands for the transaction's total until a "$"
    // line.
    if (!splits_.empty()) split.amount = Money();
    split.category = Cut(category, kQifTextWidth);
    splits_.push_back(split);
    state_ = SplitState::kOpened;
    // Each new split may carry one tax marker of its own.
    taxSeen_ = false;
    return true;
  }

  bool SplitAmount(const std::string& value, std::string& error) {
    if (splits_.empty()) return Fail(error, " Splitstruktur");
    auto amount = ReadAmount(value, usAmounts_);
    if (!amount) return Fail(error, "r Betrag");
    SplitPart& split = splits_.back();
    // After a tax marker, the "$" amount is added to the split's amount, or to the T amount if the
    // split has none yet. Example: "$100,00", then the marker, then "$19,00" gives 119,00.
    if (state_ == SplitState::kTaxMarked) {
      split.amount = split.amount.value_or(current_.amount) + *amount;
      // A sum for which Fits is false is reported as a wrong amount.
      if (!split.amount->Fits()) return Fail(error, "r Betrag");
      // The marker affects one "$" line only.
      state_ = SplitState::kOpened;
    } else {
      split.amount = *amount;
    }
    return true;
  }

  enum class SplitState { kNone, kOpened, kTaxMarked };
  struct SplitPart {
    std::string category, memo;
    std::optional<Money> amount;  // the first split keeps the total until its "$"
  };

  std::vector<IncomingBooking>& out_;
  IncomingBooking current_;
  std::vector<SplitPart> splits_;
  SplitState state_ = SplitState::kNone;
  bool started_ = false, sawAddress_ = false, usAmounts_ = false, taxSeen_ = false;
};

}  // namespace

QifResult ReadQif(const std::string& raw, std::vector<IncomingBooking>& out) {
  out.clear();
  std::u32string decoded;
  std::string text = DecodeText(raw, CodePage::kUtf8, decoded)
                         ? raw
                         : ConvertText(raw, CodePage::kWindows1252, CodePage::kUtf8);
  QifResult result;
  Reader reader(out);
  int lineNo = 0;
  std::string line, word;
  auto badLine = [&]() {
    out.clear();
    result.failure = QifFailure::kBadLine;
    result.lineText = std::to_string(lineNo) + " ('" + line + "'): falsche" + word;
    return result;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo;
    // rfind at position 0 tests for a prefix, so the first line must begin with "!Type".
    if (lineNo == 1) {
      if (line.rfind("!Type", 0) != 0) {
        result.failure = QifFailure::kNotQif;
        return result;
      }
      continue;
    }
    // Empty lines and further "!" header lines never reach Reader.
    if (line.empty() || line[0] == '!') continue;
    if (!reader.Line(line, word)) return badLine();
  }
  // Only a text with no line at all is unreadable; a lone header line succeeds with no bookings.
  if (lineNo == 0) {
    result.failure = QifFailure::kUnreadable;
    return result;
  }
  // The last transaction needs no closing "^". Finish ends it, and a missing date is reported with
  // the last line's number and text.
  if (!reader.Finish(word)) return badLine();
  return result;
}

}  // namespace talvera::bankstatements
