// A set of output files is placed whole or not at all: when one of them or
// the step after them fails, every target holds what it held before and no
// temporary file or copy of an old file is left beside them.
#include "core/staged_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

struct PlaceCase {
  const char* name;
  bool secondBecomesDirectory;  // a directory takes the second name before the files are placed
  bool stepAfterFails;          // the step after the files (the posting lock) fails
  bool placed;
};

class StagedFilesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(StagedFilesTest, PlacesAllOrKeepsWhatWasThere) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  const std::string first = dir / "ustva.xml", second = dir / "liste.pdf";
  Put(first, "alt");
  std::string error;
  bool ok;
  {
    StagedFiles files;
    std::string a = files.Add(first, error), b = files.Add(second, error);
    ASSERT_FALSE(a.empty() || b.empty()) << error;
    ASSERT_TRUE(WriteFileBytes(a, "neu-xml"));
    ASSERT_TRUE(WriteFileBytes(b, "neu-pdf"));
    if (c.secondBecomesDirectory) fs::create_directory(second);
    ok = PlaceThen(files, [&](std::string& e) {
      if (c.stepAfterFails) e = "gesperrt";
      return !c.stepAfterFails;
    }, error);
  }
  EXPECT_EQ(ok, c.placed) << error;
  EXPECT_EQ(ok, error.empty()) << error;
  EXPECT_EQ(Read(first), c.placed ? "neu-xml" : "alt");
  if (c.placed) EXPECT_EQ(Read(second), "neu-pdf");
  EXPECT_EQ(fs::exists(second), c.placed || c.secondBecomesDirectory);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path() == first || e.path() == second) << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagedFilesTest,
    ::testing::Values(PlaceCase{"all_placed", false, false, true},
                      PlaceCase{"step_after_fails_old_files_back", false, true, false},
                      // Cause: a directory under a target's name was moved aside like an
                      // old file and the new file put in its place.
                      PlaceCase{"directory_at_a_target_is_not_moved_first_taken_back", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StagedFilesTest, RefusesADirectoryAndTheSameTargetTwice) {
  TempDir dir;
  fs::create_directory(dir / "ordner");
  StagedFiles files;
  std::string error;
  EXPECT_TRUE(files.Add(dir / "ordner", error).empty());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(files.Add(dir / "a.xml", error).empty());
  EXPECT_TRUE(files.Add(dir / "a.xml", error).empty());
}

}  // namespace
}  // namespace talvera::testing
