// Backup and restore of a year on directories and media, the archive of a
// whole Mandant, and what a restore refuses.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <archive.h>
#include <archive_entry.h>
#include <sqlite3.h>

#include "backup/backup_manifest.h"
#include "backup/mandant_archive.h"
#include "backup/saved_books.h"
#include "backup/year_backup.h"
#include "backup_fixture.h"
#include "core/layouts/kore.h"
#include "core/message_numbers.h"
#include "posting/books_check.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class YearBackupTest : public BackupTest {
 protected:
  BackupOutcome Save(const std::string& year, const std::string& target) {
    // No medium question and FreeSpace as the space measure make this a backup to one directory.
    // On any outcome other than kDone the shown messages are printed to stderr to explain the
    // failure.
    BackupOutcome outcome = BackupYear({target, year, {}, FreeSpace}, nullptr);
    if (outcome != BackupOutcome::kDone)
      for (const MessageRequest& m : messages_.shown) std::fprintf(stderr, "Meldung %d: %s\n", m.number, m.text.c_str());
    return outcome;
  }
  // Restore from one directory, with no medium question.
  RestoreOutcome Load(const std::string& source) { return RestoreYear({source, {}}, nullptr); }

  // Checks of both open years, the cost centres with them.
  void ExpectBooksConsistent() {
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckBooks(findings));
    for (const std::string& f : findings) ADD_FAILURE() << f;
    // Switches back to 2026 after the checks, so the next row or step starts from the working
    // year.
    ASSERT_TRUE(SwitchWorkingYear("2026"));
  }

  TempDir target_;
};

TEST_F(YearBackupTest, RestoresTheSavedYearRecordForRecord) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  struct Row {
    const char* name;
    const char* year;
    // What the manifest must say: only the current year's backup carries the year-independent
    // files.
    bool yearIndependent;
  } rows[] = {{"current year with the year-independent files", "2026", true},
              {"previous year: its year files only", "2025", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path target = fs::path(target_.path()) / row.year;
    // Only the row's own year directory is fingerprinted, since the other year is not part of this
    // backup.
    const Fingerprint before = FingerprintOf(data_.path(), {row.year});
    ASSERT_EQ(Save(row.year, target), BackupOutcome::kDone);
    std::optional<Manifest> m = DecodeManifest(ReadBytes(target / kManifestName));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->withYearIndependent, row.yearIndependent);
    EXPECT_EQ(m->year, std::atoi(row.year));
    ASSERT_EQ(m->files.size(), 1u);
    EXPECT_EQ(m->files.front().name, kYearImageName) << "the year's database is saved whole";
    // The disk label in the target must carry the same year as the manifest.
    ASSERT_EQ(ReadDiskLabel(target)->year, std::atoi(row.year));

    // A booking in the saved year makes its directory differ from the backup. The next assertion
    // proves this before the restore is tried.
    ASSERT_TRUE(SwitchWorkingYear(row.year));
    PostSomethingElse();
    ASSERT_TRUE(SwitchWorkingYear("2026"));
    ASSERT_NE(FingerprintOf(data_.path(), {row.year}), before);
    messages_.shown.clear();
    RestoreOutcome r = Load(target);
    ASSERT_EQ(r.status, BackupOutcome::kDone);
    EXPECT_EQ(r.year, row.year);
    // The replace question is the only message the restore may show.
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kAskReplaceYear});
    EXPECT_EQ(FingerprintOf(data_.path(), {row.year}), before);
    // The booking carried from the previous year into the current one
    // stays there: the carried figures are stale until reorganised.
    EXPECT_EQ(r.balancesStale, !row.yearIndependent);
    // The checks run only after the current year's restore, since after the previous year's
    // restore the carried balances are stale as asserted above.
    if (row.yearIndependent) ExpectBooksConsistent();
  }
}

