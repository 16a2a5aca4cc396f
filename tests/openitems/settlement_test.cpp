// Settling open items against the small Mandant: figures worked by hand,
// and after every settlement the account totals agree with the journal and
// each Debitor's balance with the sum of its items' outstanding amounts.
#include <gtest/gtest.h>

#include <cstring>

#include "accounts/currency_rates.h"
#include "core/layouts/bat_booking.h"
#include "openitems/open_item.h"
#include "openitems/payment.h"
#include "openitems/settlement.h"
#include "posting/batch_bookings.h"
#include "posting/invariants.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using openitems::OpenItem;
using openitems::Payment;
using openitems::SettledItem;
using openitems::SettlementMode;
constexpr int S = 2, D = 8;

Money M(long long cents) { return Money::FromCents(cents); }

class SettlementTest : public PostingTest {
 protected:
  // Invoice of `gross` (19 %) to Meier on 15.03.2026.
  void Invoice(const char* gross, const char* net, const char* voucher) {
    ASSERT_TRUE(Booking("150346", "Rechnung", voucher).Line("10000", D, "8400", S, gross, net, 1, 2, "19,00").Post());
  }
  std::vector<OpenItem> Items() {
    std::vector<OpenItem> items;
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "  10000", items));
    return items;
  }
  static Payment Pay(long long payment, long long discount, const char* bank = "   1200") {
    return {"200346", "Z-1", bank, M(payment), M(discount)};
  }
  // Both consistency checks.
  void ExpectConsistent() {
    std::vector<std::string> problems;
    ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    Money balance;
    for (int p = 1; p <= 12; ++p)
      balance = balance + *Money::FromText(Total(D, "10000", p, 0).c_str()) -
                *Money::FromText(Total(D, "10000", p, 1).c_str());
    Money outstanding;
    for (const OpenItem& i : Items()) outstanding = outstanding + i.outstanding;
    EXPECT_EQ(balance.cents(), outstanding.cents()) << "Saldo und Ausstand von 10000";
  }
};

TEST_F(SettlementTest, PostedSettlementsGiveTheHandFigures) {
  struct Row {
    const char* name;
    long long payment, discount;
    long long remainder;  // -1: the item is deleted
    const char* bank;     // 1200 debit
    const char* discountNet;  // 8736 debit
    const char* outputTax;    // 1776 credit left of 190,00
  };
  const Row rows[] = {
      {"partial payment", 50000, 0, 69000, "000000500,00", "000000000,00", "000000190,00"},
      {"payment less discount closes", 116620, 2380, -1, "000001166,20", "000000020,00", "000000186,20"},
      {"discount with a partial payment", 100000, 2380, 16620, "000001000,00", "000000020,00", "000000186,20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Invoice("000001190,00", "000001000,00", "R-1");
    std::vector<OpenItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(openitems::SettleRun(openitems::kDebitor, {{items[0], Pay(row.payment, row.discount)}},
                                     SettlementMode::kPostNow))
        << (messages_.Numbers().empty() ? 0 : messages_.Numbers().front());
    std::vector<OpenItem> after = Items();
    if (row.remainder < 0) {
      EXPECT_TRUE(after.empty());
    } else {
      ASSERT_EQ(after.size(), 1u);
      EXPECT_EQ(after[0].outstanding.cents(), row.remainder);
    }
    EXPECT_EQ(Total(S, "1200", 3, 0), row.bank);
    EXPECT_EQ(Total(S, "8736", 3, 0), row.discountNet);
    Money tax = *Money::FromText(Total(S, "1776", 3, 1).c_str()) - *Money::FromText(Total(S, "1776", 3, 0).c_str());
    AmountText t;
    ASSERT_TRUE(tax.ToText(t));
    EXPECT_STREQ(t, row.outputTax);
    ExpectConsistent();
  }
}

// Istversteuerung, by hand: the invoice puts 190,00 on the interim account
// 1766. The discount line (23,80 gross) takes its 3,80 back from 1766; the
// payment's share, 1.166,20 * 19 / 119 = 186,20, moves from 1766 to 1776.
// 1766 ends at zero, 1776 at 186,20 credit.
TEST_F(SettlementTest, CashBasisLeavesNothingOnTheInterimAccount) {
  CurrentMandant().cashBasis = true;
  std::strcpy(CurrentMandant().cashBasisAccount, "   1766");
  Invoice("000001190,00", "000001000,00", "R-1");
  EXPECT_EQ(Total(S, "1766", 3, 1), "000000190,00");
  std::vector<OpenItem> items = Items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(openitems::SettleRun(openitems::kDebitor, {{items[0], Pay(116620, 2380)}}, SettlementMode::kPostNow))
      << (messages_.Numbers().empty() ? 0 : messages_.Numbers().front());
  EXPECT_EQ(Total(S, "1766", 3, 0), "000000190,00");
  EXPECT_EQ(Total(S, "1776", 3, 1), "000000186,20");
  EXPECT_EQ(Total(S, "1776", 3, 0), "000000000,00");
  EXPECT_EQ(Total(S, "8736", 3, 0), "000000020,00");
  EXPECT_TRUE(Items().empty());
  ExpectConsistent();
}

TEST_F(SettlementTest, BatchModeStoresTheBookingWithTheItemChange) {
  Invoice("000001190,00", "000001000,00", "R-1");
  std::vector<OpenItem> items = Items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(openitems::SettleRun(openitems::kDebitor, {{items[0], Pay(116620, 2380)}}, SettlementMode::kBatch));
  EXPECT_TRUE(Items().empty());
  std::vector<BatchRecord> batch;
  ASSERT_TRUE(ListBatchBookings(14, batch));
  ASSERT_EQ(batch.size(), 1u);
  talvera::Booking b;
  ASSERT_TRUE(layouts::DecodeBooking(batch[0].data(), b));
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.lines[0].gross.cents(), 116620);
  EXPECT_EQ(b.lines[1].gross.cents(), 2380);
  EXPECT_EQ(b.lines[1].net.cents(), 2000);
  // Not posted yet: the journal holds the invoice only.
  EXPECT_EQ(Total(S, "1200", 3, 0), "000000000,00");
}

