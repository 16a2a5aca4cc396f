// The year change of a small Mandant: the closing figures carried into the
// new year through the engine's carry-forward, the files moved and copied
// as their roles say, refusals that leave everything as it was, and both
// checks of the engine's invariants passing on both years afterwards.
#include <filesystem>

#include "core/amount.h"
#include "core/layouts/bat.h"
#include "core/layouts/kore.h"
#include "core/layouts/sako.h"
#include "core/postable_year.h"
#include "posting/carry_forward.h"
#include "recman/file_ops.h"
#include "year_change_fixture.h"
#include "yearend/archive.h"
#include "yearend/year_change.h"
#include "yearend/year_preview.h"

namespace talvera::testing {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;
constexpr int S = 2, D = 8;

struct Line {
  const char* date;  // DDPPYY
  const char* debit;
  int debitKind;
  const char* credit;
  int creditKind;
  const char* gross;
};
struct Opening {
  const char* account;
  int kind;
  const char* debit;
  const char* credit;
};
struct CarryRecord {
  const char* debit;
  const char* credit;
  const char* amount;
};
struct Unposted {
  const char* account;
  long flag;
};

struct EdgeCase {
  const char* name;
  const char* current;
  const char* previous;
  std::vector<Line> bookings;
  int refusal;  // message number, 0 when the change is done
  std::vector<Opening> openings;
  std::vector<CarryRecord> records;  // carry-forward records of the new journal, in key order
  const char* keyPrefix;             // of every carry-forward record: year index, period 1, day 1
  std::vector<Unposted> unposted;
};

const EdgeCase kEdgeCases[] = {
    {"debit_balance_of_500_opens_with_one_posting_against_9000",
     "2026", "2025", {{"150346", "1200", S, "0800", S, "000000500,00"}}, 0,
     {{"1200", S, "000000500,00", "000000000,00"}, {"0800", S, "000000000,00", "000000500,00"}},
     {{"   9000", "   0800", "000000500,00"}, {"   1200", "   9000", "000000500,00"}}, "470101", {}},
    {"p_and_l_accounts_never_open_their_sum_lands_on_0860",
     "2026", "2025",
     {{"020446", "1200", S, "8400", S, "000001000,00"}, {"030446", "4210", S, "1200", S, "000000300,00"}}, 0,
     {{"8400", S, "000000000,00", "000000000,00"},
      {"4210", S, "000000000,00", "000000000,00"},
      {"1200", S, "000000700,00", "000000000,00"},
      {"0860", S, "000000000,00", "000000700,00"}},
     {{"   1200", "   9000", "000000700,00"}, {"   9000", "   0860", "000000700,00"}}, "470101", {}},
    {"customer_balance_opens_the_customer_and_the_collective_account",
     "2026", "2025", {{"100646", "10000", D, "8400", S, "000000119,00"}}, 0,
     {{"10000", D, "000000119,00", "000000000,00"}, {"1400", S, "000000119,00", "000000000,00"}},
     {{"   1400", "   9000", "000000119,00"}, {"   9000", "   0860", "000000119,00"}}, "470101", {}},
    {"account_without_amounts_starts_unposted_unless_the_program_needs_it",
     "2026", "2025", {}, 0, {}, {}, "470101",
     {{"   0400", 1}, {"   1400", 0}, {"   1600", 0}, {"   9000", 0}}},
    {"open_carry_forward_account_is_refused_with_728_and_no_directory",
     "2026", "2025", {{"150346", "1200", S, "0860", S, "000000100,00"}}, 728, {}, {}, "", {}},
    {"change_from_1999_makes_2000_and_keys_beginning_20",
     "1999", "1998", {{"010519", "1200", S, "0800", S, "000000250,00"}}, 0,
     {{"1200", S, "000000250,00", "000000000,00"}},
     {{"   9000", "   0800", "000000250,00"}, {"   1200", "   9000", "000000250,00"}}, "200101", {}},
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class YearChangeEdgeCases : public YearChangeTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(YearChangeEdgeCases, CarryForwardOfTheClosedYear) {
  const EdgeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Build(c.current, c.previous));
  for (const Line& l : c.bookings) ASSERT_TRUE(Booking(l.date).Line(l.debit, l.debitKind, l.credit, l.creditKind, l.gross).Post());
  const std::string newYear = std::to_string(std::atoi(c.current) + 1);
  const std::string newDirectory = YearDirectory(newYear);
  ASSERT_TRUE(messages_.shown.empty()) << messages_.shown.front().text;

  YearChangeResult result = ChangeYear(nullptr);
  if (c.refusal != 0) {
    EXPECT_EQ(result, YearChangeResult::kRefused);
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{c.refusal});
    EXPECT_FALSE(std::filesystem::exists(newDirectory));
    EXPECT_EQ(MasterYears(), std::make_pair(std::string(c.current), std::string(c.previous)));
    EXPECT_STREQ(CurrentMandant().currentYear, c.current);
    return;
  }
  ASSERT_EQ(result, YearChangeResult::kDone) << (messages_.shown.empty() ? "" : messages_.shown.front().text);
  for (const MessageRequest& m : messages_.shown) ADD_FAILURE() << m.number << " " << m.text;
  EXPECT_EQ(MasterYears(), std::make_pair(newYear, std::string(c.current)));
  EXPECT_EQ(WorkingYear(), newYear);
  EXPECT_TRUE(std::filesystem::is_directory(newDirectory));

