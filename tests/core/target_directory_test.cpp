/*
 * Exercises the backup target helpers against a scratch directory: preparing and opening a target,
 * remembered target paths and free space, the twelve-byte disk label, removing the program's own
 * files, and the series of media filled by MediumWriter and read back by MediumReader. Media are
 * plain directories. SmallMedia gives the writer a free-space function, so a few kilobytes already
 * overflow a medium. The ask-for-next-medium callbacks record which disk numbers are requested.
 * Each writer runs Begin, then Copy per file, then Finish; each reader runs Begin, then Restore
 * per file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_recorder.h"
#include "core/settings.h"
#include "core/target_directory.h"
#include "support/temp_dir.h"

using namespace talvera;
namespace fs = std::filesystem;

namespace {

class TargetDirectoryTest : public ::testing::Test {
 protected:
  // Builds absolute paths under the scratch root; these are what the tests pass to the code under
  // test.
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  // Creates missing parent directories first, so a file can be placed several levels deep in one
  // call; returns the absolute path of the file written.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
    return Path(relative);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  talvera::testing::TempDir temp_;
  // Declared after temp_ because members are initialised in declaration order and root_ reads
  // temp_.path(), so temp_ must exist first.
  fs::path root_{temp_.path()};
};

// Random bytes, the last one chosen: a file ending in the part marker is the
// case the marker alone cannot tell from a continued part.
std::string Bytes(std::size_t n, unsigned seed, int last = -1) {
  // A fixed seed gives the same bytes on every run, so a failed restore compares against
  // reproducible data; only the low byte of each draw is kept.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  // With the default last of -1 the final byte stays random; an empty string has no last byte to
  // set.
  if (n > 0 && last >= 0) s.back() = static_cast<char>(last);
  return s;
}

// A medium of `capacity` bytes: what is written into its directory is gone.
MediumSpace SmallMedia(std::uintmax_t capacity) {
  // Free space is the capacity less the sizes of the entries now in the directory, clamped at 0.
  // For example, capacity 10000 with 9000 used leaves 1000, and 12000 used leaves 0 rather than
  // wrapping the unsigned value.
  return [capacity](const std::string& directory) -> std::uintmax_t {
    std::uintmax_t used = 0;
    for (const auto& e : fs::directory_iterator(directory)) used += fs::file_size(e.path());
    return used >= capacity ? 0 : capacity - used;
  };
}

// Same sum as SmallMedia, used to check that no medium received more than its capacity.
std::uintmax_t Used(const std::string& directory) {
  std::uintmax_t used = 0;
  for (const auto& e : fs::directory_iterator(directory)) used += fs::file_size(e.path());
  return used;
}

TEST_F(TargetDirectoryTest, PreparingADirectory) {
  WriteFile("a-file", "x");
  struct Row {
    const char* name;
    std::string path;
    TargetState expected;
  };
  // Each path must map to one TargetState; the /proc rows rely on a Linux /proc that refuses new
  // entries and writes.
  const Row rows[] = {
      {"missing directories are created", Path("neu/tiefer/sicherung"), TargetState::kReady},
      {"an existing directory is taken as it is", Path("."), TargetState::kReady},
      {"nothing given", "", TargetState::kMissingPath},
      {"a relative path depends on where the program started", "sicherung", TargetState::kInvalidPath},
      {"a file stands where a directory must be", Path("a-file/unter"), TargetState::kInvalidPath},
      {"the path itself is a file", Path("a-file"), TargetState::kInvalidPath},
      {"a directory that cannot be made", "/proc/self/talvera/sicherung", TargetState::kCannotCreate},
      {"an existing directory that cannot be written", "/proc/self", TargetState::kCannotCreate},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PrepareTargetDirectory(r.path), r.expected) << r.name;
    // Only a kReady result promises a directory afterwards; the failing rows check the state
    // alone.
    if (r.expected == TargetState::kReady) {
      EXPECT_TRUE(fs::is_directory(r.path)) << r.name;
    }
  }
  EXPECT_EQ(Read(Path("a-file")), "x");  // nothing found in the way is touched
}

TEST_F(TargetDirectoryTest, FailuresShowTheCallersMessages) {
  MessageRecorder recorder;
  // By the expected list below, the default numbers are 44 for the relative path, 72 for the path
  // that cannot be made and 2 for the empty one; a successful open shows nothing.
  EXPECT_TRUE(OpenTargetDirectory(Path("neu")));
  // The third argument is recorded only as the field to focus; no other call passes one, so
  // focused holds just 15059.
  EXPECT_FALSE(OpenTargetDirectory("relativ", {}, 15059));
  EXPECT_FALSE(OpenTargetDirectory("/proc/self/talvera"));
  EXPECT_FALSE(OpenTargetDirectory(""));
  // An export that knows only "Unzulässige Laufwerksangabe!".
  EXPECT_FALSE(OpenTargetDirectory("/proc/self/talvera", {2, 44, 44}));
  std::vector<int> shown;
  for (const auto& m : recorder.shown) shown.push_back(m.number);
  EXPECT_EQ(shown, (std::vector<int>{44, 72, 2, 44}));
  EXPECT_EQ(recorder.focused, std::vector<int>{15059});
}

TEST_F(TargetDirectoryTest, RememberedPathAndFreeSpace) {
  talvera::testing::TempSettingsDir settings;
  // Nothing is stored under the key yet, so the fallback comes back unchanged.
  EXPECT_EQ(RememberedTarget("Sicherungspfad2", "/home/x"), "/home/x");
  RememberTarget("Sicherungspfad2", Path("sicherung"));
  EXPECT_EQ(RememberedTarget("Sicherungspfad2", "/home/x"), Path("sicherung"));
  EXPECT_EQ(RememberedTarget("Sicherungspfad", "/home/x"), "/home/x");  // another Mandant's key
  RememberTarget("DATEVExpPfad", Path("datev"));
  EXPECT_EQ(CurrentSettings().datevExpPfad, Path("datev"));  // what the export dialog reads

  EXPECT_GT(FreeSpace(root_.string()), 0u);
  // A directory that does not exist reports 0 free bytes.
  EXPECT_EQ(FreeSpace(Path("gibt-es-nicht")), 0u);
}

TEST_F(TargetDirectoryTest, DiskLabelBytes) {
  // Each of the six fields becomes a 16-bit little-endian value. 2026 is 0x07EA, written EA 07,
  // and 330 is 0x014A, written 4A 01, which gives the twelve expected bytes.
  DiskLabel label{2, 3, 2026, 330, 0, 7};
  std::array<unsigned char, 12> bytes = EncodeDiskLabel(label);
  const std::array<unsigned char, 12> expected = {2, 0, 3, 0, 0xEA, 0x07, 0x4A, 0x01, 0, 0, 7, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(DecodeDiskLabel(std::string(bytes.begin(), bytes.end())), label);
  // Decoding accepts exactly twelve bytes; both 11 and 13 are rejected.
  EXPECT_FALSE(DecodeDiskLabel(std::string(11, '\0')));
  EXPECT_FALSE(DecodeDiskLabel(std::string(13, '\0')));

  ASSERT_TRUE(WriteDiskLabel(root_.string(), label));
  EXPECT_EQ(fs::file_size(Path(kDiskLabelName)), 12u);
  EXPECT_EQ(ReadDiskLabel(root_.string()), label);
  EXPECT_FALSE(ReadDiskLabel(Path("leer")));
}

TEST_F(TargetDirectoryTest, RemoveOwnFilesLeavesEverythingElse) {
  WriteFile("ziel/DISK.DAT", "label");
  WriteFile("ziel/sako", "ours");
  WriteFile("ziel/brief.odt", "the user's");
  fs::create_directories(Path("ziel/bube"));  // a directory under one of our names
  WriteFile("ziel/bube/inhalt", "the user's");
  // Only plain files named in the list and lying directly in the target go. The bube directory and
  // its contents stay, the absent kred is skipped, and the name that climbs out with .. leaves
  // brief.odt alone. The call is expected to return false for this mix.
  EXPECT_FALSE(RemoveOwnFiles(Path("ziel"), {"DISK.DAT", "sako", "bube", "kred", "../ziel/brief.odt"}));
  EXPECT_FALSE(fs::exists(Path("ziel/DISK.DAT")));
  EXPECT_FALSE(fs::exists(Path("ziel/sako")));
  EXPECT_EQ(Read(Path("ziel/brief.odt")), "the user's");
  EXPECT_EQ(Read(Path("ziel/bube/inhalt")), "the user's");
}

// Three files onto small media: the first fills most of medium 1,
// the second does not fit what is left and goes whole onto medium 2, the
// third (ending in the marker byte) is split over the following media.
TEST_F(TargetDirectoryTest, BackupOverSeveralMediaIsRestoredByteForByte) {
  // leer checks that an empty file also round-trips.
  const std::map<std::string, std::string> files = {
      {"sako", Bytes(2 * kChunkSize, 1)},
      {"bube", Bytes(3000, 2)},
      {"kred", Bytes(20000, 3, kPartContinues)},
      {"leer", ""},
  };
  const std::vector<std::string> order = {"sako", "bube", "kred", "leer"};
  for (const auto& [name, bytes] : files) WriteFile("quelle/" + name, bytes);
  // Room for sako's two chunks, the twelve-byte label and the reserve, plus 1000 bytes. bube's
  // 3000 bytes cannot fit into those 1000, so it starts medium 2.
  const std::uintmax_t capacity = 2 * kChunkSize + 12 + kMediumReserve + 1000;

  std::vector<std::string> media = {Path("m1")};
  std::vector<int> asked;
  DiskLabel label{0, 3, 2026, kBackupDataVersion, 0, 7};
  // The callback receives the number of the medium wanted, records it and returns a fresh
  // directory m<number>, so media mirrors the series as it grows.
  MediumWriter writer(media[0], label, [&](int number) -> std::optional<std::string> {
    asked.push_back(number);
    media.push_back(Path("m" + std::to_string(number)));
    return media.back();
  }, SmallMedia(capacity));
  ASSERT_EQ(writer.Begin(), SeriesStatus::kDone);
  for (const std::string& name : order) ASSERT_EQ(writer.Copy(Path("quelle/" + name), name), SeriesStatus::kDone) << name;
  ASSERT_EQ(writer.Finish(), SeriesStatus::kDone);

  ASSERT_GE(media.size(), 4u);
  for (std::size_t i = 0; i < media.size(); ++i) {
    SCOPED_TRACE(media[i]);
    EXPECT_EQ(asked.size(), media.size() - 1);
    std::optional<DiskLabel> l = ReadDiskLabel(media[i]);
    ASSERT_TRUE(l);
    // Each medium carries its own disk number counting from 1, while mandant, year and firstMonth
    // come from the writer's label; the label's disk 0 is not what gets written.
    EXPECT_EQ(l->disk, static_cast<int>(i + 1));
    EXPECT_EQ(l->mandant, 3);
    EXPECT_EQ(l->year, 2026);
    EXPECT_EQ(l->firstMonth, 7);
    // Label and data together stay within what SmallMedia allowed.
    EXPECT_LE(Used(media[i]), capacity);
  }
  // Nothing of "bube" fit after "sako": no empty part is left on medium 1.
  EXPECT_FALSE(fs::exists(media[0] + "/bube"));
  EXPECT_EQ(Read(media[1] + "/bube"), files.at("bube"));
  // A continued part ends with the marker, which is no data.
  std::string firstPart = Read(media[1] + "/kred");
  ASSERT_FALSE(firstPart.empty());
  EXPECT_EQ(static_cast<unsigned char>(firstPart.back()), kPartContinues);

  fs::create_directories(Path("zurueck"));
  std::vector<int> wanted;
  // Medium n is the directory at index n-1; wanted records the order of the requests.
  MediumReader reader(media[0], [&](int number) -> std::optional<std::string> {
    wanted.push_back(number);
    return media[number - 1];
  });
  std::optional<DiskLabel> first = reader.Begin();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->disk, 1);
  EXPECT_EQ(first->year, 2026);
  for (const std::string& name : order) {
    ASSERT_EQ(reader.Restore(name, Path("zurueck/" + name)), SeriesStatus::kDone) << name;
    EXPECT_EQ(Read(Path("zurueck/" + name)), files.at(name)) << name;
  }
  std::vector<int> inOrder;
  // Medium 1 is opened from the constructor's path, so the expected requests run from 2 up to the
  // last medium.
  for (int n = 2; n <= static_cast<int>(media.size()); ++n) inOrder.push_back(n);
  EXPECT_EQ(wanted, inOrder);  // each medium asked for once, in order
}

// Cause: a part was taken as continued whenever its last byte was 0x7F, so a
// file that simply ended in that byte lost it and the restore asked for a
// medium that did not exist.
TEST_F(TargetDirectoryTest, FileEndingInTheMarkerByteIsRestoredWhole) {
  const std::string bytes = Bytes(5000, 4, kPartContinues);
  WriteFile("quelle/bube", bytes);
  // The callback always cancels and no space function is passed, so the whole file has to land on
  // medium 1.
  MediumWriter writer(Path("ziel"), DiskLabel{}, [](int) { return std::nullopt; });
  ASSERT_EQ(writer.Begin(), SeriesStatus::kDone);
  ASSERT_EQ(writer.Copy(Path("quelle/bube"), "bube"), SeriesStatus::kDone);
  ASSERT_EQ(writer.Finish(), SeriesStatus::kDone);
  EXPECT_EQ(writer.medium(), 1);

  // Any request for a further medium would mean the trailing marker byte was read as a
  // continuation, so asked must stay 0.
  int asked = 0;
  MediumReader reader(Path("ziel"), [&](int) -> std::optional<std::string> {
    ++asked;
    return std::nullopt;
  });
  ASSERT_TRUE(reader.Begin());
  ASSERT_EQ(reader.Restore("bube", Path("bube")), SeriesStatus::kDone);
  EXPECT_EQ(Read(Path("bube")), bytes);
  EXPECT_EQ(asked, 0);
}

TEST_F(TargetDirectoryTest, TheNextMediumQuestion) {
  WriteFile("quelle/bube", Bytes(3 * kChunkSize, 5));
  // Room for one chunk plus the label, the reserve and 1000 bytes, so medium 1 takes one chunk of
  // the 3 * kChunkSize file plus its continuation marker.
  const std::uintmax_t capacity = kChunkSize + 12 + kMediumReserve + 1000;

  struct Row {
    const char* name;
    std::function<std::optional<std::string>(int, int)> answer;  // (number, times asked)
    SeriesStatus expected;
  };
  const Row rows[] = {
      {"cancelled: the backup ends, the full medium keeps its part",
       [](int, int) { return std::nullopt; }, SeriesStatus::kCancelled},
      {"the full directory again: asked once more, never overwritten",
       [this](int n, int times) -> std::optional<std::string> {
         // The first answer names the already full m1 again. The writer must ask once more rather
         // than overwrite it, and then accepts m2 onward.
         if (times == 1) return Path("m1");
         return Path("m" + std::to_string(n));
       },
       SeriesStatus::kDone},
      {"a medium with no room at all: a disk error, not an endless question",
       [this, capacity](int n, int) -> std::optional<std::string> {
         // Each offered medium is first filled with capacity bytes, so SmallMedia reports 0 free.
         std::string dir = Path("m" + std::to_string(n));
         fs::create_directories(dir);
         std::ofstream(dir + "/voll", std::ios::binary) << std::string(capacity, 'x');
         return dir;
       },
       SeriesStatus::kWriteFailed},
      {"a directory that cannot be made", [](int, int) { return std::string("/proc/self/talvera"); },
       SeriesStatus::kTargetFailed},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Media left from the previous row would still hold data and change the free space SmallMedia
    // reports.
    fs::remove_all(Path("m1"));
    fs::remove_all(Path("m2"));
    fs::remove_all(Path("m3"));
    fs::remove_all(Path("m4"));
    int times = 0;
    // times counts the questions within this row and is passed to the row's answer as its second
    // argument.
    MediumWriter writer(Path("m1"), DiskLabel{}, [&](int n) { return r.answer(n, ++times); }, SmallMedia(capacity));
    ASSERT_EQ(writer.Begin(), SeriesStatus::kDone);
    EXPECT_EQ(writer.Copy(Path("quelle/bube"), "bube"), r.expected);
    EXPECT_EQ(ReadDiskLabel(Path("m1"))->disk, 1);
    std::string part = Read(Path("m1/bube"));
    // Whatever the outcome, medium 1 keeps exactly one chunk plus the one marker byte.
    ASSERT_EQ(part.size(), kChunkSize + 1);
    EXPECT_EQ(static_cast<unsigned char>(part.back()), kPartContinues);
  }
}

TEST_F(TargetDirectoryTest, RestoreAsksUntilTheRightMediumIsThere) {
  const std::string bytes = Bytes(3 * kChunkSize, 6);
  WriteFile("quelle/bube", bytes);
  // WriteFile makes the fremd directory; WriteDiskLabel then puts another backup's disk 2 label
  // there, with Mandant 9 and year 2025.
  WriteFile("fremd/DISK.DAT", "");
  ASSERT_TRUE(WriteDiskLabel(Path("fremd"), DiskLabel{2, 9, 2025, 330, 0, 1}));  // disk 2 of another backup
  std::vector<std::string> media = {Path("m1")};
  MediumWriter writer(media[0], DiskLabel{0, 3, 2026, 330, 0, 1}, [&](int n) -> std::optional<std::string> {
    media.push_back(Path("m" + std::to_string(n)));
    return media.back();
  }, SmallMedia(kChunkSize + 12 + kMediumReserve + 1000));
  ASSERT_EQ(writer.Begin(), SeriesStatus::kDone);
  ASSERT_EQ(writer.Copy(Path("quelle/bube"), "bube"), SeriesStatus::kDone);
  ASSERT_EQ(writer.Finish(), SeriesStatus::kDone);
  // The file is three chunks and each medium takes one, so exactly three media result.
  ASSERT_EQ(media.size(), 3u);

  // The user first gives medium 2 for 1, then the other backup's disk 2.
  std::vector<std::string> answers = {media[1], media[0], Path("fremd"), media[1], media[2]};
  std::vector<int> asked;
  // The reader starts at leer, which holds no label, so Begin already has to ask for medium 1.
  MediumReader reader(Path("leer"), [&](int n) -> std::optional<std::string> {
    asked.push_back(n);
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  ASSERT_TRUE(reader.Begin());
  ASSERT_EQ(reader.Restore("bube", Path("bube")), SeriesStatus::kDone);
  EXPECT_EQ(Read(Path("bube")), bytes);
  EXPECT_EQ(asked, (std::vector<int>{1, 1, 2, 2, 3}));

  // A part cut short on its medium is found out, and nothing half is left.
  fs::resize_file(media[2] + "/bube", 10);
  MediumReader again(media[0], [&](int n) -> std::optional<std::string> { return media[n - 1]; });
  ASSERT_TRUE(again.Begin());
  EXPECT_EQ(again.Restore("bube", Path("bube2")), SeriesStatus::kDamaged);
  EXPECT_FALSE(fs::exists(Path("bube2")));

  // Declining every request ends the restore with kCancelled once medium 2 is needed.
  MediumReader cancelled(media[0], [](int) { return std::nullopt; });
  ASSERT_TRUE(cancelled.Begin());
  EXPECT_EQ(cancelled.Restore("bube", Path("bube3")), SeriesStatus::kCancelled);
}

TEST_F(TargetDirectoryTest, SourceAndMissingFiles) {
  MediumWriter writer(Path("ziel"), DiskLabel{}, [](int) { return std::nullopt; });
  ASSERT_EQ(writer.Begin(), SeriesStatus::kDone);
  // A missing source fails only that Copy; Finish still completes the series.
  EXPECT_EQ(writer.Copy(Path("quelle/gibt-es-nicht"), "sako"), SeriesStatus::kSourceFailed);
  ASSERT_EQ(writer.Finish(), SeriesStatus::kDone);
  MediumReader reader(Path("ziel"), [](int) { return std::nullopt; });
  ASSERT_TRUE(reader.Begin());
  // The last medium says so: a file not on it is missing, no further medium is asked for.
  EXPECT_EQ(reader.Restore("kore", Path("kore")), SeriesStatus::kSourceFailed);

  // Begin already reports a target that cannot be created, before any file is copied.
  MediumWriter nowhere("/proc/self/talvera", DiskLabel{}, [](int) { return std::nullopt; });
  EXPECT_EQ(nowhere.Begin(), SeriesStatus::kTargetFailed);
}

}  // namespace
