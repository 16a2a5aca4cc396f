// Opening postings and stornos of posted bookings.
#include "posting_fixture.h"

#include "posting/invariants.h"
#include "posting/opening_posting.h"
#include "posting/storno.h"

namespace talvera::testing {
namespace {

// Account kind codes, passed as the kind argument to Booking lines and opening entries.
constexpr int S = 2, K = 4, D = 8;
namespace s = layouts::sako;
namespace p = layouts::personal;
namespace op = layouts::open_item;

class OpeningPostingTest : public PostingTest {
 protected:
  // Runs the totals-against-journal check; the call itself must succeed, and each test then
  // expects no findings.
  std::vector<std::string> Problems() {
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
    return problems;
  }
  std::string Field(int kind, const char* account, const layouts::Field& f) {
    auto r = Account(kind, account);
    return layouts::FieldBytes(r.data(), f);
  }
  // %7s right-aligns the account in seven characters, e.g. "1200" becomes "   1200", the form the
  // journal holds (see the expectation below); the eight-byte buffer leaves room for the
  // terminator.
  static OpeningEntry Entry(const char* date, const char* account, int kind, int side, const char* amount) {
    OpeningEntry e;
    e.date = date;
    char number[8];
    std::snprintf(number, sizeof number, "%7s", account);
    e.account = number;
    e.kind = kind;
    e.side = side;
    e.amount = amount;
    e.text = "Vortrag";
    return e;
  }
};

// An opening entry dated in the previous year leaves the working year as it was and fills the
// current year's opening and previous-year fields of both 1200 and 9000.
TEST_F(OpeningPostingTest, PreviousYearEntryOpensBothYears) {
  ASSERT_TRUE(PostOpeningEntry(Entry("010145", "1200", S, 0, "000000500,00")));
  EXPECT_EQ(WorkingYear(), "2026");
  EXPECT_EQ(Field(S, "1200", s::kOpeningDebit), "000000500,00");
  EXPECT_EQ(Field(S, "1200", s::kPrevClosingBalance), "000000500,00");
  EXPECT_EQ(Field(S, "9000", s::kPrevCreditTurnover), "000000500,00");
  // The carry-forward record of 1200 in the current year's journal.
  auto now = Journal();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(J(now[0], bube::kDebitAccount), "   1200");
  EXPECT_EQ(J(now[0], bube::kDebitAmount), "000000500,00");
  // In the current year the journal holds only the carry-forward record, which is not marked as an
  // opening posting.
  EXPECT_FALSE(bube::IsOpeningPosting(now[0].data()));
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();

  ASSERT_TRUE(SwitchWorkingYear("2025"));
  EXPECT_EQ(Field(S, "1200", s::kOpeningDebit), "000000500,00");
  // In the previous year the amount stays in the opening field and out of 1200's period totals;
  // only the counter account 9000 shows it, as period-1 credit.
  EXPECT_EQ(Total(S, "1200", 1, 0), "000000000,00");
  EXPECT_EQ(Total(S, "9000", 1, 1), "000000500,00");
  auto old = Journal();
  ASSERT_EQ(old.size(), 1u);
  // The opening posting itself lives in the previous year's journal, against 9000 and with "EB "
  // before its text.
  EXPECT_TRUE(bube::IsOpeningPosting(old[0].data()));
  EXPECT_EQ(J(old[0], bube::kCreditAccount), "   9000");
  EXPECT_EQ(J(old[0], bube::kText), "EB Vortrag");
  problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Cause: the checker skipped every flag-2 record, so after an opening
// posting the carry-forward account's period totals disagreed with the journal.
TEST_F(OpeningPostingTest, CheckerAgreesAfterOpeningPostings) {
  ASSERT_TRUE(PostOpeningEntry(Entry("020146", "10000", D, 0, "000000119,00")));
  ASSERT_TRUE(PostOpeningEntry(Entry("020146", "70000", K, 1, "000000238,00")));
  // A negative amount on the credit side; the test expects it to arrive as an opening debit of
  // 50,00 on 1200.
  ASSERT_TRUE(PostOpeningEntry(Entry("020146", "1200", S, 1, "000000050-00")));
  ASSERT_TRUE(Booking("050146").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00").Post());
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(Field(D, "10000", p::kOpeningDebit), "000000119,00");
  // The debitor's and creditor's opening amounts are expected on 1400 and 1600 as well.
  EXPECT_EQ(Field(S, "1400", s::kOpeningDebit), "000000119,00");
  EXPECT_EQ(Field(S, "1600", s::kOpeningCredit), "000000238,00");
  EXPECT_EQ(Field(S, "1200", s::kOpeningDebit), "000000050,00");
  EXPECT_EQ(Total(S, "9000", 1, 0), "000000188,00");  // 238,00 - 50,00
  EXPECT_EQ(Total(S, "9000", 1, 1), "000000119,00");
  EXPECT_EQ(Total(D, "10000", 1, 0), "000000119,00");  // the invoice only

  // One open item from the opening entry, carrying voucher "EB", and one from the invoice; neither
  // entry is marked as a credit note.
  auto debi = OpenItems(kSlotOpdebi);
  ASSERT_EQ(debi.size(), 2u);
  EXPECT_EQ(std::string(layouts::FieldBytes(debi[0].data(), op::kVoucherNo)), "EB");
  EXPECT_EQ(layouts::GetNumber(debi[0].data(), op::kCreditNote), 0);
  auto kred = OpenItems(kSlotOpkred);
  ASSERT_EQ(kred.size(), 1u);
  EXPECT_EQ(layouts::GetNumber(kred[0].data(), op::kCreditNote), 0);
}

TEST_F(OpeningPostingTest, OutsideTheOpenYearsIsRefused) {
  // A year outside the open years is refused with message 83 and leaves the journal empty.
  EXPECT_FALSE(PostOpeningEntry(Entry("010144", "1200", S, 0, "000000500,00")));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{83});
  EXPECT_EQ(Journal().size(), 0u);
}


class StornoTest : public OpeningPostingTest {
 protected:
  // Returns the posting number; a failed post fails the test and returns 0.
  long Post(Booking& b, const PostingOptions& options = {}) {
    long number = 0;
    EXPECT_TRUE(PostRecord(b.data(), options, &number));
    return number;
  }
  // Amount text to cents, e.g. "000000100,00" gives 10000.
  static long long C(const std::string& amount) {
    long long c = 0;
    AmountToCents(amount.c_str(), &c);
    return c;
  }
  // Debit minus credit of an account's period.
  long long Net(int kind, const char* account, int period) {
    // Zero after a storno means its records took back what the booking added in that period.
    return C(Total(kind, account, period, 0)) - C(Total(kind, account, period, 1));
  }
};

TEST_F(StornoTest, SplitWithDebitorIsCancelledLineByLine) {
  Booking split("150146", "Rechnung 7", "R-7");
  split.Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
      .Line("10000", D, "8400", S, "000000238,00", "000000200,00", 1, 2, "19,00")
      .Line("10000", D, "8400", S, "000000059,50", "000000050,00", 1, 2, "19,00");
  long number = Post(split);
  // Three lines on one debitor and voucher make a single open item.
  ASSERT_EQ(OpenItems(kSlotOpdebi).size(), 1u);
  size_t before = Journal().size();
  ASSERT_EQ(before, 6u);  // three lines, three collective-account records

  EXPECT_EQ(CancelBooking(number, "200146"), StornoResult::kPosted);
  auto journal = Journal();
  ASSERT_EQ(journal.size(), 12u);
  std::vector<std::vector<char>> lines;
  for (size_t i = before; i < journal.size(); ++i)
    if (!(JN(journal[i], bube::kFlags) & 8)) lines.push_back(journal[i]);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(JN(lines[0], bube::kFlags) & 0x40, 0x40);
  EXPECT_EQ(JN(lines[0], bube::kFlags) >> 11, 5);  // one booking of six records
  EXPECT_EQ(J(lines[0], bube::kText), "Storno Rechnung 7");
  EXPECT_EQ(J(lines[0], bube::kPostingDate), "200146");
  // The storno repeats each amount on the same side with '-' in place of ',', so totals fall back
  // instead of growing on the other side.
  EXPECT_EQ(J(lines[1], bube::kDebitAmount), "000000238-00");
  EXPECT_EQ(J(lines[1], bube::kCreditAmount), "000000200-00");
  // The third line's tax is 59,50 - 50,00 = 9,50, here negated.
  EXPECT_EQ(J(lines[2], bube::kTaxAmount), "000000009-50");
  for (const char* account : {"8400", "1776", "1400"}) EXPECT_EQ(Net(S, account, 1), 0) << account;
  EXPECT_EQ(Net(D, "10000", 1), 0);
  EXPECT_EQ(OpenItems(kSlotOpdebi).size(), 0u);
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();

  // A second storno of the same booking is refused and writes nothing.
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kAlreadyCancelled);
  EXPECT_EQ(Journal().size(), 12u);
}

TEST_F(StornoTest, ReverseChargeIsCancelledOnce) {
  // A purchase line with option 0x80; the posting adds a journal record whose flags equal 0x10,
  // and that record names the input and output accounts checked below.
  Booking purchase("150146", "Bauleistung", "E-1");
  purchase.Line("3120", S, "70000", K, "000001000,00", nullptr, 0, 0x80, "");
  long number = Post(purchase);
  std::string input, output;
  for (auto& r : Journal())
    if (JN(r, bube::kFlags) == 0x10) input = J(r, bube::kDebitAccount), output = J(r, bube::kCreditAccount);
  ASSERT_FALSE(input.empty());
  ASSERT_NE(Net(S, input.c_str(), 1), 0);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
  EXPECT_EQ(Net(S, input.c_str(), 1), 0) << input;
  EXPECT_EQ(Net(S, output.c_str(), 1), 0) << output;
  // A debit total of zero, not only a net of zero, shows the input account's amount was taken out
  // once and not offset by a credit.
  EXPECT_EQ(C(Total(S, input.c_str(), 1, 0)), 0);
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// The open item keeps its payment history: an invoice already paid in part
// is not cancelled.
TEST_F(StornoTest, PaidInvoiceIsRefused) {
  Booking invoice("150146", "Rechnung 8", "R-8");
  invoice.Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00");
  long number = Post(invoice);
  std::vector<char> item(layouts::open_item::kLayout.recordLength);
  bool found = false;
  ASSERT_TRUE(GetFirstFound(item.data(), found, kSlotOpdebi) && found);
  // Lowering the outstanding amount from 119,00 to 19,00 makes the invoice look paid in part.
  layouts::SetRawText(item.data(), op::kOutstanding, "000000019,00");
  ASSERT_TRUE(Update(item.data(), kSlotOpdebi));
  CloseSlot(kSlotOpdebi);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kHasPayments);
  // The refusal writes nothing: the journal keeps the invoice's two records and the open item
  // remains.
  EXPECT_EQ(Journal().size(), 2u);
  EXPECT_EQ(OpenItems(kSlotOpdebi).size(), 1u);
}

TEST_F(StornoTest, OpeningPostingIsCancelledByANegativeOne) {
  ASSERT_TRUE(PostOpeningEntry(Entry("020146", "1200", S, 0, "000000500,00")));
  long number = JN(Journal()[0], bube::kPostingNo);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
  // The storno clears both opening fields of 1200 rather than leaving a pair of equal amounts.
  EXPECT_EQ(Field(S, "1200", s::kOpeningDebit), "000000000,00");
  EXPECT_EQ(Field(S, "1200", s::kOpeningCredit), "000000000,00");
  EXPECT_EQ(Net(S, "9000", 1), 0);
  auto journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_TRUE(bube::IsOpeningPosting(journal[1].data()));
  // The storno is itself an opening posting, with "EB Storno " before the original text.
  EXPECT_EQ(J(journal[1], bube::kText), "EB Storno Vortrag");
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// A reclassification is cancelled as a reclassification (its records keep
// the flag the VAT return reads) and a closing posting as a closing posting:
// its amounts leave the closing pair and the monthly totals stay untouched.
TEST_F(StornoTest, StornoKeepsTheModeOfTheCancelledBooking) {
  struct Case {
    const char* name;
    PostingMode mode;
    const char* date;
    unsigned flag;  // the mode's journal flag
  };
  const Case cases[] = {
      {"reclassification", PostingMode::kReclassification, "150146", 0x10},
      {"closing posting", PostingMode::kClosing, "311246", 0x04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Booking b(c.date, "Umbuchung", "U-1");
    b.Line("1776", S, "1576", S, "000000100,00");
    // Both accounts are general ledger accounts, so the booking and its storno each add one
    // journal record.
    long number = Post(b, InMode(c.mode));
    ASSERT_NE(number, 0);
    auto posted = Account(S, "1776");
    // A closing posting lands in the closing debit field, a reclassification in period 1; 10000
    // cents is 100,00.
    ASSERT_EQ(C(c.mode == PostingMode::kClosing ? layouts::FieldBytes(posted.data(), s::kClosingDebit)
                                                : Total(S, "1776", 1, 0)),
              10000);
    size_t before = Journal().size();

    ASSERT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
    auto journal = Journal();
    ASSERT_EQ(journal.size(), before + 1);
    // The storno carries the mode's flag and the negated amount.
    EXPECT_EQ(JN(journal.back(), bube::kFlags) & c.flag, c.flag);
    EXPECT_EQ(J(journal.back(), bube::kDebitAmount), "000000100-00");
    for (const char* account : {"1776", "1576"}) {
      auto r = Account(S, account);
      EXPECT_EQ(C(layouts::FieldBytes(r.data(), s::kClosingDebit)) -
                    C(layouts::FieldBytes(r.data(), s::kClosingCredit)),
                0)
          << account;
      // For a closing posting the period debit totals must also stay zero, showing the storno went
      // to the closing pair only.
      for (int period = 1; period <= 12; ++period) {
        EXPECT_EQ(Net(S, account, period), 0) << account << " in period " << period;
        if (c.mode == PostingMode::kClosing) {
          EXPECT_EQ(C(Total(S, account, period, 0)), 0) << account;
        }
      }
    }
    auto problems = Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

// A booking of the previous year cancelled on a date of the current year:
// the storno stands in the current year, the mark on the cancelled booking
// in the previous one, and the open item (kept in the current year) is gone.
TEST_F(StornoTest, PreviousYearBookingIsCancelledInTheCurrentYear) {
  ASSERT_TRUE(SwitchWorkingYear("2025"));
  Booking invoice("151245", "Rechnung 9", "R-9");
  invoice.Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00");
  long number = Post(invoice);
  // The previous year is selected again before the storno, whose current-year date decides where
  // it stands.
  ASSERT_TRUE(SwitchWorkingYear("2025"));
  ASSERT_EQ(CancelBooking(number, "100146"), StornoResult::kPosted);
  EXPECT_EQ(WorkingYear(), "2025") << "the year selected before";
  auto old = Journal();
  ASSERT_EQ(old.size(), 2u);
  // Bit 0x400 of the original's flags is the cancelled mark, set in the previous year's journal; a
  // second storno is refused by it.
  EXPECT_EQ(JN(old[0], bube::kFlags) & 0x400, 0x400);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kAlreadyCancelled);
  ASSERT_TRUE(SwitchWorkingYear("2026"));
  EXPECT_EQ(Net(S, "8400", 1), 10000);  // the storno's credit of -100,00
  EXPECT_TRUE(OpenItems(kSlotOpdebi).empty());
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(StornoTest, SelectedBookingsAreCancelledInTurn) {
  // An empty selection posts nothing and shows message 715.
  EXPECT_EQ(CancelSelectedBookings({}, "").posted, 0);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{715});
  Booking a("150146", "A", "A-1"), b("160146", "B", "B-1");
  a.Line("1200", S, "8400", S, "000000100,00");
  b.Line("4210", S, "1200", S, "000000050,00");
  Post(a);
  Post(b);
  std::vector<JournalBooking> found;
  bool more = false;
  // An empty filter finds both bookings within a limit of ten; more reports whether any were left
  // out.
  ASSERT_TRUE(FindBookings(JournalFilter{}, 10, found, more));
  ASSERT_EQ(found.size(), 2u);
  // Each selected booking is cancelled, so 1200 nets to zero and the journal doubles to four
  // records.
  StornoRun run = CancelSelectedBookings(found, "");
  EXPECT_EQ(run.posted, 2);
  EXPECT_EQ(Net(S, "1200", 1), 0);
  EXPECT_EQ(Journal().size(), 4u);
}

}  // namespace
}  // namespace talvera::testing
