// A statement taken into the books through the open-item settlement: the
// hand figures of a customer's payment less discount.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bankstatements/book_date.h"
#include "bankstatements/camt_reader.h"
#include "bankstatements/matching.h"
#include "openitems/settlement.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using namespace talvera::bankstatements;
// The kind argument passed after each account in Line.
constexpr int S = 2, D = 8;

class StatementIntoBooks : public PostingTest {};

TEST_F(StatementIntoBooks, CustomerPaymentLessDiscountSettlesTheInvoice) {
  // Invoice RE-1001 of 1.190,00 (19 %) to 10000 on 05.03.2026, 2 % discount.
  ASSERT_TRUE(Booking("050346", "Rechnung", "RE-1001")
                  .Line("10000", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00")
                  .Post());
  // ReadCandidates lists the open items and the parties they belong to; one invoice gives one of
  // each.
  std::vector<CandidateItem> items;
  std::vector<KnownParty> parties;
  ASSERT_TRUE(ReadCandidates(items, parties));
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(parties.size(), 1u);
  // Accounts come back right-aligned in seven characters.
  EXPECT_EQ(parties[0].account, "  10000");
  EXPECT_FALSE(parties[0].name.empty());
  // The discount the item allows: 2 % of 1.190,00 until the 15th.
  items[0].item.discountAmount = Money::FromCents(2380);
  items[0].item.discountDate = "150346";

  std::ifstream in(std::string(TALVERA_BANK_FIXTURES) + "/month.camt053.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadCamt053(text.str(), statements, error)) << error;
  const IncomingBooking& payment = statements.at(0).bookings.at(0);

  std::string date;
  ASSERT_TRUE(BookDateOf(payment.bookingDate, date));
  // BookDateOf turns the ISO booking date 2026-03-05 into the books' six-character form.
  EXPECT_EQ(date, "050346");
  MatchProposal proposal = MatchBooking(payment, date, items, parties);
  ASSERT_TRUE(proposal.exact);
  auto runs = SettlementRuns(proposal, items, date, "   1200", "B-0001");
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(openitems::SettleRun(openitems::kDebitor, runs[0], openitems::SettlementMode::kPostNow));

  std::vector<openitems::OpenItem> read;
  ASSERT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "", read));
  EXPECT_TRUE(read.empty()) << "the invoice is settled";
  // The bank account takes 1.166,20, and 8736 takes the discount net of tax: 23,80 less its 19 %
  // share of 3,80 is 20,00.
  EXPECT_EQ(Total(S, "1200", 3, 0), "000001166,20");
  EXPECT_EQ(Total(S, "8736", 3, 0), "000000020,00");
}

TEST_F(StatementIntoBooks, DatesOutsideTheBooksAreRefused) {
  std::string date;
  // Refused: the last day of 1979, a day February lacks, an unpadded month, and an empty text.
  for (const char* bad : {"1979-12-31", "2026-02-30", "2026-3-1", ""}) EXPECT_FALSE(BookDateOf(bad, date)) << bad;
}

}  // namespace
}  // namespace talvera::testing
