/*
 * Turns MT940 text into statements. The text stays as it is if it decodes as UTF-8 and is
 * otherwise converted from Windows-1252. Fields splits it into tagged fields, and ReadMt940 passes
 * each field to the reader for its tag. A :20: opens a new statement, which balances (60/62) and
 * entries (61) then fill. A :86: adds its details to the entry read just before it and then
 * releases that entry, so each entry takes at most one :86:. Any unreadable balance or entry
 * empties the output and reports the field's line number in German.
 */
#include "bankstatements/mt940_reader.h"

#include <cctype>
#include <map>

#include "core/code_pages.h"

namespace talvera::bankstatements {
namespace {

bool AllDigits(std::string_view text) {
  // An empty text is refused, so a field cut too short never counts as digits.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// YYMMDD → "20YY-MM-DD" (years from 80 on are the last century's).
bool IsoDate(std::string_view yymmdd, std::string& out) {
  if (yymmdd.size() != 6 || !AllDigits(yymmdd)) return false;
  int month = std::stoi(std::string(yymmdd.substr(2, 2)));
  int day = std::stoi(std::string(yymmdd.substr(4, 2)));
  // Only ranges are checked, and the month and day are copied as written. Example: "240315" is
  // month 3, day 15 and year 24 < 80, so "2024-03-15"; "991231" gives "1999-12-31".
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  int year = std::stoi(std::string(yymmdd.substr(0, 2)));
  out = std::to_string(year >= 80 ? 1900 + year : 2000 + year) + "-" + std::string(yymmdd.substr(2, 2)) +
        "-" + std::string(yymmdd.substr(4, 2));
  return true;
}

// Field 60/62: D or C, YYMMDD, currency, amount with a decimal comma.
bool ReadBalance(std::string_view value, StatementBalance& out, std::string& currency) {
  // Eleven characters is the least this layout allows: the letter, six date digits, three currency
  // letters and at least one amount character at offset 10.
  if (value.size() < 11 || (value[0] != 'C' && value[0] != 'D')) return false;
  if (!IsoDate(value.substr(1, 6), out.date)) return false;
  currency = std::string(value.substr(7, 3));
  auto amount = ParseStatementAmount(value.substr(10), ',');
  // The sign comes only from the letter, so "D240315EUR1234,56" gives -1234,56 dated 2024-03-15; a
  // minus inside the amount is refused.
  if (!amount || amount->IsNegative()) return false;
  out.amount = value[0] == 'D' ? -*amount : *amount;
  return true;
}

// Field 61: value date, optional booking date MMDD, direction (C, D, RC,
// RD), an optional funds code, the amount, the transaction type and the
// customer's reference.
bool ReadEntryLine(std::string_view value, IncomingBooking& out) {
  if (value.size() < 6 || !IsoDate(value.substr(0, 6), out.valueDate)) return false;
  std::size_t at = 6;
  // Without the optional four digits, the booking date is the value date.
  out.bookingDate = out.valueDate;
  if (value.size() >= at + 4 && AllDigits(value.substr(at, 4))) {
    // The booking date has no year: it is the value date's, or the one
    // beside it when the two lie on either side of a new year.
    int year = std::stoi(out.valueDate.substr(0, 4));
    int valueMonth = std::stoi(out.valueDate.substr(5, 2));
    int bookingMonth = std::stoi(std::string(value.substr(at, 2)));
    // Example: value date 2023-12-30 with booking date "0102" gives year 2024, so 2024-01-02;
    // value date 2024-01-02 with "1230" gives 2023-12-30.
    if (valueMonth == 12 && bookingMonth == 1) ++year;
    if (valueMonth == 1 && bookingMonth == 12) --year;
    // The year goes back to two digits, zero-padded so that 2005 becomes "05". IsoDate then
    // applies its own 80 rule again.
    std::string yymmdd = std::to_string(year % 100);
    if (yymmdd.size() < 2) yymmdd.insert(0, "0");
    if (!IsoDate(yymmdd + std::string(value.substr(at, 4)), out.bookingDate)) return false;
    at += 4;
  }
  bool debit;
  // The two-letter reversals are tested first; otherwise a single C or D must stand here.
  if (value.compare(at, 2, "RC") == 0) {
    debit = true;  // reversal of a credit
    at += 2;
  } else if (value.compare(at, 2, "RD") == 0) {
    // A reversed debit counts as money coming in.
    debit = false;
    at += 2;
  } else if (at < value.size() && (value[at] == 'C' || value[at] == 'D')) {
    debit = value[at] == 'D';
    ++at;
  } else {
    return false;
  }
  // One letter after the direction is skipped as the funds code, and the amount starts at the next
  // character.
  if (at < value.size() && std::isalpha(static_cast<unsigned char>(value[at]))) ++at;  // funds code
  // The amount runs over digits and the decimal comma only. The character after it begins the
  // four-character transaction type.
  std::size_t end = at;
  while (end < value.size() && (std::isdigit(static_cast<unsigned char>(value[end])) || value[end] == ','))
    ++end;
  auto amount = ParseStatementAmount(value.substr(at, end - at), ',');
  if (!amount) return false;
  out.amount = debit ? -*amount : *amount;
  // With fewer than four characters after the amount, the type and references stay unset, but the
  // entry still counts as read.
  if (end + 4 <= value.size()) {
    out.bankTransactionCode = std::string(value.substr(end, 4));
    // A second line holds supplementary details, which are not read.
    std::string_view reference = value.substr(end + 4);
    reference = reference.substr(0, reference.find('\n'));
    // The part before "//" is the customer's reference, with NONREF meaning none; the part after
    // it is the bank's. Both go to bankReference, so when "//" is present the bank's part replaces
    // the customer's.
    std::size_t bankPart = reference.find("//");
    std::string own = CollapseSpaces(reference.substr(0, bankPart));
    if (own != "NONREF") out.bankReference = own;
    if (bankPart != std::string_view::npos) {
      out.bankReference = CollapseSpaces(reference.substr(bankPart + 2));
    }
  }
  return true;
}

// The value behind a SEPA key ("EREF+") in the purpose, up to the next key.
std::string SepaKey(const std::string& purpose, const std::string& key) {
  // Only the first occurrence of `key` is read; a missing key gives an empty string.
  std::size_t at = purpose.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  std::size_t end = at;
  while (end < purpose.size()) {
    // A following key is four capital letters and a plus. "end > at" lets the value itself start
    // with such a pattern. Example: "EREF+A1MREF+M7SVWZ+Rechnung 42" gives "A1" for EREF+, "M7"
    // for MREF+ and "Rechnung 42" for SVWZ+.
    bool nextKey = end + 5 <= purpose.size() && purpose[end + 4] == '+' &&
                   std::isupper(static_cast<unsigned char>(purpose[end])) &&
                   std::isupper(static_cast<unsigned char>(purpose[end + 1])) &&
                   std::isupper(static_cast<unsigned char>(purpose[end + 2])) &&
                   std::isupper(static_cast<unsigned char>(purpose[end + 3]));
    if (nextKey && end > at) break;
    ++end;
  }
  return CollapseSpaces(purpose.substr(at, end - at));
}

// Field 86. The German form starts with the three-digit business case and
// a separator; its subfields are the separator and two digits. Purpose
// lines (20–29, 60–63) are joined without a blank: banks cut them at a
// fixed width, in the middle of words.
void ReadDetails(std::string_view value, IncomingBooking& out) {
  // Line breaks are dropped rather than turned into blanks, so purpose lines wrapped by the bank
  // join without a gap.
  std::string flat;
  for (char c : value)
    if (c != '\n' && c != '\r') flat += c;
  // Text that does not start with three digits and a non-alphanumeric separator is free text, and
  // all of it becomes the purpose.
  if (flat.size() < 4 || !AllDigits(std::string_view(flat).substr(0, 3)) ||
      std::isalnum(static_cast<unsigned char>(flat[3]))) {
    out.purpose = CollapseSpaces(flat);
    return;
  }
  char separator = flat[3];
  std::map<int, std::string> fields;
  // Each part runs from one separator to the next. Its first two digits name the subfield and the
  // rest is appended, so a repeated number adds to the same text, and parts without two leading
  // digits are skipped. Example: "166?00GUTSCHRIFT?20EREF+X1?21SVWZ+Re 4?32Kunde" gives 00
  // "GUTSCHRIFT", 20 "EREF+X1", 21 "SVWZ+Re 4" and 32 "Kunde".
  std::size_t at = 3;
  while (at < flat.size()) {
    std::size_t next = flat.find(separator, at + 1);
    std::string part = flat.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (part.size() >= 2 && AllDigits(std::string_view(part).substr(0, 2)))
      fields[std::stoi(part.substr(0, 2))] += part.substr(2);
    at = next == std::string::npos ? flat.size() : next;
  }
  std::string purpose;
  // std::map iterates in key order, so the purpose subfields join as 20–29 and then 60–63,
  // whatever order they came in.
  for (auto& [number, text] : fields)
    if ((number >= 20 && number <= 29) || (number >= 60 && number <= 63)) purpose += text;
  out.bankTransactionCode = flat.substr(0, 3);
  // operator[] yields an empty text for a missing subfield, so a missing IBAN or name becomes an
  // empty string.
  out.counterpartyIban = CollapseSpaces(fields[31]);
  out.counterpartyName = CollapseSpaces(fields[32] + fields[33]);
  std::string endToEnd = SepaKey(purpose, "EREF+");
  // NOTPROVIDED counts as no end-to-end reference, so endToEndId keeps its earlier value.
  if (endToEnd != "NOTPROVIDED") out.endToEndId = endToEnd;
  out.mandateId = SepaKey(purpose, "MREF+");
  std::string remittance = SepaKey(purpose, "SVWZ+");
  // With an SVWZ+ key, the purpose is only the remittance text. Without one it is the whole joined
  // purpose with its keys, and if that is empty too, subfield 00.
  out.purpose = remittance.empty() ? CollapseSpaces(purpose) : remittance;
  if (out.purpose.empty()) out.purpose = CollapseSpaces(fields[0]);
}

// One tagged field: its value with continuation lines joined by "\n", and the number of the line
// the tag stood on, for error texts.
struct Field {
  std::string tag;
  std::string value;
  int line = 0;
};

// The fields of the file: ":tag:value" with continuation lines appended.
std::vector<Field> Fields(const std::string& text) {
  std::vector<Field> fields;
  int lineNo = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A tag counts only if its closing colon is within the first five characters, which allows up
    // to three tag characters, as in ":28C:". Lines before the first tag are dropped, and "-" and
    // empty lines are skipped.
    std::size_t close = line.size() > 1 && line[0] == ':' ? line.find(':', 1) : std::string::npos;
    if (close != std::string::npos && close <= 4) {
      fields.push_back({line.substr(1, close - 1), line.substr(close + 1), lineNo});
    } else if (line == "-" || line.empty()) {
      continue;
    } else if (!fields.empty()) {
      fields.back().value += "\n" + line;
    }
  }
  return fields;
}

}  // namespace

bool ReadMt940(const std::string& raw, std::vector<BankStatement>& out, std::string& error) {
  out.clear();
  std::u32string decoded;
  std::string text = DecodeText(raw, CodePage::kUtf8, decoded)
                         ? raw
                         : ConvertText(raw, CodePage::kWindows1252, CodePage::kUtf8);
  // Every failure empties `out`, so the caller never sees part of a file.
  auto fail = [&](const Field& field, const char* what) {
    error = "Zeile " + std::to_string(field.line) + ": " + what;
    out.clear();
    return false;
  };
  // Both pointers aim into vectors. They are taken again after each emplace_back or push_back,
  // because a growing vector may move its elements.
  BankStatement* statement = nullptr;
  IncomingBooking* last = nullptr;
  for (const Field& field : Fields(text)) {
    const std::string& tag = field.tag;
    if (tag == "20") {
      out.emplace_back();
      statement = &out.back();
      last = nullptr;
      continue;
    }
    // Any tagged field before the first :20: is an error.
    if (!statement) return fail(field, "Der Kontoauszug beginnt nicht mit dem Feld :20:.");
    // Tags not handled below, such as 21 or 64, are passed over.
    if (tag == "25") {
      statement->accountIban = CollapseSpaces(field.value);
    } else if (tag == "28C") {
      statement->statementId = CollapseSpaces(field.value);
    } else if (tag == "60F" || tag == "60M") {
      StatementBalance balance;
      if (!ReadBalance(field.value, balance, statement->currency))
        return fail(field, "Der Anfangssaldo ist nicht lesbar.");
      // A final opening balance (60F) always replaces the opening. An intermediate one (60M) is
      // used only while none is set, though it still sets the statement's currency.
      if (tag == "60F" || !statement->opening) statement->opening = balance;
    } else if (tag == "62F" || tag == "62M") {
      StatementBalance balance;
      // The closing balance's currency goes to a local and is not compared with the statement's.
      // The last 62 read sets `closing`.
      std::string currency;
      if (!ReadBalance(field.value, balance, currency))
        return fail(field, "Der Schlusssaldo ist nicht lesbar.");
      statement->closing = balance;
    } else if (tag == "61") {
      IncomingBooking booking;
      // An entry takes the currency of the latest 60 balance read before it.
      booking.currency = statement->currency;
      if (!ReadEntryLine(field.value, booking)) return fail(field, "Der Umsatz ist nicht lesbar.");
      statement->bookings.push_back(booking);
      last = &statement->bookings.back();
    } else if (tag == "86") {
      // A second :86: after one entry fails too, since `last` was cleared by the first.
      if (!last) return fail(field, "Das Feld :86: gehört zu keinem Umsatz.");
      ReadDetails(field.value, *last);
      last = nullptr;
    }
  }
  // Without any :20: field, the file holds no MT940 statement.
  if (out.empty()) {
    error = "Die Datei enthält keinen Kontoauszug im Format MT940.";
    return false;
  }
  return true;
}

}  // namespace talvera::bankstatements
