// The inputs the fuzzer of the statement readers kept, read again on every
// test run under the fuzz target's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/bank_statement_fuzz.cpp"

namespace talvera::bankstatements {
namespace {

TEST(StatementFuzzRegression, KeptInputsPass) {
  for (const auto& entry : std::filesystem::directory_iterator(TALVERA_FUZZ_REGRESSIONS "/bank_statement")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 0);
  }
}

}  // namespace
}  // namespace talvera::bankstatements
