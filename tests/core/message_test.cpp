/*
 * Tests the message box layer that works from a table of numbered texts. MessageStyle and
 * ArgumentMessageStyle pick a box style per number. While a MessageRecorder lives, shown requests,
 * focused controls and queued answers go through it. A MessageHold collects messages without
 * showing them, and ShowHeldMessages replays them. The last tests scan the source tree and the
 * table itself: every number used must exist, status texts must be German, underlines must fit
 * their heads, and no text may have two placeholders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/message_hold.h"
#include "core/message_recorder.h"

using namespace talvera;

namespace {

TEST(Message, StyleRule) {
  const std::pair<int, BoxStyle> cases[] = {
      {16, BoxStyle::kQuestionYesNo},      {21, BoxStyle::kQuestionYesNoCancel},
      {63, BoxStyle::kExclamationOkCancel}, {129, BoxStyle::kInfoOkCancel},
      {22, BoxStyle::kInfoOk},             {85, BoxStyle::kInfoOk},
      {3, BoxStyle::kExclamationOk},       {402, BoxStyle::kQuestionYesNo},
      {401, BoxStyle::kExclamationOk},     {516, BoxStyle::kInfoOk},
      {650, BoxStyle::kInfoOkCancel},      {745, BoxStyle::kExclamationOk},
      {801, BoxStyle::kExclamationOkCancel}, {950, BoxStyle::kQuestionYesNo},
      {980, BoxStyle::kQuestionYesNoCancel}, {3180, BoxStyle::kExclamationOk},
      {513, BoxStyle::kStopOk},  // the program cannot start: an error, not a notice
  };
  // Plain and argument messages have separate style rules, so 201 as an argument message is
  // checked through ArgumentMessageStyle.
  for (const auto& [n, style] : cases) EXPECT_EQ(MessageStyle(n), style) << n;
  EXPECT_EQ(ArgumentMessageStyle(201), BoxStyle::kSystemModalOk);
  EXPECT_EQ(ArgumentMessageStyle(206), BoxStyle::kInfoOkCancel);
  EXPECT_EQ(ArgumentMessageStyle(212), BoxStyle::kExclamationOk);
}

TEST(Message, AnswersAndRawResult) {
  MessageRecorder recorder;
  recorder.answers = {kIdNo};
  // A No answer makes ShowMessage return false, and LastMessageResult keeps the raw button id.
  // This is how a caller tells No apart from Cancel in message 21.
  EXPECT_FALSE(ShowMessage(16));
  EXPECT_EQ(LastMessageResult(), kIdNo);
  recorder.answers = {kIdCancel};
  EXPECT_FALSE(ShowMessage(21));
  EXPECT_EQ(LastMessageResult(), kIdCancel);
  // No answer is queued for the info box 85, and it returns true; it is the third request
  // recorded.
  EXPECT_TRUE(ShowMessage(85));
  ASSERT_EQ(recorder.shown.size(), 3u);
  EXPECT_EQ(recorder.shown[2].title, "TALVERA");
  EXPECT_EQ(recorder.shown[2].text, "Das Datum muss innerhalb der bebuchbaren Geschäftsjahre liegen.");
}

TEST(Message, FocusArgumentAndSuffix) {
  MessageRecorder recorder;
  // The second argument is a control id; the recorder logs it as focused.
  EXPECT_TRUE(ShowMessage(22, 1005));
  EXPECT_EQ(recorder.focused, std::vector<int>{1005});

  // The pending suffix is appended to the next message only, as the second ShowMessage(3) shows.
  SetPendingSuffix(" (80)");
  ShowMessage(3);
  EXPECT_EQ(recorder.shown.back().text, "Sie dürfen in das markierte Feld nur Ziffern eingeben. (80)");
  ShowMessage(3);  // the suffix is used once
  EXPECT_EQ(recorder.shown.back().text, "Sie dürfen in das markierte Feld nur Ziffern eingeben.");
}

// Held messages are shown later exactly as they would have been shown at
// once: number, argument, suffix, focus and text boxes alike.
TEST(Message, HeldMessagesShowLaterAsTheyWouldHaveAtOnce) {
  // Four requests: a message with a string argument, a message with a suffix and a focus, an
  // argument message and a free text box.
  auto showAll = [] {
    ShowMessage(799, 0, std::string_view("   4711"));
    SetPendingSuffix(" (80)");
    ShowMessage(3, 1005);
    ShowArgumentMessage(201, 0, "2026");
    ShowTextBox("Sonstiger Fehler", "180", BoxStyle::kExclamationOk);
  };
  MessageRecorder direct;
  showAll();
  std::vector<MessageRequest> atOnce = direct.shown;
  std::vector<int> focusedAtOnce = direct.focused;
  // The recorder stays alive but is emptied, so anything shown during the hold would appear in it.
  direct.Clear();

  std::vector<HeldMessage> held;
  {
    // The hold lives in its own scope so it ends before the replay; Take hands over what it
    // collected.
    MessageHold hold;
    showAll();
    held = hold.Take();
  }
  EXPECT_TRUE(direct.shown.empty()) << "nothing is shown while held";
  // The suffix is not an entry of its own: four calls give four held messages, and the argument
  // keeps its leading blanks.
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(held[0].number, 799);
  EXPECT_EQ(held[0].argument, "   4711");
  ShowHeldMessages(held);
  ASSERT_EQ(direct.shown.size(), atOnce.size());
  for (std::size_t i = 0; i < atOnce.size(); ++i) {
    EXPECT_EQ(direct.shown[i].number, atOnce[i].number) << i;
    EXPECT_EQ(direct.shown[i].text, atOnce[i].text) << i;
    EXPECT_EQ(direct.shown[i].title, atOnce[i].title) << i;
    EXPECT_EQ(direct.shown[i].style, atOnce[i].style) << i;
  }
  EXPECT_EQ(direct.focused, focusedAtOnce);
}

// Under a hold a question is answered No without being shown. Each message goes only to the
// innermost hold: the inner one takes message 3, and the outer one gets 16 and 22.
TEST(Message, AHoldAsksNoQuestionAndTheInnermostHoldTakes) {
  MessageRecorder recorder;
  MessageHold outer;
  EXPECT_FALSE(ShowMessage(16)) << "a question under a hold is declined";
  EXPECT_EQ(LastMessageResult(), kIdNo);
  EXPECT_TRUE(ShowMessage(22));
  {
    MessageHold inner;
    ShowMessage(3);
    EXPECT_EQ(inner.Take().size(), 1u);
  }
  EXPECT_EQ(outer.Take().size(), 2u);
  EXPECT_TRUE(recorder.shown.empty());
}

// A missing number shows a fallback naming the number in a system modal box. A missing argument
// message shows a fixed text titled "Systemfehler".
TEST(Message, MissingTextsFallBack) {
  MessageRecorder recorder;
  EXPECT_TRUE(ShowMessage(2998));
  EXPECT_EQ(recorder.shown.back().text, "Die Meldung Nr. 2998 kann nicht geladen werden!");
  EXPECT_EQ(recorder.shown.back().style, BoxStyle::kSystemModalOk);
  ShowArgumentMessage(2997, 0, "x");
  EXPECT_EQ(recorder.shown.back().text, "Meldung kann nicht geladen werden");
  EXPECT_EQ(recorder.shown.back().title, "Systemfehler");
}

// Every message number the code shows must be in the table.
TEST(Message, EveryNumberUsedInTheCodeExists) {
  namespace fs = std::filesystem;
  // Only calls whose first argument is a decimal literal match; group 2 holds those digits.
  const std::regex call(R"((ShowMessage|ShowArgumentMessage)\(\s*(\d+))");
  std::set<int> missing;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(TALVERA_SOURCE_DIR)) {
    std::string path = entry.path().string();
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::string rel = fs::relative(entry.path(), TALVERA_SOURCE_DIR).string();
    // Tests, build output and benchmarks are skipped.
    if (rel.rfind("tests/", 0) == 0 || rel.rfind("build", 0) == 0 || rel.rfind("bench/", 0) == 0)
      continue;
    ++files;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it) {
      int n = std::stoi((*it)[2]);
      if (!MessageText(n)) missing.insert(n);
    }
  }
  EXPECT_GT(files, 0);
  // std::set is ordered, so the smallest missing number is reported.
  EXPECT_TRUE(missing.empty()) << "first missing: " << (missing.empty() ? 0 : *missing.begin());
}

// Cause: status texts told the user to restart Windows, and many were the
// record manager's English descriptions.
TEST(Message, RecordManagerStatusesAreGermanAndSayWhatToDo) {
  // Whole English words, in any case, count as untranslated text in the status range 3101 to 3299;
  // numbers without a text are skipped.
  const std::regex english(R"(\b(error|file|invalid|not|too|table|full|key|record|cannot)\b)",
                           std::regex::icase);
  int texts = 0;
  for (int n = 3101; n <= 3299; ++n) {
    std::optional<std::string> text = MessageText(n);
    if (!text) continue;
    ++texts;
    EXPECT_EQ(text->find("Windows"), std::string::npos) << n;
    EXPECT_FALSE(std::regex_search(*text, english)) << n << ": " << *text;
  }
  EXPECT_GT(texts, 0);
  // These four must address the user with "Sie ". The dereference assumes they are in the table.
  for (int n : {3102, 3112, 3130, 3136})
    EXPECT_NE(MessageText(n)->find("Sie "), std::string::npos) << n << " says what to do";
}

// Splits a text at tabs. An empty or missing text yields no columns, which the size check below
// rejects.
std::vector<std::string> Columns(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string field; std::getline(s, field, '\t');) out.push_back(field);
  return out;
}

// A head line and the line under it are printed one above the other.
TEST(Message, UnderlinesMatchTheirHeads) {
  for (auto [head, line] : {std::pair{1402, 1403}, std::pair{3501, 3502}}) {
    SCOPED_TRACE(head);
    std::vector<std::string> heads = Columns(MessageText(head).value_or(""));
    std::vector<std::string> lines = Columns(MessageText(line).value_or(""));
    ASSERT_EQ(heads.size(), lines.size());
    ASSERT_GT(heads.size(), 1u);
    for (std::size_t i = 0; i < heads.size(); ++i) {
      // Characters, not bytes: "ö" is one.
      std::size_t chars = std::count_if(heads[i].begin(), heads[i].end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_EQ(chars, lines[i].size()) << heads[i];
      EXPECT_EQ(lines[i].find_first_not_of('='), std::string::npos) << lines[i];
    }
  }
  // Message 1824 is checked for exactly 13 tab-separated columns.
  EXPECT_EQ(Columns(*MessageText(1824)).size(), 13u);  // the serial letter's fields
}

// The caller fills one argument; a second placeholder would print garbage.
TEST(Message, NoTextHasTwoPlaceholders) {
  // Counts %s, %i and %d in every text the table lists, through the array and count returned by
  // MessageNumbers.
  const std::regex placeholder("%[sid]");
  int count = 0;
  const int* numbers = MessageNumbers(&count);
  for (int i = 0; i < count; ++i) {
    std::string text = *MessageText(numbers[i]);
    auto found = std::distance(std::sregex_iterator(text.begin(), text.end(), placeholder), std::sregex_iterator());
    EXPECT_LE(found, 1) << numbers[i] << ": " << text;
  }
}

}  // namespace
