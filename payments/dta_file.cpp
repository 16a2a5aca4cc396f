/*
 * Writes the DTA exchange file from orders. DtaLogicalFile picks one kind's orders, numbers them
 * from 1, builds a C record for each and sums the E record's figures. DtaFileOf then joins the
 * credit and debit logical files. Every text field passes through DtaText or ZeroFilled, so each
 * record keeps its fixed width.
 */
#include "payments/dta_file.h"

#include <cstdio>
#include <string_view>

#include "core/code_pages.h"

namespace talvera::payments {

namespace {

bool InDtaSet(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(" .,&-/+*$%").find(static_cast<char>(c)) != std::string_view::npos;
}

// The spelling of one character in the DTA set.
std::string_view DtaSpelling(char32_t c, char* single) {
  switch (c) {
    // Umlauts of both cases map to upper-case pairs before the general case fold.
    case 0xC4: case 0xE4: return "AE";
    case 0xD6: case 0xF6: return "OE";
    case 0xDC: case 0xFC: return "UE";
    case 0xDF: return "SS";
    default: break;
  }
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  *single = InDtaSet(c) ? static_cast<char>(c) : ' ';
  return std::string_view(single, 1);
}

std::string Digits(long long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
  return buffer;
}

// A number text right-aligned and zero-filled; only its digits count.
std::string ZeroFilled(std::string_view text, std::size_t width) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  // Too many digits keep the rightmost ones: "123456789012" at width 10 gives "3456789012".
  if (digits.size() > width) digits.erase(0, digits.size() - width);
  return std::string(width - digits.size(), '0') + digits;
}

long long NumberOf(std::string_view text) {
  long long value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  return value;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

bool IsSet(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

}  // namespace

std::string DtaText(std::string_view utf8, std::size_t width) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    // A sequence that cannot be decoded counts as a blank.
    if (!DecodeUtf8At(utf8, at, &c)) c = ' ';
    char single;
    out += DtaSpelling(c, &single);
    // Stops once the width is reached. A two-letter spelling can overshoot by one, which the
    // resize then cuts: "Mü" at width 2 gives "MUE", then "MU".
    if (out.size() >= width) break;
  }
  out.resize(width, ' ');
  return out;
}

std::string DtaARecord(const DtaHeader& h, TransferKind kind) {
  std::string r = "0128A";
  r += kind == TransferKind::kCreditTransfer ? "GK" : "LK";
  r += ZeroFilled(h.bankCode, 8);
  r += "00000000";
  r += DtaText(h.sender, 27);
  r += ZeroFilled(h.dateDdMmYy, 6);
  r += Blanks(4);
  r += ZeroFilled(h.accountNo, 10);
  r += ZeroFilled(h.reference, 10);
  r += Blanks(48);
  return r;
}

std::string DtaCRecord(const DtaHeader& h, const TransferOrder& o, long runningNo) {
  const bool credit = o.kind == TransferKind::kCreditTransfer;
  // A third purpose line counts as two extensions even when the second line is blank.
  const int extensions = IsSet(o.purpose[2]) ? 2 : IsSet(o.purpose[1]) ? 1 : 0;
  // The length field is 187 bytes for the fixed part of both segments, plus 29 per extension ("02"
  // and 27 characters). Two extensions give "0245".
  std::string r = Digits(187 + 29 * extensions, 4);
  r += 'C';
  r += ZeroFilled(h.bankCode, 8);
  r += ZeroFilled(o.counterBankCode, 8);
  r += ZeroFilled(o.counterAccountNo, 10);
  r += "0000000000000";
  r += DtaText(o.textKey, 5);
  r += ' ';
  r += Digits(o.amount.cents(), 11);
  r += ZeroFilled(h.bankCode, 8);
  r += ZeroFilled(h.accountNo, 10);
  r += Digits(runningNo, 11);
  r += Blanks(3);
  // Credit transfers put name2 in segment 1 and name1 in segment 2; debits swap them.
  r += DtaText(credit ? o.name2 : o.name1, 27);
  r += Blanks(8);
  // Segment 2.
  r += DtaText(credit ? o.name1 : o.name2, 27);
  r += DtaText(o.purpose[0], 27);
  r += Blanks(3);
  r += Digits(extensions, 2);
  for (int i = 1; i <= extensions; ++i) r += "02" + DtaText(o.purpose[i], 27);
  // Pads to two full segments of 256 bytes; with two extensions, the 245 bytes get 11 blanks.
  r += Blanks(2 * kDtaRecordSize - r.size());
  return r;
}

std::string DtaERecord(const DtaTotals& t) {
  std::string r = "0128E";
  r += Blanks(5);
  r += Digits(t.count, 7);
  r += Digits(t.cents, 13);
  r += Digits(t.accountSum, 17);
  r += Digits(t.bankCodeSum, 17);
  r += "0000000000000";
  r += Blanks(51);
  return r;
}

std::string DtaLogicalFile(const DtaHeader& header, TransferKind kind,
                           std::span<const TransferOrder> orders, DtaTotals* totals) {
  DtaTotals file;
  std::string body;
  for (const TransferOrder& order : orders) {
    if (order.kind != kind) continue;
    ++file.count;
    body += DtaCRecord(header, order, static_cast<long>(file.count));
    file.cents += order.amount.cents();
    file.accountSum += NumberOf(order.counterAccountNo);
    file.bankCodeSum += NumberOf(order.counterBankCode);
  }
  // A kind with no orders writes neither an A nor an E record, and *totals stays untouched.
  if (file.count == 0) return {};
  if (totals) *totals = file;
  return DtaARecord(header, kind) + body + DtaERecord(file);
}

std::string DtaFileOf(const DtaHeader& header, std::span<const TransferOrder> orders) {
  return DtaLogicalFile(header, TransferKind::kCreditTransfer, orders) +
         DtaLogicalFile(header, TransferKind::kDirectDebit, orders);
}

}  // namespace talvera::payments
