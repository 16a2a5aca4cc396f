// One driver for the loops that kill a write path again and again: the
// number of kills each path gets, the child runs killed at a file change or
// at a random moment, and the checks every killed run must pass. After every
// kill the books must check clean in both open years (the same check as
// "talvi-cli pruefen"), the journal must have gained exactly what the child
// had committed (or that and the commit it was in), and every Debitor and
// Kreditor must still agree with its open items as before: an item changed
// without its booking parts them.
//
// TALVERA_KILLS sets the kills of all paths together (the full run is 300,
// `ctest -L killloop`); without it the normal run takes 150. Each loop
// prints a line when it ends: its kills, those that left a transaction
// unfinished (a journal the next open rolls back), and how the books were
// found after them.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/record_store.h"
#include "openitems/open_item.h"
#include "openitems/reconcile.h"
#include "posting/books_check.h"
#include "posting/crash_vfs.h"
#include "recman/recman.h"
#include "support/child_run.h"

namespace talvera::testing {

enum class KillPath { kYearChange, kRestore, kImport, kSettlement, kTransferExport };

struct KillPathName {
  KillPath path;
  const char* name;
};
inline constexpr KillPathName kKillPaths[] = {
    {KillPath::kYearChange, "year change"},   {KillPath::kRestore, "restore"},
    {KillPath::kImport, "import"},            {KillPath::kSettlement, "settlement"},
    {KillPath::kTransferExport, "SEPA export"},
};
// All paths together when TALVERA_KILLS is not set.
inline constexpr int kDefaultKills = 150;

inline int TotalKills() {
  const char* text = std::getenv("TALVERA_KILLS");
  int total = text ? std::atoi(text) : 0;
  return total > 0 ? total : kDefaultKills;
}

// The path's even share of the total; the remainder goes to the first
// paths, so that the shares add up to it.
inline int KillsOf(KillPath path) {
  const int count = static_cast<int>(std::size(kKillPaths));
  const int index = static_cast<int>(path);
  return TotalKills() / count + (index < TotalKills() % count ? 1 : 0);
}

inline const char* NameOf(KillPath path) { return kKillPaths[static_cast<int>(path)].name; }

// What the child says it has committed, in journal lines, in memory it
// shares with the parent: the parent reads it after the kill. The child
// announces a commit's lines before it begins (negative when it takes lines
// back) and confirms it once it returned; a kill between the two leaves
// either.
class CommitLedger {
 public:
  static void Pending(long lines) { Shared().pending = lines; }
  static void Committed() {
    Shared().committed += Shared().pending;
    Shared().pending = 0;
    Stamp();
  }
  // In the child after a unit of work: the file changes made so far, for
  // kill points that fall inside the work (SpreadKills).
  static void Stamp() {
    Figures& f = Shared();
    f.lastStamp = CrashVfs::Ticks();
    if (f.stamps++ == 0) f.firstStamp = f.lastStamp;
  }
  // In the parent, for a path that records its progress in the transaction
  // of its lines (an import): what that record says the child committed.
  static void Recorded(long lines) {
    Shared().committed = lines;
    Shared().pending = 0;
  }
  // The file changes of an unkilled crashing child.
  static void SetTicks(long ticks) { Shared().ticks = ticks; }

  static void Reset() { Shared() = {}; }
  static long committed() { return Shared().committed; }
  static long pending() { return Shared().pending; }
  static long ticks() { return Shared().ticks; }
  static long stamps() { return Shared().stamps; }
  static long firstStamp() { return Shared().firstStamp; }
  static long lastStamp() { return Shared().lastStamp; }

