// A library loaded at its first use: what a caller gets when the library or
// one of its names is there, and when it is not.
#include "loader/on_demand_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

talvera::OnDemandLibrary& Missing() {
  static talvera::OnDemandLibrary library("libtalvera-gibt-es-nicht.so.0");
  return library;
}

talvera::OnDemandLibrary& Zlib() {
  static talvera::OnDemandLibrary library("libz.so.1");
  return library;
}

}  // namespace

// A function of a library that is not there: only its fallback is ever seen.
extern "C" int talvera_loader_test_missing(int value);
TALVERA_FORWARD(Missing(), int, talvera_loader_test_missing, (int value), (value), -7)

TEST(OnDemandLibrary, PresentLibraryGivesItsOwnFunctions) {
  EXPECT_TRUE(Zlib().Available());
  EXPECT_EQ(Zlib().Problem(), "");
  auto version = reinterpret_cast<const char* (*)()>(Zlib().Symbol("zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), zlibVersion());  // the same library the test links
  EXPECT_EQ(Zlib().Symbol("talvera_gibt_es_nicht"), nullptr);
  EXPECT_TRUE(Zlib().Available()) << "a missing name leaves the library usable";
}

TEST(OnDemandLibrary, MissingLibraryIsAFailureWithItsNameNeverACrash) {
  EXPECT_FALSE(Missing().Available());
  EXPECT_EQ(Missing().Symbol("irgendwas"), nullptr);
  std::string problem = Missing().Problem();
  EXPECT_NE(problem.find("Die Bibliothek libtalvera-gibt-es-nicht.so.0 kann nicht geladen werden"),
            std::string::npos)
      << problem;
  EXPECT_EQ(talvera_loader_test_missing(3), -7);
}
