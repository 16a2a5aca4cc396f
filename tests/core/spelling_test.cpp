// The program's texts are written in today's German spelling: "dass", not
// "daß"; "Passwort", not "Paßwort". The scan covers the text resources and
// every string in the program's sources, so an old form cannot come back
// with a new message or dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One old form: `pattern` is matched against a whole word in lower case
// (UTF-8); `example` is a word it must catch.
struct OldForm {
  const char* example;
  const char* pattern;
  const char* today;
};

// ß after a short vowel is "ss" since the reform; after a long vowel or a
// diphthong it stays (Straße, groß, Maß, weiß, Muße, Spaß).
const OldForm kOldForms[] = {
    {"daß", "^daß$", "dass"},
    {"muß", "^(ge)?muß(t|te|ten|test)?$", "muss"},
    {"läßt", "läßt", "lässt"},
    {"Paßwort", "(^|[^s])paß", "Passwort, passt"},
    {"Abschlußbuchungen", "schluß", "Abschluss, Anschluss"},
    {"erfaßt", "faß", "erfasst"},
    {"Einfluß", "fluß", "Einfluss"},
    {"Überschuß", "schuß", "Überschuss"},
    {"Prozeß", "prozeß", "Prozess"},
    {"Streß", "streß", "Stress"},
    {"Schloß", "schloß", "Schloss"},
    {"Mißbrauch", "^miß", "Missbrauch"},
    {"bißchen", "bißchen", "bisschen"},
    {"Kompromiß", "(^|[^e])iß$", "Kompromiss, gewiss"},
    {"vergißt", "(^|[^e])ißt$", "vergisst"},
    {"naß", "^(naß|haß|blaß)$", "nass"},
    {"Genuß", "(^|[^r])(kuß|nuß|genuß)", "Genuss"},
};

// Words the old forms must leave alone.
const char* const kTodaysWords[] = {"Straße", "groß", "Größe", "Maß",     "Maßnahme", "Spaß", "Fraß",
                                    "weiß",   "heißt", "ließ", "schließen", "gießt",  "Muße", "Fuß",
                                    "Gruß",   "Ruß",   "außer", "bloß",    "Stoß",    "Soße", "beißt"};

std::string Lower(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      out += static_cast<char>(std::tolower(c));
    } else if (c == 0xC3 && i + 1 < word.size()) {
      unsigned char next = static_cast<unsigned char>(word[++i]);
      // Ä Ö Ü (C3 84, 96, 9C) to ä ö ü; ß and the rest stay.
      if (next == 0x84 || next == 0x96 || next == 0x9C) next += 0x20;
      out += static_cast<char>(c);
      out += static_cast<char>(next);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The old form a word is written in, or null.
const OldForm* OldFormOf(const std::string& word) {
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> all;
    for (const OldForm& form : kOldForms) all.emplace_back(form.pattern);
    return all;
  }();
  std::string lower = Lower(word);
  for (std::size_t i = 0; i < patterns.size(); ++i)
    if (std::regex_search(lower, patterns[i])) return &kOldForms[i];
  return nullptr;
}

// Plurals with an apostrophe ("OP's") are old too.
const std::regex kApostrophePlural("\\b[A-Z]{2,}'s\\b");

bool IsLetter(unsigned char c) { return std::isalpha(c) || c >= 0x80; }

// Every finding in `text` as "where: word (today: ...)".
void Scan(const std::string& text, const std::string& where, std::vector<std::string>& found) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsLetter(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && IsLetter(static_cast<unsigned char>(text[i]))) ++i;
    std::string word = text.substr(start, i - start);
    if (const OldForm* form = OldFormOf(word)) found.push_back(where + ": " + word + " (heute: " + form->today + ")");
  }
  for (std::sregex_iterator m(text.begin(), text.end(), kApostrophePlural), end; m != end; ++m)
    found.push_back(where + ": " + m->str() + " (heute ohne Apostroph)");
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The string literals of a C++ source with the line each starts on;
// comments and character literals are skipped.
std::vector<std::pair<int, std::string>> StringLiterals(const std::string& source) {
  std::vector<std::pair<int, std::string>> literals;
  int line = 1;
  std::size_t i = 0, n = source.size();
  auto skipTo = [&](std::size_t end) {
    for (; i < end && i < n; ++i)
      if (source[i] == '\n') ++line;
  };
  while (i < n) {
    char c = source[i];
    if (source.compare(i, 2, "//") == 0) {
      std::size_t end = source.find('\n', i);
      skipTo(end == std::string::npos ? n : end);
    } else if (source.compare(i, 2, "/*") == 0) {
      std::size_t end = source.find("*/", i + 2);
      skipTo(end == std::string::npos ? n : end + 2);
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && source[j] != c && source[j] != '\n') j += source[j] == '\\' ? 2 : 1;
      if (c == '"') literals.emplace_back(line, source.substr(i + 1, j - i - 1));
      skipTo(j + 1);
    } else {
      skipTo(i + 1);
    }
  }
  return literals;
}

TEST(Spelling, OldFormsAreCaughtAndTodaysWordsAreNot) {
  for (const OldForm& form : kOldForms) {
    const OldForm* caught = OldFormOf(form.example);
    EXPECT_EQ(caught, &form) << form.example;
  }
  for (const char* word : kTodaysWords) EXPECT_EQ(OldFormOf(word), nullptr) << word;
  std::vector<std::string> found;
  Scan("die OP's und die OPs", "Probe", found);
  EXPECT_EQ(found, std::vector<std::string>{"Probe: OP's (heute ohne Apostroph)"});
}

TEST(Spelling, TheProgramsTextsUseTodaysSpelling) {
  const fs::path root = TALVERA_SOURCE_DIR;
  std::vector<std::string> found;
  int scanned = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "resources")) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".txt" && ext != ".html")) continue;
    Scan(ReadAll(entry.path()), fs::relative(entry.path(), root).string(), found);
    ++scanned;
  }
  for (const char* dir : {"accounts", "core", "interchange", "posting", "recman", "reports", "shell", "tax",
                          "tools", "users", "widgets"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / dir)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::string where = fs::relative(entry.path(), root).string();
      for (const auto& [line, text] : StringLiterals(ReadAll(entry.path())))
        Scan(text, where + ":" + std::to_string(line), found);
      ++scanned;
    }
  }
  ASSERT_GT(scanned, 0) << "no texts under " << root;
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "old spellings:" << list;
}

}  // namespace
