/*
 * Tests the tax rate records of one 1996 fiscal year whose only files are steke and bat. The tests
 * write rate sets, then look records up by date, rate, index and class, covering EG and § 13b
 * records, the accounts that count as tax accounts, a write that fails under a held lock, and the
 * loading of today's rates when the main files open. Each test starts from new files, with today
 * fixed at 15 May 1996. The "today" checks on CurrentRatesInForce all rest on that date.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/layouts/create_file.h"
#include "core/layouts/steke.h"
#include "core/master_data_kept.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "recman/recman.h"
#include "support/temp_dir.h"
#include "tax/rate_sets.h"
#include "core/tax_rates.h"

using namespace talvera;

namespace {

// The account fields are built with "%6s%s": the base is right-aligned in six characters and the
// suffix is added after it. For example, "177" with suffix "1" gives "   1771", which is seven
// characters plus the terminator within the size of 8. The expected accounts in the tests come
// from this: "   1772" is the standard output account of the set with suffix "2".
RateSet Set(const char* validFrom, const char* standard, const char* reduced, const char* suffix) {
  RateSet s;
  std::strcpy(s.validFrom, validFrom);
  std::strcpy(s.standardRate, standard);
  std::strcpy(s.reducedRate, reduced);
  auto account = [&](char* out, const char* base) { std::snprintf(out, 8, "%6s%s", base, suffix); };
  account(s.standardOutput, "177");
  account(s.standardInput, "157");
  account(s.reducedOutput, "176");
  account(s.reducedInput, "156");
  account(s.otherOutput, "178");
  account(s.otherInput, "158");
  account(s.ecOutput, "179");
  account(s.ecInput, "159");
  return s;
}

// The fixture gives each test fresh steke and bat files in the 1996 year directory. It sets no
// previous year.
class TaxRatesTest : public ::testing::Test {
 protected:
  // TALVERA_TODAY is set before ResetDayToday so that today reads as 15.05.1996. Every "today is
  // in May" expectation below depends on this.
  void SetUp() override {
    ::setenv("TALVERA_TODAY", "15.05.1996", 1);
    ResetDayToday();
    SetDataRoot(data_.path());
    SetMandantNumber(1);
    SetFiscalYears("1996", "");
    CurrentMandantSettings() = MandantSettings{};
    std::filesystem::create_directories(YearDirectory("1996"));
    for (const char* file : {"steke", "bat"})
      ASSERT_TRUE(layouts::CreateFile(YearDirectory("1996"), file));
  }
  // The date is reset after unsetenv so that later tests see the real day again.
  void TearDown() override {
    CloseAll();
    recman::Shutdown();
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }
  talvera::testing::TempSettingsDir settings_;
  talvera::testing::TempDir data_;
  MessageRecorder messages_;
};

TEST_F(TaxRatesTest, RecordValidAtTheDocumentDate) {
  // 15 % from 1 January, 16 % from 1 April.
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1"), Set("010416", "16,00", "07,00", "2")}));
  RateRecord r;
  bool found = false;
  // A lookup with kInputTaxBit set still returns the whole record, with the output account as
  // well. 15 March falls under the January set, which holds index 1 because the newer April set is
  // index 0.
  ASSERT_TRUE(RateRecordAt(kStandardRate | kInputTaxBit, "150316", r, found));
  ASSERT_TRUE(found);
  EXPECT_STREQ(r.rate, "15,00");
  EXPECT_EQ(r.index, 1);
  EXPECT_STREQ(r.outputTaxAccount, "   1771");
  ASSERT_TRUE(RateRecordAt(kStandardRate, "010416", r, found));
  EXPECT_STREQ(r.rate, "16,00");
  EXPECT_STREQ(r.inputTaxAccount, "   1572");
  ASSERT_TRUE(RateRecordAt(kStandardRate, "311215", r, found));
  // The call succeeds, but found turns false for a date before every valid-from.
  EXPECT_FALSE(found);  // before every record

  ASSERT_TRUE(RatesInForce("150316"));
  EXPECT_STREQ(CurrentRatesInForce().standard, "15,00");
  EXPECT_STREQ(CurrentRatesInForce().reduced, "07,00");
  EXPECT_EQ(CurrentRatesInForce().standardIndex, 1);
  {
    // The guard restores the rates in force when its scope ends. That is why 15,00 is back after
    // the block.
    RatesInForceGuard guard;
    ASSERT_TRUE(RatesInForce("150416"));
    EXPECT_STREQ(CurrentRatesInForce().standard, "16,00");
  }
  EXPECT_STREQ(CurrentRatesInForce().standard, "15,00");
  // Writing sets leaves the rates of today (May) in force.
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(TaxRatesTest, NewSetOnTheNewestDateReplacesIt) {
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1")}));
  ASSERT_TRUE(WriteRateSets({Set("010416", "16,00", "07,00", "2")}));
  // A set with the same valid-from as the newest record replaces it instead of adding a record, so
  // only two standard records remain.
  ASSERT_TRUE(WriteRateSets({Set("010416", "16,50", "07,50", "3")}));
  std::vector<RateRecord> standard;
  ASSERT_TRUE(ListRateRecords(kStandardRate, standard));
  ASSERT_EQ(standard.size(), 2u);
  EXPECT_STREQ(standard[0].rate, "16,50");
  EXPECT_EQ(standard[0].index, 0);
  EXPECT_STREQ(standard[1].rate, "15,00");
  EXPECT_EQ(standard[1].index, 1);
  // The write also updates the rates in force, because 1 April is before today's 15 May.
  EXPECT_STREQ(CurrentRatesInForce().standard, "16,50");  // today is in May
}

// Cause: a set entered later became index 0 whatever its date, so an
// earlier rate entered afterwards passed for the newest.
TEST_F(TaxRatesTest, SetsEnteredOutOfDateOrderKeepTheDateOrder) {
  ASSERT_TRUE(WriteRateSets({Set("010416", "16,00", "07,00", "2")}));
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1")}));
  ASSERT_TRUE(WriteRateSets({Set("010216", "15,50", "07,00", "3")}));
  std::vector<RateRecord> standard;
  ASSERT_TRUE(ListRateRecords(kStandardRate, standard));
  std::vector<std::string> order;
  for (const RateRecord& r : standard) order.push_back(std::string(r.rate) + "@" + std::to_string(r.index));
  // Index follows the date and not the order of entry: the newest date gets 0, here 16,00 from 1
  // April.
  EXPECT_EQ(order, (std::vector<std::string>{"16,00@0", "15,50@1", "15,00@2"}));
  RateRecord r;
  bool found = false;
  ASSERT_TRUE(RateRecordAt(kStandardRate, "150516", r, found) && found);
  EXPECT_STREQ(r.rate, "16,00");
  EXPECT_STREQ(CurrentRatesInForce().standard, "16,00");  // today is in May
}

TEST_F(TaxRatesTest, FirstEcRecordAndLaterSets) {
  // The flag starts true so that a call that leaves it unset would fail the check.
  bool has = true;
  ASSERT_TRUE(HasEcRecord(has));
  EXPECT_FALSE(has);
  ASSERT_TRUE(InsertFirstEcRecord(Set("010116", "", "", "0")));
  ASSERT_TRUE(HasEcRecord(has));
  EXPECT_TRUE(has);
  std::vector<RateRecord> ec;
  ASSERT_TRUE(ListRateRecords(kEcRate, ec));
  ASSERT_EQ(ec.size(), 1u);
  EXPECT_EQ(ec[0].index, kFirstEcIndex);

  // A later set adds its own EG record. The first record then takes index 1 behind it, as the
  // checks below show.
  ASSERT_TRUE(WriteRateSets({Set("010416", "16,00", "07,00", "2")}));
  ASSERT_TRUE(ListRateRecords(kEcRate, ec));
  ASSERT_EQ(ec.size(), 2u);
  EXPECT_STREQ(ec[0].validFrom, "010416");
  EXPECT_EQ(ec[0].index, 0);
  EXPECT_STREQ(ec[1].validFrom, "010116");  // the first record moved behind it
  EXPECT_EQ(ec[1].index, 1);
  RateRecord r;
  bool found = false;
  ASSERT_TRUE(RateRecordAt(kEcRate, "150216", r, found));
  // 15 February falls under the first EG record. Its account is "179" plus the suffix "0" from
  // Set.
  EXPECT_STREQ(r.outputTaxAccount, "   1790");
  ASSERT_TRUE(RateRecordByIndex(kEcRate, 1, r, found));
  ASSERT_TRUE(found);
  EXPECT_STREQ(r.validFrom, "010116");
  // An index with no record returns true with found false, not an error.
  ASSERT_TRUE(RateRecordByIndex(kEcRate, 5, r, found));
  EXPECT_FALSE(found);
}

// A set names § 13b accounts or leaves them out (books without § 13b): only
// the sets that name them add a § 13b record, the first EG set included.
TEST_F(TaxRatesTest, Section13bRecordsComeWithTheSetsThatNameThem) {
  // The lambda takes the set by value, so each call adds the § 13b accounts to its own copy.
  auto withReverseCharge = [](RateSet s, const char* output, const char* input) {
    std::strcpy(s.reverseChargeOutput, output);
    std::strcpy(s.reverseChargeInput, input);
    return s;
  };
  ASSERT_TRUE(InsertFirstEcRecord(withReverseCharge(Set("010116", "", "", "0"), "   1785", "   1578")));
  ASSERT_TRUE(WriteRateSets({withReverseCharge(Set("010416", "16,00", "07,00", "2"), "   1787", "   1577"),
                             Set("010716", "16,00", "07,00", "3")}));
  std::vector<RateRecord> records;
  ASSERT_TRUE(ListRateRecords(kEcRate, records));
  // The three EG records are the first one plus one for each written set. Only two of them named §
  // 13b accounts.
  EXPECT_EQ(records.size(), 3u);
  ASSERT_TRUE(ListRateRecords(kReverseChargeRate, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].validFrom, "010416");
  EXPECT_EQ(records[0].index, 0);
  EXPECT_STREQ(records[0].outputTaxAccount, "   1787");
  EXPECT_STREQ(records[1].inputTaxAccount, "   1578");
  EXPECT_EQ(records[1].index, 1);
  // Their accounts are tax accounts from their dates on.
  EXPECT_TRUE(IsTaxAccount("1785", "150216"));
  EXPECT_FALSE(IsTaxAccount("1577", "150216"));
  EXPECT_TRUE(IsTaxAccount("1577", "150816"));
}

// Every answer comes the same from the store and from the records a run
// that keeps master data has read once.
TEST_F(TaxRatesTest, RecordForARate) {
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1"), Set("010416", "16,00", "07,00", "2")}));
  // Each iteration builds its own MasterDataKept in the optional, and the optional destroys it at
  // the end of that iteration. So the first pass reads from the store and the second from the kept
  // records.
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept for the run" : "from the store");
    std::optional<MasterDataKept> run;
    if (kept) run.emplace();
    // Messages are cleared on each pass so that both the emptiness check and the check for 92
    // apply to this pass only.
    messages_.shown.clear();
    RateRecord r;
    ASSERT_TRUE(RateRecordForRate("16,00", "150516", r));
    EXPECT_EQ(r.rateClass, kStandardRate);
    EXPECT_STREQ(r.outputTaxAccount, "   1772");
    // 15 % is valid in May too, but older than the first "other" record: +64.
    ASSERT_TRUE(RateRecordForRate("15,00", "150516", r));
    EXPECT_EQ(r.rateClass, kStandardRate + 64);
    // A rate no record has: the first "other rate" record.
    ASSERT_TRUE(RateRecordForRate("05,50", "150516", r));
    EXPECT_EQ(r.rateClass, kOtherRate);
    // "178" plus suffix "2" gives the other-rate output account of the April set.
    EXPECT_STREQ(r.outputTaxAccount, "   1782");
    EXPECT_TRUE(messages_.shown.empty());
    // Before every record: nothing, message 92.
    EXPECT_FALSE(RateRecordForRate("16,00", "151215", r));
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{92});
  }
}

// EG and § 13b keep a pair per rate: the newest record valid at the date
// whose rate is the charge's or empty (a pair for every rate), else the
// newest valid one; a named record fixes the date when it is valid then.
TEST_F(TaxRatesTest, ReverseChargePairOfTheRate) {
  namespace steke = layouts::steke;
  struct Row {
    const char* validFrom;
    const char* rate;
    const char* output;
  } rows[] = {{"010147", "", "   1701"},      {"010141", "19,00", "   1774"}, {"010141", "07,00", "   1772"},
              {"010740", "16,00", "   1773"}, {"010113", "", "   1770"}};
  // The rows go straight into the steke slot, bypassing WriteRateSets. They take indexes 0 to 4 in
  // the order listed, as EG records whose input account equals their output account.
  ASSERT_TRUE(OpenSlot(kSlotSteke));
  int index = 0;
  for (const Row& row : rows) {
    char r[steke::kLayout.recordLength];
    layouts::InitRecord(steke::kLayout, r);
    layouts::SetNumber(r, steke::kRateClass, kEcRate);
    layouts::SetNumber(r, steke::kIndex, index++);
    layouts::SetRawText(r, steke::kValidFrom, row.validFrom);
    layouts::SetRawText(r, steke::kRate, row.rate);
    layouts::SetRawText(r, steke::kOutputTaxAccount, row.output);
    layouts::SetRawText(r, steke::kInputTaxAccount, row.output);
    ASSERT_TRUE(Insert(r, kSlotSteke));
  }
  CloseSlot(kSlotSteke);
  struct Case {
    const char* name;
    const char* rate;
    const char* date;
    int named;           // index the line names, -1 none
    const char* output;  // nullptr: no record valid then
  } cases[] = {
      {"19 % in 2026", "19,00", "150346", -1, "   1774"},
      {"7 % in 2026", "07,00", "150346", -1, "   1772"},
      {"16 % in 2026 takes the newest 16 % pair", "16,00", "150346", -1, "   1773"},
      {"16 % in 2020", "16,00", "150840", -1, "   1773"},
      {"19 % in 2020 takes the older pair for every rate", "19,00", "150840", -1, "   1770"},
      {"a newer pair for every rate serves every rate", "07,00", "150347", -1, "   1701"},
      {"named 19 % record gives its date to a 7 % charge", "07,00", "150347", 1, "   1772"},
      {"named record not yet valid leaves the document date", "07,00", "150346", 0, "   1772"},
      {"before every record", "07,00", "311212", -1, nullptr},
  };
  for (bool kept : {false, true}) {
    std::optional<MasterDataKept> run;
    if (kept) run.emplace();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kept ? ", kept for the run" : ", from the store"));
      RateRecord r;
      bool found = false;
      // The call returns true even when nothing is valid. The case's nullptr output is matched
      // against found.
      ASSERT_TRUE(ReverseChargeRecordNamed(kEcRate, c.rate, c.named, c.date, r, found));
      EXPECT_EQ(found, c.output != nullptr);
      if (c.output) EXPECT_STREQ(r.outputTaxAccount, c.output);
    }
  }
}

TEST_F(TaxRatesTest, TaxAccounts) {
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1"), Set("010416", "16,00", "07,00", "2")}));
  // The EUSt account from the Mandant settings counts as a tax account whatever the rate sets
  // hold.
  CurrentMandantSettings().eust = "   1588";
  EXPECT_TRUE(IsTaxAccount("1588", "150316"));
  // Accounts match with or without the leading spaces: "1588" and "   1771" are both accepted.
  EXPECT_TRUE(IsTaxAccount("   1771", "150316"));
  EXPECT_FALSE(IsTaxAccount("   1772", "150316"));  // the April accounts are not valid yet
  EXPECT_TRUE(IsTaxAccount("   1772", "150416"));
  // 1592 is the EG input account of the April set, "159" plus suffix "2".
  EXPECT_TRUE(IsTaxAccount("1592", "150416"));
  EXPECT_FALSE(IsTaxAccount("   8400", "150416"));
}

TEST_F(TaxRatesTest, FailedWriteLeavesTheRatesAsTheyWere) {
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1")}));
  // Another workstation holds the write lock on the year's data.
  recman::SetBusyTimeout(50);
  sqlite3* other = nullptr;
  // The test opens the year's records.db directly with SQLite, so it needs the SQLite engine.
  ASSERT_EQ(sqlite3_open((YearDirectory("1996") + "/records.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(WriteRateSets({Set("010416", "16,00", "07,00", "2")}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The timeout is restored before any ASSERT below can end the test early.
  recman::SetBusyTimeout(1500);
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().number, 81);
  std::vector<RateRecord> standard;
  ASSERT_TRUE(ListRateRecords(kStandardRate, standard));
  ASSERT_EQ(standard.size(), 1u);
  // The failed write left the single January record untouched.
  EXPECT_STREQ(standard[0].rate, "15,00");
}

TEST_F(TaxRatesTest, OpeningTheMainFilesLoadsTodaysRates) {
  ASSERT_TRUE(WriteRateSets({Set("010116", "15,00", "07,00", "1"), Set("010616", "16,00", "07,00", "2")}));
  // OpenMainFiles needs the remaining main files, which the fixture does not create.
  for (const char* file : {"sako", "bube", "kred", "debi", "kore"})
    ASSERT_TRUE(layouts::CreateFile(YearDirectory("1996"), file));
  // The rates in force are cleared first so that 15,00 can only come from the loading that
  // InstallRateLoading set up.
  CurrentRatesInForce() = RatesInForceValue{};
  InstallRateLoading();
  ASSERT_TRUE(OpenMainFiles());
  // The seams are emptied right after opening so the installed loading does not outlive this test.
  SetMainFilesSeams({});
  EXPECT_STREQ(CurrentRatesInForce().standard, "15,00");  // today is 15 May
}

TEST_F(TaxRatesTest, WaitingBatchBookings) {
  // The flag starts true so that the check proves the call set it false for the fresh bat file.
  bool waiting = true;
  ASSERT_TRUE(BatchBookingsWaiting(waiting));
  EXPECT_FALSE(waiting);
}

}  // namespace
