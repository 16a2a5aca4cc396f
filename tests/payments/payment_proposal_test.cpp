#include "payments/payment_proposal.h"

#include <gtest/gtest.h>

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
      Item(6, -5000, "010526"),                       // credit note: nothing to pay
      Item(7, 0, "010526"),                           // settled
  };
  items[5].creditNote = true;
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

}  // namespace
}  // namespace talvera::payments
