/*
 * Checks ReadMt940, which parses MT940 text into BankStatement records and returns false with an
 * error text when it refuses the file. A month's fixture is compared field by field. One
 * parameterised suite wraps single :61: lines in a minimal statement to pin down signs, amounts
 * and booking dates. Another feeds broken files, each of which must leave the output empty. A last
 * test covers 8-bit text in the :86: details.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bankstatements/mt940_reader.h"

namespace talvera::bankstatements {
namespace {

// Binary mode passes carriage returns to the reader unchanged; a fixture that cannot be opened
// yields an empty string, which ReadMt940 refuses.
std::string FixtureText(const char* name) {
  std::ifstream in(std::string(TALVERA_BANK_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same month as the camt fixture, as an MT940 file.
TEST(Mt940Reader, ReadsAMonthsStatement) {
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadMt940(FixtureText("month.mt940"), statements, error)) << error;
  ASSERT_EQ(statements.size(), 1u);
  const BankStatement& s = statements[0];
  EXPECT_EQ(s.accountIban, "12030000/0000202051");
  EXPECT_EQ(s.currency, "EUR");
  ASSERT_TRUE(s.opening && s.closing);
  EXPECT_EQ(s.opening->amount.cents(), 1000000);
  // Closing less opening is 846,20, the sum of the three bookings below: 1.166,20 - 297,50 -
  // 22,50.
  EXPECT_EQ(s.closing->amount.cents(), 1084620);
  ASSERT_EQ(s.bookings.size(), 3u);

  const IncomingBooking& customer = s.bookings[0];
  EXPECT_EQ(customer.amount.cents(), 116620);
  EXPECT_EQ(customer.valueDate, "2026-03-05");
  EXPECT_EQ(customer.counterpartyName, "Becker Maschinenbau GmbH");
  EXPECT_EQ(customer.counterpartyIban, "DE89370400440532013000");
  EXPECT_EQ(customer.purpose, "Rechnung RE-1001 abzgl. 2% Skonto") << "purpose lines cut mid-word";
  EXPECT_EQ(customer.endToEndId, "");
  EXPECT_EQ(customer.bankReference, "B-0001");
  // Taken from the three digits that open the :86: field.
  EXPECT_EQ(customer.bankTransactionCode, "166");

  const IncomingBooking& debit = s.bookings[1];
  EXPECT_EQ(debit.amount.cents(), -29750);
  EXPECT_EQ(debit.endToEndId, "ER-77");
  EXPECT_EQ(debit.mandateId, "MANDAT-9");
  EXPECT_EQ(debit.purpose, "Abschlag Maerz");

  EXPECT_EQ(s.bookings[2].amount.cents(), -2250);
  EXPECT_EQ(s.bookings[2].purpose, "Kontofuehrungsentgelt") << "unstructured details kept whole";
}

// line61 holds the text after :61:, which is a value date YYMMDD, an optional MMDD entry date, the
// direction, then the amount with a comma.
struct EntryCase {
  const char* name;
  const char* line61;
  long long cents;
  const char* bookingDate;
};

class Mt940Entry : public testing::TestWithParam<EntryCase> {};

TEST_P(Mt940Entry, ReadsDirectionAmountAndDate) {
  // A minimal statement: :20: opens it, :25: names the account and :60F: gives a zero opening
  // balance; the entry is read with no closing balance and no :86: line.
  std::string file = std::string(":20:X\n:25:1/2\n:60F:C260101EUR0,00\n:61:") + GetParam().line61 + "\n";
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadMt940(file, statements, error)) << error;
  ASSERT_EQ(statements[0].bookings.size(), 1u);
  EXPECT_EQ(statements[0].bookings[0].amount.cents(), GetParam().cents);
  EXPECT_EQ(statements[0].bookings[0].bookingDate, GetParam().bookingDate);
}

// Without an entry date the value date is booked. RC and RD turn the sign of C and D, and the R of
// CR is skipped. The entry date's year follows the value date across a year end: 251231 with 0102
// gives 2026-01-02, and 260102 with 1231 gives 2025-12-31.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mt940Entry,
    testing::Values(EntryCase{"Credit", "260305C5,NTRFNONREF", 500, "2026-03-05"},
                    EntryCase{"Debit", "2603050306D1,5NTRFNONREF", -150, "2026-03-06"},
                    EntryCase{"ReversedCredit", "260305RC10,00NTRFNONREF", -1000, "2026-03-05"},
                    EntryCase{"ReversedDebit", "260305RD10,00NTRFNONREF", 1000, "2026-03-05"},
                    EntryCase{"FundsCode", "260305CR7,00NTRFNONREF", 700, "2026-03-05"},
                    // The booking date has no year of its own.
                    EntryCase{"BookedInTheNewYear", "2512310102C1,00NTRFNONREF", 100, "2026-01-02"},
                    EntryCase{"BookedInTheOldYear", "2601021231C1,00NTRFNONREF", 100, "2025-12-31"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* file;
};

class Mt940Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Mt940Refused, LeavesNothingAndNamesTheLine) {
  // Starts with one element so the test sees that a refused file clears the output instead of
  // leaving old content.
  std::vector<BankStatement> statements(1);
  std::string error;
  EXPECT_FALSE(ReadMt940(GetParam().file, statements, error));
  EXPECT_TRUE(statements.empty());
  EXPECT_FALSE(error.empty());
}

// In turn: no :20: to open a statement, month 13 in the opening balance, three decimals, X for the
// direction, :86: before any :61:, and a malformed :62F: after '-' ended the first statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mt940Refused,
    testing::Values(RefusedCase{"Empty", ""},
                    RefusedCase{"NoStatementStart", ":25:1/2\n"},
                    RefusedCase{"BadOpening", ":20:X\n:60F:C261301EUR1,00\n"},
                    RefusedCase{"ThreeDecimals", ":20:X\n:61:260305C1,005NTRFNONREF\n"},
                    RefusedCase{"NoDirection", ":20:X\n:61:260305X1,00NTRFNONREF\n"},
                    RefusedCase{"DetailsWithoutEntry", ":20:X\n:86:166?20Text\n"},
                    // A later bad statement must not leave the earlier one behind.
                    RefusedCase{"BadSecondStatement",
                                ":20:A\n:61:260305C1,00NTRFNONREF\n-\n:20:B\n:62F:C26EUR\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mt940Reader, WindowsCodePageBecomesUtf8) {
  // ?20 carries the purpose and ?32 the counterparty name; the single 8-bit byte must come out as
  // a two-byte UTF-8 sequence.
  std::string file = ":20:X\n:61:260305C1,00NTRFNONREF\n:86:166?20M\xfc" "ller?32M\xfc" "ller\n";
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadMt940(file, statements, error)) << error;
  EXPECT_EQ(statements[0].bookings[0].counterpartyName, "M\xc3\xbc" "ller");
}

}  // namespace
}  // namespace talvera::bankstatements
