// Transactions: atomic across files and directories, begin/end/abort rules,
// and directories that join a running transaction.
#include <functional>
#include <map>
#include <set>

#include "recman_fixture.h"
#include "server.h"

using namespace recman;
using namespace recman_test;

namespace {

constexpr uint16_t kLen = 8;

Bytes Row(int32_t id) {
  Bytes record(kLen, 0);
  Put(&record, 0, id);
  return record;
}

Bytes IdDefinition() { return Definition(kLen, {{{1, 4, kInteger}}}); }

uint32_t CountOf(const std::string& path) {
  RecordFile file(path);
  return file.openStatus == kOk ? file.Count() : UINT32_MAX;
}

}  // namespace

TEST(Transaction, AbortRollsBackTwoDirectoriesAndCommitKeepsBoth) {
  TempDir dir;
  std::string a = dir.Sub("1996") + "/sako.btr", b = dir.Sub("1997") + "/bube.btr";
  ASSERT_EQ(Create(a, IdDefinition()), kOk);
  ASSERT_EQ(Create(b, IdDefinition()), kOk);
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "abort");
    {
      RecordFile fa(a), fb(b);
      ASSERT_EQ(Begin(), kOk);
      for (int32_t id = 1; id <= 3; ++id) {
        Bytes ra = Row(id), rb = Row(id);
        ASSERT_EQ(fa.Insert(&ra), kOk);
        ASSERT_EQ(fb.Insert(&rb), kOk);
      }
      Bytes record(kLen);
      ASSERT_EQ(fa.Get(kGetFirst, &record, 0), kOk);
      ASSERT_EQ(fa.Delete(), kOk);
      ASSERT_EQ(commit ? End() : Abort(), kOk);
    }
    Shutdown();  // what another process would see now
    EXPECT_EQ(CountOf(a), commit ? 2u : 0u);
    EXPECT_EQ(CountOf(b), commit ? 3u : 0u);
  }
}

TEST(Transaction, BeginEndAbortRules) {
  TempDir dir;
  std::string path = dir.path() + "/a.btr";
  ASSERT_EQ(Create(path, IdDefinition()), kOk);
  EXPECT_EQ(End(), kNoTransaction);
  EXPECT_EQ(Abort(), kNoTransaction);
  ASSERT_EQ(Begin(), kOk);
  EXPECT_EQ(Begin(), kTransactionActive);  // nesting is the caller's business
  ASSERT_EQ(Abort(), kOk);
  // A file created inside an aborted transaction does not exist afterwards.
  ASSERT_EQ(Begin(), kOk);
  ASSERT_EQ(Create(dir.path() + "/new.btr", IdDefinition()), kOk);
  EXPECT_TRUE(FileExists(dir.path() + "/new.btr"));
  ASSERT_EQ(Abort(), kOk);
  EXPECT_FALSE(FileExists(dir.path() + "/new.btr"));
}

TEST(Transaction, DirectoryJoiningARunningTransaction) {
  TempDir dir;
  std::string root = dir.Sub("root"), y1 = dir.Sub("1996"), y2 = dir.Sub("1997"),
              y3 = dir.Sub("1998");
  for (const std::string& d : {root, y1, y2, y3}) ASSERT_EQ(Create(d + "/f.btr", IdDefinition()), kOk);
  Shutdown();
  RecordFile first(root + "/f.btr");
  ASSERT_EQ(Begin(), kOk);
  // Before anything is written a new directory simply joins.
  RecordFile second(y1 + "/f.btr");
  ASSERT_EQ(second.openStatus, kOk);
  Bytes r1 = Row(1);
  ASSERT_EQ(second.Insert(&r1), kOk);
  // After a write it cannot join any more: the transaction stays intact.
  RecordFile third(y2 + "/f.btr");
  EXPECT_EQ(third.openStatus, kTransactionError);
  // A directory made known before Begin takes part.
  ASSERT_EQ(End(), kOk);
  ASSERT_EQ(UseDirectory(y3), kOk);
  ASSERT_EQ(Begin(), kOk);
  Bytes r2 = Row(2), r3 = Row(3);
  ASSERT_EQ(second.Insert(&r2), kOk);
  RecordFile fourth(y3 + "/f.btr");
  ASSERT_EQ(fourth.openStatus, kOk);
  ASSERT_EQ(fourth.Insert(&r3), kOk);
  ASSERT_EQ(Abort(), kOk);
  EXPECT_EQ(CountOf(y1 + "/f.btr"), 1u);
  EXPECT_EQ(CountOf(y3 + "/f.btr"), 0u);
}

