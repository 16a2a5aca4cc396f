/*
 * Checks ReadQif, which fills a vector of IncomingBooking from QIF bank text. It returns a
 * QifResult with a failure kind and, for a bad line, its number, text and reason. The form of the
 * date decides how amounts are read. Any bad line refuses the whole file. Splits become bookings
 * of their own that copy their transaction once it ends.
 */
#include <gtest/gtest.h>

#include "bankstatements/qif_reader.h"

namespace talvera::bankstatements {
namespace {

// Records a failure together with the offending line but still returns what was read, so the test
// goes on to its own checks.
std::vector<IncomingBooking> ReadOk(const std::string& text) {
  std::vector<IncomingBooking> out;
  QifResult result = ReadQif(text, out);
  EXPECT_EQ(result.failure, QifFailure::kNone) << result.lineText;
  return out;
}

struct DateAmountCase {
  const char* name;
  const char* date;
  const char* amount;
  const char* iso;
  long long cents;
};

class QifDateAndAmount : public testing::TestWithParam<DateAmountCase> {};

TEST_P(QifDateAndAmount, DateFormDecidesTheAmountForm) {
  const DateAmountCase& c = GetParam();
  // Header, one D date, one T amount and ^ closing the transaction.
  auto out = ReadOk(std::string("!Type:Bank\nD") + c.date + "\nT" + c.amount + "\n^\n");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bookingDate, c.iso);
  EXPECT_EQ(out[0].amount.cents(), c.cents);
}

// Slashes put the month first and read a comma as grouping and a point as decimal; dots put the
// day first and swap the two. Two-digit years: 96 gives 1996, 79 gives 2079 and 24 gives 2024. An
// apostrophe may stand before the year, and blanks inside the date are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, QifDateAndAmount,
    testing::Values(DateAmountCase{"MonthFirstWithUsAmount", "3/15/96", "1,234.56", "1996-03-15", 123456},
                    DateAmountCase{"ApostropheYear", "1/15'05", "-20.00", "2005-01-15", -2000},
                    DateAmountCase{"BlanksInDate", " 1/ 5/ 2026", "5", "2026-01-05", 500},
                    DateAmountCase{"GermanDateAndAmount", "15.03.1996", "1.234,56", "1996-03-15", 123456},
                    DateAmountCase{"GermanTwoDigitYear", "1.2.79", "-0,50", "2079-02-01", -50},
                    DateAmountCase{"LeapDay", "2/29/24", "1.00", "2024-02-29", 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadLineCase {
  const char* name;
  const char* body;  // after the header
  const char* text;  // what 761 shows
};

class QifBadLine : public testing::TestWithParam<BadLineCase> {};

TEST_P(QifBadLine, StopsWithTheLineAndNothingRead) {
  std::vector<IncomingBooking> out;
  QifResult result = ReadQif(std::string("!Type:Bank\nD1.1.2026\nT1,00\n^\n") + GetParam().body, out);
  EXPECT_EQ(result.failure, QifFailure::kBadLine);
  EXPECT_EQ(result.lineText, GetParam().text);
  EXPECT_TRUE(out.empty()) << "the good transaction before the error is not taken over either";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QifBadLine,
    testing::Values(
        BadLineCase{"TaxMarkerFirst", "S[Mehrwertsteuer]\n$1,00\n", "5 ('S[Mehrwertsteuer]'): falsche Splitstruktur"},
        BadLineCase{"TaxMarkerTwice", "SBuero\n$10,00\nS/_VATCode\n$1,90\nS[Mehrwertsteuer]\n",
                    "9 ('S[Mehrwertsteuer]'): falsche Steuerangabe (Wiederholung)"},
        BadLineCase{"SplitAmountWithoutSplit", "$1,00\n", "5 ('$1,00'): falsche Splitstruktur"},
        BadLineCase{"NoSuchDay", "D31.02.2026\n", "5 ('D31.02.2026'): falsches Datum"},
        BadLineCase{"YearOutsideTheBooks", "D1.1.1979\n", "5 ('D1.1.1979'): falsches Datum"},
        BadLineCase{"DateWithoutYear", "D1.1.\n", "5 ('D1.1.'): falsches Datum"},
        // German amounts have no decimal point: "1.5" is no 15,00.
        BadLineCase{"GermanAmountWithStrayDot", "D1.1.2026\nT1.5\n", "6 ('T1.5'): falscher Betrag"},
        BadLineCase{"UsAmountWithBadGroup", "D1/1/26\nT1,23.00\n", "6 ('T1,23.00'): falscher Betrag"},
        // Without a date a transaction would be booked on a guessed day.
        BadLineCase{"TransactionWithoutDate", "T5,00\nPMeier\n^\n", "7 ('^'): falsches Datum"},
        BadLineCase{"LastTransactionWithoutDate", "T5,00\nPMeier", "6 ('PMeier'): falsches Datum"},
        BadLineCase{"AmountTooLarge", "T1.000.000.000,00\n", "5 ('T1.000.000.000,00'): falscher Betrag"}),
    [](const auto& info) { return std::string(info.param.name); });

// A first header other than !Type:Bank is not QIF, and an empty text is unreadable rather than an
// empty result.
TEST(QifReader, RefusesAnotherHeaderAndAnEmptyFile) {
  std::vector<IncomingBooking> out;
  EXPECT_EQ(ReadQif("!Account\nNGiro\n^\n!Type:Bank\n", out).failure, QifFailure::kNotQif);
  EXPECT_EQ(ReadQif("", out).failure, QifFailure::kUnreadable);
}

TEST(QifReader, SplitsBecomeBookingsWithTheirTax) {
  // The -9,50 tax split makes no booking of its own but joins the split before it: -50,00 - 9,50 =
  // -59,50. So the three splits of -119,00 give two bookings, plus one for the transaction after
  // the !Option line, which does not stop reading. N gives the document number, E the split's
  // purpose, and M the purpose of a split without E.
  auto out = ReadOk(
      "!Type:Bank\r\nD15.03.2026\r\nT-119,00\r\nN4711\r\nPBürobedarf Meier\r\nMMärz\r\n"
      "SBüro\r\nEPapier\r\n$-50,00\r\nS[Mehrwertsteuer]\r\n$-9,50\r\nSPorto\r\n$-59,50\r\n^\r\n"
      "!Option:AutoSwitch\r\nD16.03.2026\r\nT10,00\r\n");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].category, "Büro");
  EXPECT_EQ(out[0].amount.cents(), -5950) << "the tax is added to its split";
  EXPECT_EQ(out[0].purpose, "Papier");
  EXPECT_EQ(out[0].documentNo, "4711");
  EXPECT_EQ(out[1].category, "Porto");
  EXPECT_EQ(out[1].amount.cents(), -5950);
  EXPECT_EQ(out[1].counterpartyName, "Bürobedarf Meier") << "a split is a copy of its transaction";
  EXPECT_EQ(out[1].purpose, "März");
  EXPECT_EQ(out[2].amount.cents(), 1000) << "the end of the file ends the last transaction";
}

// Reading the file in pieces of 50 characters made the rest of a long
// payee a line of its own whose first character picked a field.
TEST(QifReader, LongPayeeIsNotContinuedAsAField) {
  std::string payee = "Müller GmbH Maschinen- und Anlagenbau, Niederlassung Dortmund-Hörde";
  auto out = ReadOk("!Type:Bank\nD1.3.2026\nT-10,00\nP" + payee + "\nAerste Zeile\nAzweite Zeile\n^\n");
  ASSERT_EQ(out.size(), 1u);
  // The payee is cut at kQifTextWidth, and only the first A line fills the address.
  EXPECT_EQ(out[0].counterpartyName, payee.substr(0, kQifTextWidth));
  EXPECT_EQ(out[0].address, "erste Zeile");
}

// A split copied the transaction when its "S" line came, so a date or
// payee written after the splits was missing from them.
TEST(QifReader, SplitsGetTheTransactionsLinesWrittenAfterThem) {
  // Both splits come before the D and P lines and must still carry them.
  auto out = ReadOk("!Type:Bank\nSPorto\n$-5,00\nSBüro\n$-7,00\nD2.3.2026\nPMeier\n^\n");
  ASSERT_EQ(out.size(), 2u);
  for (const IncomingBooking& b : out) {
    EXPECT_EQ(b.bookingDate, "2026-03-02");
    EXPECT_EQ(b.counterpartyName, "Meier");
  }
  EXPECT_EQ(out[1].amount.cents(), -700);
}

}  // namespace
}  // namespace talvera::bankstatements
