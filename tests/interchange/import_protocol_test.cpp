// Importing a text file line by line into the books of the small posting
// Mandant: each line "BUCHUNG <voucher>" posts a rent payment under that
// document number, "FEHLER <x>" is rejected, "KAPUTT" fails and stops the
// import. The progress kept with every posted line makes a run killed at
// any moment continue where it died.
#include "interchange/import_protocol.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/layouts/impstand.h"
#include "core/message.h"
#include "core/safe_file.h"
#include "posting/batch_fixture.h"
#include "posting/invariants.h"
#include "support/child_run.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

LineResult PostLine(long, std::string_view line) {
  if (line.rfind("FEHLER", 0) == 0) return LineResult::Rejected("Fehlerhafter Bruttobetrag:");
  if (line.rfind("KAPUTT", 0) == 0) return LineResult::Failed(419);
  std::string voucher(line.substr(line.find(' ') + 1));
  Booking b = Rent(voucher.c_str(), "150346");
  return b.Post() ? LineResult::Stored() : LineResult::Failed(419);
}

class ImportProtocolTest : public BatchTest {
 protected:
  std::string File(const std::string& name) { return data_ / name; }
  // How often each document number starts a booking in the journal.
  std::map<std::string, int> PostedCounts() {
    std::map<std::string, int> counts;
    for (const std::string& v : Posted()) ++counts[v];
    return counts;
  }
  long ProgressState(const std::string& path) {
    namespace P = layouts::impstand;
    char record[P::kLayout.recordLength];
    bool found = false;
    bool ok = OpenPath(ImportProgressPath(), kSlotScratch);
    EXPECT_TRUE(ok && GetFirstFound(record, found, MakeFileId(kSlotScratch, 0)));
    while (ok && found && layouts::GetText(record, P::kPath) != path)
      ok = GetNextFound(record, found, MakeFileId(kSlotScratch, 0));
    CloseSlot(kSlotScratch);
    return found ? layouts::GetNumber(record, P::kState) : 0;
  }
};

// ---- Killed runs --------------------------------------------------------------

class ImportKillTest : public ImportProtocolTest {
 protected:
  // One run in a child that dies at the crash limit: 0 when the import
  // ended complete, 1 otherwise, -9 when it was killed.
  int RunChild(const std::string& path, long crashLimit) {
    return RunCrashingChild(crashLimit, [&] { return RunImport(path, PostLine).end == ImportOutcome::kComplete ? 0 : 1; });
  }
};