  for (const Opening& o : c.openings) {
    SCOPED_TRACE(o.account);
    std::vector<char> r = Account(o.kind, o.account);
    bool isSako = o.kind == S;
    EXPECT_STREQ(layouts::FieldBytes(r.data(), isSako ? sako::kOpeningDebit : personal::kOpeningDebit), o.debit);
    EXPECT_STREQ(layouts::FieldBytes(r.data(), isSako ? sako::kOpeningCredit : personal::kOpeningCredit), o.credit);
  }
  std::vector<std::vector<char>> journal = Journal();
  ASSERT_EQ(journal.size(), c.records.size());
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const char* j = journal[i].data();
    SCOPED_TRACE(layouts::FieldBytes(j, bube::kPostingKey));
    EXPECT_STREQ(layouts::FieldBytes(j, bube::kDebitAccount), c.records[i].debit);
    EXPECT_STREQ(layouts::FieldBytes(j, bube::kCreditAccount), c.records[i].credit);
    EXPECT_STREQ(layouts::FieldBytes(j, bube::kDebitAmount), c.records[i].amount);
    EXPECT_EQ(layouts::GetNumber(j, bube::kFlags), 2);
    EXPECT_EQ(layouts::GetText(j, bube::kText), "Saldovortragsbuchung");
    EXPECT_EQ(std::string(layouts::FieldBytes(j, bube::kPostingKey)).substr(0, 6), c.keyPrefix);
    EXPECT_EQ(std::string(layouts::FieldBytes(j, bube::kPostingDate)), "0101" + std::string(c.keyPrefix).substr(0, 2));
  }
  for (const Unposted& u : c.unposted)
    EXPECT_EQ(layouts::GetNumber(Account(S, u.account).data(), sako::kUnposted), u.flag) << u.account;
  ExpectBothChecksPass();
}

