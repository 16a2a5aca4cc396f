// A settling process killed at every point of 50 settlements: after each
// kill every settled item has its settlement booking and every settlement
// booking its settled item, and the totals still equal the journal.
#include <csignal>
#include <cstdio>
#include <set>

#include "openitems/open_item.h"
#include "openitems/settlement.h"
#include "posting/invariants.h"
#include "posting/posting_fixture.h"
#include "support/child_run.h"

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
  // document number is the invoice's with "Z" for "R".
  static int SettleAll() {
    std::vector<OpenItem> items;
    if (!openitems::ReadOpenItems(openitems::kDebitor, {}, items)) return 1;
    for (const OpenItem& item : items) {
      openitems::Payment p{"200346", "Z" + item.voucherNo.substr(1), "   1200", item.outstanding, Money()};
      if (!openitems::SettleRun(openitems::kDebitor, {{item, p}}, openitems::SettlementMode::kPostNow)) return 2;
    }
    return 0;
  }

  // The number of settled items, after checking that items and journal agree.
  int CheckBooks() {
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
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    return static_cast<int>(settledInJournal.size());
  }
};

TEST_F(SettlementCrashTest, KilledSettlementLeavesItemAndBookingTogether) {
  constexpr int kStride = 7;
  int kills = 0;
  for (long limit = 1;; limit += kStride) {
    SCOPED_TRACE("crash limit " + std::to_string(limit));
    int result = RunCrashingChild(limit, SettleAll);
    ASSERT_TRUE(result == -SIGKILL || result == 0) << "settling ended with " << result;
    int settled = CheckBooks();
    if (HasFailure()) return;
    if (settled == kItems) break;
    ASSERT_EQ(result, -SIGKILL);
    ++kills;
  }
  EXPECT_GT(kills, 10);
}

}  // namespace
}  // namespace talvera::testing