TEST(Transaction, ManyDirectoriesBeyondTheAttachLimit) {
  TempDir dir;
  // More directories than SQLite attaches at once: older ones are detached
  // and come back on use, open files keep working.
  std::vector<std::unique_ptr<RecordFile>> files;
  for (int i = 0; i < 14; ++i) {
    std::string path = dir.Sub("d" + std::to_string(i)) + "/f.btr";
    ASSERT_EQ(Create(path, IdDefinition()), kOk);
    files.push_back(std::make_unique<RecordFile>(path));
    Bytes record = Row(i);
    ASSERT_EQ(files.back()->Insert(&record), kOk);
  }
  for (int i = 0; i < 14; ++i) {
    Bytes record(kLen);
    ASSERT_EQ(files[size_t(i)]->Get(kGetFirst, &record, 0), kOk);
    EXPECT_EQ(Take<int32_t>(record, 0), i);
  }
}

// Rows of a key with duplicates come back in the order they were added,
// whether added inside a transaction (committed or aborted) or outside.
TEST(Transaction, DuplicatesKeepTheirOrderAcrossTransactions) {
  TempDir dir;
  std::string path = dir.path() + "/dup.btr";
  // Key 0: the group (duplicates), every row in group 7; bytes 4..7: a tag.
  ASSERT_EQ(Create(path, Definition(kLen, {{{1, 4, kInteger, kDuplicates}}})), kOk);
  auto add = [&](int32_t tag) {
    RecordFile file(path);
    Bytes record = Row(7);
    Put(&record, 4, tag);
    return file.Insert(&record);
  };
  ASSERT_EQ(Begin(), kOk);
  for (int32_t tag : {1, 2, 3}) ASSERT_EQ(add(tag), kOk);
  ASSERT_EQ(End(), kOk);
  Shutdown();  // another workstation adds the next
  ASSERT_EQ(add(4), kOk);
  ASSERT_EQ(Begin(), kOk);
  for (int32_t tag : {5, 6}) ASSERT_EQ(add(tag), kOk);
  ASSERT_EQ(Abort(), kOk);
  ASSERT_EQ(add(7), kOk);
  ASSERT_EQ(Begin(), kOk);
  ASSERT_EQ(add(8), kOk);
  ASSERT_EQ(End(), kOk);

  RecordFile file(path);
  Bytes record(kLen);
  std::vector<int32_t> tags;
  for (int status = file.Get(kGetEqual, &record, 0, Row(7)); status == kOk;
       status = file.Get(kGetNext, &record, 0))
    tags.push_back(Take<int32_t>(record, 4));
  EXPECT_EQ(tags, (std::vector<int32_t>{1, 2, 3, 4, 7, 8}));
}

