// The inputs the fuzzers of the import readers kept (crashes found, and
// lines at the limits of the fields), read again on every test run under
// the fuzz target's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/datimp_lines_fuzz.cpp"

namespace talvera::testing {
namespace {

TEST(FuzzRegressionTest, KeptInputsOfTheLineFormatsPass) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TALVERA_FUZZ_REGRESSIONS "/datimp_lines")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 0);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace talvera::testing
