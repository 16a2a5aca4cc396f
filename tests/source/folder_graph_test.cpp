// The source folders form a graph without cycles: a folder that includes a
// header of another depends on it, and no folder may depend on itself
// through others. A cycle makes the libraries' order a matter of luck and
// a folder impossible to understand without the ones above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// For each folder, the folders it includes from, with the first file that does.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

// Folders holding program code (a CMakeLists.txt of their own); tests,
// benchmarks and tools sit above everything and are left out.
FolderGraph ReadFolderGraph(const fs::path& root) {
  static const std::set<std::string> kAbove = {"tests", "bench", "tools", "build"};
  static const std::regex kInclude(R"(^\s*#\s*include\s+"([a-z_]+)/)");
  FolderGraph graph;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt") &&
        !kAbove.count(entry.path().filename().string()))
      graph[entry.path().filename().string()];
  for (auto& [folder, uses] : graph) {
    for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
      std::string ext = file.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(file.path());
      std::smatch m;
      for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, kInclude)) continue;
        std::string other = m[1];
        if (other != folder && graph.count(other) && !uses.count(other))
          uses[other] = fs::relative(file.path(), root).string();
      }
    }
  }
  return graph;
}

// Every cycle once, as "a -> b (file), b -> a (file)".
std::vector<std::string> Cycles(const FolderGraph& graph) {
  std::vector<std::string> found;
  std::set<std::set<std::string>> seen;
  std::vector<std::string> path;
  auto walk = [&](auto& self, const std::string& node) -> void {
    for (const auto& [next, file] : graph.at(node)) {
      auto at = std::find(path.begin(), path.end(), next);
      if (at != path.end()) {
        std::vector<std::string> cycle(at, path.end());
        if (!seen.insert({cycle.begin(), cycle.end()}).second) continue;
        cycle.push_back(next);
        std::string text;
        for (std::size_t i = 0; i + 1 < cycle.size(); ++i)
          text += (i ? ", " : "") + cycle[i] + " -> " + cycle[i + 1] + " (" + graph.at(cycle[i]).at(cycle[i + 1]) + ")";
        found.push_back(text);
      } else {
        path.push_back(next);
        self(self, next);
        path.pop_back();
      }
    }
  };
  for (const auto& [start, uses] : graph) {
    path = {start};
    walk(walk, start);
  }
  return found;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(FolderGraph, TheSourceFoldersHaveNoCycle) {
  FolderGraph graph = ReadFolderGraph(TALVERA_SOURCE_DIR);
  ASSERT_TRUE(graph.count("core") && graph.count("reports") && graph.count("posting"));
  std::vector<std::string> cycles = Cycles(graph);
  for (const std::string& cycle : cycles) ADD_FAILURE() << "Zyklus: " << cycle;
}

// The check itself: a small tree with a cycle of three folders, a folder
// that only includes itself, and tests that include everything.
TEST(FolderGraph, ACycleIsFoundWithTheFilesThatCloseIt) {
  talvera::testing::TempDir dir;
  fs::path root = dir.path();
  for (const char* folder : {"core", "posting", "reports", "tax", "tests"}) Write(root / folder / "CMakeLists.txt", "");
  Write(root / "core/a.h", "#include \"core/b.h\"\n");
  Write(root / "tax/rates.h", "#include \"core/a.h\"\n#include \"reports/list.h\"\n");
  Write(root / "reports/list.cpp", "  #  include \"posting/journal.h\"\n");
  Write(root / "posting/journal.cpp", "#include \"tax/rates.h\"\n");
  Write(root / "tests/all.cpp", "#include \"posting/journal.h\"\n#include \"tax/rates.h\"\n");
  std::vector<std::string> cycles = Cycles(ReadFolderGraph(root));
  ASSERT_EQ(cycles.size(), 1u);
  EXPECT_EQ(cycles[0],
            "posting -> tax (posting/journal.cpp), tax -> reports (tax/rates.h), "
            "reports -> posting (reports/list.cpp)");

  Write(root / "posting/journal.cpp", "#include \"core/a.h\"\n");
  EXPECT_TRUE(Cycles(ReadFolderGraph(root)).empty());
}

}  // namespace