// A record another workstation changed after this one read it (here: behind
// the record manager's back, as the writer lock keeps real ones out) is not
// overwritten: the write that misses it fails the whole transaction at its
// end, however often the record was written meanwhile and whatever else went
// to the server with it.
TEST(Transaction, WriteThatMissedItsRecordFailsTheCommit) {
  if (!talvera::testing::ServerEngineChosen())
    GTEST_SKIP() << "only the server can be changed behind the record manager's back";
  struct Case {
    const char* name;
    std::function<void(RecordFile&)> writes;  // after the records were read
  };
  auto update = [](RecordFile& file, int32_t id, int32_t value) {
    Bytes record(kLen);
    ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(id)), kOk);
    Put(&record, 4, value);
    EXPECT_EQ(file.Update(&record), kOk);  // its outcome is read later
  };
  const std::vector<Case> cases = {
      {"updated_once", [&](RecordFile& file) { update(file, 1, 99); }},
      {"updated_twice",
       [&](RecordFile& file) {
         update(file, 1, 98);
         update(file, 1, 99);
       }},
      {"updated_then_deleted",
       [&](RecordFile& file) {
         update(file, 1, 99);
         Bytes record(kLen);
         ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(1)), kOk);
         EXPECT_EQ(file.Delete(), kOk);
       }},
      {"updated_with_others",
       [&](RecordFile& file) {
         for (int32_t id : {3, 1, 2}) update(file, id, 99);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.path() + "/a.btr";
    ASSERT_EQ(Create(path, IdDefinition()), kOk);
    {
      RecordFile file(path);
      for (int32_t id : {1, 2, 3}) {
        Bytes record = Row(id);
        ASSERT_EQ(file.Insert(&record), kOk);
      }
    }
    std::string schema = std::filesystem::path(dir.path()).filename().string() + "/.";
    PGconn* other = PQconnectdb("");
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    {
      RecordFile file(path);
      ASSERT_EQ(Begin(), kOk);
      Bytes added = Row(4), record(kLen);
      ASSERT_EQ(file.Insert(&added), kOk);
      for (int32_t id : {3, 2, 1}) ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(id)), kOk);
      std::string table = QuoteIdentifier(schema) + ".r1";
      PGresult* changed =
          PQexec(other, ("UPDATE " + table + " SET ver=ver+1 WHERE id=(SELECT min(id) FROM " + table + ")").c_str());
      EXPECT_EQ(PQresultStatus(changed), PGRES_COMMAND_OK) << PQerrorMessage(other);
      PQclear(changed);
      c.writes(file);
      EXPECT_EQ(End(), kConflict);
    }
    PQfinish(other);
    Shutdown();
    RecordFile file(path);
    EXPECT_EQ(file.Count(), 3u) << "what the failed transaction added or deleted stayed";
    for (int32_t id : {1, 2, 3}) {
      Bytes record(kLen);
      ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(id)), kOk);
      EXPECT_EQ(Take<int32_t>(record, 4), 0) << "record " << id;
    }
  }
}

