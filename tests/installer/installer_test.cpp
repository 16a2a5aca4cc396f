/*
 * Tests the installer's non-GUI steps: expanding SZDD files that mscompress packed, reading
 * copy-table entries and their prefixes, checking a typed target path, computing progress, and
 * whole copy runs over a generated two-disk set. In those runs an observer answers the disk,
 * overwrite and cancel questions and records what it was asked. CopyRun and FirstStart point
 * XDG_DATA_HOME at a temporary home before each test and shut recman down after it, so data roots,
 * menu entries and loaded templates all land in temporary directories.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "core/profile.h"
#include "installer/copy_table.h"
#include "installer/expand_file.h"
#include "installer/first_start.h"
#include "installer/installation.h"
#include "installer/disk_set.h"
#include "recman/recman.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace talvera;
using namespace talvera::installer;
using talvera::testing::Put;
using talvera::testing::Read;
using talvera::testing::TempDir;

namespace {

// The generator is seeded, so a given seed always gives the same bytes. Words are appended until
// size is reached, and the last word is cut so the length matches exactly.
std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  // Words from a small set: compressible like a program, not trivially.
  static const char* kWords[] = {"Buchung ", "Konto ", "\x01\x02\x03", "Soll ", "Haben ", "\xff\xfe", "1234 "};
  while (text.size() < size) text += kWords[random() % 7];
  text.resize(size);
  return text;
}

// Collects the blocks ExpandFile hands to the callback. Returning true asks for more, and every
// block must be at most 8192 bytes. The status is stored only when a pointer is given.
std::string Expanded(const std::string& path, ExpandStatus* status = nullptr) {
  std::string out;
  ExpandStatus s = ExpandFile(path, [&](const char* b, std::size_t n) {
    EXPECT_LE(n, 8192u);
    out.append(b, n);
    return true;
  });
  if (status) *status = s;
  return out;
}

// ---- Reading the media -----------------------------------------------------------

// mscompress packs an empty file as length 0 followed by one literal zero
// byte; reading past the header's length turned it into a one-byte file.
TEST(ExpandFile, GivesBackWhatMscompressPacked) {
  TempDir dir;
  // The sixteen-byte case lies just above the 1-to-15-byte range mscompress garbles, and the empty
  // case checks that the header's length of 0 wins over the literal byte that follows it.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"leer", ""},
      {"sechzehn_zeichen", "Buchungsjournal!"},
      {"text", Noise(50000, 1)},
      {"lauter_gleiche", std::string(30000, 'A')},
  };
  for (const Case& c : cases) {
    std::string path = dir / c.name;
    Put(path, c.content);
    // Compress replaces the file with path + "_", so only the packed copy exists when it is
    // expanded.
    ASSERT_TRUE(talvera::testing::Compress(path)) << c.name;
    EXPECT_TRUE(IsCompressedFile(path + "_")) << c.name;
    ExpandStatus status;
    EXPECT_EQ(Expanded(path + "_", &status), c.content) << c.name;
    EXPECT_EQ(status, ExpandStatus::kOk) << c.name;
  }
}

// A file without the compressed header is handed through unchanged, still in blocks of at most
// 8192 bytes.
TEST(ExpandFile, PassesAPlainFileThrough) {
  TempDir dir;
  std::string content = Noise(20000, 2);
  Put(dir / "plain", content);
  EXPECT_FALSE(IsCompressedFile(dir / "plain"));
  EXPECT_EQ(Expanded(dir / "plain"), content);
}

TEST(ExpandFile, TellsMissingDamagedAndStopped) {
  TempDir dir;
  ExpandStatus status;
  // A missing file is reported as kCannotOpen, not as an empty result.
  Expanded(dir / "fehlt", &status);
  EXPECT_EQ(status, ExpandStatus::kCannotOpen);

  Put(dir / "datei", Noise(40000, 3));
  ASSERT_TRUE(talvera::testing::Compress(dir / "datei"));
  std::string packed = Read(dir / "datei_");
  Put(dir / "kopf", packed.substr(0, 10));  // cut inside the header
  Expanded(dir / "kopf", &status);
  EXPECT_EQ(status, ExpandStatus::kDamaged);
  // Data that ends before the length the header declares is reported as damaged instead of coming
  // back short.
  Put(dir / "halb", packed.substr(0, packed.size() / 2));  // a disk that could not be read to the end
  Expanded(dir / "halb", &status);
  EXPECT_EQ(status, ExpandStatus::kDamaged);

  int blocks = 0;
  // ++blocks < 2 is true on the first call and false on the second, so ExpandFile stops after two
  // blocks and reports kStopped. The 40000 expanded bytes need more than one block of at most
  // 8192, so a second call does come.
  status = ExpandFile(dir / "datei_", [&](const char*, std::size_t) { return ++blocks < 2; });
  EXPECT_EQ(status, ExpandStatus::kStopped);
  EXPECT_EQ(blocks, 2);
}

// ---- The copy table ----------------------------------------------------------------

TEST(CopyTable, ReadsThePrefixesOfEachSide) {
  // Ids come in pairs: the even id names the source on the disk, the next odd id its destination.
  // On the source, "*" marks optional. On the destination, "?" marks protected, "+" a program, "*"
  // shared, "<win>" the settings directory and "<db>" a template.
  CopyTable table = {
      {100, "*TLAN.AVI"}, {101, "TLAN.AVI"},
      {102, "TALVI.INI"}, {103, "?<win>TALVI.INI"},
      {104, "talvi_"}, {105, "+talvi"},
      {106, "vorlagen/sako.bt3_"}, {107, "<db>sako.bt3"},
      {108, "x.dl_"}, {109, "*hilfe\\x.dll"},
      {110, "*"},
  };
  struct Row {
    int id;
    bool optional, isProtected, shared, program;
    DestinationKind kind;
    const char* source;
    const char* destination;
  } rows[] = {
      {100, true, false, false, false, DestinationKind::kInstallation, "TLAN.AVI", "TLAN.AVI"},
      {102, false, true, false, false, DestinationKind::kSettings, "TALVI.INI", "TALVI.INI"},
      {104, false, false, false, true, DestinationKind::kInstallation, "talvi_", "talvi"},
      {106, false, false, false, false, DestinationKind::kTemplate, "vorlagen/sako.bt3_", "sako.bt3"},
      {108, false, false, true, false, DestinationKind::kInstallation, "x.dl_", "hilfe/x.dll"},
  };
  // The source keeps its trailing "_" and its subdirectory, while the destination loses its
  // prefixes and gets slashes for backslashes.
  for (const Row& r : rows) {
    std::optional<CopyEntry> e = EntryAt(table, r.id);
    ASSERT_TRUE(e) << r.id;
    EXPECT_EQ(e->optional, r.optional) << r.id;
    EXPECT_EQ(e->isProtected, r.isProtected) << r.id;
    EXPECT_EQ(e->shared, r.shared) << r.id;
    EXPECT_EQ(e->program, r.program) << r.id;
    EXPECT_EQ(e->kind, r.kind) << r.id;
    EXPECT_EQ(e->source, r.source) << r.id;
    EXPECT_EQ(e->destination, r.destination) << r.id;
  }
  // A lone "*" is no entry: it ends a disk.
  EXPECT_FALSE(EntryAt(table, 110));
  EXPECT_TRUE(IsEndOfDisk(table, 110));
}

TEST(CopyTable, FirstInstallationStartsBelowTheOrdinaryList) {
  const CopyTable& table = StandardCopyTable();
  // An ordinary run starts at kOrdinaryStartId. A first installation starts below it, at a
  // protected settings entry, so only a first installation copies the settings file.
  EXPECT_EQ(CopyStartId(table, false), kOrdinaryStartId);
  int first = CopyStartId(table, true);
  EXPECT_LT(first, kOrdinaryStartId);
  std::optional<CopyEntry> settings = EntryAt(table, first);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->kind, DestinationKind::kSettings);
  EXPECT_TRUE(settings->isProtected);
}

// A help page or template added to the build but not to the table would be
// missing from every installation from the disks.
TEST(CopyTable, CarriesEveryHelpPageAndTemplate) {
  std::set<std::string> destinations;
  const CopyTable& table = StandardCopyTable();
  for (const auto& [id, text] : table)
    if (auto e = EntryAt(table, id); e && id % 2 == 0) destinations.insert(e->destination);
  // Each page in the built help directory must appear as help/<name>. Only names IsTemplateName
  // accepts count as templates, and at least one must be found, so an empty directory cannot pass.
  for (const auto& page : fs::directory_iterator(TALVERA_HELP_DIR))
    EXPECT_TRUE(destinations.count("help/" + page.path().filename().string())) << page.path();
  int templates = 0;
  for (const auto& file : fs::directory_iterator(TALVERA_TEMPLATE_FILES)) {
    std::string name = file.path().filename().string();
    if (!IsTemplateName(name)) continue;
    ++templates;
    EXPECT_TRUE(destinations.count(name)) << name;
  }
  EXPECT_GT(templates, 0);
  for (const char* program : {"talvi", "talvi-cli", "talvi-cli-print", "talvi-butil", "zivaout"})
    EXPECT_TRUE(destinations.count(program)) << program;
}

// ---- The target path -------------------------------------------------------------

TEST(CheckTargetPath, AcceptsOrNamesWhatIsWrong) {
  // HOME must be set: it is part of the expected result for relative and "~" inputs below.
  std::string home = std::getenv("HOME");
  struct Row {
    const char* name;
    const char* typed;
    const char* path;     // accepted as
    const char* message;  // or refused with
  } rows[] = {
      {"absolute", "/opt/talvera", "/opt/talvera", ""},
      {"trailing slash", "/opt/talvera/", "/opt/talvera", ""},
      {"backslashes", "\\opt\\Talvera 2", "/opt/Talvera 2", ""},
      {"umlaut", "/opt/Bücher", "/opt/Bücher", ""},
      {"empty", "  ", "", "Bitte geben Sie einen Zielpfad ein!"},
      {"hash", "/opt/tal#vera", "", "Bitte benutzen Sie keine Sonderzeichen wie '#' im Pfadnamen!"},
      {"euro", "/opt/€", "", "Bitte benutzen Sie keine Sonderzeichen wie '€' im Pfadnamen!"},
      {"tab", "/opt/a\tb", "", "Bitte benutzen Sie keine Sonderzeichen wie '\t' im Pfadnamen!"},
      {"root", "/", "", "Der Zielpfad ist nicht korrekt!"},
      {"above root", "/../..", "", "Der Zielpfad ist nicht korrekt!"},
  };
  // A trailing slash is dropped, backslashes become slashes, and blank-only input counts as empty.
  // A refusal names the first character it rejects, and a path that normalizes to the root or
  // above it is refused as incorrect.
  for (const Row& r : rows) {
    TargetCheck check = CheckTargetPath(r.typed);
    EXPECT_EQ(check.path, r.path) << r.name;
    EXPECT_EQ(check.message, r.message) << r.name;
  }
  // A leading "~" and a path without a leading slash both resolve under $HOME, normalized.
  EXPECT_EQ(CheckTargetPath("~/talvera").path, fs::path(home + "/talvera").lexically_normal().string());
  EXPECT_EQ(CheckTargetPath("talvera").path, fs::path(home + "/talvera").lexically_normal().string());
}

TEST(ProgressPercent, NeverPassesAHundred) {
  struct Row {
    long long copied, total;
    int percent;
  } rows[] = {{0, 1000, 0}, {999, 1000, 99}, {1000, 1000, 100}, {5000, 1000, 100}, {10, 0, 100},
              {3'000'000'000LL, 4'000'000'000LL, 75}};
  // The rows fit copied * 100 / total rounded down and capped at 100: 999 of 1000 gives 99, 5000
  // of 1000 gives 100, and a zero total gives 100. 3e9 of 4e9 gives 75, and 3e9 * 100 does not fit
  // in 32 bits.
  for (const Row& r : rows) EXPECT_EQ(ProgressPercent(r.copied, r.total), r.percent) << r.copied << "/" << r.total;
}

TEST(ShortenedForDisplay, KeepsStartAndFileName) {
  EXPECT_EQ(ShortenedForDisplay("/kurz/talvi"), "/kurz/talvi");
  // A long path keeps its first directory and the file name with "..." between them; a short one
  // is kept whole.
  EXPECT_EQ(ShortenedForDisplay("/home/anna/programme/talvera/help/index.html"), "/home/.../index.html");
}

// ---- A copy run over a disk set ------------------------------------------------

// Answers as a test says, and notes what the run asked and showed.
struct Answers : CopyObserver {
  // Each AskForDisk call takes the next answer from the front; when none are left it gives
  // nullopt, which the tests below expect to end the run as cancelled.
  std::vector<std::string> diskAnswers;  // given in turn; none left: Cancel
  bool overwrite = false;
  int cancelAfterBlocks = -1;

  std::vector<int> asked;
  std::vector<std::string> overwriteAsked;
  std::vector<int> percents;
  int blocks = 0;

  std::optional<std::string> AskForDisk(int number, int, const std::string&) override {
    asked.push_back(number);
    if (diskAnswers.empty()) return std::nullopt;
    std::string next = diskAnswers.front();
    diskAnswers.erase(diskAnswers.begin());
    return next;
  }
  bool AskOverwrite(const std::string& path) override {
    overwriteAsked.push_back(path);
    return overwrite;
  }
  void Progress(int percent) override { percents.push_back(percent); }
  // With cancelAfterBlocks = n, the first n calls return false and every later one true; the
  // default of -1 never cancels.
  bool Cancelled() override { return cancelAfterBlocks >= 0 && ++blocks > cancelAfterBlocks; }
};

class CopyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (home_ / "share").c_str(), 1);
    program_ = Noise(60000, 7);
    contents_ = {{"TALVI.INI", "[TALVI]\nMandant=1\n"},
                 {"talvi", program_},
                 {"README.md", "# TALVERA\n"},
                 {"help/index.html", "<html>Hilfe</html>"},
                 {"vorlagen/sako.bt3", Read(std::string(TALVERA_TEMPLATE_FILES) + "/sako.bt3")}};
    // TLAN.AVI is named in the table but not in contents_, so that optional source is left off the
    // disks. The "*" at id 206 ends disk 1, so the help page and the template lie on disk 2.
    disks_ = talvera::testing::MakeDiskSet(media_.path(), table_, contents_);
    dirs_.source = disks_[0];
    dirs_.settings = settings_.path();
    dirs_.installation = home_ / "talvera";
    dirs_.dataRoot = home_ / "share/talvera";
  }
  void TearDown() override {
    recman::Shutdown();
    ::unsetenv("XDG_DATA_HOME");
  }

  // Two disks; the declared total is far below the real bytes.
  const CopyTable table_ = {
      {kDiskCountId, "2"}, {kTotalBytesId, "1000"},
      {198, "TALVI.INI"}, {199, "?<win>TALVI.INI"},
      {200, "talvi_"}, {201, "+talvi"},
      {202, "README.md"}, {203, "README.md"},
      {204, "*TLAN.AVI"}, {205, "TLAN.AVI"},
      {206, "*"},
      {208, "help/index.html_"}, {209, "help/index.html"},
      {210, "vorlagen/sako.bt3_"}, {211, "<db>sako.bt3"},
  };
  TempDir media_, settings_, home_;
  std::map<std::string, std::string> contents_;
  std::vector<std::string> disks_;
  std::string program_;
  Directories dirs_;
};

TEST_F(CopyRun, FirstInstallationCopiesEveryDiskAndLoadsTheTemplates) {
  Answers answers;
  answers.diskAnswers = {disks_[1]};
  // Disk 1 is dirs_.source, so only disk 2 is asked for, and its directory is the one answer
  // given.
  CopyOutcome outcome = RunCopy(table_, dirs_, true, answers);
  ASSERT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(answers.asked, std::vector<int>{2});
  EXPECT_EQ(Read(dirs_.installation + "/talvi"), program_);
  EXPECT_EQ(Read(dirs_.installation + "/help/index.html"), "<html>Hilfe</html>");
  EXPECT_EQ(Read(dirs_.settings + "/TALVI.INI"), "[TALVI]\nMandant=1\n");
  EXPECT_FALSE(fs::exists(dirs_.installation + "/TLAN.AVI"));
  struct stat info {};
  ASSERT_EQ(::stat((dirs_.installation + "/talvi").c_str(), &info), 0);
  // The program entry, marked "+", is written with mode 0755.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  std::vector<std::string> loaded = recman::ListFiles(dirs_.dataRoot);
  EXPECT_EQ(loaded, std::vector<std::string>{"sako.bt3"});
  // The optional TLAN.AVI is absent, and the template is loaded into recman under dataRoot instead
  // of being counted here.
  EXPECT_EQ(outcome.installed.size(), 4u);  // settings, program, read-me, help page

  // Far more bytes than declared: the bar stops at 100 % and never goes back.
  ASSERT_FALSE(answers.percents.empty());
  EXPECT_EQ(answers.percents.back(), 100);
  // Each value must be strictly greater than the one before, so no percentage is reported twice,
  // and none may pass 100.
  for (std::size_t i = 0; i < answers.percents.size(); ++i) {
    EXPECT_LE(answers.percents[i], 100);
    if (i) {
      EXPECT_GT(answers.percents[i], answers.percents[i - 1]);
    }
  }
}

TEST_F(CopyRun, ReinstallationKeepsTheSettings) {
  std::string ini = dirs_.settings + "/TALVI.INI";
  fs::create_directories(dirs_.dataRoot);
  Put(ini, "[TALVI]\nPfad=" + dirs_.dataRoot + "\nBelnr=4711\n");
  Put(dirs_.settings + "/" + kUninstallRecordName, "[TALVERA]\nVerzeichnis=" + dirs_.installation + "\n");
  // A settings file whose Pfad names an existing directory, together with the uninstall record,
  // makes FindExisting report a reinstallation with both directories.
  Existing existing = FindExisting(dirs_.settings);
  EXPECT_FALSE(existing.firstInstallation);
  EXPECT_EQ(existing.installation, dirs_.installation);
  EXPECT_EQ(existing.dataRoot, dirs_.dataRoot);

  Answers answers;
  answers.diskAnswers = {disks_[1]};
  // With firstInstallation false the run starts at the ordinary id, past the protected settings
  // entry, so TALVI.INI is neither asked about nor replaced.
  CopyOutcome outcome = RunCopy(table_, dirs_, existing.firstInstallation, answers);
  ASSERT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(Read(ini), "[TALVI]\nPfad=" + dirs_.dataRoot + "\nBelnr=4711\n");
  EXPECT_TRUE(answers.overwriteAsked.empty());
  EXPECT_EQ(Read(dirs_.installation + "/talvi"), program_);
}

TEST_F(CopyRun, PathThatNamesNoDirectoryIsAFirstInstallation) {
  Put(dirs_.settings + "/TALVI.INI", "[TALVI]\nPfad=" + dirs_.dataRoot + "/fehlt\n");
  // Pfad names a directory that does not exist, so the result is a first installation whose
  // dataRoot falls back to the default.
  Existing existing = FindExisting(dirs_.settings);
  EXPECT_TRUE(existing.firstInstallation);
  EXPECT_EQ(existing.dataRoot, dirs_.dataRoot);  // the default under $XDG_DATA_HOME
}

TEST_F(CopyRun, WrongDiskAsksAgainUntilTheRightOneOrCancel) {
  Answers answers;
  // Disk 1 and the media root are refused as disk 2, so each wrong answer leads to another request
  // for disk 2; three answers give three requests.
  answers.diskAnswers = {disks_[0], media_.path(), disks_[1]};
  ASSERT_TRUE(RunCopy(table_, dirs_, false, answers).ok);
  EXPECT_EQ(answers.asked, (std::vector<int>{2, 2, 2}));

  Answers cancelling;
  // One wrong answer and then none left: the second request gets nullopt. A cancel gives an empty
  // message, unlike a failure.
  cancelling.diskAnswers = {disks_[0]};
  CopyOutcome outcome = RunCopy(table_, dirs_, false, cancelling);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(cancelling.asked, (std::vector<int>{2, 2}));
}

TEST_F(CopyRun, ProtectedFileIsReplacedOnlyWhenTheUserAgrees) {
  std::string ini = dirs_.settings + "/TALVI.INI";
  Put(ini, "[TALVI]\nBelnr=17\n");
  for (bool agree : {false, true}) {
    Answers answers;
    answers.diskAnswers = {disks_[1]};
    answers.overwrite = agree;
    // Running as a first installation includes the protected settings entry. The existing file
    // leads to exactly one AskOverwrite with its path on each pass, and only a yes replaces it.
    ASSERT_TRUE(RunCopy(table_, dirs_, true, answers).ok);
    EXPECT_EQ(answers.overwriteAsked, std::vector<std::string>{ini});
    EXPECT_EQ(Read(ini), agree ? "[TALVI]\nMandant=1\n" : "[TALVI]\nBelnr=17\n") << agree;
  }
}

// A cancelled or failed copy used to leave the program cut off at the last
// block written; now the old file stays until a new one is whole.
TEST_F(CopyRun, CancelLeavesNoCutProgram) {
  fs::create_directories(dirs_.installation);
  Put(dirs_.installation + "/talvi", "alte Version");
  Answers answers;
  // Cancelled returns true from its second call on, so the run stops early; the old program must
  // survive and no temporary file may be left beside it.
  answers.cancelAfterBlocks = 1;
  CopyOutcome outcome = RunCopy(table_, dirs_, false, answers);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(Read(dirs_.installation + "/talvi"), "alte Version");
  for (const auto& f : fs::directory_iterator(dirs_.installation))
    EXPECT_EQ(f.path().filename(), "talvi") << "left behind: " << f.path();
}

TEST_F(CopyRun, FailuresNameTheFile) {
  // Without the packed program on disk 1 the source cannot be opened; the message names the full
  // source path, "_" included.
  fs::remove(disks_[0] + "/talvi_");
  Answers answers;
  CopyOutcome outcome = RunCopy(table_, dirs_, false, answers);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "Quelldatei '" + disks_[0] + "/talvi_' kann nicht geöffnet werden!");

  // Rebuilds the disks so the source is back and only the destination fails.
  talvera::testing::MakeDiskSet(media_.path(), table_, contents_);
  fs::create_directories(dirs_.installation + "/talvi");  // a directory in the program's place
  outcome = RunCopy(table_, dirs_, false, answers);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "Zieldatei '" + dirs_.installation + "/talvi' kann nicht erstellt werden!");
}

TEST_F(CopyRun, FinishingAFirstInstallationWritesPathMenuEntryAndRecord) {
  std::string ini = dirs_.settings + "/TALVI.INI";
  Put(ini, "[TALVI]\nMandant=3\n");
  std::string message;
  // Sets Pfad to the data root while keeping the other keys, creates the company master file
  // fista.btr there and writes a menu entry under $XDG_DATA_HOME/applications.
  ASSERT_TRUE(FinishFirstInstallation(dirs_, message)) << message;
  EXPECT_EQ(ProfileGetString(ini, kTalviSection, "Pfad", ""), dirs_.dataRoot);
  EXPECT_EQ(ProfileGetString(ini, kTalviSection, "Mandant", ""), "3");
  EXPECT_TRUE(recman::FileExists(dirs_.dataRoot + "/fista.btr"));
  std::string entry = Read(home_ / "share/applications/de.talvera.Talvi.desktop");
  EXPECT_NE(entry.find("Exec=" + dirs_.installation + "/talvi\n"), std::string::npos);
  EXPECT_NE(entry.find("Categories=Office;Finance;"), std::string::npos);

  ASSERT_TRUE(WriteUninstallRecord(dirs_, {dirs_.installation + "/talvi"}));
  // Once the uninstall record exists, the same settings directory reads as a reinstallation.
  Existing existing = FindExisting(dirs_.settings);
  EXPECT_FALSE(existing.firstInstallation);
  EXPECT_EQ(existing.installation, dirs_.installation);
}

// ---- The program's first start -------------------------------------------------

class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_DATA_HOME", (home_ / "share").c_str(), 1); }
  void TearDown() override {
    recman::Shutdown();
    ::unsetenv("XDG_DATA_HOME");
  }
  std::string Ini() const { return settings_ / "TALVI.INI"; }
  talvera::testing::TempSettingsDir settings_;
  TempDir home_;
};

TEST_F(FirstStart, PreparesSettingsDataRootAndTemplates) {
  // Writes Pfad as the default data root and loads the empty company master file and every shipped
  // template: 21 files in all.
  ASSERT_TRUE(PrepareFirstStart(TALVERA_TEMPLATE_FILES));
  std::string root = home_ / "share/talvera";
  EXPECT_EQ(ProfileGetString(Ini(), kTalviSection, "Pfad", ""), root);
  std::vector<std::string> files = recman::ListFiles(root);
  EXPECT_EQ(files.size(), 21u);  // the empty company master file and 20 templates
  EXPECT_TRUE(std::find(files.begin(), files.end(), "fista.btr") != files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), "sako.bt3") != files.end());
}

TEST_F(FirstStart, LoadsTemplatesAgainOnlyWhenTheyChanged) {
  TempDir shipped;
  fs::copy_file(std::string(TALVERA_TEMPLATE_FILES) + "/sako.bt3", shipped / "sako.bt3");
  std::string root = home_ / "share/talvera";
  ASSERT_TRUE(PrepareFirstStart(shipped.path()));
  // A template changed in the data root stays while the shipped set is the same...
  ASSERT_EQ(recman::DeleteFile(root + "/sako.bt3"), recman::kOk);
  // After sako.bt3 is deleted, a second call with the same shipped set does not load it again.
  // Adding sako.bt4 changes the set, and both templates are then loaded.
  ASSERT_TRUE(PrepareFirstStart(shipped.path()));
  EXPECT_EQ(recman::ListFiles(root), std::vector<std::string>{"fista.btr"});
  // ...and a new set replaces it.
  fs::copy_file(std::string(TALVERA_TEMPLATE_FILES) + "/sako.bt4", shipped / "sako.bt4");
  ASSERT_TRUE(PrepareFirstStart(shipped.path()));
  EXPECT_EQ(recman::ListFiles(root), (std::vector<std::string>{"fista.btr", "sako.bt3", "sako.bt4"}));
}

TEST_F(FirstStart, LeavesAClearedOrChosenPathAlone) {
  Put(Ini(), "[TALVI]\nPfad=\n");
  // An empty Pfad is kept and nothing is written. A chosen Pfad has its directory created, while
  // the default root is never made.
  ASSERT_TRUE(PrepareFirstStart(""));
  EXPECT_EQ(Read(Ini()), "[TALVI]\nPfad=\n");

  std::string chosen = home_ / "eigene/daten";
  Put(Ini(), "[TALVI]\nPfad=" + chosen + "\n");
  ASSERT_TRUE(PrepareFirstStart(""));
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_FALSE(fs::exists(home_ / "share/talvera"));
}

TEST_F(FirstStart, NeverReplacesAnExistingCompanyMasterFile) {
  std::string root = home_ / "daten";
  fs::create_directories(root);
  // Any record file with records stands for a master file holding Mandanten.
  std::string held = Read(std::string(TALVERA_TEMPLATE_FILES) + "/steke.bt3");
  // A record file with records stands in for a master file holding Mandanten. PrepareDataRoot must
  // leave it byte for byte as loaded, which the saved copy checks.
  ASSERT_TRUE(LoadTemplateFile(held, root + "/fista.btr"));
  ASSERT_TRUE(PrepareDataRoot(root));
  ASSERT_EQ(recman::SaveFile(root + "/fista.btr", home_ / "fista.sav"), recman::kOk);
  EXPECT_EQ(Read(home_ / "fista.sav"), held);
}

TEST(SharedDirectory, FindsPackageInstallationAndBuildLayouts) {
  TempDir dir;
  fs::create_directories(dir / "usr/bin");
  fs::create_directories(dir / "usr/share/talvera/help");
  fs::create_directories(dir / "opt/help");
  fs::create_directories(dir / "build/bin");
  fs::create_directories(dir / "build/vorlagen");
  // From a bin directory the lookup finds ../share/talvera/<name>, from an installation directory
  // <dir>/<name>, and from a build's bin the sibling ../<name>. It gives an empty string when none
  // of these exists.
  EXPECT_EQ(SharedDirectory("help", dir / "usr/bin"), dir / "usr/share/talvera/help");
  EXPECT_EQ(SharedDirectory("help", dir / "opt"), dir / "opt/help");
  EXPECT_EQ(SharedDirectory("vorlagen", dir / "build/bin"), dir / "build/vorlagen");
  EXPECT_EQ(SharedDirectory("vorlagen", dir / "usr/bin"), "");
}

}  // namespace
