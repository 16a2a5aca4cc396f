// Files written safely: a write killed at any step leaves either the old
// file or the new one whole under the final name, and only files the
// program recognises as its own are replaced or deleted.
#include "core/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

// The rule cases below show what this marker does: under OwnFileRule::Marked(kMarker), a file
// starting with these bytes is replaced, while a file without them, or one shorter than the
// marker, is kept.
const std::string kMarker = "TALVERA-EXPORT\r\n";

// Large enough to take several writes.
std::string NewContent() {
  // The new content starts with the marker, so the next Marked write treats the file that the
  // killed child left as the program's own.
  std::string text = kMarker;
  // Lines are added until the size reaches 1 << 20 (1048576) bytes, so the text ends just past
  // that size.
  for (int i = 0; text.size() < (1 << 20); ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  return text;
}

// This is set only inside the forked child, just before the observer is installed, so the parent's
// copy is never used.
SafeWriteStep g_killAt;
void KillAt(SafeWriteStep step) {
  // SIGKILL cannot be caught, so no destructor or cleanup runs and the disk stays exactly as it
  // was at that step.
  if (step == g_killAt) ::kill(::getpid(), SIGKILL);
}

struct KillCase {
  const char* name;
  SafeWriteStep step;
  // When set, the child kills itself between its two Write calls, before Commit is reached.
  bool midWrite;      // killed after the first half of the bytes instead
  // This tells whether the target must hold the new content after the kill, instead of the old
  // content.
  bool newExpected;   // the new file is in place
};

class SafeFileKillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(SafeFileKillTest, KilledWriteLeavesOneWholeFile) {
  const KillCase& c = GetParam();
  TempDir dir;
  std::string target = dir / "export.txt";
  std::string old = kMarker + "alter Inhalt\r\n";
  Put(target, old);
  std::string content = NewContent();
  // The write runs in a child process so it can die at the chosen step while the parent lives on
  // to inspect the file.
  pid_t pid = ::fork();
  if (pid == 0) {
    g_killAt = c.step;
    SetSafeWriteObserver(KillAt);
    SafeFileWriter w(target, OwnFileRule::Marked(kMarker));
    // Exit code 2 means Open or the first Write failed. Exit code 3 at the end means no kill
    // happened. Both make the WIFSIGNALED check fail and show the code.
    if (!w.Open() || !w.Write(std::string_view(content).substr(0, content.size() / 2))) _exit(2);
    if (c.midWrite) ::kill(::getpid(), SIGKILL);
    w.Write(std::string_view(content).substr(content.size() / 2));
    w.Commit();
    _exit(3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  // Only the case killed after the rename expects the new content. The cases killed while writing,
  // after writing, or after syncing expect the old content.
  EXPECT_EQ(Read(target), c.newExpected ? content : old);

  // The next write of the same file clears what the killed one left.
  ASSERT_TRUE(WriteFileSafely(target, kMarker + "dritter\r\n", OwnFileRule::Marked(kMarker)));
  EXPECT_EQ(Read(target), kMarker + "dritter\r\n");
  EXPECT_FALSE(fs::exists(SafeFileWriter::TemporaryPathOf(target)));
  // Exactly one entry is left in the directory, so whatever the killed child left behind is gone
  // after this write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SafeFileKillTest,
    ::testing::Values(KillCase{"in_the_middle_of_writing", SafeWriteStep::kWritten, true, false},
                      KillCase{"written_not_synced", SafeWriteStep::kWritten, false, false},
                      KillCase{"synced_not_renamed", SafeWriteStep::kSynced, false, false},
                      KillCase{"renamed_directory_not_synced", SafeWriteStep::kRenamed, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What is at the target's name before the write, and whether it may go.
enum class Before { kNothing, kMarked, kUnmarked, kShort, kDirectory, kLinkToMarked };

struct RuleCase {
  const char* name;
  Before before;
  OwnFileRule rule;
  SafeWriteError error;  // kNone: written
};

class SafeFileRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SafeFileRuleTest, ReplacesOnlyOwnFiles) {
  const RuleCase& c = GetParam();
  TempDir dir;
  std::string target = dir / "datei.txt", elsewhere = dir / "fremd.txt";
  switch (c.before) {
    case Before::kNothing: break;
    case Before::kMarked: Put(target, kMarker + "alt"); break;
    case Before::kUnmarked: Put(target, "Brief an das Finanzamt"); break;
    // The file holds the first 5 bytes of the marker, so its start matches the marker but the file
    // is too short to contain all of it.
    case Before::kShort: Put(target, kMarker.substr(0, 5)); break;
    case Before::kDirectory:
      fs::create_directory(target);
      Put(target + "/inhalt", "bleibt");
      break;
    // Even though the linked file holds the marker, the symbolic link is refused as kNotAFile, and
    // the linked file is left unchanged.
    case Before::kLinkToMarked:
      Put(elsewhere, kMarker + "fremd");
      fs::create_symlink(elsewhere, target);
      break;
  }
  SafeWriteError error = SafeWriteError::kNone;
  bool written = WriteFileSafely(target, kMarker + "neu", c.rule, &error);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(written, c.error == SafeWriteError::kNone);
  if (written) {
    EXPECT_EQ(Read(target), kMarker + "neu");
  } else if (c.before == Before::kUnmarked) {
    EXPECT_EQ(Read(target), "Brief an das Finanzamt");
  } else if (c.before == Before::kDirectory) {
    EXPECT_EQ(Read(target + "/inhalt"), "bleibt");
  } else if (c.before == Before::kLinkToMarked) {
    EXPECT_EQ(Read(elsewhere), kMarker + "fremd");
  }
  // Whether the write succeeded or was refused, no temporary file may remain.
  EXPECT_FALSE(fs::exists(SafeFileWriter::TemporaryPathOf(target)));
}

// NewOnly refuses any existing file, even a marked one. Ours() accepts an unmarked file but still
// refuses a directory.
INSTANTIATE_TEST_SUITE_P(
    Rules, SafeFileRuleTest,
    ::testing::Values(
        RuleCase{"new_file", Before::kNothing, OwnFileRule::NewOnly(), SafeWriteError::kNone},
        RuleCase{"new_only_keeps_a_file", Before::kMarked, OwnFileRule::NewOnly(), SafeWriteError::kNotOurs},
        RuleCase{"marked_file_replaced", Before::kMarked, OwnFileRule::Marked(kMarker), SafeWriteError::kNone},
        RuleCase{"unmarked_file_kept", Before::kUnmarked, OwnFileRule::Marked(kMarker), SafeWriteError::kNotOurs},
        RuleCase{"file_shorter_than_marker_kept", Before::kShort, OwnFileRule::Marked(kMarker),
                 SafeWriteError::kNotOurs},
        RuleCase{"confirmed_file_replaced", Before::kUnmarked, OwnFileRule::Ours(), SafeWriteError::kNone},
        RuleCase{"directory_kept", Before::kDirectory, OwnFileRule::Ours(), SafeWriteError::kNotAFile},
        RuleCase{"link_kept", Before::kLinkToMarked, OwnFileRule::Marked(kMarker), SafeWriteError::kNotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

// The file appears after Open, so only the check made at Commit can catch it. Under NewOnly, the
// other writer's file stays in place.
TEST(SafeFileTest, FileArrivingDuringTheWriteIsKept) {
  TempDir dir;
  std::string target = dir / "neu.txt";
  SafeFileWriter w(target, OwnFileRule::NewOnly());
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Write("unser"));
  Put(target, "von jemand anderem");
  EXPECT_FALSE(w.Commit());
  EXPECT_EQ(w.error(), SafeWriteError::kNotOurs);
  EXPECT_EQ(Read(target), "von jemand anderem");
}

// The replacement gets the old file's owner-only read and write permissions, not the default ones.
TEST(SafeFileTest, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  std::string target = dir / "geheim.txt";
  Put(target, kMarker);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileSafely(target, kMarker + "neu", OwnFileRule::Marked(kMarker)));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SafeFileTest, FileOfAnotherWriterIsPlacedOrRemoved) {
  TempDir dir;
  std::string target = dir / "bericht.pdf", temporary = SafeFileWriter::TemporaryPathOf(target);
  Put(temporary, "%PDF neu");
  ASSERT_TRUE(PlaceWrittenFile(temporary, target, OwnFileRule::NewOnly()));
  EXPECT_EQ(Read(target), "%PDF neu");
  // Now the name is taken: refused, the target kept, the temporary file gone.
  Put(temporary, "%PDF noch einmal");
  SafeWriteError error = SafeWriteError::kNone;
  EXPECT_FALSE(PlaceWrittenFile(temporary, target, OwnFileRule::NewOnly(), &error));
  EXPECT_EQ(error, SafeWriteError::kNotOurs);
  EXPECT_EQ(Read(target), "%PDF neu");
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(SafeFileTest, MissingDirectoryIsReportedNotCreated) {
  TempDir dir;
  SafeWriteError error = SafeWriteError::kNone;
  EXPECT_FALSE(WriteFileSafely(dir / "fehlt/datei.txt", "x", OwnFileRule::NewOnly(), &error));
  EXPECT_EQ(error, SafeWriteError::kCannotCreate);
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
}

TEST(SafeFileTest, RemovesOnlyOwnPlainFiles) {
  TempDir dir;
  Put(dir / "unser.txt", kMarker + "x");
  Put(dir / "fremd.txt", "x");
  fs::create_directory(dir / "ordner");
  Put(dir / "ordner/inhalt", kMarker);
  OwnFileRule rule = OwnFileRule::Marked(kMarker);
  EXPECT_TRUE(RemoveOwnFile(dir / "unser.txt", rule));
  EXPECT_FALSE(fs::exists(dir / "unser.txt"));
  EXPECT_FALSE(RemoveOwnFile(dir / "fremd.txt", rule));
  // A directory is refused even under Ours(), and its contents stay.
  EXPECT_FALSE(RemoveOwnFile(dir / "ordner", OwnFileRule::Ours()));
  EXPECT_TRUE(fs::exists(dir / "ordner/inhalt"));
  // A name that does not exist counts as removed, so the call returns true.
  EXPECT_TRUE(RemoveOwnFile(dir / "nie-da.txt", rule));
}

TEST(SafeFileTest, RenameWithoutReplacingKeepsATakenName) {
  TempDir dir;
  Put(dir / "a.txt", "a");
  Put(dir / "a.TMP", "frueherer Import");
  // The rename fails because the destination name is taken. Both files keep their contents.
  EXPECT_FALSE(RenameWithoutReplacing(dir / "a.txt", dir / "a.TMP"));
  EXPECT_EQ(Read(dir / "a.TMP"), "frueherer Import");
  EXPECT_EQ(Read(dir / "a.txt"), "a");
  EXPECT_TRUE(RenameWithoutReplacing(dir / "a.txt", dir / "a.1.TMP"));
  EXPECT_EQ(Read(dir / "a.1.TMP"), "a");
}

}  // namespace
}  // namespace talvera::testing