// A record written several times in one transaction ends as last written,
// one made and thrown away there is not there, and the versions the server
// keeps are the ones this process was given: the next write after the
// transaction finds its record. Key 1 (the value, with duplicates) is
// changed by the updates and must find the records by their last value.
TEST(Transaction, RecordsWrittenSeveralTimesEndAsLastWritten) {
  struct Write {
    enum { kAdd, kSet, kDrop } what;
    int32_t id;
    int32_t value = 0;
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
  };
  using W = Write;
  const std::vector<Case> cases = {
      {"updated_three_times", {{W::kSet, 1, 11}, {W::kSet, 1, 12}, {W::kSet, 1, 13}}},
      {"added_then_updated", {{W::kAdd, 7, 70}, {W::kSet, 7, 71}, {W::kSet, 7, 72}}},
      {"added_then_deleted", {{W::kAdd, 8, 80}, {W::kSet, 8, 81}, {W::kDrop, 8}}},
      {"updated_then_deleted", {{W::kSet, 2, 21}, {W::kDrop, 2}}},
      {"several_deleted", {{W::kSet, 1, 11}, {W::kSet, 3, 31}, {W::kDrop, 1}, {W::kDrop, 3}}},
      {"every_record_updated_twice",
       {{W::kSet, 1, 11}, {W::kSet, 2, 21}, {W::kSet, 3, 31}, {W::kSet, 1, 12}, {W::kSet, 2, 22},
        {W::kSet, 3, 32}}},
      {"many_added_some_changed",
       {{W::kAdd, 10, 100}, {W::kAdd, 11, 110}, {W::kAdd, 12, 120}, {W::kAdd, 13, 130},
        {W::kDrop, 11}, {W::kSet, 12, 121}, {W::kSet, 3, 31}, {W::kDrop, 1}, {W::kDrop, 2}}},
      {"deleted_then_its_key_added_again", {{W::kSet, 2, 21}, {W::kDrop, 2}, {W::kAdd, 2, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.path() + "/a.btr";
    ASSERT_EQ(Create(path, Definition(kLen, {{{1, 4, kInteger}},
                                             {{5, 4, kInteger, kDuplicates | kModifiable}}})),
              kOk);
    RecordFile file(path);
    std::map<int32_t, int32_t> want;  // id -> value
    auto record = [](int32_t id, int32_t value) {
      Bytes bytes = Row(id);
      Put(&bytes, 4, value);
      return bytes;
    };
    for (int32_t id : {1, 2, 3}) {
      Bytes bytes = record(id, id * 10);
      ASSERT_EQ(file.Insert(&bytes), kOk);
      want[id] = id * 10;
    }
    ASSERT_EQ(Begin(), kOk);
    // Read once through, as a program does before it writes: the server
    // engine then knows the records and the free key values above them.
    Bytes scanned(kLen);
    for (int status = file.Get(kGetFirst, &scanned, 0); status == kOk;
         status = file.Get(kGetNext, &scanned, 0)) {
    }
    for (const Write& w : c.writes) {
      Bytes bytes = record(w.id, w.value);
      if (w.what == W::kAdd) {
        ASSERT_EQ(file.Insert(&bytes), kOk) << w.id;
        want[w.id] = w.value;
        continue;
      }
      Bytes found(kLen);
      ASSERT_EQ(file.Get(kGetEqual, &found, 0, Row(w.id)), kOk) << w.id;
      if (w.what == W::kSet) {
        ASSERT_EQ(file.Update(&bytes), kOk) << w.id;
        want[w.id] = w.value;
      } else {
        ASSERT_EQ(file.Delete(), kOk) << w.id;
        want.erase(w.id);
      }
    }
    EXPECT_EQ(file.Count(), uint32_t(want.size())) << "counted inside the transaction";
    ASSERT_EQ(End(), kOk);
    file.Close();
    Shutdown();
    RecordFile after(path);
    EXPECT_EQ(after.Count(), uint32_t(want.size()));
    for (const auto& [id, value] : want) {
      Bytes found(kLen), byValue(4);
      Put(&byValue, 0, value);
      ASSERT_EQ(after.Get(kGetEqual, &found, 1, byValue), kOk) << "value " << value;
      EXPECT_EQ(Take<int32_t>(found, 0), id);
      ASSERT_EQ(after.Get(kGetEqual, &found, 0, Row(id)), kOk);
      Put(&found, 4, value + 1);
      EXPECT_EQ(after.Update(&found), kOk) << "record " << id << " written again afterwards";
    }
  }
}

// Inside a transaction the first record and a key value's record follow the
// transaction's own inserts, updates and deletes.
TEST(Transaction, ReadsFollowTheTransactionsOwnChanges) {
  TempDir dir;
  std::string path = dir.path() + "/a.btr";
  // Key 0: the id (unique); key 1: a group at bytes 4..7 (duplicates, modifiable).
  ASSERT_EQ(Create(path, Definition(kLen, {{{1, 4, kInteger}}, {{5, 4, kInteger, kDuplicates | kModifiable}}})),
            kOk);
  RecordFile file(path);
  auto add = [&](int32_t id, int32_t group) {
    Bytes record = Row(id);
    Put(&record, 4, group);
    return file.Insert(&record);
  };
  ASSERT_EQ(add(5, 50), kOk);
  ASSERT_EQ(Begin(), kOk);
  Bytes record(kLen);
  auto first = [&](int key) {
    return file.Get(kGetFirst, &record, key) == kOk ? Take<int32_t>(record, 0) : -1;
  };
  auto inGroup = [&](int32_t group) {
    Bytes value(4);
    Put(&value, 0, group);
    return file.Get(kGetEqual, &record, 1, value) == kOk ? Take<int32_t>(record, 0) : -1;
  };
  EXPECT_EQ(first(0), 5);
  EXPECT_EQ(inGroup(50), 5);
  ASSERT_EQ(add(3, 50), kOk);  // before 5 by id, after it in its group
  EXPECT_EQ(first(0), 3);
  EXPECT_EQ(inGroup(50), 5);
  ASSERT_EQ(add(1, 60), kOk);
  EXPECT_EQ(first(1), 5);
  // Record 5 moves to group 70: group 50 now starts with 3, 1 is first of key 1.
  ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(5)), kOk);
  Put(&record, 4, int32_t(70));
  ASSERT_EQ(file.Update(&record), kOk);
  EXPECT_EQ(inGroup(50), 3);
  EXPECT_EQ(first(1), 3);
  ASSERT_EQ(file.Get(kGetFirst, &record, 0), kOk);
  ASSERT_EQ(file.Delete(), kOk);  // record 1
  EXPECT_EQ(first(0), 3);
  EXPECT_EQ(inGroup(60), -1);
  ASSERT_EQ(End(), kOk);
  EXPECT_EQ(first(0), 3);
}

namespace {

// What a keyed read must find among the ids present: `up` reads go on in
// ascending id order (an ascending key's GE, a descending key's LE, ...).
struct ReadCase {
  const char* name;
  uint16_t op;
  int key;  // 0: ascending, 1: the same bytes descending
};

int32_t Expected(const std::set<int32_t>& ids, const ReadCase& c, int32_t probe) {
  bool descending = c.key == 1;
  auto atLeast = [&](int32_t v) { auto it = ids.lower_bound(v); return it == ids.end() ? -1 : *it; };
  auto atMost = [&](int32_t v) {
    auto it = ids.upper_bound(v);
    return it == ids.begin() ? -1 : *std::prev(it);
  };
  switch (c.op) {
    case kGetEqual: return ids.count(probe) ? probe : -1;
    case kGetGreaterOrEqual: return descending ? atMost(probe) : atLeast(probe);
    case kGetGreater: return descending ? atMost(probe - 1) : atLeast(probe + 1);
    case kGetLessOrEqual: return descending ? atLeast(probe) : atMost(probe);
    case kGetLess: return descending ? atLeast(probe + 1) : atMost(probe - 1);
    case kGetFirst: return ids.empty() ? -1 : descending ? *ids.rbegin() : *ids.begin();
    case kGetLast: return ids.empty() ? -1 : descending ? *ids.begin() : *ids.rbegin();
  }
  return -1;
}

}  // namespace

// Inside a transaction every keyed read, in both directions of a key and of
// a second key over the same bytes, finds what is there after the
// transaction's own inserts and deletes: what earlier reads taught about
// values no record holds must follow those changes.
TEST(Transaction, KeyedReadsFollowInsertsAndDeletesBetweenThem) {
  TempDir dir;
  std::string path = dir.path() + "/a.btr";
  ASSERT_EQ(Create(path, Definition(kLen, {{{1, 4, kInteger}}, {{1, 4, kInteger, kDescending}}})), kOk);
  RecordFile file(path);
  std::set<int32_t> ids;
  for (int32_t id : {10, 20, 30}) {
    Bytes record = Row(id);
    ASSERT_EQ(file.Insert(&record), kOk);
    ids.insert(id);
  }
  const std::vector<ReadCase> reads = {
      {"equal", kGetEqual, 0},           {"greater_or_equal", kGetGreaterOrEqual, 0},
      {"greater", kGetGreater, 0},       {"less_or_equal", kGetLessOrEqual, 0},
      {"less", kGetLess, 0},             {"first", kGetFirst, 0},
      {"last", kGetLast, 0},             {"down_equal", kGetEqual, 1},
      {"down_greater_or_equal", kGetGreaterOrEqual, 1}, {"down_greater", kGetGreater, 1},
      {"down_less_or_equal", kGetLessOrEqual, 1},       {"down_less", kGetLess, 1},
      {"down_first", kGetFirst, 1},      {"down_last", kGetLast, 1},
  };
  auto checkAll = [&](const std::string& after) {
    for (const ReadCase& c : reads) {
      for (int32_t probe = 0; probe <= 45; probe += 3) {
        SCOPED_TRACE(after + " / " + c.name + " " + std::to_string(probe));
        Bytes record(kLen);
        int status = file.Get(c.op, &record, c.key, Row(probe));
        int32_t want = Expected(ids, c, probe);
        if (want < 0) {
          EXPECT_NE(status, kOk);
          continue;
        }
        ASSERT_EQ(status, kOk);
        EXPECT_EQ(Take<int32_t>(record, 0), want);
        // One step on in the key's order from the record found.
        int32_t beyond = Expected(ids, {"", kGetGreater, c.key}, want);
        status = file.Get(kGetNext, &record, c.key);
        if (beyond < 0) {
          EXPECT_EQ(status, kEndOfFile);
        } else {
          ASSERT_EQ(status, kOk);
          EXPECT_EQ(Take<int32_t>(record, 0), beyond);
        }
      }
    }
  };
  ASSERT_EQ(Begin(), kOk);
  checkAll("begin");
  // Into ranges the reads found empty, at their edges, and past the end.
  for (int32_t id : {15, 9, 11, 31, 45, 0, 27}) {
    Bytes record = Row(id);
    ASSERT_EQ(file.Insert(&record), kOk);
    ids.insert(id);
    checkAll("insert " + std::to_string(id));
  }
  Bytes taken = Row(15);
  EXPECT_EQ(file.Insert(&taken, 1), kDuplicateKey) << "a value the transaction took itself";
  for (int32_t id : {20, 0, 45}) {
    Bytes record(kLen);
    ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(id)), kOk);
    ASSERT_EQ(file.Delete(), kOk);
    ids.erase(id);
    checkAll("delete " + std::to_string(id));
  }
  ASSERT_EQ(End(), kOk);
  Shutdown();
  RecordFile after(path);
  EXPECT_EQ(after.Count(), uint32_t(ids.size()));
}

