// A process settling 50 items one by one, killed at points spread over the
// settlements (its share of the kill loops' kills) and started again each
// time: after each kill every settled item has its settlement booking and
// every settlement booking its settled item, and the common checks after a
// kill pass.
#include <csignal>
#include <cstdio>
#include <set>

#include "openitems/open_item.h"
#include "openitems/settlement.h"
#include "posting/posting_fixture.h"
#include "support/kill_loop.h"

namespace talvera::testing {
namespace {

using openitems::OpenItem;
constexpr int S = 2, D = 8;
constexpr int kItems = 50;

class SettlementCrashTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    for (int i = 0; i < kItems; ++i) {
      char voucher[8];
      std::snprintf(voucher, sizeof voucher, "R%02d", i);
      ASSERT_TRUE(Booking("150346", "Rechnung", voucher)
                      .Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
                      .Post());
    }
  }

  // Settles every open item in full, one settlement each; the payment's
  // document number is the invoice's with "Z" for "R". Each brings two
  // journal records: the payment and the receivables collective account's.
  static int SettleAll() {
    std::vector<OpenItem> items;
    if (!openitems::ReadOpenItems(openitems::kDebitor, {}, items)) return 1;
    for (const OpenItem& item : items) {
      openitems::Payment p{"200346", "Z" + item.voucherNo.substr(1), "   1200", item.outstanding, Money()};
      CommitLedger::Pending(2);
      if (!openitems::SettleRun(openitems::kDebitor, {{item, p}}, openitems::SettlementMode::kPostNow)) return 2;
      CommitLedger::Committed();
    }
    return 0;
  }

  // The number of settled items, after checking that items and journal agree.
  int SettledItems() {
    std::set<std::string> open, settledInJournal;
    std::vector<OpenItem> items;
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, {}, items));
    for (const OpenItem& i : items) open.insert(i.voucherNo.substr(1));
    for (const std::vector<char>& r : Journal()) {
      std::string voucher = J(r, layouts::bube::kVoucherNo);
      if (!voucher.empty() && voucher[0] == 'Z' && J(r, layouts::bube::kCreditAccount) == "  10000")
        EXPECT_TRUE(settledInJournal.insert(voucher.substr(1)).second) << "settled twice: " << voucher;
    }
    for (int i = 0; i < kItems; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", i);
      EXPECT_NE(open.count(number), settledInJournal.count(number)) << "item " << number;
    }
    return static_cast<int>(settledInJournal.size());
  }
};

TEST_F(SettlementCrashTest, KilledSettlementLeavesItemAndBookingTogether) {
  KillLoop loop(KillPath::kSettlement);
  // 100 file changes per settlement before the first kill tells better.
  SpreadKills limits(100, 20261214);
  int settled = 0;
  for (int run = 0;; ++run) {
    ASSERT_LT(run, loop.planned() + 20) << "settling does not get on";
    long limit = limits.Next(kItems - settled, loop.planned() - loop.kills());
    SCOPED_TRACE("crash limit " + std::to_string(limit));
    ChildEnd end = loop.RunKilledAtChange(limit, SettleAll);
    ASSERT_TRUE(end.killed() || end.status == 0) << "settling ended with " << end.status;
    int now = SettledItems();
    loop.ExpectSound(end, now == settled ? BooksState::kOld : now == kItems ? BooksState::kNew : BooksState::kBetween);
    if (HasFailure()) return;
    if (!end.killed()) {
      EXPECT_EQ(now, kItems);
      break;
    }
    limits.Killed();
    settled = now;
  }
  EXPECT_GE(loop.kills(), loop.planned());
}

}  // namespace
}  // namespace talvera::testing