TEST_F(SettlementTest, RefusedSettlementChangesNothing) {
  Invoice("000001190,00", "000001000,00", "R-1");
  std::vector<OpenItem> items = Items();
  ASSERT_EQ(items.size(), 1u);
  struct Row {
    const char* name;
    OpenItem item;
    Payment payment;
  };
  OpenItem changed = items[0];
  changed.outstanding = M(100);  // read before someone else paid
  OpenItem noDeduction = items[0];
  noDeduction.discountAccount = "       ";
  Payment previousYear = Pay(116620, 2380);
  previousYear.date = "200345";
  const Row rows[] = {
      {"item changed meanwhile", changed, Pay(100, 0)},
      {"discount without discount account", noDeduction, Pay(116620, 2380)},
      {"payment dated in the previous year", items[0], previousYear},
      // The engine refuses the booking after the item was changed: both go back.
      {"bank account not in the chart", items[0], Pay(116620, 2380, "   9999")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(openitems::SettleRun(openitems::kDebitor, {{row.item, row.payment}}, SettlementMode::kPostNow));
    std::vector<OpenItem> after = Items();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].outstanding.cents(), 119000);
    EXPECT_EQ(Total(S, "1200", 3, 0), "000000000,00");
    ExpectConsistent();
  }
}

// Builder cases on items in memory.
OpenItem Item(long id, long long outstanding, const char* discountAccount = "   8736") {
  OpenItem i;
  i.id = id;
  i.account = "  10000";
  i.voucherNo = "R-" + std::to_string(id);
  i.outstanding = M(outstanding);
  i.creditNote = outstanding < 0;
  i.taxRate = "19,00";
  i.discountAccount = discountAccount;
  return i;
}

TEST_F(SettlementTest, BuilderLinesByHand) {
  std::vector<talvera::Booking> out;
  // Two items with one discount account: one payment line, one discount line.
  ASSERT_TRUE(openitems::BuildSettlementBookings(
      openitems::kDebitor, {{Item(1, 119000), Pay(116620, 2380)}, {Item(2, 59500), Pay(58310, 1190)}}, out));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].lines.size(), 2u);
  EXPECT_EQ(out[0].lines[0].debitAccount, "   1200");
  EXPECT_EQ(out[0].lines[0].gross.cents(), 174930);
  EXPECT_EQ(out[0].lines[1].debitAccount, "   8736");
  EXPECT_EQ(out[0].lines[1].gross.cents(), 3570);
  EXPECT_EQ(out[0].lines[1].net.cents(), 3000);
  EXPECT_TRUE(out[0].noOpenItem);

  // A credit note in the run is subtracted from the invoice.
  out.clear();
  ASSERT_TRUE(openitems::BuildSettlementBookings(
      openitems::kDebitor, {{Item(1, 119000), Pay(119000, 0)}, {Item(2, -11900), Pay(-11900, 0)}}, out));
  ASSERT_EQ(out[0].lines.size(), 1u);
  EXPECT_EQ(out[0].lines[0].debitAccount, "   1200");
  EXPECT_EQ(out[0].lines[0].gross.cents(), 107100);

  // Credit notes larger than the invoices: the money goes back, sides swap.
  out.clear();
  ASSERT_TRUE(openitems::BuildSettlementBookings(
      openitems::kDebitor, {{Item(1, 11900), Pay(11900, 0)}, {Item(2, -59500), Pay(-59500, 0)}}, out));
  EXPECT_EQ(out[0].lines[0].debitAccount, "  10000");
  EXPECT_EQ(out[0].lines[0].creditAccount, "   1200");
  EXPECT_EQ(out[0].lines[0].gross.cents(), 47600);
}