// Cause: a continued part was told by its last byte 0x7F alone, so a file
// that simply ended in 0x7F lost that byte and the restore asked for a disk
// that did not exist.
TEST_F(YearBackupTest, FileEndingInTheMarkerByteSurvivesSplitMedia) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  // Rename a cost centre until the saved kore file ends in 0x7F.
  namespace k = layouts::kore;
  // probe.sav is a scratch save of kore.btr, used only to read its last byte.
  std::string kore = YearDirectory("2026") + "/kore.btr", probe = target_.path() + "/probe.sav";
  bool endsInMarker = false;
  // Each pass renames cost centre 100 with a new number, saves the file and reads its last byte.
  // The loop stops once that byte is kPartContinues, or after 4000 tries.
  for (int i = 0; i < 4000 && !endsInMarker; ++i) {
    std::vector<char> r(k::kLayout.recordLength);
    bool found = false;
    ASSERT_TRUE(GetEqual(r.data(), KeyValue("    100", 8), found, kSlotKore) && found);
    layouts::SetText(r.data(), k::kName, ("Verwaltung " + std::to_string(i)).c_str());
    ASSERT_TRUE(Update(r.data(), kSlotKore));
    ASSERT_EQ(recman::SaveFile(kore, probe), 0);
    endsInMarker = static_cast<unsigned char>(ReadBytes(probe).back()) == kPartContinues;
  }
  ASSERT_TRUE(endsInMarker);
  fs::remove(probe);
  // Taken after the renames, so the restore must bring back the very name that made the file end
  // in the marker.
  const Fingerprint before = FingerprintOf(data_.path());

  // Media of 20 KB: the journal and the accounts are split over several.
  std::vector<std::string> media = {target_.path() + "/disk1"};
  // Each further medium asked for during the backup becomes a new directory disk<n>, appended in
  // order, so media[n-1] is disk n.
  MediumQuestion next = [&](int n) -> std::optional<std::string> {
    media.push_back(target_.path() + "/disk" + std::to_string(n));
    return media.back();
  };
  // A medium's free space is 20000 bytes less what its files already take, and 0 once that is used
  // up; for example, 18000 bytes used leave 2000.
  MediumSpace space = [](const std::string& dir) -> std::uintmax_t {
    std::uintmax_t used = 0;
    for (const auto& e : fs::directory_iterator(dir)) used += e.file_size();
    return used > 20000 ? 0 : 20000 - used;
  };
  ASSERT_EQ(BackupYear({media[0], "2026", next, space}, nullptr), BackupOutcome::kDone);
  // More than three media show that the files really were split.
  ASSERT_GT(media.size(), 3u) << "the files were not split";

  // The booking after the backup makes the live books differ, so an equal fingerprint after the
  // restore can only come from the media.
  PostSomethingElse();
  std::vector<int> asked;
  MediumQuestion ask = [&](int n) -> std::optional<std::string> {
    asked.push_back(n);
    // A disk number outside those written gets no directory. Every number asked is recorded for
    // the check after the restore.
    if (n < 1 || n > static_cast<int>(media.size())) return std::nullopt;
    return media[n - 1];
  };
  RestoreOutcome r = RestoreYear({media[0], ask}, nullptr);
  ASSERT_EQ(r.status, BackupOutcome::kDone);
  EXPECT_EQ(FingerprintOf(data_.path()), before);
  for (int n : asked) EXPECT_LE(n, static_cast<int>(media.size())) << "asked for a disk that does not exist";
  ExpectBooksConsistent();
}

