/*
 * Checks the in-place character-buffer helpers, the path and disk-space helpers and the readable
 * size text, each against fixed inputs and expected results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/readable_size.h"
#include "core/text_helpers.h"
#include "support/temp_dir.h"

using namespace talvera;

namespace {

// Copies the input into a writable 32-byte buffer so in-place helpers can run on literals; inputs
// must stay below 32 characters.
template <typename Fn>
std::string Apply(Fn fn, const char* input) {
  char buf[32];
  std::strcpy(buf, input);
  fn(buf);
  return buf;
}

TEST(TextHelpers, PaddingAndTrimming) {
  EXPECT_EQ(Apply([](char* t) { PadLeft(t, 7); }, "1400"), "   1400");
  EXPECT_EQ(Apply([](char* t) { PadLeft(t, 7); }, "12345678"), "12345678");
  EXPECT_EQ(Apply([](char* t) { PadLeftZero(t, 4); }, "7"), "0007");
  EXPECT_EQ(Apply(TrimLeft, "  ab "), "ab ");
  EXPECT_EQ(Apply(TrimLeftTabs, " \t ab"), "ab");
  EXPECT_EQ(Apply(TrimRight, " ab  "), " ab");
  // Leading spaces are halved, keeping the larger half: four become two, and three also become
  // two.
  EXPECT_EQ(Apply(HalfTrimLeft, "    ab"), "  ab");
  EXPECT_EQ(Apply(HalfTrimLeft, "   ab"), "  ab");
  EXPECT_EQ(Apply(CutAtTab, "1400\tKasse"), "1400");
  EXPECT_EQ(Apply(CutAtTab, "ohne"), "ohne");
}

TEST(TextHelpers, DigitsOnly) {
  EXPECT_TRUE(IsDigitsOnly("   1400"));
  EXPECT_TRUE(IsDigitsOnly("   "));
  EXPECT_FALSE(IsDigitsOnly(" 14 00"));
  EXPECT_FALSE(IsDigitsOnly("14a"));
}

TEST(TextHelpers, CopyLimited) {
  char dst[8];
  // The limit counts the terminator, so 5 leaves four characters.
  CopyLimited(dst, "Kassenbuch", 5);
  EXPECT_STREQ(dst, "Kass");
  CopyLimited(dst, "ab", 5);
  EXPECT_STREQ(dst, "ab");
}

TEST(TextHelpers, Paths) {
  std::string p = "/data";
  EnsureTrailingBackslash(p);
  EXPECT_EQ(p, "/data/");
  EnsureTrailingBackslash(p);
  EXPECT_EQ(p, "/data/");

  talvera::testing::TempDir dir;
  EXPECT_TRUE(MakeDirectories(dir / "a/b/c"));
  EXPECT_TRUE(MakeDirectories(dir / "a/b/c"));  // already there
  EXPECT_GT(FreeDiskKilobytes(dir.path()), 0);
  // A directory that does not exist reports a fixed 10000.
  EXPECT_EQ(FreeDiskKilobytes(dir / "missing/dir"), 10000);
}

// The start screen showed the raw count ("20603712K").
TEST(TextHelpers, ReadableKilobytes) {
  // 20603712 / 1048576 is about 19.649, shown as 19,6 GB. 1048575 KB is 1023.999 MB, which rounds
  // to 1024,0 MB and so moves up to 1,0 GB.
  struct Row {
    const char* name;
    long long kilobytes;
    const char* shown;
  } rows[] = {
      {"the start screen's figure", 20603712, "19,6 GB"},
      {"below a megabyte in KB", 1023, "1023 KB"},
      {"one decimal from MB on", 1536, "1,5 MB"},
      {"rounded, not cut", 1024 * 1024 - 1, "1,0 GB"},
      {"terabytes", 3LL * 1024 * 1024 * 1024, "3,0 TB"},
      {"nothing to tell", 0, ""},
      {"an unreadable count", -1, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ReadableKilobytes(row.kilobytes), row.shown) << row.name;
}

}  // namespace
