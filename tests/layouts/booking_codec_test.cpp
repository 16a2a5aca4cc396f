// Money and the Booking <-> bat record codec: what the engine is handed must
// be what the dialogs, the batch file and the recovery records hold, byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "core/money.h"

namespace talvera::layouts {
namespace {

Money Cents(long long c) { return Money::FromCents(c); }

// Each case gives the field text and the cents expected, or nullopt where FromText must refuse.
// Field widths of 12, 5 and 4 characters are read; for example "000000012-30" gives -1230, with
// the minus taking the comma's place. The empty text reads as zero, and a thousands dot, a letter
// or a missing separator is refused.
TEST(Money, ReadsEveryAmountWidthAndRefusesWhatIsNoAmount) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<long long> cents;
  } cases[] = {
      {"positive", "000001234,50", 123450},
      {"negative: the minus stands for the comma", "000000012-30", -1230},
      {"largest", "999999999,99", Money::kMaxCents},
      {"smallest", "999999999-99", -Money::kMaxCents},
      {"rate width", "19,00", 1900},
      {"small width", "0,00", 0},
      {"empty is zero", "", 0},
      {"display form", "1.234,50", std::nullopt},
      {"letters", "00000012a,00", std::nullopt},
      {"no comma", "000000001200", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Money> m = Money::FromText(c.text);
    // Presence is asserted first, so *c.cents below is only read when both sides hold a value.
    ASSERT_EQ(m.has_value(), c.cents.has_value()) << c.name;
    if (m) {
      EXPECT_EQ(m->cents(), *c.cents) << c.name;
    }
  }
}

// ToText writes into the AmountText buffer only when the amount fits. When it does not, it returns
// false and the buffer keeps its old content.
TEST(Money, WritesTheAmountTextOnlyWithinItsRange) {
  // The buffer starts with sentinel content, so a write that should not happen would show in the
  // last check.
  AmountText text = "unchanged!!";
  EXPECT_TRUE(Cents(-1230).ToText(text));
  EXPECT_STREQ(text, "000000012-30");
  // Negating zero must still give the comma form, with no minus in place of the comma.
  EXPECT_TRUE((-Cents(0)).ToText(text));
  EXPECT_STREQ(text, "000000000,00") << "zero never carries a minus";
  EXPECT_TRUE(Cents(Money::kMaxCents).ToText(text));
  EXPECT_STREQ(text, "999999999,99");
  // The sentinel is restored before the overflowing write, so the final STREQ proves that ToText
  // wrote nothing.
  std::strcpy(text, "unchanged!!");
  // This is one cent above kMaxCents, the largest amount the twelve-character text holds.
  Money over = Cents(Money::kMaxCents) + Cents(1);
  EXPECT_FALSE(over.Fits());
  EXPECT_FALSE(over.ToText(text));
  EXPECT_STREQ(text, "unchanged!!");
}

// Scaled multiplies by numerator/denominator and rounds half away from zero. For example, 1 cent
// times 1/2 is 0.5, which gives 1; -1 gives -1; 10 times 1/3 is 3.33, which gives 3. A zero
// denominator and a result beyond kMaxCents both give nullopt.
TEST(Money, ScalesWithTheRoundingOfCurrencyConversion) {
  struct Case {
    const char* name;
    long long cents, numerator, denominator;
    std::optional<long long> result;
  } cases[] = {
      {"half a cent rounds away from zero", 1, 1, 2, 1},
      {"negative half a cent as well", -1, 1, 2, -1},
      {"below half rounds down", 10, 1, 3, 3},
      {"exact", 11900, 100, 119, 10000},
      {"no denominator", 100, 1, 0, std::nullopt},
      {"beyond the range", Money::kMaxCents, 2, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Money> m = Cents(c.cents).Scaled(c.numerator, c.denominator);
    ASSERT_EQ(m.has_value(), c.result.has_value()) << c.name;
    if (m) {
      EXPECT_EQ(m->cents(), *c.result) << c.name;
    }
  }
}

// When gross equals net, the line is tax-free: rate "00,00" with taxSide and taxClass 0. Otherwise
// the line gets rate "19,00" and 2 for both. Account numbers are passed as their right-aligned
// field text.
BookingLine Line(const char* debit, int debitKind, const char* credit, int creditKind, long long gross,
                 long long net) {
  BookingLine l;
  l.debitAccount = debit;
  l.creditAccount = credit;
  l.debitKind = debitKind;
  l.creditKind = creditKind;
  l.gross = Cents(gross);
  l.net = Cents(net);
  l.rate = gross == net ? "00,00" : "19,00";
  l.taxSide = gross == net ? 0 : 2;
  l.taxClass = gross == net ? 0 : 2;
  return l;
}

// Every header shares the same dates and voucher number, so the cases below differ only where they
// mean to.
Booking Header(const char* text) {
  Booking b;
  b.postingDate = "150346";
  b.voucherDate = "140346";
  b.voucherNo = "RE-4711";
  b.text = text;
  return b;
}

// Each entry exercises one thing the codec must carry. The order is fixed because later tests take
// front() and element [3].
std::vector<std::pair<const char*, Booking>> Bookings() {
  std::vector<std::pair<const char*, Booking>> out;
  Booking plain = Header("Miete M\xE4rz");  // the record's code page
  plain.lines.push_back(Line("   4210", 2, "   1200", 2, 119000, 100000));
  out.emplace_back("one line with tax", plain);

  Booking foreign = Header("Rechnung USA");
  foreign.currency = "USD";
  foreign.homeAmount = Cents(45678);
  // A negative rate index must survive the round trip.
  foreign.lines.push_back(Line("  10000", 8, "   8400", 2, 50000, 50000));
  foreign.lines[0].rateIndex = -1;
  out.emplace_back("foreign currency with its home amount", foreign);

  Booking costs = Header("Reisekosten");
  costs.lines.push_back(Line("   4660", 2, "   1000", 2, 2500, 2500));
  costs.lines[0].costCentre1 = "100";
  // This field is filled to its whole width, so encode and decode must handle a field text with no
  // terminating NUL.
  costs.lines[0].costCentre2 = "20000000";  // the whole width, no room for a NUL
  costs.lines[0].costCentreKind = 3;
  costs.lines[0].journalByte = 200;
  out.emplace_back("cost centres and the journal byte", costs);

  Booking ten = Header("Aufteilung");
  ten.splitKind = 0x80;
  // The loop adds exactly kMaxLines lines, the most the record holds. Each credit account and
  // amount differs, so lines swapped or dropped would fail the comparison.
  for (int i = 0; i < Booking::kMaxLines; ++i)
    ten.lines.push_back(Line("   1200", 2, ("   840" + std::to_string(i)).c_str(), 2, 1000 + i, 1000 + i));
  ten.lines[0].dueDay = 31;
  out.emplace_back("ten lines", ten);

  Booking negative = Header("Gutschrift");
  negative.lines.push_back(Line("  70000", 4, "   3400", 2, -11900, -10000));
  negative.settlementReference = "OP-12";
  negative.journalByte = 7;
  negative.noCashBasisTax = true;
  negative.noOpenItem = true;
  out.emplace_back("negative amounts and the header flags", negative);

  Booking extreme = Header("Grenzwerte");
  extreme.currency = "CHF";
  extreme.homeAmount = Cents(-Money::kMaxCents);
  extreme.lines.push_back(Line("   1200", 2, "   1000", 2, Money::kMaxCents, Money::kMaxCents));
  // The second line puts the opposite extreme, -kMaxCents, into gross with a zero net.
  extreme.lines.push_back(Line("   1000", 2, "   1200", 2, -Money::kMaxCents, 0));
  out.emplace_back("largest amounts either way", extreme);

  Booking kept = Header("Wartend");
  // A negative batch number, an id, the skip flag and the owner text are the fields a recovery
  // record carries.
  kept.batchNo = -4;
  kept.id = 123456;
  kept.skip = true;
  kept.recoveryOwner = "4242 Anna";
  kept.lines.push_back(Line("   1000", 0, "   8400", 0, 100, 100));
  // The transfer block is raw bytes. It is written at its start, at index 178 and at index 255,
  // the last byte of the 256-byte field.
  std::memcpy(kept.transfer.data(), "Empf\xE4nger", 9);
  kept.transfer[178] = '1';
  kept.transfer[255] = 'x';
  out.emplace_back("recovery record with a transfer", kept);
  return out;
}

// Each booking is encoded, decoded, compared with the original and encoded again. Equal bookings
// show the codec loses nothing; equal bytes show that decode followed by encode is stable.
TEST(BookingCodec, RoundTripsEveryKindOfBooking) {
  for (const auto& [name, booking] : Bookings()) {
    // The first buffer is prefilled with a filler byte and the second is zeroed. Byte equality of
    // the two therefore proves the encoder writes every byte of the record.
    std::vector<char> record(bat::kLayout.recordLength, '\x55');
    ASSERT_TRUE(EncodeBooking(booking, record.data())) << name;
    Booking back;
    std::string why;
    ASSERT_TRUE(DecodeBooking(record.data(), back, &why)) << name << ": " << why;
    EXPECT_EQ(back, booking) << name;
    std::vector<char> again(bat::kLayout.recordLength);
    ASSERT_TRUE(EncodeBooking(back, again.data())) << name;
    EXPECT_EQ(again, record) << name;
  }
}

// The records the entry paths build field by field must come back unchanged
// from a decode and encode: the engine posts what they hold.
TEST(BookingCodec, ARecordBuiltFieldByFieldEncodesToTheSameBytes) {
  // The record is zeroed, and fields are set with the same helpers the entry paths use. Decode
  // then encode must reproduce every byte, including zero bytes in fields left unset, such as the
  // home amount.
  std::vector<char> r(bat::kLayout.recordLength, 0);
  SetRawText(r.data(), bat::kPostingDate, "150346");
  SetRawText(r.data(), bat::kVoucherDate, "150346");
  SetRawText(r.data(), bat::kVoucherNo, "R-1");
  SetText(r.data(), bat::kText, "Müller");
  for (int i = 0; i < 2; ++i) {
    // kLine.In(i, field) moves a booking-line field to its position inside line i of the record.
    // Both lines get identical contents.
    auto f = [i](const Field& field) { return bat::kLine.In(i, field); };
    SetRawText(r.data(), f(bat_line::kDebitAccount), "  10000");
    SetRawText(r.data(), f(bat_line::kCreditAccount), "   8400");
    SetNumber(r.data(), f(bat_line::kDebitKind), 8);
    SetNumber(r.data(), f(bat_line::kCreditKind), 2);
    SetRawText(r.data(), f(bat_line::kGross), "000000119,00");
    SetRawText(r.data(), f(bat_line::kNet), "000000100,00");
    SetRawText(r.data(), f(bat_line::kRate), "19,00");
    SetNumber(r.data(), f(bat_line::kRateIndex), -1);
  }
  Booking b;
  ASSERT_TRUE(DecodeBooking(r.data(), b));
  EXPECT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.homeAmount, Money()) << "an empty home amount is zero";
  std::vector<char> again(bat::kLayout.recordLength);
  ASSERT_TRUE(EncodeBooking(b, again.data()));
  EXPECT_EQ(again, r);
}

// Each case spoils a valid booking in one way. EncodeBooking must fail and leave every byte of the
// record as it was, so the encoder has to check everything before it writes.
TEST(BookingCodec, RefusesWhatTheRecordCannotHold) {
  std::vector<char> record(bat::kLayout.recordLength, '\x55');
  const std::vector<char> before = record;
  struct Case {
    const char* name;
    void (*change)(Booking&);
  } cases[] = {
      {"eleven lines", [](Booking& b) { b.lines.resize(Booking::kMaxLines + 1, b.lines[0]); }},
      {"a gross amount beyond the range", [](Booking& b) { b.lines[0].gross = Money::FromCents(Money::kMaxCents + 1); }},
      {"a home amount beyond the range",
       [](Booking& b) { b.homeAmount = Money::FromCents(-Money::kMaxCents - 1); }},
      {"a document number longer than its field", [](Booking& b) { b.voucherNo = "1234567890"; }},
  };
  for (const Case& c : cases) {
    // A fresh copy is taken for each case, so the changes do not pile up.
    Booking b = Bookings().front().second;
    c.change(b);
    EXPECT_FALSE(EncodeBooking(b, record.data())) << c.name;
    EXPECT_EQ(record, before) << c.name << ": the record stays as it was";
  }
}

TEST(BookingCodec, NamesTheFieldThatHoldsNoAmount) {
  std::vector<char> r(bat::kLayout.recordLength, 0);
  ASSERT_TRUE(EncodeBooking(Bookings()[3].second, r.data()));  // ten lines
  SetRawText(r.data(), bat::kLine.In(9, bat_line::kNet), "12a");
  Booking b;
  std::string why;
  EXPECT_FALSE(DecodeBooking(r.data(), b, &why));
  EXPECT_EQ(why, "Kein Betrag im Feld Zeile 10 Netto: \"12a\"");
  // On failure the output booking receives no lines.
  EXPECT_TRUE(b.lines.empty()) << "the booking is left as it was";
}

}  // namespace
}  // namespace talvera::layouts
