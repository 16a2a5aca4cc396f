#include "payments/payment_proposal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talvera::payments {
namespace {

openitems::OpenItem Item(long id, long long outstandingCents, const char* due, const char* discountDate = "",
                         long long discountCents = 0) {
  openitems::OpenItem item;
  item.id = id;
  item.account = "  70000";
  item.amount = item.outstanding = Money::FromCents(outstandingCents);
  item.dueDate = due;
  item.discountDate = discountDate;
  item.discountAmount = Money::FromCents(discountCents);
  return item;
}

TEST(PaymentProposal, DueItemsWithTheDiscountStillToBeHad) {
  // Dates DDPPYY; paying on 10.05., proposing what is due by 20.05.
  std::vector<openitems::OpenItem> items = {
      Item(1, 100000, "300526"),                      // due after the date, no discount: left out
      Item(2, 50000, "150526"),                       // due: paid in full
      Item(3, 119000, "300626", "120526", 2380),      // discount ends by then: paid less discount
      Item(4, 20000, "010626", "050526", 400),        // discount gone on 10.05., not yet due: left out
      Item(5, 30000, "180526", "050526", 600),        // discount gone, but due: paid in full
      Item(6, -5000, "010526"),                       // another vendor's credit note: nothing to pay
      Item(7, 0, "010526"),                           // settled
  };
  items[5].creditNote = true;
  items[5].account = "  70001";
  const auto proposal = ProposePayments(items, "200526", "100526");
  ASSERT_EQ(proposal.size(), 3u);
  // In the order of their last useful day: 12.05. (discount), 15.05., 18.05.
  EXPECT_EQ(proposal[0].item.id, 3);
  EXPECT_EQ(proposal[0].discount, Money::FromCents(2380));
  EXPECT_EQ(proposal[0].payment, Money::FromCents(116620));
  EXPECT_EQ(proposal[0].discountUntil, "120526");
  EXPECT_EQ(proposal[1].item.id, 2);
  EXPECT_EQ(proposal[1].payment, Money::FromCents(50000));
  EXPECT_EQ(proposal[2].item.id, 5);
  EXPECT_TRUE(proposal[2].discount.IsZero());
  EXPECT_EQ(proposal[2].discountUntil, "");
  EXPECT_EQ(proposal[2].payment, Money::FromCents(30000));
}

TEST(PaymentProposal, ADiscountLargerThanWhatIsLeftIsNotProposed) {
  // A partly paid item still carries the discount of the whole item; taken
  // whole it would make the transfer zero or negative.
  openitems::OpenItem item = Item(1, 1000, "150526", "120526", 2380);  // 10,00 left, discount 23,80
  const auto proposal = ProposePayments({item}, "200526", "100526");
  ASSERT_EQ(proposal.size(), 1u);
  EXPECT_TRUE(proposal[0].discount.IsZero());
  EXPECT_EQ(proposal[0].payment, Money::FromCents(1000));
}

// Cause: the Kreditor's negative items were passed over, so an invoice
// paid by a plain booking (its payment left unallocated) was proposed and
// transferred a second time.
TEST(PaymentProposal, PaymentsAndCreditNotesWithoutItemAreSetAgainstTheOldestInvoices) {
  // Vendor 70000: ER1 of 01.04. (1.190,00, due 01.05.), ER2 of 15.04.
  // (595,00, due 15.05., 11,90 discount until 12.05.); paying on 10.05.
  struct Row {
    const char* name;
    long long creditCents;
    const char* creditAccount;
    bool creditNote;
    std::vector<std::pair<long, long long>> expected;  // item id, transfer in cents
    std::vector<std::pair<long, long long>> covered;   // item id, covered in cents
  } rows[] = {
      {"nothing to set off", 0, "  70000", false, {{1, 119000}, {2, 58310}}, {}},
      {"a payment of the oldest invoice", 119000, "  70000", false, {{2, 58310}}, {{1, 119000}}},
      {"a payment beyond it: the next one reduced, without discount", 150000, "  70000", false, {{2, 28500}},
       {{1, 119000}, {2, 31000}}},
      {"a credit note", 59500, "  70000", true, {{1, 59500}, {2, 58310}}, {{1, 59500}}},
      {"more than is owed: nothing to pay", 200000, "  70000", false, {}, {{1, 119000}, {2, 59500}}},
      {"another vendor's payment", 119000, "  70001", false, {{1, 119000}, {2, 58310}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The newer invoice first: the order of the list is not the age.
    std::vector<openitems::OpenItem> items = {Item(2, 59500, "150526", "120526", 1190), Item(1, 119000, "010526")};
    items[0].valueDate = "150426";
    items[1].valueDate = "010426";
    if (row.creditCents) {
      items.push_back(Item(3, -row.creditCents, "050526"));
      items.back().valueDate = "050526";
      items.back().account = row.creditAccount;
      items.back().creditNote = row.creditNote;
    }
    const auto proposal = ProposePayments(items, "200526", "100526");
    std::vector<std::pair<long, long long>> got;
    Money total;
    for (const ProposedPayment& p : proposal) {
      got.emplace_back(p.item.id, p.payment.cents());
      total = total + p.payment + p.discount;
      if (!p.setOff.IsZero()) EXPECT_TRUE(p.discount.IsZero()) << p.item.id;
    }
    EXPECT_EQ(got, row.expected);
    Money net = Money::FromCents(178500 - (std::string(row.creditAccount) == "  70000" ? row.creditCents : 0));
    EXPECT_LE(total, net.IsNegative() ? Money() : net);
    std::vector<std::pair<long, long long>> covered;
    for (const SetOffItem& s : SetOffItems(items, "200526", "100526")) covered.emplace_back(s.item.id, s.covered.cents());
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, row.covered);
  }
}

}  // namespace
}  // namespace talvera::payments