TEST_F(YearBackupTest, RestoreRefusesWhatItMustNotTake) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const std::string saved = target_.path() + "/saved";
  ASSERT_EQ(Save("2026", saved), BackupOutcome::kDone);
  const Fingerprint before = FingerprintOf(data_.path());

  struct Row {
    const char* name;
    std::function<std::string()> prepare;  // the directory to restore from
    std::vector<int> answers;              // to the questions, in turn
    BackupOutcome expected;
    int message;  // the last message shown
  };
  // Makes a fresh copy of the sound backup under the given name, removing any earlier copy first,
  // so each row works on its own copy.
  auto copy = [&](const char* name) {
    std::string dir = target_.path() + "/" + name;
    fs::remove_all(dir);
    fs::copy(saved, dir);
    return dir;
  };
  // Puts back Mandant 1, fiscal start month 1 and the years 2026 and 2025. Several rows change
  // these in prepare, before their restore.
  auto restoreMandant = [&] {
    CurrentMandant().number = 1;
    CurrentMandant().fiscalStartMonth = 1;
    SetFiscalYears("2026", "2025");
  };
  // The rows that change the Mandant return the sound backup itself, so their refusal comes from
  // the Mandant's values and not from the files.
  Row rows[] = {
      {"an empty directory", [&] { fs::create_directories(target_.path() + "/empty"); return target_.path() + "/empty"; },
       {}, BackupOutcome::kRefused, msg::kNotOurBackup},
      {"a label without manifest",
       [&] {
         std::string d = copy("nomanifest");
         fs::remove(d + "/" + kManifestName);
         return d;
       },
       {}, BackupOutcome::kRefused, msg::kNotOurBackup},
      {"a damaged file",
       [&] {
         std::string d = copy("damaged");
         // One byte at offset 100 of the copied year image is overwritten in place. The copied
         // manifest still describes the image as it was saved.
         std::fstream f(d + "/" + kYearImageName, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(100);
         f.put('X');
         return d;
       },
       {kIdYes}, BackupOutcome::kFailed, msg::kBackupDamaged},
      {"a backup of an earlier program version",
       [&] {
         std::string d = target_.path() + "/alt";
         fs::create_directories(d);
         fs::copy_file(saved + "/" + kDiskLabelName, d + "/" + kDiskLabelName);
         // The sound disk label sits beside files with the named older file names, each holding
         // only a few bytes.
         for (const char* name : {"BUBE.DAT", "BUBE.IDX", "SAKO.DAT", "OPBAT.DAT"}) std::ofstream(d + "/" + name) << "alt";
         return d;
       },
       {}, BackupOutcome::kRefused, msg::kOldFormatBackup},
      {"another Mandant, not confirmed",
       [&] {
         // Mandant 2 instead of 1 makes the backup belong to another Mandant. The single No ends
         // the restore as cancelled.
         CurrentMandant().number = 2;
         return saved;
       },
       {kIdNo}, BackupOutcome::kCancelled, msg::kBackupOfOtherMandant},
      {"another fiscal-year start",
       [&] {
         CurrentMandant().fiscalStartMonth = 7;
         return saved;
       },
       {}, BackupOutcome::kRefused, msg::kOtherFiscalYearStart},
      {"a current-year backup after the year change",
       [&] {
         // With current year 2027 and previous year 2026, the saved 2026 backup is a current-year
         // backup from before this year change.
         SetFiscalYears("2027", "2026");
         return saved;
       },
       {}, BackupOutcome::kRefused, msg::kBackupBeforeYearChange},
      {"the replacement not confirmed", [&] { return saved; }, {kIdNo}, BackupOutcome::kCancelled,
       msg::kAskReplaceYear},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string source = row.prepare();
    messages_.shown.clear();
    // The row's answers are queued in order for the questions the restore asks.
    messages_.answers.assign(row.answers.begin(), row.answers.end());
    RestoreOutcome r = Load(source);
    // After every row the Mandant values are put back and the main files reopened, so one row's
    // changes do not reach the next.
    restoreMandant();
    ASSERT_TRUE(OpenMainFiles());
    EXPECT_EQ(r.status, row.expected);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().number, row.message);
    // Whatever the refusal, every record file of the root must be unchanged.
    EXPECT_EQ(FingerprintOf(data_.path()), before);
    EXPECT_FALSE(fs::exists(data_.path() + "/.holen")) << "the staging directory is left behind";
  }
}

