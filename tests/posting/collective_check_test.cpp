// The consistency check compares the receivables and payables collective
// accounts with the sums of their Debitoren and Kreditoren.
#include "posting_fixture.h"

#include "posting/invariants.h"
#include "posting/opening_posting.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, K = 4, D = 8;

std::vector<std::string> Problems() {
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  return problems;
}

// The problems of `after` that `before` does not have, in order.
std::vector<std::string> Added(const std::vector<std::string>& before, std::vector<std::string> after) {
  for (const std::string& p : before) std::erase(after, p);
  return after;
}

// Cause: the check compared every account with the journal only, so a
// personal account and its collective account that had parted (each in
// step with its own journal records) went unseen.
TEST_F(PostingTest, CollectiveAccountThatPartsFromItsPersonalAccountsIsReported) {
  const struct {
    const char* name;
    const char* year;
    bool (*post)(const PostingOptions&);
    const char* expected;
  } cases[] = {
      {"customer_invoice_in_march", "2026",
       [](const PostingOptions& o) {
         return Booking("150346").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00").Post(o);
       },
       "Sammelkonto 1400, Periode 3 des Jahres 2026: Sammelkonto 0,00, Summe der Debitoren 119,00 Soll"},
      {"vendor_invoice_of_the_previous_year", "2025",
       [](const PostingOptions& o) {
         return Booking("150645").Line("3400", S, "70000", K, "000001190,00", "000001000,00", 2, 2, "19,00").Post(o);
       },
       "Sammelkonto 1600, Periode 6 des Jahres 2025: Sammelkonto 0,00, Summe der Kreditoren 1.190,00 Haben"},
      {"closing_posting", "2026",
       [](const PostingOptions& o) {
         PostingOptions closing = o;
         closing.mode = PostingMode::kClosing;
         return Booking("311246").Line("70000", K, "1200", S, "000000050,00").Post(closing);
       },
       "Sammelkonto 1600, Abschlussbuchungen des Jahres 2026: Sammelkonto 0,00, Summe der Kreditoren 50,00 Soll"},
      {"opening_balance", "2026",
       [](const PostingOptions& o) {
         return PostOpeningEntry({"020146", "  10000", D, 0, "000000300,00", "Altforderung"}, o);
       },
       "Sammelkonto 1400, Eröffnungsbilanz des Jahres 2026: Sammelkonto 0,00, Summe der Debitoren 300,00 Soll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SwitchWorkingYear(c.year));
    std::vector<std::string> before = Problems();
    // The import's option: bookings without their collective-account records.
    PostingOptions import;
    import.suppressCollectiveRecords = true;
    ASSERT_TRUE(c.post(import));
    ASSERT_TRUE(SwitchWorkingYear(c.year));
    EXPECT_EQ(Added(before, Problems()), std::vector<std::string>{c.expected});
  }
}

// Movements count, not sides: a booking from one personal account to
// another of the same kind writes no collective record and is no difference.
TEST_F(PostingTest, PersonalAccountsBookedAgainstEachOtherAgreeWithTheCollectiveAccounts) {
  auto second = Account(D, "10000");
  layouts::SetRawText(second.data(), layouts::personal::kAccountNo, "  10001");
  layouts::SetText(second.data(), layouts::personal::kShortCode, "Zweit");
  ASSERT_TRUE(Insert(second.data(), kSlotDebi));
  ASSERT_TRUE(Booking("150346").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00").Post());
  ASSERT_TRUE(Booking("160346").Line("10001", D, "10000", D, "000000119,00").Post());
  ASSERT_TRUE(Booking("170346").Line("70000", K, "10001", D, "000000019,00").Post());
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvera::testing