// A Debitor's 1.000,00 item paid with money worth 1.020,00 at home on the
// payment date: 20,00 gain from the bank to 2660. Worth 990,00: 10,00 loss
// on 2150. A Kreditor paid with 1.020,00 is the loss.
TEST_F(SettlementTest, CurrencyDifferenceGoesToGainOrLoss) {
  CurrentMandantSettings().wGewinn = "2660";
  CurrentMandantSettings().wVerlust = "2150";
  struct Row {
    const char* name;
    int kind;
    long long homeValue;
    const char* debit;
    const char* credit;
    long long amount;
  } rows[] = {
      {"customer pays more", openitems::kDebitor, 102000, "   1200", "   2660", 2000},
      {"customer pays less", openitems::kDebitor, 99000, "   2150", "   1200", 1000},
      {"vendor is paid more", openitems::kKreditor, 102000, "   2150", "   1200", 2000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Payment p = Pay(100000, 0);
    p.homeValue = M(row.homeValue);
    std::vector<talvera::Booking> out;
    ASSERT_TRUE(openitems::BuildSettlementBookings(row.kind, {{Item(1, 100000), p}}, out));
    ASSERT_EQ(out[0].lines.size(), 2u);
    EXPECT_EQ(out[0].lines[0].gross.cents(), 100000);
    EXPECT_EQ(out[0].lines[1].debitAccount, row.debit);
    EXPECT_EQ(out[0].lines[1].creditAccount, row.credit);
    EXPECT_EQ(out[0].lines[1].gross.cents(), row.amount);
  }
  // Without the accounts the settlement is refused (429).
  CurrentMandantSettings().wGewinn.clear();
  Payment p = Pay(100000, 0);
  p.homeValue = M(102000);
  std::vector<talvera::Booking> out;
  EXPECT_FALSE(openitems::BuildSettlementBookings(openitems::kDebitor, {{Item(1, 100000), p}}, out));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{429});
}

// A USD item booked at 0,90: 900,00 at home for 1.000,00 USD. The settlement
// values the paid part at the rate of the payment date itself, without the
// caller's help. At 0,95 the full payment brings 950,00: 50,00 gain; half
// the item (450,00 = 500,00 USD) brings 475,00: 25,00 gain. At 0,85 the
// customer's 850,00 are a loss of 50,00; a vendor paid at 0,95 a loss of 50,00.
TEST_F(SettlementTest, CurrencyItemIsValuedAtThePaymentDatesRate) {
  CurrentMandantSettings().wGewinn = "2660";
  CurrentMandantSettings().wVerlust = "2150";
  struct Row {
    const char* name;
    int kind;
    const char* rate;
    long long payment;
    const char* debit;
    const char* credit;
    long long difference;
  } rows[] = {
      {"full payment at a higher rate", openitems::kDebitor, "000000000,95", 90000, "   1200", "   2660", 5000},
      {"half payment at a higher rate", openitems::kDebitor, "000000000,95", 45000, "   1200", "   2660", 2500},
      {"full payment at a lower rate", openitems::kDebitor, "000000000,85", 90000, "   2150", "   1200", 5000},
      {"vendor paid at a higher rate", openitems::kKreditor, "000000000,95", 90000, "   2150", "   1200", 5000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CurrentRateTable().Clear();
    RateEntry rate;
    std::strcpy(rate.currency, "USD");
    std::strcpy(rate.date, "200346");
    std::strcpy(rate.rate, row.rate);
    CurrentRateTable().Add(rate);
    OpenItem item = Item(1, 90000);
    item.amount = M(90000);
    item.currency = "USD";
    item.foreignAmount = M(100000);
    std::vector<talvera::Booking> out;
    ASSERT_TRUE(openitems::BuildSettlementBookings(row.kind, {{item, Pay(row.payment, 0)}}, out));
    ASSERT_EQ(out[0].lines.size(), 2u);
    EXPECT_EQ(out[0].lines[0].gross.cents(), row.payment);
    EXPECT_EQ(out[0].lines[1].debitAccount, row.debit);
    EXPECT_EQ(out[0].lines[1].creditAccount, row.credit);
    EXPECT_EQ(out[0].lines[1].gross.cents(), row.difference);
  }
  // No rate for the payment date: the question to enter one (427), no posting.
  CurrentRateTable().Clear();
  OpenItem item = Item(1, 90000);
  item.amount = M(90000);
  item.currency = "USD";
  item.foreignAmount = M(100000);
  std::vector<talvera::Booking> out;
  EXPECT_FALSE(openitems::BuildSettlementBookings(openitems::kDebitor, {{item, Pay(90000, 0)}}, out));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{427});
}