namespace {

// The first account's stored number key no longer matches its record.
void ChangeAStoredKey(const std::string& image) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(image.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT tbl FROM recman_catalogue WHERE name = 'sako.btr'", -1, &q, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  // The table that holds sako.btr is named r followed by its catalogue number.
  const std::string table = "r" + std::to_string(sqlite3_column_int(q, 0));
  sqlite3_finalize(q);
  const std::string damage =
      "UPDATE " + table + " SET k0 = x'2020203939393939' WHERE id = (SELECT min(id) FROM " + table + ")";
  ASSERT_EQ(sqlite3_exec(db, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The root page of the general ledger's number index is garbage.
void OverwriteAnIndexPage(const std::string& image) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(image.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT s.rootpage, (SELECT page_size FROM pragma_page_size()) FROM sqlite_schema s "
                               "JOIN recman_catalogue c ON s.name = 'r' || c.tbl || '_k0' WHERE c.name = 'sako.btr'",
                               -1, &q, nullptr),
            SQLITE_OK) << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  // Pages count from 1, so page p starts at (p - 1) times the page size. For example, page 3 with
  // 4096-byte pages begins at byte 8192.
  const long long page = sqlite3_column_int64(q, 0), pageSize = sqlite3_column_int64(q, 1);
  sqlite3_finalize(q);
  // The database is closed before the file is written directly, so no connection holds the pages
  // being overwritten.
  sqlite3_close(db);
  std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>((page - 1) * pageSize));
  const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

}  // namespace

// The saved database is taken whole, so damage in it would come back as it
// is: such a database is refused before the year is touched, even with a
// manifest that agrees with it (the damage was there when it was saved).
TEST_F(YearBackupTest, RestoreRefusesADamagedDatabaseAndKeepsTheYear) {
  const struct {
    const char* name;
    void (*damage)(const std::string& image);
  } cases[] = {
      {"a stored key changed", ChangeAStoredKey},
      {"an index page overwritten", OverwriteAnIndexPage},
  };
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // &c - cases is the case's index, so each case saves into its own directory, saved-0 or
    // saved-1.
    const std::string saved = target_.path() + "/saved-" + std::to_string(&c - cases);
    ASSERT_EQ(Save("2026", saved), BackupOutcome::kDone);
    const std::string image = saved + "/" + kYearImageName;
    ASSERT_NO_FATAL_FAILURE(c.damage(image));
    std::optional<Manifest> m = DecodeManifest(ReadBytes(saved + "/" + kManifestName));
    ASSERT_TRUE(m);
    // The manifest is rewritten with the damaged image's size and checksum. The files then agree
    // with it, and only a check of the database itself can refuse the restore.
    m->files = {*DescribeFile(image, kYearImageName)};
    std::ofstream(saved + "/" + kManifestName, std::ios::trunc) << EncodeManifest(*m);

    // The extra booking makes the live year differ from the backup, so an equal fingerprint
    // afterwards shows that the year was left as it was.
    PostSomethingElse();
    const Fingerprint before = FingerprintOf(data_.path());
    // Yes to the replace question lets the restore go past it; the refusal must then come as
    // kRestoredBooksInconsistent.
    messages_.answers = {kIdYes};
    messages_.shown.clear();
    RestoreOutcome r = Load(saved);
    // The main files are reopened before the fingerprint is taken.
    ASSERT_TRUE(OpenMainFiles());
    EXPECT_EQ(r.status, BackupOutcome::kFailed);
    EXPECT_FALSE(r.damage.empty());
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().number, msg::kRestoredBooksInconsistent);
    EXPECT_EQ(FingerprintOf(data_.path()), before);
  }
}

// After a restore the accounts the Mandant posts to by itself are looked
// up in the restored chart, as when the Mandant is opened.
TEST_F(YearBackupTest, RestoreNamesACollectiveAccountTheChartLacks) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const std::string saved = target_.path() + "/saved";
  ASSERT_EQ(Save("2026", saved), BackupOutcome::kDone);
  // The payables account is set to 1699 only after the backup was taken. The restore must report
  // it after the replace question, with 1699 in the message text.
  std::strcpy(CurrentMandant().payablesAccount, "   1699");
  messages_.shown.clear();
  RestoreOutcome r = Load(saved);
  EXPECT_EQ(r.status, BackupOutcome::kDone);
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{msg::kAskReplaceYear, msg::kAccountNotInChart}));
  EXPECT_NE(messages_.shown.back().text.find("1699"), std::string::npos) << messages_.shown.back().text;
}

TEST_F(YearBackupTest, BackupRefusesTheYearDirectoryAsTarget) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  EXPECT_EQ(Save("2026", YearDirectory("2026")), BackupOutcome::kRefused);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kBackupPathIsDataPath});
}