INSTANTIATE_TEST_SUITE_P(Table, YearChangeEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The year-independent files (side files too) exist only in the new year
// (cause of the fault: the lists of moved files missed the side files);
// the year files not built anew are copied; budgets are carried unchanged,
// cost-centre periods start empty; the year before the previous one becomes
// an archive year.
TEST_F(YearChangeTest, FilesFollowTheirRolesAndBudgetsStay) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const std::string oldDir = YearDirectory("2026"), newDir = YearDirectory("2027");
  ASSERT_TRUE(layouts::CreateFile(oldDir, "bankiban"));
  ASSERT_TRUE(Booking("100346").Line("4210", S, "1200", S, "000000300,00").CostCentres("    100", "").Post());
  {
    std::vector<char> r = Account(S, "4210");
    ASSERT_TRUE(AmountFromCents(layouts::FieldBytes(r.data(), sako::kBudget.At(0)), 120000));
    ASSERT_TRUE(Update(r.data(), kSlotSako));
  }
  ASSERT_EQ(ChangeYear(nullptr), YearChangeResult::kDone);

  for (const char* moved : {"bank", "bankiban", "bat", "stapel", "opdebi", "opkred", "ueberw"}) {
    EXPECT_FALSE(recman::FileExists(oldDir + "/" + moved + ".btr")) << moved;
    EXPECT_TRUE(recman::FileExists(newDir + "/" + moved + ".btr")) << moved;
  }
  for (const char* kept : {"steke", "sako", "bube", "debi", "kred", "kore"}) {
    EXPECT_TRUE(recman::FileExists(oldDir + "/" + kept + ".btr")) << kept;
    EXPECT_TRUE(recman::FileExists(newDir + "/" + kept + ".btr")) << kept;
  }
  std::vector<char> r = Account(S, "4210");
  EXPECT_STREQ(layouts::FieldBytes(r.data(), sako::kBudget.At(0)), "000001200,00");
  EXPECT_STREQ(layouts::FieldBytes(r.data(), sako::kPrevDebitTurnover), "000000300,00");
  std::vector<char> centre(layouts::kore::kLayout.recordLength);
  bool found = false;
  ASSERT_TRUE(GetEqual(centre.data(), KeyValue("    100", 8), found, kSlotKore) && found);
  EXPECT_STREQ(layouts::FieldBytes(centre.data(), layouts::kore::kPeriodAmount.At(2)), "000000000,00");

  EXPECT_EQ(ArchivedYears(), std::vector<std::string>{"2025"});
  ExpectBothChecksPass();
}

// After the change the old year is the previous one: a booking into it
// moves the carried figures as any previous-year booking does.
TEST_F(YearChangeTest, PreviousYearBookingAfterTheChangeMovesTheCarryForward) {
  ASSERT_NO_FATAL_FAILURE(Build());
  ASSERT_TRUE(Booking("150346").Line("1200", S, "0800", S, "000000500,00").Post());
  ASSERT_EQ(ChangeYear(nullptr), YearChangeResult::kDone);
  ASSERT_TRUE(Booking("201246").Line("1200", S, "8400", S, "000000100,00").Post());
  ASSERT_TRUE(SwitchWorkingYear("2027"));
  EXPECT_STREQ(layouts::FieldBytes(Account(S, "1200").data(), sako::kOpeningDebit), "000000600,00");
  EXPECT_STREQ(layouts::FieldBytes(Account(S, "0860").data(), sako::kOpeningCredit), "000000100,00");
  ExpectBothChecksPass();
}

// The pending batches are read before the change and named in its question.
TEST_F(YearChangeTest, PendingBatchesAreListed) {
  ASSERT_NO_FATAL_FAILURE(Build());
  for (int batch : {16, 16, -4}) {
    std::vector<char> b(layouts::bat::kLayout.recordLength);
    layouts::InitRecord(layouts::bat::kLayout, b.data());
    layouts::SetNumber(b.data(), layouts::bat::kBatchNo, batch);
    ASSERT_TRUE(Insert(b.data(), kSlotBat));
  }
  CloseSlot(kSlotBat);
  YearChangePreview p;
  ASSERT_TRUE(PreviewYearChange(p));
  EXPECT_EQ(PendingBatchLines(p.pending),
            "In einem Buchungsdialog bestätigt, noch nicht verbucht: 1 Buchung\n"
            "Stapel 16 \"Standardstapel\": 2 Buchungen");
  EXPECT_EQ(p.refusal, 0);
}