// The discount of a currency item was charged at the item's own rate while
// its payment counted at the payment date's. 1.000,00 USD booked at 0,90
// (900,00); paid 980,00 USD (882,00 at 0,90) less 20,00 USD discount (18,00).
// At 0,95 the money is 931,00 and the discount 19,00 (net 15,97): the
// discount account gets 19,00, the gain is 49,00 on the bank and 1,00 on the
// discount, and the customer is credited exactly 900,00. At 0,85: 833,00 and
// 17,00, a loss of 49,00 and 1,00.
TEST_F(SettlementTest, CurrencyDiscountIsChargedAtThePaymentDatesRate) {
  CurrentMandantSettings().wGewinn = "2660";
  CurrentMandantSettings().wVerlust = "2150";
  struct Line {
    const char* debit;
    const char* credit;
    long long gross, net;
  };
  struct Row {
    const char* name;
    const char* rate;
    Line lines[4];
  } rows[] = {
      {"rate risen",
       "000000000,95",
       {{"   1200", "  10000", 88200, 88200},
        {"   8736", "  10000", 1900, 1597},
        {"   1200", "   2660", 4900, 4900},
        {"  10000", "   2660", 100, 100}}},
      {"rate fallen",
       "000000000,85",
       {{"   1200", "  10000", 88200, 88200},
        {"   8736", "  10000", 1700, 1429},
        {"   2150", "   1200", 4900, 4900},
        {"   2150", "  10000", 100, 100}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CurrentRateTable().Clear();
    RateEntry rate;
    std::strcpy(rate.currency, "USD");
    std::strcpy(rate.date, "200346");
    std::strcpy(rate.rate, row.rate);
    CurrentRateTable().Add(rate);
    OpenItem item = Item(1, 90000);
    item.amount = M(90000);
    item.currency = "USD";
    item.foreignAmount = M(100000);
    std::vector<talvera::Booking> out;
    ASSERT_TRUE(openitems::BuildSettlementBookings(openitems::kDebitor, {{item, Pay(88200, 1800)}}, out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].lines.size(), 4u);
    Money customer;
    for (std::size_t i = 0; i < 4; ++i) {
      const BookingLine& l = out[0].lines[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(l.debitAccount, row.lines[i].debit);
      EXPECT_EQ(l.creditAccount, row.lines[i].credit);
      EXPECT_EQ(l.gross.cents(), row.lines[i].gross);
      EXPECT_EQ(l.net.cents(), row.lines[i].net);
      if (l.creditAccount == "  10000") customer = customer + l.gross;
      if (l.debitAccount == "  10000") customer = customer - l.gross;
    }
    EXPECT_EQ(customer.cents(), 90000) << "the customer is credited with the item's home amount";
  }
}

TEST_F(SettlementTest, ElevenLinesGiveTwoBookings) {
  std::vector<SettledItem> run;
  for (int i = 0; i < 10; ++i) {
    char bank[8];
    std::snprintf(bank, sizeof bank, "%7d", 1200 + i);
    run.push_back({Item(i + 1, 10000), Pay(i == 0 ? 9800 : 10000, i == 0 ? 200 : 0, bank)});
  }
  std::vector<talvera::Booking> out;
  ASSERT_TRUE(openitems::BuildSettlementBookings(openitems::kDebitor, run, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].lines.size(), 10u);
  ASSERT_EQ(out[1].lines.size(), 1u);
  EXPECT_EQ(out[1].lines[0].debitAccount, "   8736");
  EXPECT_EQ(out[1].voucherNo, out[0].voucherNo);
}

TEST_F(SettlementTest, DiscountProposal) {
  OpenItem item = Item(1, 119000);
  item.discountAmount = M(2380);
  item.discountDate = "250346";
  struct Row {
    const char* name;
    const char* date;
    long long payment, discount;
  } rows[] = {
      {"within the discount days", "250346", 116620, 2380},
      {"after the discount date", "260346", 116620, 0},
      {"limited to the outstanding amount", "200346", 118000, 1000},
      {"payment beyond the outstanding amount", "200346", 120000, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(openitems::ProposedDiscount(item, row.date, M(row.payment)).cents(), row.discount) << row.name;
  EXPECT_EQ(openitems::Remainder(item, Pay(50000, 0)).cents(), 69000);
  EXPECT_FALSE(openitems::CheckPayment(item, Pay(118000, 2380)).empty());
  EXPECT_TRUE(openitems::CheckPayment(item, Pay(116620, 2380)).empty());
}

}  // namespace
}  // namespace talvera::testing