// Cause: answering yes to 905 deleted every file of the chosen directory.
TEST_F(YearBackupTest, RemovingAnEarlierBackupKeepsEverythingElse) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  std::string dir = target_.path() + "/stick";
  ASSERT_EQ(Save("2026", dir), BackupOutcome::kDone);
  // Files and a directory that the backup did not write, one of them named like a record file,
  // must outlast the removal.
  std::ofstream(dir + "/Steuerbescheid.pdf") << "not ours";
  std::ofstream(dir + "/sako.btr") << "not ours either";
  fs::create_directories(dir + "/Fotos");
  ASSERT_TRUE(TargetHoldsFiles(dir));
  ASSERT_TRUE(RemoveEarlierBackup(dir));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the backup's own files are gone; the three foreign entries remain, compared in sorted
  // order.
  EXPECT_EQ(left, (std::vector<std::string>{"Fotos", "Steuerbescheid.pdf", "sako.btr"}));
}

TEST(ManifestTest, RefusesWhatIsNotAWholeManifestOfOurs) {
  Manifest m{1, 2026, 330, 1, true, {{"sako.sav", 1234, 0x7f00ff01}, {"2025/bube.sav", 5, 1}}};
  std::string text = EncodeManifest(m);
  // The encoded manifest must decode to the same value before any changed text is tried.
  ASSERT_EQ(DecodeManifest(text), m);
  // Replaces the first occurrence of from in the sound text with to.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"cut short", text.substr(0, text.size() - 5)},
      {"another program", with("TALVERA-SICHERUNG;1", "IRGENDWAS;1")},
      {"a name leaving the directory", with("2025/bube.sav", "../bube.sav")},
      {"an absolute name", with("sako.sav", "/etc/passwd")},
      {"two directories deep", with("2025/bube.sav", "a/b/bube.sav")},
      {"a hidden name", with("sako.sav", ".sako.sav")},
      {"a size that is no number", with(";1234;", ";12x4;")},
      {"a header line missing", with("beginn;1\n", "")},
  };
  // Every changed text must be refused as a whole rather than decoded in part.
  for (const Row& row : rows) EXPECT_FALSE(DecodeManifest(row.text)) << row.name;
}

// The checksum stays the CRC-32 that earlier manifests recorded, however
// the bytes come in: any other would call every earlier backup damaged.
TEST(ManifestTest, ChecksumIsTheCrc32OfEarlierManifests) {
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    std::uintmax_t bytes;
    std::uint32_t crc;
  } rows[] = {
      {"nothing", {}, 0, 0},
      {"the standard check string", {"123456789"}, 9, 0xCBF43926},
      {"the same in pieces", {"1", "2345", "", "6789"}, 9, 0xCBF43926},
      {"a byte that marks a continued part", {"\x7F"}, 1, 0x12B88320},
  };
  for (const Row& row : rows) {
    FileChecksum sum;
    // Pieces are added in turn, an empty one included, so the result must not depend on how the
    // bytes are split.
    for (const std::string& piece : row.pieces) sum.Add(piece.data(), piece.size());
    // Of yields the given name, the byte count and the CRC together, compared as one ManifestFile.
    EXPECT_EQ(sum.Of("jahr.sdb"), (ManifestFile{"jahr.sdb", row.bytes, row.crc})) << row.name;
  }
}

