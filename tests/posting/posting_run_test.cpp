// Many bookings posted in one transaction with the account records, the
// journal's last key, link and author kept in memory for it (as a booking
// file is posted): the books end up byte for byte as when every booking
// reads and writes the files itself, a refusal leaves nothing, and the next
// transaction reads what another workstation posted in between.
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "posting_fixture.h"

#include "core/layouts/buhash.h"
#include "core/layouts/bunutzer.h"
#include "posting/account_records_kept.h"
#include "posting/invariants.h"
#include "posting/journal_chain.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, K = 4, D = 8;

// Invoices, payments, splits, cost centres, several bookings on one day and
// one dated in the previous year (carried forward into the current one).
std::vector<Booking> MixedBookings() {
  std::vector<Booking> b;
  b.push_back(Booking("050346", "Rechnung", "R-1").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00"));
  b.push_back(Booking("050346", "Eingang", "E-1").Line("3400", S, "70000", K, "000000238,00", "000000200,00", 2, 2, "19,00"));
  b.push_back(Booking("050346", "Zahlung", "Z-1").Line("1200", S, "10000", D, "000000119,00"));
  b.push_back(Booking("060346", "Miete", "M-1").Line("4210", S, "1200", S, "000000500,00").CostCentres("    100", "    200"));
  b.push_back(Booking("070346", "Dreiteilig", "R-2")
                  .Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
                  .Line("10000", D, "8400", S, "000000011,90", "000000010,00", 1, 2, "19,00")
                  .Line("10000", D, "8736", S, "000000023,80", "000000020,00", 1, 2, "19,00"));
  b.push_back(Booking("101245", "Vorjahr", "V-1").Line("10000", D, "8400", S, "000000238,00", "000000200,00", 1, 2, "19,00"));
  b.push_back(Booking("050346", "Nachtrag", "R-3").Line("10000", D, "8400", S, "000000059,50", "000000050,00", 1, 2, "19,00"));
  b.push_back(Booking("080346", "Erlös", "B-1").Line("1200", S, "8120", S, "000000300,00").CostCentres("    200", "", 2));
  return b;
}

class PostingRunTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    ASSERT_TRUE(StartJournalChain());  // the chain and the authors' file
  }

  // Posts the bookings in one transaction; false as soon as one is refused,
  // with the transaction taken back.
  bool PostInOneTransaction(std::vector<Booking> bookings) {
    AccountRecordsKept kept;
    if (!Transaction(kBegin)) return false;
    for (Booking& b : bookings)
      if (!b.Post()) {
        Transaction(kAbort);
        return false;
      }
    return Transaction(kEnd);
  }

  // Every record of the files a posting writes, both years, in key order.
  std::map<std::string, std::vector<std::vector<char>>> Books() {
    std::map<std::string, std::vector<std::vector<char>>> books;
    for (const char* year : {"2025", "2026"}) {
      EXPECT_TRUE(SwitchWorkingYear(year));
      for (int slot : {kSlotSako, kSlotDebi, kSlotKred, kSlotKore, kSlotBube, kSlotBuhash, kSlotBunutzer,
                       kSlotOpdebi, kSlotOpkred}) {
        std::vector<std::vector<char>>& records = books[std::string(year) + "/" + SlotFileName(slot)];
        if (!recman::FileExists(SlotPath(slot))) continue;  // the previous year has no chain
        std::vector<char> r(2048);
        bool found = false;
        bool ok = GetFirstFound(r.data(), found, MakeFileId(slot, 0));
        for (; ok && found; ok = GetNextFound(r.data(), found, MakeFileId(slot, 0))) records.push_back(r);
        EXPECT_TRUE(ok) << year << " " << SlotFileName(slot);
      }
    }
    EXPECT_TRUE(SwitchWorkingYear("2026"));
    return books;
  }

  std::vector<std::string> Problems() {
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
    EXPECT_TRUE(CheckJournalChain(problems));
    return problems;
  }

  // The journal keys of a day (DDPPYY) of the working year, in key order.
  std::vector<std::string> KeysOf(const char* day) {
    std::vector<std::string> keys;
    for (const auto& r : Journal())
      if (J(r, bube::kPostingDate) == day) keys.push_back(J(r, bube::kPostingKey));
    return keys;
  }
};

TEST_F(PostingRunTest, KeptRecordsLeaveTheBooksAsBookingsReadingTheFilesDo) {
  // Kept in memory and written out at the end of the transaction, whose
  // books are read and then taken back ...
  std::map<std::string, std::vector<std::vector<char>>> kept;
  {
    AccountRecordsKept keeping;
    ASSERT_TRUE(Transaction(kBegin));
    for (Booking& b : MixedBookings()) ASSERT_TRUE(b.Post());
    ASSERT_TRUE(posting::WriteKeptAccountRecords());
    kept = Books();
    ASSERT_TRUE(Transaction(kAbort));
  }
  ASSERT_TRUE(Journal().empty());
  // ... and each booking in a transaction of its own, reading the files.
  for (Booking& b : MixedBookings()) ASSERT_TRUE(b.Post());
  auto readEachTime = Books();
  ASSERT_FALSE(readEachTime["2026/bube"].empty());
  ASSERT_FALSE(readEachTime["2025/bube"].empty());
  ASSERT_FALSE(readEachTime["2026/buhash"].empty());
  for (const auto& [file, records] : readEachTime) EXPECT_TRUE(kept[file] == records) << file;
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// A booking refused in the middle takes back the whole transaction, the
// totals kept for it included: the next run starts from the files.
TEST_F(PostingRunTest, ARefusedBookingLeavesNothingOfTheRun) {
  std::vector<Booking> bookings = MixedBookings();
  bookings.insert(bookings.begin() + 3, Booking("050346", "Fehlt", "F-1").Line("1200", S, "55555", S, "000000001,00"));
  EXPECT_FALSE(PostInOneTransaction(bookings));
  EXPECT_EQ(Total(D, "10000", 3, 0), "000000000,00");
  EXPECT_TRUE(Journal().empty());

  messages_.shown.clear();
  ASSERT_TRUE(PostInOneTransaction({Booking("050346", "Rechnung", "R-1")
                                        .Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")}));
  EXPECT_EQ(Total(D, "10000", 3, 0), "000000119,00");
  EXPECT_EQ(KeysOf("050346"), (std::vector<std::string>{"4603050000", "4603050001"}));
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Another workstation posts on the same account and day between two runs:
// the second run reads its totals, keys and chain link from the files.
TEST_F(PostingRunTest, AnotherWorkstationsPostingBetweenTwoRunsIsSeen) {
  auto invoice = [](const char* voucher) {
    return Booking("050346", "Rechnung", voucher).Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00");
  };
  ASSERT_TRUE(PostInOneTransaction({invoice("A-1")}));
  CloseAll();
  recman::Shutdown();  // the other workstation has connections of its own
  std::fflush(nullptr);
  pid_t other = fork();
  if (other == 0) {
    UseParentsTestEngine();
    bool posted = OpenMainFiles() && PostRecord(invoice("B-1").data(), {});
    CloseAll();
    recman::Shutdown();
    _exit(posted ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(OpenMainFiles());

  ASSERT_TRUE(PostInOneTransaction({invoice("A-2")}));
  EXPECT_EQ(Total(D, "10000", 3, 0), "000000357,00");
  EXPECT_EQ(KeysOf("050346"), (std::vector<std::string>{"4603050000", "4603050001", "4603050002", "4603050003",
                                                        "4603050004", "4603050005"}));
  auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace talvera::testing
