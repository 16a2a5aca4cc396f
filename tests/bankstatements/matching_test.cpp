/*
 * Tests MatchBooking, which proposes how a single incoming booking settles the open items of known
 * customers and suppliers: the basis of the match, whether it settles exactly, the settlements,
 * the amount left unassigned and any alternatives when no single choice is possible.
 * SettlementRuns then turns a confirmed proposal into payments that openitems::CheckPayment
 * accepts unchanged. CheckBalances and BalanceDifferences compare a statement's opening and
 * closing balances with the books. A final test runs the fixture month's statement through
 * reading, the balance check and matching.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bankstatements/balance_check.h"
#include "bankstatements/camt_reader.h"
#include "bankstatements/matching.h"

namespace talvera::bankstatements {
namespace {

using openitems::kDebitor;
using openitems::kKreditor;

// Builds one candidate whose amount and outstanding are equal, so the item is wholly open; the
// discount date uses the same six-digit day-month-year form as the dates passed to MatchBooking.
CandidateItem Item(int kind, long id, const char* account, const char* voucher, long long outstanding,
                   long long discount = 0, const char* discountDate = "") {
  CandidateItem c;
  c.personalKind = kind;
  c.item.id = id;
  c.item.account = account;
  c.item.voucherNo = voucher;
  c.item.amount = c.item.outstanding = Money::FromCents(outstanding);
  c.item.discountAmount = Money::FromCents(discount);
  c.item.discountDate = discountDate;
  return c;
}

// Two customers with open invoices of 500,00, one with 2 % discount until
// 15 March, a credit note, and a supplier's direct debit.
const std::vector<CandidateItem> kItems = {
    Item(kDebitor, 1, "  10000", "RE-1001", 119000, 2380, "150326"),
    Item(kDebitor, 2, "  10000", "RE-1002", 50000),
    Item(kDebitor, 3, "  10001", "RE-2001", 50000),
    Item(kDebitor, 4, "  10002", "RE-3001", -10000),
    Item(kKreditor, 5, "  70000", "ER-77", 29750),
};

// Becker's IBAN is stored with spaces and Schulz KG's without; the supplier has no IBAN.
const std::vector<KnownParty> kParties = {
    {kDebitor, "  10000", "Becker Maschinenbau GmbH", "DE89 3704 0044 0532 0130 00"},
    {kDebitor, "  10001", "Schulz KG", "DE11520513735120710131"},
    {kKreditor, "  70000", "Stadtwerke Nord", ""},
};

// One row per expectation; payment, discount and remainder are only checked when a settlement is
// proposed, and alternatives counts the choices offered in place of a settlement.
struct MatchCase {
  const char* name;
  long long amount;
  const char* purpose;
  const char* endToEnd;
  const char* payer;
  const char* iban;
  const char* date;
  MatchBasis basis;
  bool exact;
  std::vector<long> items;
  long long payment, discount, remainder;  // of the first settlement
  long long unassigned;
  std::size_t alternatives;
};

class Matching : public testing::TestWithParam<MatchCase> {};

TEST_P(Matching, ProposesTheExpectedSettlement) {
  const MatchCase& c = GetParam();
  IncomingBooking booking;
  booking.amount = Money::FromCents(c.amount);
  booking.purpose = c.purpose;
  booking.endToEndId = c.endToEnd;
  booking.counterpartyName = c.payer;
  booking.counterpartyIban = c.iban;
  // The date decides whether a discount still applies: 100326 is before RE-1001's 150326 and
  // 200326 is after it.
  MatchProposal p = MatchBooking(booking, c.date, kItems, kParties);
  EXPECT_EQ(p.basis, c.basis);
  EXPECT_EQ(p.exact, c.exact);
  std::vector<long> ids;
  for (const ProposedSettlement& s : p.settlements) ids.push_back(s.itemId);
  EXPECT_EQ(ids, c.items);
  if (!p.settlements.empty()) {
    // The payment keeps the item's own sign: the supplier's debit of -297,50 settles ER-77 as
    // 29750, while the refunded credit note shows -10000.
    EXPECT_EQ(p.settlements[0].payment.cents(), c.payment);
    EXPECT_EQ(p.settlements[0].discount.cents(), c.discount);
    EXPECT_EQ(p.settlements[0].remainder.cents(), c.remainder);
  }
  // With no match, the whole booking amount, sign included, is left unassigned.
  EXPECT_EQ(p.unassigned.cents(), c.unassigned);
  EXPECT_EQ(p.alternatives.size(), c.alternatives);
}

using B = MatchBasis;
// 1166,20 plus the 23,80 discount settles RE-1001's 1190,00 exactly by 15 March, but later it
// leaves 23,80 open; 1690,00 is 1190,00 plus 500,00 for the two numbers named; 1200,00 against
// 1190,00 leaves 10,00 unassigned; 500,00 fits RE-1002 and RE-2001 alike, so Schulz KG's IBAN
// picks item 3, and without it both are alternatives; 100,00 fits neither of Becker's two items,
// while Schulz KG's single item takes it as a part payment with 400,00 left open.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    testing::Values(
        MatchCase{"NumberLessDiscountInTime", 116620, "Rechnung RE-1001 abzgl. 2% Skonto", "", "", "", "100326",
                  B::kReference, true, {1}, 116620, 2380, 0, 0, 0},
        MatchCase{"NumberLessDiscountTooLate", 116620, "RE-1001", "", "", "", "200326",
                  B::kReference, false, {1}, 116620, 0, 2380, 0, 0},
        MatchCase{"NumberInFull", 119000, "re-1001", "", "", "", "200326", B::kReference, true, {1}, 119000, 0, 0, 0, 0},
        MatchCase{"EndToEndOfSupplierDebit", -29750, "Abschlag", "ER-77", "", "", "100326",
                  B::kReference, true, {5}, 29750, 0, 0, 0, 0},
        MatchCase{"TwoInvoicesPaidTogether", 169000, "RE-1001, RE-1002", "", "", "", "200326",
                  B::kReference, true, {1, 2}, 119000, 0, 0, 0, 0},
        MatchCase{"PartPaymentKeepsRemainder", 50000, "RE-1001", "", "", "", "100326",
                  B::kReference, false, {1}, 50000, 0, 69000, 0, 0},
        MatchCase{"OverpaymentLeavesTheRestUnassigned", 120000, "RE-1001", "", "", "", "200326",
                  B::kReference, false, {1}, 119000, 0, 0, 1000, 0},
        MatchCase{"CreditNoteRefunded", -10000, "Gutschrift RE-3001", "", "", "", "100326",
                  B::kReference, true, {4}, -10000, 0, 0, 0, 0},
        // A number inside a longer one is no reference: nothing fits 7,00.
        MatchCase{"NumberInsideLongerNumber", 700, "RE-10015", "", "", "", "100326", B::kNone, false, {}, 0, 0, 0, 700, 0},
        // Money paid out never settles a customer's invoice.
        MatchCase{"WrongDirection", -119000, "RE-1001", "", "", "", "100326", B::kNone, false, {}, 0, 0, 0, -119000, 0},
        MatchCase{"AmountToldApartByIban", 50000, "Danke", "", "", "DE11520513735120710131", "100326",
                  B::kAmount, false, {3}, 50000, 0, 0, 0, 0},
        MatchCase{"AmountOfUnknownPayerIsAmbiguous", 50000, "", "", "", "", "100326", B::kAmount, false, {}, 0, 0, 0, 50000, 2},
        MatchCase{"AmountLessDiscount", 116620, "", "", "", "", "100326", B::kAmount, false, {1}, 116620, 2380, 0, 0, 0},
        MatchCase{"PayerByNameWithTwoItems", 10000, "", "", "BECKER  Maschinenbau GmbH", "", "100326",
                  B::kParty, false, {}, 0, 0, 0, 10000, 2},
        MatchCase{"PayerWithOneItemPaysPart", 10000, "", "", "", "DE11520513735120710131", "100326",
                  B::kParty, false, {3}, 10000, 0, 40000, 0, 0},
        MatchCase{"UnknownPayerGoesToClearing", 4200, "Spende", "", "Fremd", "DE000", "100326",
                  B::kNone, false, {}, 0, 0, 0, 4200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matching, NoGuessBetweenTwoAccountsOfTheSameName) {
  // Two debitor accounts share the name Meyer, so the name alone must pick neither and the
  // proposal names no account.
  std::vector<KnownParty> twins = {{kDebitor, "  10000", "Meyer", ""}, {kDebitor, "  10001", "Meyer", ""}};
  IncomingBooking booking;
  booking.amount = Money::FromCents(100);
  booking.counterpartyName = "Meyer";
  MatchProposal p = MatchBooking(booking, "100326", kItems, twins);
  EXPECT_EQ(p.basis, MatchBasis::kNone);
  EXPECT_EQ(p.account, "");
}

// The proposal becomes payments the settlement accepts as they are.
TEST(Matching, ConfirmedProposalBecomesAcceptablePayments) {
  IncomingBooking booking;
  // 166620 is 1690,00 less RE-1001's 23,80 discount; neither 1190,00 nor 500,00 equals it alone.
  booking.amount = Money::FromCents(169000 - 2380);
  booking.purpose = "RE-1001 RE-1002";
  MatchProposal p = MatchBooking(booking, "100326", kItems, kParties);
  // Two items named, neither paid off alone, together only less the
  // discount: the user must choose.
  EXPECT_FALSE(p.exact);
  EXPECT_EQ(p.alternatives.size(), 2u);

  booking.amount = Money::FromCents(116620);
  booking.purpose = "RE-1001";
  p = MatchBooking(booking, "100326", kItems, kParties);
  // After the items come the payment date, the bank account paid into and the reference B-0001; a
  // single run comes back holding the single settled item.
  auto runs = SettlementRuns(p, kItems, "100326", "   1200", "B-0001");
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 1u);
  const openitems::SettledItem& settled = runs[0][0];
  EXPECT_EQ(settled.item.id, 1);
  EXPECT_EQ(settled.payment.bankAccount, "   1200");
  EXPECT_EQ(settled.payment.discount.cents(), 2380);
  // An empty text from CheckPayment means the payment is accepted as it stands, and the discount
  // closes the item with nothing left over.
  EXPECT_EQ(openitems::CheckPayment(settled.item, settled.payment), "");
  EXPECT_TRUE(openitems::Remainder(settled.item, settled.payment).IsZero());
}

struct BalanceCase {
  const char* name;
  // Either balance may be absent, as on a statement that gives none.
  std::optional<long long> opening, closing;
  long long books;
  bool agrees;
  std::size_t lines;
};

class Balances : public testing::TestWithParam<BalanceCase> {};

TEST_P(Balances, HoldTheStatementAgainstTheBooks) {
  const BalanceCase& c = GetParam();
  BankStatement s;
  if (c.opening) s.opening = StatementBalance{"2026-02-28", Money::FromCents(*c.opening)};
  if (c.closing) s.closing = StatementBalance{"2026-03-31", Money::FromCents(*c.closing)};
  // The three bookings sum to 116620 - 29750 - 2250 = 84620 cents.
  for (long long cents : {116620LL, -29750LL, -2250LL}) {
    s.bookings.emplace_back();
    s.bookings.back().amount = Money::FromCents(cents);
  }
  BalanceCheck check = CheckBalances(s, Money::FromCents(c.books));
  EXPECT_EQ(check.Agrees(), c.agrees);
  EXPECT_EQ(BalanceDifferences(check).size(), c.lines);
}

// AllAgree: the opening equals the books and 1000000 + 84620 = 1084620 is the closing. Books of
// 990000, or a closing of 1090000, each give one difference line; no balances give two; overdrawn:
// -50000 + 84620 = 34620 agrees.
INSTANTIATE_TEST_SUITE_P(
    Cases, Balances,
    testing::Values(BalanceCase{"AllAgree", 1000000, 1084620, 1000000, true, 0},
                    BalanceCase{"StatementMissingBefore", 1000000, 1084620, 990000, false, 1},
                    BalanceCase{"EntriesMissingInFile", 1000000, 1090000, 1000000, false, 1},
                    BalanceCase{"NoBalancesGiven", std::nullopt, std::nullopt, 0, false, 2},
                    BalanceCase{"OverdrawnAccount", -50000, 34620, -50000, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Balances, DifferenceIsShownInGermanForm) {
  BankStatement s;
  s.opening = StatementBalance{"2026-02-28", Money::FromCents(123456)};
  s.closing = StatementBalance{"2026-03-31", Money::FromCents(123456)};
  // Opening and closing are both 1234,56 with no bookings, against empty books, so the one line
  // left is the opening's difference from the books, written with dot thousands and comma
  // decimals.
  auto lines = BalanceDifferences(CheckBalances(s, Money()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("1.234,56"), std::string::npos) << lines[0];
}

// The month's statement against the books: the balances agree, the
// customer's payment less discount and the supplier's direct debit settle
// their items exactly, the fees and the unknown payer go to the clearing
// account.
TEST(Matching, AMonthsStatement) {
  std::ifstream in(std::string(TALVERA_BANK_FIXTURES) + "/month.camt053.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadCamt053(text.str(), statements, error)) << error;
  const BankStatement& s = statements.at(0);
  // An opening of 10.000,00 equals the books, and agreeing with the closing of 10.896,20 means the
  // four bookings sum to 89620; since the first three make 84620, the fourth is 5000.
  EXPECT_TRUE(CheckBalances(s, Money::FromCents(1000000)).Agrees());
  ASSERT_EQ(s.bookings.size(), 4u);
  // One payment date per booking; the customer's 050326 is before RE-1001's 150326, so the
  // discount applies.
  const char* dates[] = {"050326", "100326", "310326", "200326"};
  std::vector<MatchProposal> p;
  for (std::size_t i = 0; i < s.bookings.size(); ++i) p.push_back(MatchBooking(s.bookings[i], dates[i], kItems, kParties));

  ASSERT_TRUE(p[0].exact);
  ASSERT_EQ(p[0].settlements.size(), 1u);
  EXPECT_EQ(p[0].settlements[0].itemId, 1);
  EXPECT_EQ(p[0].settlements[0].payment.cents(), 116620);
  EXPECT_EQ(p[0].settlements[0].discount.cents(), 2380);
  // The proposal names the account it found, Becker's debitor account.
  EXPECT_EQ(p[0].account, "  10000");

  ASSERT_TRUE(p[1].exact);
  EXPECT_EQ(p[1].settlements.at(0).itemId, 5);
  EXPECT_EQ(p[1].personalKind, kKreditor);

  // The fees and the fourth booking match nothing, so each amount stays whole as unassigned.
  for (int i : {2, 3}) {
    EXPECT_EQ(p[i].basis, MatchBasis::kNone);
    EXPECT_EQ(p[i].unassigned, s.bookings[i].amount);
  }
}

}  // namespace
}  // namespace talvera::bankstatements
