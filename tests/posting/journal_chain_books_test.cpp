// The hash chain in the books: every journal record the program writes gets
// its link in the same transaction, and a record changed behind the
// program's back is found and named.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "posting_fixture.h"

#include "core/layouts/buhash.h"
#include "core/message_recorder.h"
#include "posting/books_check.h"
#include "posting/journal_chain.h"
#include "posting/opening_posting.h"
#include "posting/storno.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, D = 8;  // Sachkonto, Debitor

// Output of the sqlite3 command on a records database.
std::string Sqlite(const std::string& database, const std::string& sql) {
  std::string command = "sqlite3 '" + database + "' \"" + sql + "\" 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class JournalChainBooksTest : public PostingTest {
 protected:
  void StartChain() { ASSERT_TRUE(StartJournalChain()); }

  std::vector<std::string> ChainFindings() {
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckJournalChain(findings));
    return findings;
  }

  // Changes one byte of the journal record with this voucher number as
  // someone with the sqlite3 command could: out of the database, one byte
  // flipped, back in.
  void FlipByteOutsideProgram(const char* voucher, int offset) {
    CloseAll();
    recman::Shutdown();
    std::string database = YearDirectory("2026") + "/records.db";
    std::string table = "r" + Sqlite(database, "SELECT tbl FROM recman_catalogue WHERE name LIKE 'bube%'");
    std::string blob = data_.path() + "/record.bin";
    std::string where = " WHERE instr(data, CAST('" + std::string(voucher) + "' AS BLOB)) > 0";
    ASSERT_EQ(Sqlite(database, "SELECT count(*) FROM " + table + where), "1");
    Sqlite(database, "SELECT writefile('" + blob + "', data) FROM " + table + where);
    std::string bytes;
    {
      std::ifstream in(blob, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(bube::kLayout.recordLength));
    bytes[offset] ^= 1;
    std::ofstream(blob, std::ios::binary) << bytes;
    ASSERT_EQ(Sqlite(database, "UPDATE " + table + " SET data = readfile('" + blob + "')" + where), "");
    ASSERT_TRUE(OpenMainFiles());
  }
};

TEST_F(JournalChainBooksTest, EveryPathThatWritesTheJournalLinksItsRecords) {
  StartChain();
  long cancelled = 0;
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  ASSERT_TRUE(PostRecord(Booking("060146", "Rechnung", "R-1").Line("10000", D, "8400", S, "000000119,00").data(),
                         {}, &cancelled));
  ASSERT_TRUE(PostOpeningEntry({"010146", "  10000", D, 0, "000000300,00", "Vortrag"}));
  ASSERT_EQ(CancelBooking(cancelled, ""), StornoResult::kPosted);  // marks the original after posting
  // A previous-year booking rewrites the current year's carry-forward records.
  ASSERT_TRUE(Booking("151245", "Vorjahr", "V-1").Line("1200", S, "8400", S, "000000020,00").Post());
  ASSERT_TRUE(SwitchWorkingYear("2026"));

  EXPECT_EQ(ChainFindings(), std::vector<std::string>{});
  long chained = 0;
  for (const auto& r : Journal()) chained += IsChained(r.data());
  EXPECT_EQ(RecordCount(kSlotBuhash), chained);
  EXPECT_GE(chained, 6);
}

TEST_F(JournalChainBooksTest, ByteFlippedWithSqliteIsFoundAndTheRecordNamed) {
  StartChain();
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  ASSERT_TRUE(Booking("070146", "Miete", "K-2").Line("1200", S, "8400", S, "000000070,00").Post());
  ASSERT_TRUE(Booking("090146", "Porto", "K-3").Line("1200", S, "8400", S, "000000090,00").Post());
  std::vector<char> second;
  for (const auto& r : Journal())
    if (J(r, bube::kVoucherNo) == "K-2") second = r;
  ASSERT_FALSE(second.empty());

  // A byte of the booking text: no total notices it, only the chain.
  FlipByteOutsideProgram("K-2", bube::kText.offset + 1);

  std::vector<std::string> findings;
  ASSERT_TRUE(CheckBooks(findings));
  ASSERT_EQ(findings.size(), 1u) << findings.front();
  EXPECT_EQ(findings[0], "Jahr 2026: Journalsatz " + J(second, bube::kPostingKey).substr(0, 10) +
                             " (Buchungsnummer " + std::to_string(JN(second, bube::kPostingNo)) +
                             ", Beleg K-2 vom 07.01.2026) passt nicht in die Hash-Kette: er wurde außerhalb des "
                             "Programms geändert oder eingefügt, oder ein Satz vor ihm wurde entfernt.");
}