TEST_F(ImportKillTest, KilledImportPostsEveryLineExactlyOnce) {
  constexpr int kLines = 24, kKills = 50;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> limit(1, 400);
  std::string path = File("buchungen.txt");
  int kills = 0, midFile = 0;
  for (int file = 0; kills < kKills; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    // Every file under the same name: each run needs a temporary name of its own.
    std::string text = ";Belegnr Text\r\n", errors;
    std::vector<std::string> vouchers;
    for (int n = 0; n < kLines; ++n) {
      std::string id = "F" + std::to_string(file) + "-" + std::to_string(n);
      std::string line = (n % 7 == 3 ? "FEHLER " : "BUCHUNG ") + id;
      text += line + "\r\n";
      if (n % 7 == 3)
        errors += ";Fehlerhafter Bruttobetrag:\r\n" + line + "\r\n";
      else
        vouchers.push_back(id);
    }
    Put(path, text);
    std::string errorsBefore = Read(File("buchungen.ERR"));
    for (;;) {
      int result = RunChild(path, limit(random));
      ASSERT_TRUE(result == -SIGKILL || result == 0) << "the run ended with " << result;
      std::map<std::string, int> posted = PostedCounts();
      int done = 0;
      for (const std::string& v : vouchers) {
        ASSERT_LE(posted[v], 1) << v << " after kill " << kills;
        done += posted[v];
      }
      if (result == 0) {
        for (const std::string& v : vouchers) EXPECT_EQ(posted[v], 1) << v;
        EXPECT_EQ(Read(File("buchungen.ERR")), errorsBefore + errors);
        std::string tmp = file == 0 ? "buchungen.TMP" : "buchungen." + std::to_string(file) + ".TMP";
        EXPECT_EQ(Read(File(tmp)), text);
        EXPECT_FALSE(fs::exists(path));
        break;
      }
      ++kills;
      midFile += done > 0 && done < static_cast<int>(vouchers.size());
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(midFile, kKills / 2) << "the kills fell between the lines of the files";
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// A kill while the rest of a stopped import is written: the next run
// finishes the stop, and the rest is there once.
TEST_F(ImportKillTest, KillWhileWritingTheRestIsFinishedByTheNextRun) {
  std::string path = File("rest.txt");
  Put(path, "BUCHUNG R1\r\nKAPUTT 1\r\nBUCHUNG R2\r\n");
  int status = RunInChild([&] {
    if (!OpenMainFiles()) return 100;
    SetSafeWriteObserver([](SafeWriteStep step) {
      if (step == SafeWriteStep::kSynced) ::kill(::getpid(), SIGKILL);
    });
    RunImport(path, PostLine);
    return 1;
  });
  ASSERT_EQ(status, -SIGKILL);
  EXPECT_FALSE(fs::exists(path));
  // The next run writes the rest, then imports it: it stops at the same line.
  ImportOutcome o = RunImport(path, PostLine);
  EXPECT_EQ(o.end, ImportOutcome::kStopped);
  EXPECT_EQ(o.message, 419);
  EXPECT_EQ(Read(path), "KAPUTT 1\r\nBUCHUNG R2\r\n");
  EXPECT_EQ(PostedCounts()["R1"], 1);
  EXPECT_EQ(PostedCounts()["R2"], 0);
}

// The temporary file of a killed run deleted and the original put back:
// the lines posted before the kill are not posted again.
TEST_F(ImportKillTest, ContentPutBackAfterAKillGoesOnAfterTheLastPostedLine) {
  std::string path = File("zurueck.txt");
  std::string text = "BUCHUNG Z1\r\nBUCHUNG Z2\r\nBUCHUNG Z3\r\nBUCHUNG Z4\r\n";
  Put(path, text);
  int status = RunInChild([&] {
    if (!OpenMainFiles()) return 100;
    RunImport(path, [](long n, std::string_view line) {
      if (n == 3) ::kill(::getpid(), SIGKILL);
      return PostLine(n, line);
    });
    return 1;
  });
  ASSERT_EQ(status, -SIGKILL);
  ASSERT_TRUE(RemoveOwnFile(File("zurueck.TMP"), OwnFileRule::Ours()));
  Put(path, text);
  ImportOutcome o = RunImport(path, PostLine);
  EXPECT_TRUE(o.resumed);
  EXPECT_EQ(o.message, 406);
  EXPECT_EQ(o.stored, 4);
  std::map<std::string, int> posted = PostedCounts();
  for (const char* v : {"Z1", "Z2", "Z3", "Z4"}) EXPECT_EQ(posted[v], 1) << v;
}

// ---- One run ---------------------------------------------------------------------

TEST_F(ImportProtocolTest, FailingLineStopsAndTheRestGoesBackUnderTheName) {
  std::string path = File("daten.txt");
  std::string text = "BUCHUNG A1\r\nFEHLER A2\r\nBUCHUNG A3\r\nKAPUTT A4\r\n;Notiz dazu\r\nkurz\r\nBUCHUNG A5";
  Put(path, text);
  ImportOutcome o = RunImport(path, PostLine);
  EXPECT_EQ(o.end, ImportOutcome::kStopped);
  EXPECT_EQ(o.message, 419);
  EXPECT_EQ(o.firstUnprocessed, 4);
  EXPECT_EQ(o.stored, 2);
  EXPECT_EQ(o.rejected, 1);
  EXPECT_EQ(o.restPath, path);
  // Comment and short lines are not copied back.
  EXPECT_EQ(Read(path), "KAPUTT A4\r\nBUCHUNG A5\r\n");
  EXPECT_EQ(Read(File("daten.TMP")), text);
  EXPECT_EQ(Read(File("daten.ERR")), ";Fehlerhafter Bruttobetrag:\r\nFEHLER A2\r\n");
  std::map<std::string, int> posted = PostedCounts();
  EXPECT_EQ(posted["A1"] + posted["A3"], 2);
  EXPECT_EQ(posted["A5"], 0);
  EXPECT_EQ(ProgressState(path), layouts::impstand::kStopped);
}

// Units sharing a commit: a failing one takes back the uncommitted units
// before it, their error lines too, and the import stops at the first of them.
TEST_F(ImportProtocolTest, AFailureInABatchTakesTheBatchBackAndStopsAtItsFirstLine) {
  std::string path = File("stapel.txt");
  Put(path, "BUCHUNG S1\r\nBUCHUNG S2\r\nBUCHUNG S3\r\nFEHLER S4\r\nBUCHUNG S5\r\nKAPUTT S6\r\nBUCHUNG S7\r\n");
  ImportOptions options;
  options.unitsPerCommit = 3;
  ImportOutcome o = RunImport(path, PostLine, options);
  EXPECT_EQ(o.end, ImportOutcome::kStopped);
  EXPECT_EQ(o.message, 419);
  EXPECT_EQ(o.firstUnprocessed, 4);
  EXPECT_EQ(o.stored, 3);
  EXPECT_EQ(o.rejected, 0);
  EXPECT_EQ(Read(path), "FEHLER S4\r\nBUCHUNG S5\r\nKAPUTT S6\r\nBUCHUNG S7\r\n");
  std::string errors = File("stapel.ERR");
  EXPECT_EQ(fs::exists(errors) ? Read(errors) : "", "");
  std::map<std::string, int> posted = PostedCounts();
  EXPECT_EQ(posted["S1"] + posted["S2"] + posted["S3"], 3);
  EXPECT_EQ(posted["S5"], 0);
  EXPECT_EQ(ProgressState(path), layouts::impstand::kStopped);

  // The rest, imported again in batches, completes with its rejected line.
  o = RunImport(path, [](long n, std::string_view line) {
    return line.rfind("KAPUTT", 0) == 0 ? LineResult::Rejected("Sollkonto existiert nicht:") : PostLine(n, line);
  }, options);
  EXPECT_EQ(o.end, ImportOutcome::kComplete);
  EXPECT_EQ(o.stored, 2);
  EXPECT_EQ(o.rejected, 2);
  posted = PostedCounts();
  EXPECT_EQ(posted["S5"] + posted["S7"], 2);
  EXPECT_EQ(posted["S1"], 1);
}

TEST_F(ImportProtocolTest, CancelStopsBeforeTheNextLine) {
  std::string path = File("abbruch.txt");
  Put(path, "BUCHUNG C1\nBUCHUNG C2\nBUCHUNG C3\n");
  int asked = 0;
  ImportOptions options;
  options.stopRequested = [&asked] { return ++asked == 3; };
  ImportOutcome o = RunImport(path, PostLine, options);
  EXPECT_EQ(o.message, 754);
  EXPECT_EQ(o.stored, 2);
  EXPECT_EQ(Read(path), "BUCHUNG C3\r\n");
}

// Fault: the rename to the temporary name replaced the temporary file a
// stopped or interrupted import had kept, so its content was lost.
TEST_F(ImportProtocolTest, EarlierTemporaryFileIsNeverReplaced) {
  Put(File("bank.TMP"), "von der letzten Einfuhr");
  Put(File("bank.1.TMP"), "und der davor");
  std::string path = File("bank.txt");
  Put(path, "BUCHUNG B1\r\n");
  ImportOutcome o = RunImport(path, PostLine);
  EXPECT_EQ(o.message, 406);
  EXPECT_EQ(o.temporaryPath, File("bank.2.TMP"));
  EXPECT_EQ(Read(File("bank.TMP")), "von der letzten Einfuhr");
  EXPECT_EQ(Read(File("bank.1.TMP")), "und der davor");
  EXPECT_EQ(Read(File("bank.2.TMP")), "BUCHUNG B1\r\n");
}

TEST_F(ImportProtocolTest, RejectedLinesAreAppendedAndWhatTheyWroteIsTakenBack) {
  std::string path = File("mix.txt");
  Put(File("mix.ERR"), ";alt\r\nalte Zeile\r\n");
  Put(path, "BUCHUNG M1\r\nBUCHUNG M2\r\n");
  // M2 posts and then is found faulty: its booking must not stay.
  ImportOutcome o = RunImport(path, [](long n, std::string_view line) {
    LineResult r = PostLine(n, line);
    return n == 2 ? LineResult::Rejected("Sollkonto existiert nicht:") : r;
  });
  EXPECT_EQ(o.message, 417);
  EXPECT_EQ(o.end, ImportOutcome::kComplete);
  EXPECT_EQ(Read(File("mix.ERR")), ";alt\r\nalte Zeile\r\n;Sollkonto existiert nicht:\r\nBUCHUNG M2\r\n");
  std::map<std::string, int> posted = PostedCounts();
  EXPECT_EQ(posted["M1"], 1);
  EXPECT_EQ(posted["M2"], 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ProgressState(path), layouts::impstand::kComplete);
}

// Fault: the table had no texts for 417 (rejected lines) and 419 (a booking
// that cannot be posted), so the import ended on "Die Meldung Nr. ... kann
// nicht geladen werden!" instead of saying where the lines went.
TEST_F(ImportProtocolTest, EndingMessagesSayWhereTheLinesWent) {
  struct Row {
    const char* name;
    const char* content;
    const char* says;
  };
  const Row rows[] = {
      {"rejected line", "BUCHUNG T1\r\nFEHLER T2\r\n", "Fehlerdatei"},
      {"booking not posted", "BUCHUNG T3\r\nKAPUTT T4\r\n", "Importdatei"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string path = File(std::string(row.name) + ".txt");
    Put(path, row.content);
    ImportOutcome o = RunImport(path, PostLine);
    std::optional<std::string> text = MessageText(o.message);
    ASSERT_TRUE(text) << o.message;
    EXPECT_NE(text->find(row.says), std::string::npos) << *text;
  }
}

TEST_F(ImportProtocolTest, MissingOrEmptyFileIsNotStarted) {
  struct Row {
    const char* name;
    bool create;
    int message;
  } rows[] = {{"missing", false, 405}, {"empty", true, 415}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string path = File(std::string(r.name) + ".txt");
    if (r.create) Put(path, "");
    ImportOutcome o = RunImport(path, PostLine);
    EXPECT_EQ(o.end, ImportOutcome::kNotStarted);
    EXPECT_EQ(o.message, r.message);
    EXPECT_FALSE(fs::exists(File(std::string(r.name) + ".TMP")));
  }
}

}  // namespace
}  // namespace talvera::testing
