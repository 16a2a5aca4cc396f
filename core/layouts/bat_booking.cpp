// The one place where a booking's amounts turn into amount texts and back.
#include "core/layouts/bat_booking.h"

#include <cstring>

#include "core/layouts/bat.h"

namespace talvera::layouts {
namespace {

namespace line_ = bat_line;

// A text field's bytes up to its NUL (the whole width when it has none).
std::string RawText(const void* record, const Field& f) {
  // strnlen stops at the field's width, so a text that fills the whole field with no NUL is read
  // as all of its bytes and does not run into the next field.
  const char* p = FieldBytes(record, f);
  return std::string(p, strnlen(p, f.width));
}

// The whole width may be used: a field that held no NUL reads back the same.
bool PutRawText(void* record, const Field& f, const std::string& text) {
  // Text longer than the field fails before any byte is written, so the field keeps its previous
  // content.
  if (text.size() > f.width) return false;
  char* p = FieldBytes(record, f);
  // Zeroing the full width first means a shorter text leaves NULs after it, so RawText reads back
  // exactly the text written: "1000" in an 8-byte field leaves four NULs.
  std::memset(p, 0, f.width);
  std::memcpy(p, text.data(), text.size());
  return true;
}

// When the amount has no amount text, the call fails and writes nothing; otherwise the text is
// written through PutRawText with its width check.
bool PutMoney(void* record, const Field& f, Money amount) {
  AmountText text;
  if (!amount.ToText(text)) return false;
  return PutRawText(record, f, text);
}

// On a parse failure, and only when why is non-null, the message names the field and quotes its
// raw bytes; out is left unchanged.
bool ReadMoney(const void* record, const Field& f, Money& out, std::string* why, const char* name) {
  std::optional<Money> m = Money::FromText(RawText(record, f).c_str());
  if (!m) {
    if (why) *why = std::string("Kein Betrag im Feld ") + name + ": \"" + RawText(record, f) + "\"";
    return false;
  }
  out = *m;
  return true;
}

// Each field lands in line slot i through bat::kLine.In. The && chain stops at the first failing
// field, and the later fields of the slot keep their previous bytes.
bool EncodeLine(const BookingLine& l, void* r, int i) {
  auto F = [i](const Field& f) { return bat::kLine.In(i, f); };
  return PutRawText(r, F(line_::kDebitAccount), l.debitAccount) &&
         PutRawText(r, F(line_::kCreditAccount), l.creditAccount) &&
         PutRawText(r, F(line_::kListTaxAccount), l.listTaxAccount) &&
         SetNumber(r, F(line_::kDebitKind), l.debitKind) &&
         SetNumber(r, F(line_::kCreditKind), l.creditKind) &&
         SetNumber(r, F(line_::kTaxSide), l.taxSide) && SetNumber(r, F(line_::kTaxClass), l.taxClass) &&
         SetNumber(r, F(line_::kRateIndex), l.rateIndex) && PutMoney(r, F(line_::kGross), l.gross) &&
         PutMoney(r, F(line_::kNet), l.net) && PutRawText(r, F(line_::kRate), l.rate) &&
         PutRawText(r, F(line_::kCostCentre1), l.costCentre1) &&
         PutRawText(r, F(line_::kCostCentre2), l.costCentre2) &&
         SetNumber(r, F(line_::kCostCentreKind), l.costCentreKind) &&
         SetNumber(r, F(line_::kJournalByte), l.journalByte) && SetNumber(r, F(line_::kDueDay), l.dueDay);
}

// The counts and texts are read without checks; only the two amounts can fail. Messages use the
// 1-based line number, so slot i = 0 gives "Zeile 1 Brutto".
bool DecodeLine(const void* r, int i, BookingLine& l, std::string* why) {
  auto F = [i](const Field& f) { return bat::kLine.In(i, f); };
  auto N = [&](const Field& f) { return static_cast<int>(GetNumber(r, F(f))); };
  l.debitAccount = RawText(r, F(line_::kDebitAccount));
  l.creditAccount = RawText(r, F(line_::kCreditAccount));
  l.listTaxAccount = RawText(r, F(line_::kListTaxAccount));
  l.debitKind = N(line_::kDebitKind);
  l.creditKind = N(line_::kCreditKind);
  l.taxSide = N(line_::kTaxSide);
  l.taxClass = N(line_::kTaxClass);
  l.rateIndex = N(line_::kRateIndex);
  l.rate = RawText(r, F(line_::kRate));
  l.costCentre1 = RawText(r, F(line_::kCostCentre1));
  l.costCentre2 = RawText(r, F(line_::kCostCentre2));
  l.costCentreKind = N(line_::kCostCentreKind);
  l.journalByte = N(line_::kJournalByte);
  l.dueDay = N(line_::kDueDay);
  std::string name = "Zeile " + std::to_string(i + 1);
  return ReadMoney(r, F(line_::kGross), l.gross, why, (name + " Brutto").c_str()) &&
         ReadMoney(r, F(line_::kNet), l.net, why, (name + " Netto").c_str());
}

bool EncodeHeader(const Booking& b, void* r) {
  // Without a currency the home amount stays empty, as the entry paths leave it.
  bool homeAmount = !b.currency.empty() || !b.homeAmount.IsZero();
  return SetNumber(r, bat::kBatchNo, b.batchNo) && SetNumber(r, bat::kId, b.id) &&
         PutRawText(r, bat::kPostingDate, b.postingDate) && PutRawText(r, bat::kVoucherDate, b.voucherDate) &&
         PutRawText(r, bat::kVoucherNo, b.voucherNo) && PutRawText(r, bat::kText, b.text) &&
         SetNumber(r, bat::kSplitKind, b.splitKind) && PutRawText(r, bat::kCurrency, b.currency) &&
         (!homeAmount || PutMoney(r, bat::kHomeAmount, b.homeAmount)) &&
         PutRawText(r, bat::kSettlementReference, b.settlementReference) &&
         SetNumber(r, bat::kJournalByte, b.journalByte) && SetNumber(r, bat::kSkip, b.skip ? 1 : 0) &&
         SetNumber(r, bat::kNoCashBasisTax, b.noCashBasisTax ? 1 : 0) &&
         SetNumber(r, bat::kNoOpenItem, b.noOpenItem ? 1 : 0) &&
         PutRawText(r, bat::kRecoveryOwner, b.recoveryOwner);
}

}  // namespace

bool EncodeBooking(const Booking& booking, void* record) {
  // The line count is checked before anything is built, so a booking with too many lines writes no
  // bytes.
  if (booking.lines.size() > static_cast<std::size_t>(bat::kLineCount)) return false;
  // The record is built in a zeroed local buffer and copied out only at the end, so any failure
  // leaves the caller's record untouched. Unused line slots stay all NULs, which DecodeBooking
  // takes as the end of the lines.
  char r[bat::kLayout.recordLength] = {};
  if (!EncodeHeader(booking, r)) return false;
  for (std::size_t i = 0; i < booking.lines.size(); ++i)
    if (!EncodeLine(booking.lines[i], r, static_cast<int>(i))) return false;
  std::memcpy(FieldBytes(r, bat::kTransfer), booking.transfer.data(), booking.transfer.size());
  std::memcpy(record, r, sizeof r);
  return true;
}

bool DecodeBooking(const void* record, Booking& booking, std::string* why) {
  // The booking is decoded into a local and moved out only on success, so a failure leaves the
  // caller's booking as it was.
  Booking b;
  auto N = [record](const Field& f) { return GetNumber(record, f); };
  b.batchNo = N(bat::kBatchNo);
  b.id = N(bat::kId);
  b.postingDate = RawText(record, bat::kPostingDate);
  b.voucherDate = RawText(record, bat::kVoucherDate);
  b.voucherNo = RawText(record, bat::kVoucherNo);
  b.text = RawText(record, bat::kText);
  b.splitKind = static_cast<int>(N(bat::kSplitKind));
  b.currency = RawText(record, bat::kCurrency);
  b.settlementReference = RawText(record, bat::kSettlementReference);
  b.journalByte = static_cast<int>(N(bat::kJournalByte));
  b.skip = N(bat::kSkip) != 0;
  b.noCashBasisTax = N(bat::kNoCashBasisTax) != 0;
  b.noOpenItem = N(bat::kNoOpenItem) != 0;
  b.recoveryOwner = RawText(record, bat::kRecoveryOwner);
  std::memcpy(b.transfer.data(), FieldBytes(record, bat::kTransfer), b.transfer.size());
  // The home amount is parsed before any line, so a bad home amount fails the whole decode even
  // when the lines are valid.
  if (!ReadMoney(record, bat::kHomeAmount, b.homeAmount, why, "Betrag in Hauswährung")) return false;
  // Reading stops at the first slot whose debit and credit accounts both begin with NUL, or after
  // kLineCount slots. A slot with only one account is still read, and any slots after the first
  // empty one are ignored.
  for (int i = 0; i < bat::kLineCount; ++i) {
    if (FieldBytes(record, bat::kLine.In(i, line_::kDebitAccount))[0] == '\0' &&
        FieldBytes(record, bat::kLine.In(i, line_::kCreditAccount))[0] == '\0')
      break;
    BookingLine line;
    if (!DecodeLine(record, i, line, why)) return false;
    b.lines.push_back(std::move(line));
  }
  booking = std::move(b);
  return true;
}

}  // namespace talvera::layouts