// Work repeated inside one transaction waits for the server only at its
// start: what the first round taught (the rows, the values no row holds, the
// files that are not there) answers the rest, and inserts sure to succeed go
// out without waiting, in few statements.
TEST(Transaction, RepeatedWorkWaitsForTheServerOnlyAtTheStart) {
  if (!talvera::testing::ServerEngineChosen()) GTEST_SKIP() << "round trips are the server's";
  struct Case {
    const char* name;
    std::vector<KeyDef> keys;
    std::function<void(RecordFile&, const std::string& dir)> round;
  };
  const std::vector<Case> cases = {
      // As the journal numbers its records: the highest key up to a probe
      // along a descending key, then the next one inserted.
      {"numbering_by_the_highest_key_below",
       {{{1, 4, kInteger}}, {{1, 4, kInteger, kDescending}}},
       [](RecordFile& file, const std::string&) {
         Bytes record(kLen);
         ASSERT_EQ(file.Get(kGetGreaterOrEqual, &record, 1, Row(199)), kOk);
         Bytes next = Row(Take<int32_t>(record, 0) + 1);
         ASSERT_EQ(file.Insert(&next), kOk);
       }},
      // The same day after day: each probe lies above every record, where
      // only the first read can have looked.
      {"numbering_day_after_day",
       {{{1, 4, kInteger}}, {{1, 4, kInteger, kDescending}}},
       [day = 0](RecordFile& file, const std::string&) mutable {
         int32_t top = 300 + 10 * day++ + 9;
         Bytes record(kLen);
         ASSERT_EQ(file.Get(kGetGreaterOrEqual, &record, 1, Row(top)), kOk);
         EXPECT_EQ(Take<int32_t>(record, 0), day == 1 ? 200 : top - 19);
         Bytes next = Row(top - 9);
         ASSERT_EQ(file.Insert(&next), kOk);
       }},
      // An insert whose number the record manager gives: the number lay above
      // the largest known, so the insert cannot meet a taken one.
      {"numbered_by_the_record_manager",
       {{{1, 4, kAutoIncrement}}},
       [](RecordFile& file, const std::string&) {
         Bytes record = Row(0);
         ASSERT_EQ(file.Insert(&record), kOk);
       }},
      // As totals are kept: a record found by a key with duplicates, updated
      // without changing that key, found again.
      {"updating_a_record_found_by_a_key_with_duplicates",
       {{{1, 4, kInteger, kDuplicates | kModifiable}}},
       [](RecordFile& file, const std::string&) {
         Bytes record(kLen);
         ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(100)), kOk);
         Put(&record, 4, Take<int32_t>(record, 4) + 1);
         ASSERT_EQ(file.Update(&record), kOk);
       }},
      // An optional file asked for with every booking.
      {"asking_for_a_file_that_is_not_there",
       {{{1, 4, kInteger}}},
       [](RecordFile& file, const std::string& dir) {
         Bytes record(kLen);
         ASSERT_EQ(file.Get(kGetEqual, &record, 0, Row(100)), kOk);
         RecordFile missing(dir + "/missing.btr");
         EXPECT_EQ(missing.openStatus, kFileNotFound);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.path() + "/a.btr";
    ASSERT_EQ(Create(path, Definition(kLen, c.keys)), kOk);
    RecordFile file(path);
    for (int32_t id : {100, 200}) {
      Bytes record = Row(id);
      ASSERT_EQ(file.Insert(&record), kOk);
    }
    ASSERT_EQ(Begin(), kOk);
    c.round(file, dir.path());  // the start
    uint64_t waitsBefore = Server::Instance().RoundTrips();
    uint64_t statementsBefore = Server::Instance().Statements();
    constexpr int kRounds = 40;
    for (int n = 1; n < kRounds; ++n) c.round(file, dir.path());
    uint64_t waits = Server::Instance().RoundTrips() - waitsBefore;
    ASSERT_EQ(End(), kOk);
    uint64_t statements = Server::Instance().Statements() - statementsBefore;
    EXPECT_LE(waits, 2u) << "waits in " << kRounds - 1 << " rounds after the start";
    // A record written in every round goes to the server once, new records
    // of a file together.
    EXPECT_LE(statements, 6u) << "statements for " << kRounds - 1 << " rounds and the commit";
  }
}

