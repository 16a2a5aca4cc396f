// A statement taken over into the books of the small posting Mandant: the
// balance in the books where it begins, the month's statement settled and
// cleared with the hand figures, nothing taken twice, and a run killed at
// any moment that leaves every booking posted once or not at all.
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "bankstatements/books_balance.h"
#include "bankstatements/camt_reader.h"
#include "bankstatements/statement_take_over.h"
#include "bankstatements/taken_over_marks.h"
#include "openitems/open_item.h"
#include "posting/books_check.h"
#include "posting/invariants.h"
#include "posting/pending_booking.h"
#include "posting/posting_fixture.h"
#include "support/child_run.h"

namespace talvera::testing {
namespace {

using namespace talvera::bankstatements;
// Kinds passed after each account in Line.
constexpr int S = 2, K = 4, D = 8;

// Reads the camt fixture and returns its first statement, or an empty one after a recorded
// failure, so callers still run.
BankStatement MonthStatement() {
  std::ifstream in(std::string(TALVERA_BANK_FIXTURES) + "/month.camt053.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<BankStatement> statements;
  std::string error;
  EXPECT_TRUE(ReadCamt053(text.str(), statements, error)) << error;
  return statements.empty() ? BankStatement{} : statements.front();
}

class StatementTakeOver : public PostingTest {
 protected:
  // How many journal records of each document number move the bank account.
  std::map<std::string, int> BankRecords() {
    // The bank account 1200 may stand on either side of a record, so both sides are checked; a
    // count above one for a voucher means it was posted twice.
    std::map<std::string, int> counts;
    for (const std::vector<char>& r : Journal())
      if (J(r, layouts::bube::kDebitAccount) == "   1200" || J(r, layouts::bube::kCreditAccount) == "   1200")
        ++counts[J(r, layouts::bube::kVoucherNo)];
    return counts;
  }
  // Plans the statement afresh and takes every line over in order. An empty clearing account
  // leaves every line without an exact match. A kFailed outcome fails the test, but the loop goes
  // on, so there is one outcome per line.
  std::vector<TakeOver> TakeOverAll(const BankStatement& statement, const std::string& clearing) {
    StatementPlan plan;
    std::string error;
    EXPECT_TRUE(PlanStatement(statement, "   1200", plan, error)) << error;
    std::vector<TakeOver> outcomes;
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
      outcomes.push_back(TakeOverLine(plan, i, "   1200", clearing, error));
      EXPECT_NE(outcomes.back(), TakeOver::kFailed) << i << ": " << error;
    }
    return outcomes;
  }
};

TEST_F(StatementTakeOver, BooksBalanceIsTheBalanceAtTheEndOfTheDayBefore) {
  ASSERT_TRUE(Booking("010146", "Eröffnung", "EB").Line("1200", S, "0800", S, "000010000,00").Post());
  ASSERT_TRUE(Booking("040346", "Einlage", "E1").Line("1200", S, "0800", S, "000000500,00").Post());
  ASSERT_TRUE(Booking("050346", "Miete", "M1").Line("4210", S, "1200", S, "000000800,00").Post());
  ASSERT_TRUE(Booking("200346", "Einlage", "E2").Line("1200", S, "0800", S, "000000100,00").Post());
  struct Row {
    const char* name;
    const char* firstDate;
    long long cents;
  };
  // 10.000,00 is opened on 01.01. The deposit of 04.03 adds 500,00 and the rent of 05.03 takes
  // 800,00, which gives 10.500,00 before the 5th and 9.700,00 after. The 100,00 of 20.03 shows
  // only from April, at 9.800,00.
  const Row rows[] = {
      {"first day of the year: nothing posted before it", "010146", 0},
      {"the day after the first posting", "020146", 1000000},
      {"a posting on the statement's first day is not before it", "050346", 1050000},
      {"the day after it counts it", "060346", 970000},
      {"later postings of the same month are left out", "150346", 970000},
      {"the next month counts the whole month", "010446", 980000},
  };
  for (const Row& row : rows) {
    Money balance;
    ASSERT_TRUE(BooksBalanceBefore("   1200", row.firstDate, balance)) << row.name;
    EXPECT_EQ(balance.cents(), row.cents) << row.name;
  }
  Money balance;
  // An account with no postings is no error: the call succeeds with zero.
  EXPECT_TRUE(BooksBalanceBefore("   1209", "050346", balance)) << "an account not in the books";
  EXPECT_TRUE(balance.IsZero());
  // A four-character date is refused.
  EXPECT_FALSE(BooksBalanceBefore("   1200", "0503", balance)) << "no period date";
}

// The month: a customer pays RE-1001 less 2 % discount, the utility debits
// ER-77, the bank charges its fee, a stranger sends 50,00.
TEST_F(StatementTakeOver, MonthIsSettledAndClearedWithTheHandFiguresAndNotTakenTwice) {
  // 10.000,00 on the last day of February, so the books balance before the statement's first day
  // matches its opening balance.
  ASSERT_TRUE(Booking("280246", "Bestand", "EB").Line("1200", S, "0800", S, "000010000,00").Post());
  ASSERT_TRUE(Booking("050346", "Rechnung", "RE-1001")
                  .Line("10000", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00")
                  .Post());
  // The supplier invoice ER-77 on 70000, which the utility debit settles.
  ASSERT_TRUE(Booking("010346", "Strom", "ER-77").Line("4240", S, "70000", K, "000000297,50").Post());
  BankStatement statement = MonthStatement();
  ASSERT_EQ(statement.bookings.size(), 4u);

  StatementPlan plan;
  std::string error;
  ASSERT_TRUE(PlanStatement(statement, "   1200", plan, error)) << error;
  // Agrees compares the books balance before the first day with the statement's opening; on a
  // difference the first one is printed.
  EXPECT_TRUE(plan.balances.Agrees()) << BalanceDifferences(plan.balances).front();
  ASSERT_EQ(plan.lines.size(), 4u);
  EXPECT_TRUE(plan.lines[0].proposal.exact);
  EXPECT_TRUE(plan.lines[1].proposal.exact);
  // The bank fee has no open item to match.
  EXPECT_FALSE(plan.lines[2].proposal.exact);

  // The two invoice payments settle their items; the fee and the stranger's 50,00 go to clearing
  // account 1360.
  std::vector<TakeOver> expected = {TakeOver::kSettled, TakeOver::kSettled, TakeOver::kCleared, TakeOver::kCleared};
  EXPECT_EQ(TakeOverAll(statement, "   1360"), expected);
  std::vector<openitems::OpenItem> items;
  for (int kind : {openitems::kDebitor, openitems::kKreditor}) {
    ASSERT_TRUE(openitems::ReadOpenItems(kind, "", items));
    EXPECT_TRUE(items.empty()) << "kind " << kind << " settled";
  }
  // The last argument picks the side: 0 gives the receipts into 1200, 1 the payments out of it.
  EXPECT_EQ(Total(S, "1200", 3, 0), "000001216,20");  // 1.166,20 + 50,00
  EXPECT_EQ(Total(S, "1200", 3, 1), "000000320,00");  // 297,50 + 22,50
  EXPECT_EQ(Total(S, "8736", 3, 0), "000000020,00");
  // 1360 takes the fee on one side and the stranger's payment on the other.
  EXPECT_EQ(Total(S, "1360", 3, 0), "000000022,50");
  EXPECT_EQ(Total(S, "1360", 3, 1), "000000050,00");
  Money after;
  ASSERT_TRUE(BooksBalanceBefore("   1200", "010446", after));
  // 10.000,00 + 1.216,20 - 320,00 = 10.896,20 must equal the statement's closing balance.
  EXPECT_EQ(after, statement.closing->amount);

  // The marks from the first run make a second run report every line as taken before.
  std::vector<TakeOver> again(4, TakeOver::kTakenBefore);
  EXPECT_EQ(TakeOverAll(statement, "   1360"), again);
  EXPECT_EQ(Total(S, "1200", 3, 0), "000001216,20") << "read again, nothing is posted twice";
  std::vector<std::string> findings;
  EXPECT_TRUE(CheckBooks(findings));
  EXPECT_TRUE(findings.empty()) << findings.front();
}

TEST_F(StatementTakeOver, WithoutAClearingAccountOnlyExactMatchesAreTaken) {
  ASSERT_TRUE(Booking("050346", "Rechnung", "RE-1001")
                  .Line("10000", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00")
                  .Post());
  // ER-77 is not in these books, so the utility debit has no match either, and only the customer
  // payment is taken.
  std::vector<TakeOver> expected = {TakeOver::kSettled, TakeOver::kLeft, TakeOver::kLeft, TakeOver::kLeft};
  EXPECT_EQ(TakeOverAll(MonthStatement(), ""), expected);
  // The ones left are taken later, once a clearing account is named.
  expected = {TakeOver::kTakenBefore, TakeOver::kCleared, TakeOver::kCleared, TakeOver::kCleared};
  EXPECT_EQ(TakeOverAll(MonthStatement(), "   1360"), expected);
}

// A statement of invoices paid in full and of unknown payers, taken over
// by processes killed at random moments until one run finishes: after every
// kill no booking is in the books twice, and at the end each is there once
// and the books check clean.
TEST_F(StatementTakeOver, KilledTakeOverPostsEveryBookingExactlyOnce) {
  // Sixteen bookings, and kKills kills before one run may finish.
  constexpr int kInvoices = 10, kStrangers = 6, kKills = 30;
  BankStatement statement;
  for (int i = 0; i < kInvoices; ++i) {
    std::string voucher = "R" + std::to_string(10 + i);
    ASSERT_TRUE(Booking("150346", "Rechnung", voucher.c_str()).Line("10000", D, "8400", S, "000000119,00").Post());
    IncomingBooking b;
    b.bookingDate = "2026-03-20";
    b.amount = Money::FromCents(11900);
    b.purpose = "Rechnung " + voucher;
    b.counterpartyName = "Kunde";
    statement.bookings.push_back(b);
  }
  for (int i = 0; i < kStrangers; ++i) {
    IncomingBooking b;
    b.bookingDate = "2026-03-21";
    // An even i sends 25,00 in and an odd i takes 10,00 out, so there are three of each.
    b.amount = Money::FromCents(i % 2 ? -1000 : 2500);
    b.counterpartyName = "Fremd";
    statement.bookings.push_back(b);  // alike: told apart by their order
  }
  StatementPlan plan;
  std::string error;
  ASSERT_TRUE(PlanStatement(statement, "   1200", plan, error)) << error;
  std::vector<std::string> vouchers;
  // The voucher each line is posted under; these are the keys that BankRecords counts by.
  for (std::size_t i = 0; i < plan.lines.size(); ++i) vouchers.push_back(VoucherOf(plan.lines[i], i));

  // A fixed seed makes the kill points the same on every run of the test.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<long> limit(1, 300);
  int kills = 0, midway = 0;
  for (;;) {
    // Each child plans the statement anew, as a restarted take-over would, so lines posted by a
    // killed child come back as taken before. Return values 1 and 2 mark failures that are not
    // kills.
    int result = RunCrashingChild(limit(random), [&] {
      StatementPlan childPlan;
      std::string childError;
      if (!PlanStatement(statement, "   1200", childPlan, childError)) return 1;
      for (std::size_t i = 0; i < childPlan.lines.size(); ++i)
        if (TakeOverLine(childPlan, i, "   1200", "   1360", childError) == TakeOver::kFailed) return 2;
      return 0;
    });
    // RunCrashingChild gives -SIGKILL for a killed child and the child's own return value
    // otherwise.
    ASSERT_TRUE(result == -SIGKILL || result == 0) << "the run ended with " << result;
    std::map<std::string, int> posted = BankRecords();
    int done = 0;
    for (const std::string& v : vouchers) {
      // Checked after every run, killed or not.
      ASSERT_LE(posted[v], 1) << v << " after kill " << kills;
      done += posted[v];
    }
    if (result == 0) {
      for (const std::string& v : vouchers) EXPECT_EQ(posted[v], 1) << v;
      break;
    }
    // Counts the kills that left part of the bookings posted.
    midway += done > 0 && done < static_cast<int>(vouchers.size());
    // A distribution over the single value 100000 draws that limit every time.
    if (++kills >= kKills) limit = std::uniform_int_distribution<long>(100000, 100000);  // let one finish
  }
  EXPECT_GT(midway, 0) << "no kill fell between the bookings";
  std::vector<openitems::OpenItem> items;
  // Every invoice was paid in full, so no debtor item may stay open.
  ASSERT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "", items));
  EXPECT_TRUE(items.empty());
  std::vector<std::string> findings;
  EXPECT_TRUE(CheckBooks(findings));
  EXPECT_TRUE(findings.empty()) << findings.front();
}

// Fault: a booking taken over on the screen was marked in a transaction of
// its own after its posting, so a stop between the two left it posted but
// unmarked, and the next take-over posted it again.
TEST_F(StatementTakeOver, ScreenTakeOverMarkedApartFromItsPosting) {
  // Must run before any mark below is written or read.
  ASSERT_TRUE(PrepareTakenOverMarks());
  // answer is what the hook returns. A false answer must take back the booking and any mark
  // written in the same transaction, as inBooks expects.
  struct Row {
    const char* name;
    bool pending;      // through the entry dialog's pending booking
    bool writesMark;   // the hook writes the mark before it answers
    bool answer;
    bool inBooks;      // the booking and its mark
  } rows[] = {
      {"posted with its mark", false, true, true, true},
      {"a failing hook takes the booking back", false, false, false, false},
      {"a mark written before the failure goes too", false, true, false, false},
      {"the pending booking with its mark", true, true, true, true},
      {"the pending booking stays when its mark fails", true, true, false, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    // Each row posts its own voucher and mark text, so no row sees another row's results.
    std::string voucher = "TK" + std::to_string(++n);
    std::string print = "Testauszug " + voucher;
    testing::Booking sale("150346", "Verkauf", voucher.c_str());
    sale.Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00");
    // The open item count before posting, so exactly one new item is expected when the booking
    // stays.
    const std::size_t itemsBefore = OpenItems(kSlotOpdebi).size();
    PostingOptions options;
    // Runs inside the posting's transaction. With writesMark false no mark is written, and the
    // result is the row's answer.
    options.withinTransaction = [&] { return (!row.writesMark || WriteTakenOverMark(print, voucher)) && row.answer; };

    PendingBooking pending("anna");
    PostResult result;
    if (row.pending) {
      // Keep stores the booking as pending, and Post posts it; it stays pending when the post
      // fails.
      ASSERT_TRUE(pending.Keep(sale.data())) << row.name;
      result = pending.Post(options);
    } else {
      result = PostBooking(sale.Typed(), options);
    }
    EXPECT_EQ(result.ok(), row.inBooks) << row.name;
    int records = 0;
    for (const std::vector<char>& r : Journal()) records += J(r, layouts::bube::kVoucherNo) == voucher;
    EXPECT_EQ(records > 0, row.inBooks) << row.name;
    EXPECT_EQ(OpenItems(kSlotOpdebi).size() - itemsBefore, row.inBooks ? 1u : 0u) << row.name;
    // Starts true, so an unmarked result must come from the read itself.
    bool marked = true;
    ASSERT_TRUE(ReadTakenOverMark(print, marked)) << row.name;
    EXPECT_EQ(marked, row.inBooks) << row.name;
    EXPECT_EQ(pending.has(), row.pending && !row.inBooks) << row.name;
    // Empties the pending booking so the next row starts without one.
    if (pending.has()) {
      std::vector<char> back;
      ASSERT_TRUE(pending.TakeBack(back)) << row.name;
    }
  }
  std::vector<std::string> problems;
  // After all the rollbacks the account totals must still agree with the journal.
  ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace talvera::testing
