// Festschreibung: a closed period takes no change from any path, and the
// date that closes it only moves forward.
#include <functional>

#include "posting_fixture.h"

#include "core/change_log.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "posting/festschreibung.h"
#include "posting/invariants.h"
#include "posting/opening_posting.h"
#include "posting/posting_engine.h"
#include "posting/storno.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, D = 8;  // Sachkonto, Debitor

// Posts through the engine's typed call and shows what it said, as the
// entry dialogs, batch runs, imports and settlements do.
bool PostShown(const Booking& booking) {
  PostResult r = PostBooking(booking.Typed(), {});
  ShowPostMessages(r);
  return r.ok();
}

class FestschreibungTest : public PostingTest {
 protected:
  // Everything a refused change could have touched.
  struct Books {
    std::vector<std::vector<char>> journal;
    std::vector<char> bank, revenue, customer;
    bool operator==(const Books&) const = default;
  };
  Books Now() { return {Journal(), Account(S, "1200"), Account(S, "8400"), Account(D, "10000")}; }
};

TEST_F(FestschreibungTest, EveryChangingPathIsRefusedAndWritesNothing) {
  // A booking of 05.03.2026, posted while March was still open.
  long march = 0;
  ASSERT_TRUE(PostRecord(Booking("050346", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").data(),
                         {}, &march));
  ASSERT_TRUE(Festschreiben("310346"));

  struct Case {
    const char* name;
    std::function<bool()> change;
    int message;
  };
  const std::vector<Case> cases = {
      {"posting dated in the closed month",
       [] { return PostShown(Booking("150346", "Miete", "R-7").Line("1200", S, "8400", S, "000000100,00")); },
       msg::kFestgeschriebenBookingRefused},
      {"posting on the last closed day",
       [] { return PostShown(Booking("310346").Line("10000", D, "8400", S, "000000119,00")); },
       msg::kFestgeschriebenBookingRefused},
      {"posting dated in the previous year",
       [] { return PostShown(Booking("151245").Line("1200", S, "8400", S, "000000010,00")); },
       msg::kFestgeschriebenBookingRefused},
      {"storno on the booking's own date", [march] { return CancelBooking(march, "") == StornoResult::kPosted; },
       msg::kFestgeschriebenBookingRefused},
      {"opening balance",
       [] {
         OpeningEntry e{"010146", "   1200", S, 0, "000000500,00", "Vortrag"};
         return PostOpeningEntry(e);
       },
       msg::kFestgeschriebenTotalsRefused},
      {"period totals changed directly",
       [] { return UpdateAccountTotals("   8400", S, 1, "000000001,00", "020246", nullptr, nullptr, true); },
       msg::kFestgeschriebenTotalsRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books before = Now();
    messages_.shown.clear();
    EXPECT_FALSE(c.change());
    ASSERT_FALSE(messages_.Numbers().empty());
    EXPECT_EQ(messages_.Numbers().front(), c.message);
    EXPECT_TRUE(Now() == before);
  }

  // The first open day still takes postings, and a festgeschriebene booking
  // is corrected by a storno dated there.
  messages_.shown.clear();
  EXPECT_TRUE(PostShown(Booking("010446").Line("1200", S, "8400", S, "000000020,00")));
  EXPECT_EQ(CancelBooking(march, "020446"), StornoResult::kPosted) << ::testing::PrintToString(messages_.Numbers());
  // April's debit of 1200: 20,00 and the storno's 50,00 negated on the same side.
  EXPECT_EQ(Total(S, "1200", 4, 0), "000000030-00");
  EXPECT_EQ(Total(S, "1200", 3, 0), "000000050,00");
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(FestschreibungTest, RefusalNamesTheBooking) {
  ASSERT_TRUE(Festschreiben("310346"));
  PostResult r = PostBooking(Booking("150346", "Miete", "R-7").Line("1200", S, "8400", S, "000000100,00").Typed(), {});
  EXPECT_EQ(r.status, PostStatus::kRefused);
  EXPECT_EQ(r.postingNumber, 0);
  EXPECT_EQ(r.message, msg::kFestgeschriebenBookingRefused);
  EXPECT_EQ(r.argument, "R-7");
}

// A booking reads the stored date once for itself and its totals; the next
// booking must still see what another workstation stored in between.
TEST_F(FestschreibungTest, AnotherWorkstationsDateCountsFromTheNextBooking) {
  ASSERT_TRUE(PostShown(Booking("150346").Line("1200", S, "8400", S, "000000010,00")));
  ASSERT_TRUE(WriteSetting(MandantKey(keys::kFestschreibung, CurrentMandant().number), "310346"));
  Books before = Now();
  messages_.shown.clear();
  EXPECT_FALSE(PostShown(Booking("160346").Line("1200", S, "8400", S, "000000010,00")));
  ASSERT_FALSE(messages_.Numbers().empty());
  EXPECT_EQ(messages_.Numbers().front(), msg::kFestgeschriebenBookingRefused);
  EXPECT_TRUE(Now() == before);
  EXPECT_FALSE(UpdateAccountTotals("   8400", S, 1, "000000001,00", "020346", nullptr, nullptr, true));
}

TEST_F(FestschreibungTest, DateOnlyMovesForwardToAMonthEnd) {
  struct Step {
    const char* name;
    const char* date;
    int message;          // 0: accepted
    const char* stored;   // the date kept afterwards
  };
  const std::vector<Step> steps = {
      {"not a month end", "150346", msg::kFestschreibungMonthEnd, ""},
      {"no date", "3103xx", msg::kFestschreibungMonthEnd, ""},
      {"end of February", "280246", 0, "280246"},
      {"the same date again", "280246", 0, "280246"},
      {"back to January", "310146", msg::kFestschreibungIrrevocable, "280246"},
      {"back into the previous year", "311245", msg::kFestschreibungIrrevocable, "280246"},
      {"forward to April", "300446", 0, "300446"},
      {"30 February is no month end", "300246", msg::kFestschreibungMonthEnd, "300446"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    CheckResult r = Festschreiben(s.date);
    EXPECT_EQ(r.message, s.message);
    EXPECT_EQ(CurrentMandantSettings().festschreibung, s.stored);
  }
  // Kept in the settings file: read back as the Mandant is opened.
  CurrentMandantSettings() = MandantSettings{};
  ReadMandantSettings(CurrentMandant().number);
  EXPECT_EQ(CurrentMandantSettings().festschreibung, "300446");

  // Each Festschreibung that moved the date is in the change log, and only those.
  std::vector<LoggedChange> log;
  ASSERT_TRUE(ReadChangeLog({.what = "Festschreibung"}, log));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].change.before, "");
  EXPECT_EQ(log[0].change.after, "28.02.2026");
  EXPECT_EQ(log[1].change.before, "28.02.2026");
  EXPECT_EQ(log[1].change.after, "30.04.2026");
}

// TALVI.INI is a text file: its line taken out (by an editor, or a copy of
// another workstation's file) once reopened the books. The change log in the
// record store keeps the date as well, and the later of the two counts.
TEST_F(FestschreibungTest, SettingsLineRemovedDoesNotReopenTheBooks) {
  ASSERT_TRUE(Festschreiben("310346"));
  ASSERT_TRUE(WriteSetting(MandantKey(keys::kFestschreibung, CurrentMandant().number), ""));
  CurrentMandantSettings() = MandantSettings{};
  ReadMandantSettings(CurrentMandant().number);

  EXPECT_STREQ(FestschreibungDate(), "310346");
  const Books before = Now();
  PostResult r = PostBooking(Booking("150346", "Miete", "R-7").Line("1200", S, "8400", S, "000000100,00").Typed(), {});
  EXPECT_EQ(r.message, msg::kFestgeschriebenBookingRefused);
  EXPECT_TRUE(Now() == before);
  EXPECT_EQ(Festschreiben("280246").message, msg::kFestschreibungIrrevocable);
}

TEST(FestschreibungOffer, LastDayOfThePreviousMonth) {
  struct Row {
    const char* today;
    const char* offered;
  };
  for (const Row& r : {Row{"15.03.2026", "28.02.2026"}, Row{"10.01.2026", "31.12.2025"},
                       Row{"01.03.2024", "29.02.2024"}, Row{"31.05.2026", "30.04.2026"}, Row{"", ""},
                       Row{"13.2026", ""}, Row{"01.13.2026", ""}})
    EXPECT_EQ(LastDayOfPreviousMonth(r.today), r.offered) << r.today;
}

// A storno is logged with the booking it cancelled, in its transaction.
using ChangeLogTest = PostingTest;
TEST_F(ChangeLogTest, StornoIsLogged) {
  long posted = 0;
  ASSERT_TRUE(PostRecord(Booking("050346", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").data(), {},
                         &posted));
  ASSERT_EQ(CancelBooking(posted, "100346"), StornoResult::kPosted);
  std::vector<LoggedChange> log;
  ASSERT_TRUE(ReadChangeLog({}, log));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].change.what, "Storno");
  EXPECT_EQ(log[0].change.object, "Buchungsnummer " + std::to_string(posted));
  EXPECT_EQ(log[0].change.before, "Beleg K-1, Bar");
  EXPECT_EQ(log[0].change.after, "storniert zum 10.03.2026");
}

}  // namespace
}  // namespace talvera::testing