// Records numbered from what the transaction knew are all there afterwards,
// each once.
TEST(Transaction, RecordsNumberedFromWhatTheTransactionKnewAreKept) {
  TempDir dir;
  std::string path = dir.path() + "/a.btr";
  ASSERT_EQ(Create(path, Definition(kLen, {{{1, 4, kInteger}}, {{1, 4, kInteger, kDescending}}})), kOk);
  RecordFile file(path);
  for (int32_t id : {100, 200}) {
    Bytes record = Row(id);
    ASSERT_EQ(file.Insert(&record), kOk);
  }
  constexpr int kRecords = 40;
  ASSERT_EQ(Begin(), kOk);
  for (int n = 0; n < kRecords; ++n) {
    Bytes record(kLen);
    ASSERT_EQ(file.Get(kGetGreaterOrEqual, &record, 1, Row(199)), kOk);
    Bytes next = Row(Take<int32_t>(record, 0) + 1);
    ASSERT_EQ(file.Insert(&next), kOk);
  }
  ASSERT_EQ(End(), kOk);
  Shutdown();
  RecordFile after(path);
  EXPECT_EQ(after.Count(), uint32_t(2 + kRecords));
  Bytes record(kLen);
  ASSERT_EQ(after.Get(kGetLessOrEqual, &record, 0, Row(199)), kOk);
  EXPECT_EQ(Take<int32_t>(record, 0), 100 + kRecords);
}
