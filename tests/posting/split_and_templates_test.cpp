// Split arithmetic, booking texts and templates.
#include <cstring>
#include <functional>

#include "core/layouts/bat_booking.h"
#include "core/layouts/create_file.h"
#include "posting/booking_texts.h"
#include "posting/split_booking.h"
#include "posting_fixture.h"

namespace talvera::testing {
namespace {

using namespace split_dialog;

// Exercises split bookings, booking templates and stored booking texts against the posting
// fixture. A SplitBooking is built from a split kind, a fixed account, a fixed gross amount and a
// date. Lines are added, removed or proposed one at a time and checked as they go. Finish writes
// every line into a bat record, which the tests read back field by field or pass through
// CheckBooking and PostRecord to the engine. Templates are looked up by name and applied to a
// BookingDraft, with a chooser callback filling personal-account placeholders; booking texts form
// a sorted list without duplicates.
class SplitTest : public PostingTest {
 protected:
  // Builds the line input the split dialog would send. The rate defaults to empty, so the split
  // proposes a rate for the account; passing "0" forces an untaxed line.
  static SplitLineInput Line(const char* account, const char* amount, const char* rate = "") {
    SplitLineInput in;
    in.account = account;
    in.amount = amount;
    in.rate = rate;
    return in;
  }
  // Reads line i of a bat record as its raw fixed-width text, so expectations use the zero-padded
  // form such as "000000033,33".
  static std::string Gross(const void* b, int i) { return layouts::FieldBytes(b, bat::kLine.In(i, bl::kGross)); }
  static std::string Net(const void* b, int i) { return layouts::FieldBytes(b, bat::kLine.In(i, bl::kNet)); }
};

TEST_F(SplitTest, MissingCentGoesToTheFirstTaxedLineWithTheLargestGross) {
  SplitBooking split(SplitKind::kOneDebitManyCredit, "10000", "100,00", "150346");
  ASSERT_TRUE(split.AddLine(Line("1200", "33,33")));  // untaxed: not chosen
  ASSERT_TRUE(split.AddLine(Line("8400", "33,33")));
  ASSERT_TRUE(split.AddLine(Line("8300", "33,33")));
  EXPECT_STREQ(split.sum(), "000000099,99");
  AmountText remaining;
  split.Remaining(remaining);
  EXPECT_STREQ(remaining, "000000000,01");

  std::vector<char> booking(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, booking.data());
  ASSERT_TRUE(split.Finish(booking.data()));
  EXPECT_EQ(Gross(booking.data(), 0), "000000033,33");
  EXPECT_EQ(Gross(booking.data(), 1), "000000033,34");
  // 33,34 on the 19% account keeps the net of 33,33, which is 28,01, so the tax rises from 5,32 to
  // 5,33. That tax shows up in the account 1776 total checked below.
  EXPECT_EQ(Net(booking.data(), 1), "000000028,01");  // the tax grows by the cent
  EXPECT_EQ(Gross(booking.data(), 2), "000000033,33");
  // Finish stamps the split kind into the record; the test pins its encoded value.
  EXPECT_EQ(layouts::GetNumber(booking.data(), bat::kSplitKind), 0x80);

  // Through the confirm checks into the engine: the customer owes 100,00.
  BookingDraft d;
  d.documentDate = "15.03.26";
  d.documentNumber = "SP-1";
  d.text = "Splitbuchung";
  d.split = booking;
  d.splitChecked = true;
  std::vector<char> record(bat::kLayout.recordLength);
  // With the box cleared, CheckBooking judges the draft as one line. This draft has no debit or
  // credit of its own, so it is refused with 22.
  d.splitChecked = false;  // the box cleared: the split is dropped, the single line is checked
  EXPECT_EQ(CheckBooking(d, {}, record.data()).message, 22);
  d.splitChecked = true;
  ASSERT_TRUE(CheckBooking(d, {}, record.data()));
  ASSERT_TRUE(PostRecord(record.data()));
  // The fixed debit account carries the full 100,00 on side 0, and the tax account carries the
  // 5,33 from the adjusted line on side 1.
  EXPECT_EQ(Total(8, "10000", 3, 0), "000000100,00");
  EXPECT_EQ(Total(2, "1776", 3, 1), "000000005,33");
}

// A split reaches the engine as a typed booking with all of its lines, and
// kept as a bat record it is the record the checks wrote.
TEST_F(SplitTest, TypedSplitBookingKeepsEveryLine) {
  // 100,00 plus 50,00 matches the fixed 150,00 exactly, so Finish needs no cent adjustment.
  SplitBooking split(SplitKind::kOneDebitManyCredit, "10000", "150,00", "150346");
  ASSERT_TRUE(split.AddLine(Line("8400", "100,00")));
  ASSERT_TRUE(split.AddLine(Line("8300", "50,00")));
  std::vector<char> lines(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, lines.data());
  ASSERT_TRUE(split.Finish(lines.data()));
  BookingDraft d;
  d.documentDate = "15.03.26";
  d.documentNumber = "SP-2";
  d.text = "Splitbuchung";
  d.split = lines;
  d.splitChecked = true;
  // Copied before the first check so that the typed overload starts from the same draft as the
  // record overload.
  BookingDraft again = d;
  std::vector<char> record(bat::kLayout.recordLength);
  ASSERT_TRUE(CheckBooking(d, {}, record.data()));
  talvera::Booking typed;
  ASSERT_TRUE(CheckBooking(again, {}, typed));
  ASSERT_EQ(typed.lines.size(), 2u);
  EXPECT_EQ(typed.lines[0].gross, Money::FromCents(10000));
  EXPECT_EQ(typed.lines[1].gross, Money::FromCents(5000));
  std::vector<char> kept(bat::kLayout.recordLength);
  ASSERT_TRUE(layouts::EncodeBooking(typed, kept.data()));
  // Encoding the typed booking must give byte for byte the record CheckBooking wrote, so neither
  // path drops or changes a line.
  EXPECT_EQ(kept, record);
}

TEST_F(SplitTest, Refusals) {
  struct Row {
    const char* name;
    SplitKind kind;
    const char *fixed, *total;
    // For rows refused while adding, the last line is the one expected to fail. For rows refused
    // at Finish, every line must pass.
    std::vector<SplitLineInput> lines;  // all but the last must pass
    bool atFinish;
    int message, control;
  } rows[] = {
      {"unknown fixed debit account", SplitKind::kOneDebitManyCredit, "4711", "10,00", {Line("8400", "10,00")}, false, 33, kFixedAccount},
      {"unknown credit line", SplitKind::kOneDebitManyCredit, "1200", "10,00", {Line("4711", "10,00")}, false, 35, kAccount},
      {"unknown debit line", SplitKind::kManyDebitsOneCredit, "1200", "10,00", {Line("Nix", "10,00")}, false, 33, kAccount},
      {"same accounts", SplitKind::kOneDebitManyCredit, "1200", "10,00", {Line("Bank", "10,00")}, false, 147, kAccount},
      {"tax without rate", SplitKind::kOneDebitManyCredit, "1200", "10,00",
       {[] { SplitLineInput in = Line("1000", "10,00", "0"); in.tax = "1,00"; return in; }()}, false, 193, kTax},
      {"bad amount", SplitKind::kOneDebitManyCredit, "1200", "10,00", {Line("1000", "1x")}, false, 23, kAmount},
      {"no lines", SplitKind::kOneDebitManyCredit, "1200", "10,00", {}, true, 145, kAccount},
      {"two cents off", SplitKind::kOneDebitManyCredit, "10000", "100,00",
       {Line("8400", "33,33"), Line("8300", "33,33"), Line("8400", "33,32")}, true, 144, kAmount},
      {"a cent off, no taxed line", SplitKind::kOneDebitManyCredit, "1200", "100,00",
       {Line("1000", "50,00"), Line("1800", "49,99")}, true, 144, kAmount},
      {"customer and vendor", SplitKind::kOneDebitManyCredit, "10000", "20,00",
       {Line("8400", "10,00"), Line("70000", "10,00")}, true, 776, kAccount},
      // Ticked before the entry dialog had them: the fixed side is asked for.
      {"fixed account still blank", SplitKind::kManyDebitsOneCredit, " ", "10,00", {Line("1200", "10,00")}, false, 22, kFixedAccount},
      {"fixed gross still blank", SplitKind::kManyDebitsOneCredit, "10000", "", {Line("1200", "10,00")}, true, 22, kFixedGross},
  };
  for (const Row& row : rows) {
    SplitBooking split(row.kind, row.fixed, row.total, "150346");
    CheckResult r;
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
      r = split.AddLine(row.lines[i]);
      // Stops on the last line of an add-time refusal, so r still holds that line's failed result
      // for the checks after the loop.
      if (!row.atFinish && i + 1 == row.lines.size()) break;
      ASSERT_TRUE(r) << row.name << " line " << i << " message " << r.message;
    }
    if (row.atFinish) {
      std::vector<char> booking(bat::kLayout.recordLength);
      // For Finish-time rows, r is replaced by the result of Finish. In the "no lines" row the
      // loop never ran, so this is the only result checked. In "two cents off", 33,33 + 33,33 +
      // 33,32 = 99,98 is two cents short, which is more than the single cent Finish moves.
      r = split.Finish(booking.data());
    }
    EXPECT_FALSE(r.passed) << row.name;
    EXPECT_EQ(r.message, row.message) << row.name;
    EXPECT_EQ(r.control, row.control) << row.name;
  }
}

// Each line is proposed the tax the entry dialog proposes for the same two
// accounts (the split dialog used to show no rate for its lines).
TEST_F(SplitTest, LinesProposeTheTaxOfTheEntryDialog) {
  struct Row {
    const char* name;
    SplitKind kind;
    const char* fixed;
    SplitLineInput line;
    bool found;
    const char *rate, *tax;
  } rows[] = {
      {"discount on 8736", SplitKind::kManyDebitsOneCredit, "10000", Line("8736", "23,80"), true, "19,00", "3,80"},
      {"bank against the customer", SplitKind::kManyDebitsOneCredit, "10000", Line("1200", "1166,20"), true, "0,00", "0,00"},
      {"sale on 8400", SplitKind::kOneDebitManyCredit, "10000", Line("8400", "119,00"), true, "19,00", "19,00"},
      {"sale on 8300", SplitKind::kOneDebitManyCredit, "10000", Line("8300", "107,00"), true, "7,00", "7,00"},
      {"net amount", SplitKind::kOneDebitManyCredit, "10000",
       [] { SplitLineInput in = Line("8400", "100,00"); in.amountIsNet = true; return in; }(), true, "19,00", "19,00"},
      {"typed rate kept", SplitKind::kOneDebitManyCredit, "10000", Line("8400", "107,00", "7"), true, "19,00", "7,00"},
      {"no amount yet", SplitKind::kOneDebitManyCredit, "10000", Line("8400", ""), true, "19,00", ""},
      {"unknown account", SplitKind::kOneDebitManyCredit, "10000", Line("4711", "10,00"), false, "", ""},
      {"fixed account blank", SplitKind::kOneDebitManyCredit, "", Line("8400", "10,00"), false, "", ""},
  };
  for (const Row& row : rows) {
    // No fixed gross is given: proposing a line needs only the two accounts and the line's own
    // amount.
    SplitBooking split(row.kind, row.fixed, "", "150346");
    SplitLineProposal p;
    // ProposeLine succeeds even for an unknown or blank account. The outcome is then carried in
    // p.found, with empty rate and tax.
    ASSERT_TRUE(split.ProposeLine(row.line, p)) << row.name;
    EXPECT_EQ(p.found, row.found) << row.name;
    EXPECT_EQ(p.rate, row.rate) << row.name;
    EXPECT_EQ(p.tax, row.tax) << row.name;
  }
}

TEST_F(SplitTest, FixedSideTypedAfterTheLines) {
  // Both fixed fields start blank, as when the split is opened before the entry dialog has them;
  // SetFixedSide supplies them later.
  SplitBooking split(SplitKind::kManyDebitsOneCredit, "", "", "150346");
  AmountText remaining;
  split.Remaining(remaining);
  EXPECT_STREQ(remaining, "000000000,00") << "nothing to propose without the fixed amount";
  split.SetFixedSide("10000", "1190,00");
  ASSERT_TRUE(split.AddLine(Line("1200", "1166,20")));
  split.Remaining(remaining);
  // 1190,00 minus the 1166,20 line leaves 23,80 still to be split.
  EXPECT_STREQ(remaining, "000000023,80");
  ASSERT_TRUE(split.AddLine(Line("8736", "23,80")));
  std::vector<char> booking(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, booking.data());
  ASSERT_TRUE(split.Finish(booking.data()));
  // 23,80 on the 19% account 8736 splits into a net of 20,00 and 3,80 tax.
  EXPECT_EQ(Net(booking.data(), 1), "000000020,00");
}

TEST_F(SplitTest, TenLinesAtMostAndLinesCanBeRemoved) {
  SplitBooking split(SplitKind::kManyDebitsOneCredit, "1200", "55,00", "150346");
  const char* accounts[] = {"1000", "1800", "4900", "3400", "3300", "4210", "8400", "8300", "8120", "8100"};
  // Ten untaxed lines of 5,50 fill the split exactly to 55,00; the eleventh line is refused with
  // 143.
  for (const char* a : accounts) ASSERT_TRUE(split.AddLine(Line(a, "5,50", "0"))) << a;
  CheckResult r = split.AddLine(Line("1400", "1,00"));
  EXPECT_EQ(r.message, 143);
  ASSERT_TRUE(split.RemoveLine(0));
  EXPECT_EQ(split.lineCount(), 9);
  EXPECT_STREQ(split.sum(), "000000049,50");
  EXPECT_EQ(layouts::FieldBytes(split.record(), bat::kLine.In(0, bl::kDebitAccount)), std::string("   1800"));
  // A net amount gets its tax added.
  SplitLineInput net = Line("3400", "10,00");
  net.amountIsNet = true;
  SplitBooking second(SplitKind::kManyDebitsOneCredit, "1200", "11,90", "150346");
  ASSERT_TRUE(second.AddLine(net));
  // A net 10,00 on 3400 gets 19% tax added, so the line counts 11,90 toward the sum.
  EXPECT_STREQ(second.sum(), "000000011,90");
}

// A § 13b line of a split keeps its amount net: its rate is the tax the
// recipient owes, which the engine writes.
TEST_F(SplitTest, Section13bLineIsNotSplitIntoTax) {
  SplitBooking split(SplitKind::kManyDebitsOneCredit, "70000", "1119,00", "150346");
  // The 3125 line stays at 1000,00 net with tax class 1, while the ordinary 3400 line is split
  // into 100,00 net.
  ASSERT_TRUE(split.AddLine(Line("3125", "1000,00")));
  ASSERT_TRUE(split.AddLine(Line("3400", "119,00")));
  std::vector<char> booking(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, booking.data());
  ASSERT_TRUE(split.Finish(booking.data()));
  EXPECT_EQ(Net(booking.data(), 0), "000001000,00");
  EXPECT_EQ(layouts::GetNumber(booking.data(), bat::kLine.In(0, bl::kTaxClass)), 1);
  EXPECT_EQ(Net(booking.data(), 1), "000000100,00");
  // PostRecord takes the record straight from Finish rather than through CheckBooking, so both
  // dates are written here.
  layouts::SetRawText(booking.data(), bat::kPostingDate, "150346");
  layouts::SetRawText(booking.data(), bat::kVoucherDate, "150346");
  ASSERT_TRUE(PostRecord(booking.data()));
  // The vendor is credited the full 1119,00. The 19% of 1000,00 (190,00) is booked on both sides,
  // across 1577 and 1787, and only the 19,00 from the 3400 line reaches 1576.
  EXPECT_EQ(Total(4, "70000", 3, 1), "000001119,00");
  EXPECT_EQ(Total(2, "1577", 3, 0), "000000190,00");
  EXPECT_EQ(Total(2, "1787", 3, 1), "000000190,00");
  EXPECT_EQ(Total(2, "1576", 3, 0), "000000019,00");
}

class TemplatesTest : public PostingTest {
 protected:
  // Creates the stored files in the 2026 year directory that FindTemplate and the booking-text
  // calls read and write.
  void SetUp() override {
    PostingTest::SetUp();
    for (const char* file : {"butext", "buscha"}) ASSERT_TRUE(layouts::CreateFile(YearDirectory("2026"), file));
  }
};

TEST_F(TemplatesTest, DefaultTemplatesAppliedToADraft) {
  struct Row {
    const char* name;
    const char *debit, *credit;
    int taxSide;
  } rows[] = {
      {"Barverkauf", "1000", "8400", 1},
      {"Bareinkauf", "3400", "1000", 2},
      {"Ausgangsrechnung", "10000", "8400", 1},
      {"Eingangsrechnung", "3400", "70000", 2},
      {"Zahlungseingang", "1200", "10000", 2},
  };
  // Stands in for the user's choice of personal account: "10000" for a debitor placeholder,
  // "70000" for any other kind.
  PersonalAccountChooser choose = [](AccountKind kind, std::string& out) {
    out = kind == kDebitor ? "10000" : "70000";
    return true;
  };
  for (const Row& row : rows) {
    BookingTemplate t;
    bool found = false;
    ASSERT_TRUE(FindTemplate(row.name, t, found));
    ASSERT_TRUE(found) << row.name;
    BookingDraft d;
    d.documentNumber = "RE0007";
    AccountRef debit, credit;
    ASSERT_TRUE(ApplyTemplate(t, d, choose, debit, credit)) << row.name;
    EXPECT_EQ(d.debit, row.debit) << row.name;
    EXPECT_EQ(d.credit, row.credit) << row.name;
    EXPECT_EQ(d.text, row.name);
    // None of the stored default templates carries a document number, so the draft's number must
    // survive ApplyTemplate.
    EXPECT_EQ(d.documentNumber, "RE0007") << "a template without number keeps the draft's";
    EXPECT_EQ(d.proposal.taxSide, row.taxSide) << row.name;
  }
  // A placeholder the user names nothing for stays empty: the checks ask for it.
  BookingTemplate t;
  bool found = false;
  ASSERT_TRUE(FindTemplate("Ausgangsrechnung", t, found));
  BookingDraft d;
  AccountRef debit, credit;
  // Without a chooser, the debitor placeholder of "Ausgangsrechnung" cannot be resolved, yet
  // ApplyTemplate still succeeds and leaves the field blank.
  ASSERT_TRUE(ApplyTemplate(t, d, nullptr, debit, credit));
  EXPECT_EQ(d.debit, "");
  // A template with a number and "festhalten".
  t.documentNumber = "AR-1";
  // With a number and keepDocumentNumber set, the template's number replaces the draft's and the
  // keep flag is copied to the draft.
  t.keepDocumentNumber = true;
  d.documentNumber = "RE0007";
  ASSERT_TRUE(ApplyTemplate(t, d, choose, debit, credit));
  EXPECT_EQ(d.documentNumber, "AR-1");
  EXPECT_TRUE(d.keepDocumentNumber);
}

TEST_F(TemplatesTest, TemplatesStoredChangedAndDeleted) {
  BookingTemplate t;
  t.name = "Miete";
  t.debit = "4210";
  t.credit = "Bank";
  t.costCentre1 = "100";
  t.text = "Miete Büro";
  ASSERT_TRUE(InsertTemplate(t));
  // InsertTemplate assigns the new id into t, which UpdateTemplate and DeleteTemplate below rely
  // on.
  EXPECT_GT(t.id, 0);
  std::vector<BookingTemplate> all;
  ASSERT_TRUE(ListTemplates(all));
  // Eight templates after one insert means seven were stored before. ListTemplates orders them by
  // name, which puts "Miete" at index 5.
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[5].name, "Miete");  // by name
  t.text = "Miete Lager";
  ASSERT_TRUE(UpdateTemplate(t));
  BookingTemplate read;
  bool found = false;
  ASSERT_TRUE(FindTemplate("Miete", read, found) && found);
  EXPECT_EQ(read.text, "Miete Lager");
  // UpdateTemplate changed only the text; the cost centre stored at insert must still be there.
  EXPECT_EQ(read.costCentre1, "100");
  ASSERT_TRUE(DeleteTemplate(t.id));
  ASSERT_TRUE(FindTemplate("Miete", read, found));
  EXPECT_FALSE(found);
}

TEST_F(TemplatesTest, BookingTextsAreNotDoubled) {
  std::vector<std::string> before, after;
  ASSERT_TRUE(ListBookingTexts(before));
  bool added = true;
  // "Telefon" is already stored, so the call succeeds but reports that nothing was added.
  ASSERT_TRUE(AddBookingText("Telefon", added));
  EXPECT_FALSE(added);
  ASSERT_TRUE(AddBookingText("Porto", added));
  EXPECT_TRUE(added);
  ASSERT_TRUE(ListBookingTexts(after));
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
  // A text of blanks only is refused with message 2.
  EXPECT_EQ(AddBookingText("  ", added).message, 2);
  bool found = false;
  ASSERT_TRUE(DeleteBookingText("Porto", found));
  EXPECT_TRUE(found);
  ASSERT_TRUE(ListBookingTexts(after));
  // Deleting the one added text restores exactly the list read at the start.
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace talvera::testing