// A backup taken while another process posts: every file comes from the
// same moment, so the restored year passes the checks.
TEST_F(YearBackupTest, BackupWhileAnotherProcessPostsIsConsistent) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  // Files and the record manager are closed before the fork, so the child opens its own and shares
  // no handles with the parent.
  CloseAll();
  recman::Shutdown();
  // Output buffers are flushed before the fork, so nothing buffered is written twice.
  std::fflush(nullptr);
  pid_t poster = fork();
  if (poster == 0) {
    // The child leaves through _exit, skipping the parent's exit handlers and destructors. It
    // exits with 100 when it cannot open the files and with 1 when any of its 150 bookings fails.
    if (!OpenMainFiles()) _exit(100);
    int failed = 0;
    for (int i = 0; i < 150; ++i)
      failed += !Booking("200346").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
                     .CostCentres("    200", "")
                     .Post();
    CloseAll();
    recman::Shutdown();
    _exit(failed > 0 ? 1 : 0);
  }
  // The parent reopens its own files and takes five backups while the child posts.
  ASSERT_TRUE(OpenMainFiles());
  int taken = 0;
  for (int i = 0; i < 5; ++i) {
    std::string dir = target_.path() + "/b" + std::to_string(i);
    // Only backups that end in kDone are counted, and at least one must succeed.
    taken += Save("2026", dir) == BackupOutcome::kDone;
  }
  int status = 0;
  waitpid(poster, &status, 0);
  // Only a normal exit of the child is required; its exit code is not checked.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_GT(taken, 0);
  for (int i = 0; i < 5; ++i) {
    std::string dir = target_.path() + "/b" + std::to_string(i);
    // Only backups that wrote a manifest are restored and checked.
    if (!fs::exists(dir + "/" + kManifestName)) continue;
    SCOPED_TRACE(dir);
    RestoreOutcome r = Load(dir);
    ASSERT_EQ(r.status, BackupOutcome::kDone);
    // Every disagreement the restore reports fails the test.
    for (const std::string& f : r.disagreements) ADD_FAILURE() << f;
    ExpectBooksConsistent();
  }
}

TEST_F(YearBackupTest, ArchiveRestoresTheSameBooksOnAFreshDataRoot) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  Fingerprint before = FingerprintOf(data_.path(), {"2025", "2026"});
  // What lies in the previous year's directory besides its year files is
  // nobody's: the archive does not take it.
  std::erase_if(before, [](const auto& entry) {
    // Keys have the form year/name plus a four-character extension, so substr(5, size - 9) drops
    // the 5 characters of "2025/" and the 4 of the extension: "2025/sako.btr" gives "sako".
    const MandantFile* f = FindMandantFile(entry.first.substr(5, entry.first.size() - 9));
    // Entries of 2025 that belong to no Mandant file, or to one that is not a year file, are
    // dropped from the expectation.
    return entry.first.starts_with("2025/") && (!f || f->role != FileRole::kYearFile);
  });
  std::string archive = WriteMandantArchive(target_.path() + "/usb", nullptr);
  ASSERT_FALSE(archive.empty());
  EXPECT_EQ(fs::path(archive).filename().string(), "TALVERA-1-2026-12-09.tar.zst");

  CloseAll();
  recman::Shutdown();
  // The Mandant is left and its values reset after the switch, so the current and previous year
  // checked below must come from the archive.
  LeaveMandant();
  TempDir fresh;
  SetDataRoot(fresh.path());
  CurrentMandant() = MandantValues{};
  RestoreOutcome r = RestoreMandantArchive(archive, nullptr);
  ASSERT_EQ(r.status, BackupOutcome::kDone);
  EXPECT_STREQ(CurrentMandant().currentYear, "2026");
  EXPECT_STREQ(CurrentMandant().previousYear, "2025");
  // The restored year directories must match the original, apart from the dropped 2025 entries.
  EXPECT_EQ(FingerprintOf(fresh.path(), {"2025", "2026"}), before);
  ExpectBooksConsistent();
  CloseAll();
  recman::Shutdown();
  // The fixture's data root is set back.
  SetDataRoot(data_.path());
}

// `from` written anew as `to`, each entry's bytes passed through `change`;
// an entry for which it returns false is left out.
void RewriteArchive(const std::string& from, const std::string& to,
                    const std::function<bool(const std::string& name, std::string& bytes)>& change) {
  // Reader and writer are freed by their libarchive free functions when the function returns, also
  // after a failed assertion.
  std::unique_ptr<struct archive, int (*)(struct archive*)> in(archive_read_new(), archive_read_free),
      out(archive_write_new(), archive_write_free);
  // The reader accepts any compression filter and archive format.
  archive_read_support_filter_all(in.get());
  archive_read_support_format_all(in.get());
  ASSERT_EQ(archive_read_open_filename(in.get(), from.c_str(), 1 << 16), ARCHIVE_OK);
  // The new archive is written zstd-compressed in restricted pax format, matching the .tar.zst
  // name the tests use.
  archive_write_add_filter_zstd(out.get());
  archive_write_set_format_pax_restricted(out.get());
  ASSERT_EQ(archive_write_open_filename(out.get(), to.c_str()), ARCHIVE_OK);
  struct archive_entry* entry = nullptr;
  // Each entry is read whole and passed to change. Unless it is dropped, it is written with its
  // header updated to the new size, since change may alter the length.
  while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
    std::string name = archive_entry_pathname(entry);
    std::string bytes(static_cast<std::size_t>(archive_entry_size(entry)), '\0');
    ASSERT_EQ(archive_read_data(in.get(), bytes.data(), bytes.size()), static_cast<la_ssize_t>(bytes.size()));
    if (!change(name, bytes)) continue;
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    ASSERT_EQ(archive_write_header(out.get(), entry), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(out.get(), bytes.data(), bytes.size()), static_cast<la_ssize_t>(bytes.size()));
  }
  ASSERT_EQ(archive_write_close(out.get()), ARCHIVE_OK);
}