 private:
  struct Figures {
    long committed = 0, pending = 0, ticks = 0;
    long stamps = 0, firstStamp = 0, lastStamp = 0;
  };
  // Mapped once, in the parent, before its first child.
  static Figures& Shared() {
    static Figures* figures = [] {
      void* p = mmap(nullptr, sizeof(Figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
      return p == MAP_FAILED ? new Figures : new (p) Figures;
    }();
    return *figures;
  }
};

// The journal lines of every year directory of the Mandant under the data
// root: a year change adds a year, a restore replaces one.
inline long JournalLinesOfAllYears() {
  namespace fs = std::filesystem;
  const std::regex year("[0-9]{4}" + std::regex_replace(MandantSuffix(), std::regex("[^A-Za-z0-9]"), "\\$&"));
  long lines = 0;
  for (const auto& e : fs::directory_iterator(DataRoot())) {
    if (!e.is_directory() || !std::regex_match(e.path().filename().string(), year)) continue;
    const std::vector<std::string> files = recman::ListFiles(e.path().string());
    if (std::find(files.begin(), files.end(), "bube.btr") == files.end()) continue;
    const std::string journal = e.path().string() + "/bube.btr";
    EXPECT_TRUE(OpenPath(journal, kSlotScratch)) << journal;
    lines += RecordCount(kSlotScratch);
    CloseSlot(kSlotScratch);
  }
  return lines;
}

// The Debitoren and Kreditoren whose balance differs from their items.
inline std::vector<std::string> ItemDifferences() {
  std::vector<std::string> out;
  for (int kind : {openitems::kDebitor, openitems::kKreditor}) {
    std::vector<openitems::ItemDifference> differences;
    EXPECT_TRUE(openitems::FindItemDifferences(kind, differences));
    for (const auto& d : differences)
      out.push_back(d.account + ": Saldo " + std::to_string(d.balance.cents()) + ", OP " +
                    std::to_string(d.outstanding.cents()) + " Cent");
  }
  return out;
}

// What the path's own check found after a run: the books as before it,
// part of the way (a path that commits piece by piece), or as after it.
enum class BooksState { kOld, kBetween, kNew };

class KillLoop {
 public:
  // With the books open and checking clean.
  explicit KillLoop(KillPath path) : path_(path), planned_(KillsOf(path)) { ExpectBooksCheckClean(); }
  ~KillLoop() {
    std::printf("kill loop %s: %d kills, %d mid-transaction, states old %d / between %d / new %d\n", NameOf(path_),
                kills_, midTransaction_, states_[0], states_[1], states_[2]);
    std::fflush(stdout);
  }

  int planned() const { return planned_; }
  int kills() const { return kills_; }
  bool done() const { return kills_ >= planned_; }
  // Killed runs that left the books in `state`.
  int states(BooksState state) const { return states_[static_cast<int>(state)]; }

  // `work` in a child on the books opened through the crashing file layer,
  // killed before its limit-th file change (0: never); the file changes of
  // a run that was not killed are in CommitLedger::ticks().
  ChildEnd RunKilledAtChange(long limit, const std::function<int()>& work) {
    return Run(CrashingWork(limit, [&] {
      int status = work();
      CommitLedger::SetTicks(CrashVfs::Ticks());
      return status;
    }), std::nullopt);
  }
  // `work` in a child the parent kills after `delay`.
  ChildEnd RunKilledAfter(std::chrono::microseconds delay, const std::function<int()>& work) {
    return Run(CrashingWork(0, work), delay);
  }

  // The checks after every run, with the state the path's own check found.
  void ExpectSound(const ChildEnd& end, BooksState state) {
    if (end.killed()) {
      ++kills_;
      midTransaction_ += end.leftJournal;
      ++states_[static_cast<int>(state)];
    }
    ExpectBooksCheckClean();
    const long gained = JournalLinesOfAllYears() - linesBefore_;
    const long committed = CommitLedger::committed(), pending = CommitLedger::pending();
    EXPECT_TRUE(gained == committed || gained == committed + pending)
        << "the journal gained " << gained << " lines; the child had committed " << committed << " and was at "
        << pending << " more";
    EXPECT_EQ(ItemDifferences(), items_) << "an item changed without its booking, or a booking without its item";
  }

 private:
  ChildEnd Run(const std::function<int()>& child, std::optional<std::chrono::microseconds> delay) {
    linesBefore_ = JournalLinesOfAllYears();
    items_ = ItemDifferences();
    CommitLedger::Reset();
    return RunChild(child, delay);
  }

  // Both open years and the open items, as "talvi-cli pruefen" checks them.
  static void ExpectBooksCheckClean() {
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckBooks(findings));
    for (const std::string& f : findings) ADD_FAILURE() << f;
  }

  KillPath path_;
  int planned_;
  int kills_ = 0, midTransaction_ = 0;
  int states_[3] = {};
  long linesBefore_ = 0;
  std::vector<std::string> items_;
};

// Kill points for a path that goes on where its killed run stopped (an
// import, settlements one by one), spread over the whole work: one run in
// three is killed at random among the file changes a run makes before its
// first unit of work (opening the books, taking up the killed run), the
// others after them, within those of this run's share of the units left.
// Both figures are learnt from the killed runs' stamps (CommitLedger).
class SpreadKills {
 public:
  SpreadKills(double changesPerUnit, unsigned seed) : changesPerUnit_(changesPerUnit), random_(seed) {}

  // The limit of the next run; 0 (never) when no kill is left.
  long Next(long unitsLeft, int killsLeft) {
    if (killsLeft <= 0) return limit_ = 0;
    if (++runs_ % 3 == 0 && start_ > 1) return limit_ = std::uniform_int_distribution<long>(1, start_)(random_);
    double span = changesPerUnit_ * static_cast<double>(unitsLeft) / (killsLeft + 1);
    return limit_ = start_ + std::uniform_int_distribution<long>(1, std::max(2L, static_cast<long>(span)))(random_);
  }
  // After a killed run: what its stamps tell.
  void Killed() {
    const long stamps = CommitLedger::stamps();
    if (stamps >= 2) {
      changesPerUnit_ = static_cast<double>(CommitLedger::lastStamp() - CommitLedger::firstStamp()) / (stamps - 1);
      start_ = std::max(0L, CommitLedger::firstStamp() - static_cast<long>(changesPerUnit_));
    } else if (stamps == 0) {
      start_ = std::max(start_, limit_);  // it got nowhere
    }
  }

 private:
  double changesPerUnit_;
  long start_ = 0, limit_ = 0;
  int runs_ = 0;
  std::mt19937 random_;
};

}  // namespace talvera::testing