// Day 1 of period 1 numbers 10,000 journal records; a chart that would carry
// more is refused before anything is written.
TEST_F(YearChangeTest, MoreCarriedAccountsThanDayOneHoldsIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Build());
  {
    StoreTransaction t;
    std::vector<char> r(sako::kLayout.recordLength);
    for (int i = 0; i < kCarryForwardDayLimit + 1; ++i) {
      layouts::InitRecord(sako::kLayout, r.data());
      char number[8];
      std::snprintf(number, sizeof number, "%7d", 1000000 + i);
      layouts::SetRawText(r.data(), sako::kAccountNo, number);
      layouts::SetText(r.data(), sako::kShortCode, std::string("K") + std::to_string(i));
      layouts::SetNumber(r.data(), sako::kAccountClass, 2);
      ASSERT_TRUE(AmountFromCents(layouts::FieldBytes(r.data(), sako::kOpeningDebit), 100));
      ASSERT_TRUE(Insert(r.data(), kSlotSako));
    }
    ASSERT_TRUE(t.Commit());
  }
  EXPECT_EQ(ChangeYear(nullptr), YearChangeResult::kRefused);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{790});
  EXPECT_FALSE(std::filesystem::exists(YearDirectory("2027")));
  EXPECT_EQ(MasterYears(), std::make_pair(std::string("2026"), std::string("2025")));
}

// A directory of the new year that holds record files is not ours to
// overwrite: the change is refused. Cause: a repeated change created its
// files afresh over whatever the directory held.
TEST_F(YearChangeTest, NewYearDirectoryWithDataIsNotOverwritten) {
  ASSERT_NO_FATAL_FAILURE(Build());
  ASSERT_TRUE(BuildSmallMandantYear(TALVERA_CHARTS, "2027"));
  EXPECT_EQ(ChangeYear(nullptr), YearChangeResult::kRefused);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{792});
  EXPECT_TRUE(recman::FileExists(YearDirectory("2027") + "/sako.btr"));
}

// A killed change leaves its new directory without a record file; opening
// the Mandant again takes it away, and the next change goes through.
TEST_F(YearChangeTest, LeftoverOfAKilledChangeGoesAtTheNextOpen) {
  ASSERT_NO_FATAL_FAILURE(Build());
  std::filesystem::create_directories(YearDirectory("2027"));
  ASSERT_EQ(recman::PrepareDirectory(YearDirectory("2027")), recman::kOk);
  RemoveUnfinishedYears(1, "2026");
  EXPECT_FALSE(std::filesystem::exists(YearDirectory("2027")));
  EXPECT_TRUE(std::filesystem::exists(YearDirectory("2026")));
  EXPECT_EQ(ChangeYear(nullptr), YearChangeResult::kDone);
}

// Viewing an archived year: its files are the working year's, dates outside
// it are refused with 88; closing the archive brings the current year back.
TEST_F(YearChangeTest, ArchiveYearIsViewedAndClosed) {
  ASSERT_NO_FATAL_FAILURE(Build());
  ASSERT_TRUE(Booking("150345").Line("1200", S, "0800", S, "000000100,00").Post());
  ASSERT_EQ(ChangeYear(nullptr), YearChangeResult::kDone);
  ASSERT_TRUE(OpenArchiveYear("2025"));
  EXPECT_EQ(WorkingYear(), "2025");
  EXPECT_STREQ(layouts::FieldBytes(Account(S, "1200").data(), sako::kPeriodDebit.At(2)), "000000100,00");
  EXPECT_TRUE(CheckPostableYear("010145", 0));
  EXPECT_FALSE(CheckPostableYear("010146", 0));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{88});
  ASSERT_TRUE(CloseArchiveYear());
  EXPECT_EQ(WorkingYear(), "2027");
  EXPECT_TRUE(ArchiveViewYear().empty());
}

}  // namespace
}  // namespace talvera::testing