// The files of an archive are compared with its manifest by the checksums
// taken while they are unpacked: a changed file, or one the manifest names
// that the archive lacks, is refused before the books are touched.
TEST_F(YearBackupTest, ArchiveRestoreRefusesAFileThatDisagreesWithTheManifest) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const std::string archive = WriteMandantArchive(target_.path() + "/usb", nullptr);
  ASSERT_FALSE(archive.empty());
  const Fingerprint before = FingerprintOf(data_.path());
  const std::string journal = "2026/bube.sav";
  struct Row {
    const char* name;
    std::function<bool(const std::string&, std::string&)> change;
  } rows[] = {
      {"a byte of the journal changed",
       [&](const std::string& name, std::string& bytes) {
         // Flips the lowest bit of the journal's middle byte; its length stays the same.
         if (name == journal) bytes[bytes.size() / 2] ^= 1;
         return true;
       }},
      {"the journal left out", [&](const std::string& name, std::string&) { return name != journal; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string changed = target_.path() + "/changed.tar.zst";
    ASSERT_NO_FATAL_FAILURE(RewriteArchive(archive, changed, row.change));
    messages_.shown.clear();
    EXPECT_EQ(RestoreMandantArchive(changed, nullptr).status, BackupOutcome::kFailed);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().number, msg::kBackupDamaged);
    // The damage message must name the journal.
    EXPECT_NE(messages_.shown.back().text.find(journal), std::string::npos) << messages_.shown.back().text;
    EXPECT_EQ(FingerprintOf(data_.path()), before);
  }
}

// Cause: a stream that broke after the manifest was read made the whole
// file "no backup of this program" instead of a damaged one.
TEST_F(YearBackupTest, ArchiveDamagedOnItsMediumIsCalledDamaged) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  const std::string archive = WriteMandantArchive(target_.path() + "/usb", nullptr);
  ASSERT_FALSE(archive.empty());
  const std::string damaged = target_.path() + "/beschaedigt.tar.zst";
  // The flipped bit lies in the middle of the compressed stream. It must lead to kBackupDamaged
  // rather than to a refusal as a foreign file.
  DamagedCopy(archive, damaged);
  const Fingerprint before = FingerprintOf(data_.path());
  messages_.shown.clear();
  EXPECT_EQ(RestoreMandantArchive(damaged, nullptr).status, BackupOutcome::kFailed);
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().number, msg::kBackupDamaged);
  EXPECT_EQ(FingerprintOf(data_.path()), before);
}

TEST_F(YearBackupTest, ArchiveRestoreRefusesOtherFiles) {
  ASSERT_NO_FATAL_FAILURE(MakeBooks());
  // A text file under an archive-like name: its contents, not its name, must lead to the refusal.
  std::string text = target_.path() + "/TALVERA-1-2026-12-09.tar.zst";
  std::ofstream(text) << "kein Archiv";
  const Fingerprint before = FingerprintOf(data_.path());
  // Refused rather than failed: the file is not taken for a damaged backup, and the root stays
  // unchanged.
  EXPECT_EQ(RestoreMandantArchive(text, nullptr).status, BackupOutcome::kRefused);
  EXPECT_EQ(messages_.shown.back().number, msg::kNotOurBackup);
  EXPECT_EQ(FingerprintOf(data_.path()), before);
}

}  // namespace
}  // namespace talvera::testing