// The check reads the journal and the chain side by side, a record at a
// time; its end is where removed records show: a link left over after the
// last record, or a record whose link is gone.
struct RemovedAtTheEnd {
  const char* name;
  const char* file;     // whose last record goes
  const char* named;    // the voucher the finding names
  const char* finding;  // how it goes on
};

class JournalChainEndTest : public JournalChainBooksTest, public ::testing::WithParamInterface<RemovedAtTheEnd> {};

TEST_P(JournalChainEndTest, IsFoundWhereTheRecordsWere) {
  const RemovedAtTheEnd& c = GetParam();
  StartChain();
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  ASSERT_TRUE(Booking("070146", "Miete", "K-2").Line("1200", S, "8400", S, "000000070,00").Post());
  ASSERT_TRUE(Booking("090146", "Porto", "K-3").Line("1200", S, "8400", S, "000000090,00").Post());
  CloseAll();
  recman::Shutdown();
  std::string database = YearDirectory("2026") + "/records.db";
  std::string table =
      "r" + Sqlite(database, std::string("SELECT tbl FROM recman_catalogue WHERE name LIKE '") + c.file + ".%'");
  ASSERT_EQ(Sqlite(database, "DELETE FROM " + table + " WHERE rowid = (SELECT max(rowid) FROM " + table + ")"), "");
  ASSERT_TRUE(OpenMainFiles());

  std::vector<std::string> findings = ChainFindings();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_NE(findings[0].find(std::string("Beleg ") + c.named + " vom"), std::string::npos) << findings[0];
  EXPECT_NE(findings[0].find(c.finding), std::string::npos) << findings[0];
}

INSTANTIATE_TEST_SUITE_P(
    Removed, JournalChainEndTest,
    ::testing::Values(RemovedAtTheEnd{"LastJournalRecord", "bube", "K-2", ") wurden Journalsätze entfernt."},
                      RemovedAtTheEnd{"LastLink", "buhash", "K-3", ") passt nicht in die Hash-Kette"}),
    [](const ::testing::TestParamInfo<RemovedAtTheEnd>& info) { return std::string(info.param.name); });

// Opening the Mandant reads the chain: the user is stopped by a box that
// names the changed record, and hears nothing while the chain holds.
TEST_F(JournalChainBooksTest, OpeningTheMandantWarnsOfTheChangedRecord) {
  StartChain();
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  ASSERT_TRUE(Booking("070146", "Miete", "K-2").Line("1200", S, "8400", S, "000000070,00").Post());
  MessageRecorder messages;
  EXPECT_TRUE(CheckJournalChainAtOpen(nullptr));
  EXPECT_TRUE(messages.shown.empty());

  FlipByteOutsideProgram("K-1", bube::kText.offset + 2);
  EXPECT_FALSE(CheckJournalChainAtOpen(nullptr));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].style, BoxStyle::kStopOk);
  EXPECT_NE(messages.shown[0].text.find("Beleg K-1 vom 05.01.2026) passt nicht in die Hash-Kette"), std::string::npos)
      << messages.shown[0].text;
}

// Stopping the check at open is the user's choice, no finding: the Mandant
// opens without a box.
TEST_F(JournalChainBooksTest, CheckStoppedByTheUserAtOpenShowsNothing) {
  class StopAtOnce : public ProgressObserver {
   public:
    void Started(long total) override { started = total; }
    void ShowStep(std::string_view) override {}
    void ShowCounter(int, std::string_view) override {}
    bool Advanced(long) override { return false; }
    long started = -1;
  } stop;
  StartChain();
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000001,00").Post());
  MessageRecorder messages;
  std::vector<std::string> findings;
  EXPECT_FALSE(CheckJournalChain(findings, &stop));
  EXPECT_EQ(stop.started, RecordCount(kSlotBube));
  EXPECT_TRUE(findings.empty());
  EXPECT_TRUE(CheckJournalChainAtOpen(&stop));
  EXPECT_TRUE(messages.shown.empty());
}

// Books kept before the chain existed have no side file: no record is
// called changed, and starting the chain takes the journal as it stands.
TEST_F(JournalChainBooksTest, BooksWithoutChainAreNoAlarmAndCanStartIt) {
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  EXPECT_FALSE(JournalChainStarted());
  EXPECT_EQ(ChainFindings(), std::vector<std::string>{});

  StartChain();
  EXPECT_FALSE(StartJournalChain()) << "a chain is started once";
  ASSERT_TRUE(Booking("070146", "Miete", "K-2").Line("1200", S, "8400", S, "000000070,00").Post());
  EXPECT_EQ(ChainFindings(), std::vector<std::string>{});
  EXPECT_EQ(RecordCount(kSlotBuhash), 2);
}

}  // namespace
}  // namespace talvera::testing
