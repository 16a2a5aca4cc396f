// The named message numbers against the message table built into the
// program, and the code against numbers declared outside the catalogue.
#include "core/message_numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/message.h"

namespace talvera {
namespace {

// "ß" and "ss" count as one spelling, so the spelling of a text may change
// without the names having to follow.
std::string Folded(std::string text) {
  for (std::size_t at = text.find("ß"); at != std::string::npos; at = text.find("ß", at))
    text.replace(at, std::string("ß").size(), "ss");
  return text;
}

TEST(MessageNumbers, EveryNameIsInTheTableAndKeepsItsMeaning) {
  for (const msg::NamedMessage& named : msg::kNamedMessages) {
    SCOPED_TRACE(named.name);
    std::optional<std::string> text = MessageText(named.number);
    ASSERT_TRUE(text) << named.number << " is not in the message table";
    EXPECT_NE(Folded(*text).find(Folded(named.phrase)), std::string::npos)
        << named.number << " no longer says \"" << named.phrase << "\": " << *text;
  }
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A message number declared beside its use gets a name of its own there, and
// the same number soon has several names; the catalogue keeps one.
TEST(MessageNumbers, NoFileDeclaresItsOwnMessageNumbers) {
  namespace fs = std::filesystem;
  const std::regex declaration(R"(\bkMessage[A-Za-z0-9]*\s*=\s*\d|\benum\s+Message\b)");
  std::set<std::string> declaring;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(TALVERA_SOURCE_DIR)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::string rel = fs::relative(entry.path(), TALVERA_SOURCE_DIR).generic_string();
    if (rel.rfind("build", 0) == 0 || rel.rfind("tests/", 0) == 0) continue;
    ++files;
    if (std::regex_search(FileText(entry.path()), declaration)) declaring.insert(rel);
  }
  EXPECT_GT(files, 0);
  for (const std::string& rel : declaring) ADD_FAILURE() << rel << " declares message numbers";
}

}  // namespace
}  // namespace talvera
