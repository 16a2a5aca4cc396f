// OP-Abgleich and the clean-up of unfinished settlements of older data.
#include <gtest/gtest.h>

#include "core/layouts/open_item.h"
#include "openitems/open_item.h"
#include "openitems/reconcile.h"
#include "posting/invariants.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using openitems::OpenItem;
constexpr int S = 2, D = 8;
namespace op = layouts::open_item;

class ReconcileTest : public PostingTest {
 protected:
  // A booking that leaves the open items alone, so that they disagree.
  void PostWithoutItem(Booking& b) {
    // Copies the booking in its typed form and sets noOpenItem, so posting moves the account
    // balance but creates no open item, leaving balance and items in disagreement.
    talvera::Booking typed = b.Typed();
    typed.noOpenItem = true;
    ASSERT_TRUE(PostBooking(typed, PostingOptions{}).ok());
  }
  std::vector<OpenItem> Items() {
    std::vector<OpenItem> items;
    // The Debitor account is passed padded to seven characters, "  10000", the form used for the
    // comparisons throughout.
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "  10000", items));
    return items;
  }
};

TEST_F(ReconcileTest, ReconcilingItemMakesBalanceAndItemsAgree) {
  struct Row {
    const char* name;
    const char* debit;
    int debitKind;
    const char* credit;
    int creditKind;
    // Signed cents of balance minus items: the invoice debits 10000 with 119,00, giving +11900;
    // the payment credits it with 59,50, giving -5950.
    long long difference;
    // Dunning level expected on the item that reconciliation creates: 0 for the invoice row, -1
    // for the credit-note row.
    int dunningLevel;
  } rows[] = {
      {"invoice without its item", "10000", D, "8400", S, 11900, 0},
      {"payment without its item", "1200", S, "10000", D, -5950, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rebuilds the fixture per row, so the second row does not see the first row's booking.
    TearDown();
    SetUp();
    Booking b("150346", "ohne OP", "X-1");
    b.Line(row.debit, row.debitKind, row.credit, row.creditKind,
           row.difference > 0 ? "000000119,00" : "000000059,50");
    PostWithoutItem(b);
    std::vector<openitems::ItemDifference> differences;
    ASSERT_TRUE(openitems::FindItemDifferences(openitems::kDebitor, differences));
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].account, "  10000");
    EXPECT_EQ(differences[0].difference().cents(), row.difference);

    // Reconciliation creates exactly one item covering the difference, so a second search finds
    // nothing.
    ASSERT_TRUE(openitems::ReconcileAccount(openitems::kDebitor, differences[0], "091246"));
    std::vector<OpenItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].voucherNo, "10000");
    EXPECT_EQ(items[0].outstanding.cents(), row.difference);
    // The created item is a credit note exactly when the difference is negative.
    EXPECT_EQ(items[0].creditNote, row.difference < 0);
    EXPECT_EQ(items[0].dunningLevel, row.dunningLevel);
    differences.clear();
    ASSERT_TRUE(openitems::FindItemDifferences(openitems::kDebitor, differences));
    EXPECT_TRUE(differences.empty());
  }
}

// Older data kept the payments of an unfinished settlement in the items;
// they were never posted and must not be settled by the next one.
TEST_F(ReconcileTest, StaleSettlementFieldsAreCleared) {
  ASSERT_TRUE(Booking("150346", "Rechnung", "R-1").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2,
                                                        "19,00").Post());
  std::vector<std::vector<char>> records = OpenItems(kSlotOpdebi);
  ASSERT_EQ(records.size(), 1u);
  std::vector<char> r = records[0];
  // Plants a selection flag and an unposted payment of 50,00 directly in the raw record, as older
  // data left them.
  layouts::SetNumber(r.data(), op::kSelected, 1);
  layouts::SetRawText(r.data(), op::kPayment, "000000050,00");
  ASSERT_TRUE(OpenSlot(kSlotOpdebi));
  bool found = false;
  std::vector<char> current(r.size());
  // The record is located first so that Update overwrites it rather than failing.
  ASSERT_TRUE(GetFirstFound(current.data(), found, kSlotOpdebi) && found);
  ASSERT_TRUE(Update(r.data(), kSlotOpdebi));
  CloseSlot(kSlotOpdebi);

  ASSERT_TRUE(openitems::ClearStaleSettlementFields(openitems::kDebitor));
  records = OpenItems(kSlotOpdebi);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(JN(records[0], op::kSelected), 0);
  EXPECT_EQ(J(records[0], op::kPayment), "000000000,00");
  // Only the settlement fields are reset; the outstanding amount stays at the invoice's 119,00.
  EXPECT_EQ(J(records[0], op::kOutstanding), "000000119,00");
}

}  // namespace
}  // namespace talvera::testing
