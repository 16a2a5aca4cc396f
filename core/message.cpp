/*
 * Turns message numbers into texts from a built-in table, picks a box style for each number, and
 * shows the result through the installed presenter, or on stderr when none is installed. While a
 * MessageHold lives, Show and ShowTextBox record the request instead of showing it. A question
 * asked under a hold counts as declined. ShowHeldMessage later replays a recorded request through
 * the same public entry points. All calls share file-level state: the presenter, the chain of
 * holds, a one-shot suffix and the last result. The table is parsed lazily, once, on the first
 * lookup.
 */
#include "core/message.h"
#include "core/message_hold.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace talvera {

// The message table as built into the program (generated from resources/messages.txt).
extern const char kMessageTableSource[];

// Adds a message to the innermost hold (there must be one).
void HoldMessage(HeldMessage message);

namespace {

// Stays null until InstallMessagePresenter is called; while it is null, Present prints to stderr
// and FocusControl does nothing.
MessagePresenter* g_presenter = nullptr;
// The innermost hold. Each hold remembers the one it replaced and puts it back when destroyed, so
// holds must end in the reverse order of their creation.
MessageHold* g_hold = nullptr;
// Consumed by the next message that is presented or held and then cleared, so a suffix attaches to
// exactly one message.
std::string g_pendingSuffix;
// The answer to the most recent presented or held message, as returned by LastMessageResult.
int g_lastResult = kIdCancel;

// numbers lists the keys of texts in ascending order, because it is filled by iterating the map;
// MessageNumbers hands it out as a contiguous array.
struct Table {
  std::map<int, std::string> texts;
  std::vector<int> numbers;
};

// Only a backslash followed by n becomes a newline; every other backslash is kept, including a
// lone trailing one. For example, the text a\nb gives "a", a line break, then "b".
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A function-local static, so the source is parsed once on the first call, and that initialisation
// is thread-safe.
const Table& TheTable() {
  static const Table table = [] {
    Table t;
    std::string_view src(kMessageTableSource);
    while (!src.empty()) {
      std::size_t eol = src.find('\n');
      std::string_view line = src.substr(0, eol);
      // If no newline is left, the rest of the source is the last line and src becomes empty,
      // which ends the loop.
      src = eol == std::string_view::npos ? std::string_view() : src.substr(eol + 1);
      // Blank lines and lines starting with '#' are skipped.
      if (line.empty() || line[0] == '#') continue;
      std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      // A line such as "21<tab>text" gives the key 21; a non-numeric prefix makes atoi return 0.
      // If a number appears twice, the later line overwrites the earlier one.
      int number = std::atoi(std::string(line.substr(0, tab)).c_str());
      t.texts[number] = Unescape(line.substr(tab + 1));
    }
    for (const auto& [n, text] : t.texts) t.numbers.push_back(n);
    return t;
  }();
  return table;
}

bool InList(int n, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Style of the messages 1..499 that have their own entry.
BoxStyle LowMessageStyle(int n) {
  // The lists do not overlap, so the order of the checks does not matter. For example, 21 gives
  // kQuestionYesNoCancel and 63 gives kExclamationOkCancel; any number not listed falls through to
  // kExclamationOk.
  if (InList(n, {16, 69, 95, 100, 110, 119, 135, 136, 140, 152, 194, 400, 402, 408, 421, 427}))
    return BoxStyle::kQuestionYesNo;
  if (n == 21 || n == 170) return BoxStyle::kQuestionYesNoCancel;
  if (n == 63 || n == 64) return BoxStyle::kExclamationOkCancel;
  if (n == 129 || n == 163) return BoxStyle::kInfoOkCancel;
  if (InList(n, {1,   2,   5,   14,  15,  17,  18,  19,  22,  24,  27,  29,  32,  33,  34,  35,
                 36,  42,  46,  67,  68,  77,  79,  82,  83,  84,  85,  86,  87,  89,  91,  102,
                 105, 106, 107, 108, 109, 112, 120, 122, 125, 132, 133, 134, 137, 141, 148, 155,
                 165, 169, 192, 195, 406, 407, 423, 424, 426, 431, 434}))
    return BoxStyle::kInfoOk;
  return BoxStyle::kExclamationOk;
}

// Only OK and Yes count as agreement; No, Cancel and any other result give false.
bool Positive(int result) { return result == kIdOk || result == kIdYes; }

// The pending suffix is appended before the text reaches the presenter. Without a presenter, the
// message is printed as "title: text" and counts as OK. The control is focused after the box
// closes, and only when an id was given.
int Present(MessageRequest& request) {
  if (!g_pendingSuffix.empty()) {
    request.text += g_pendingSuffix;
    g_pendingSuffix.clear();
  }
  int result;
  if (g_presenter) {
    result = g_presenter->Present(request);
  } else {
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.text.c_str());
    result = kIdOk;
  }
  g_lastResult = result;
  if (request.controlId != 0) FocusControl(request.controlId);
  return result;
}

// Fills the one placeholder (%s, %i or %d) of a text.
std::string Format(const std::string& text, std::string_view argument) {
  // Only the first %s, %i or %d is replaced. A text without a placeholder is returned unchanged
  // and the argument is dropped. Stopping at size-1 keeps text[i+1] in range, and an empty text
  // skips the loop.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'i' || text[i + 1] == 'd'))
      return text.substr(0, i) + std::string(argument) + text.substr(i + 2);
  }
  return text;
}

// The OK/Cancel styles count as questions because they offer a refusal.
bool IsQuestion(BoxStyle style) {
  return style == BoxStyle::kQuestionYesNo || style == BoxStyle::kQuestionYesNoCancel ||
         style == BoxStyle::kInfoOkCancel || style == BoxStyle::kExclamationOkCancel;
}

// Under a hold a message is kept with the suffix it would have taken; a
// question is not asked and counts as declined.
bool Held(HeldMessage message, BoxStyle style) {
  // The suffix is taken here so it cannot attach to a later message. The result becomes No for a
  // yes/no question, Cancel for the other questions, and OK otherwise.
  message.suffix = std::move(g_pendingSuffix);
  g_pendingSuffix.clear();
  HoldMessage(std::move(message));
  g_lastResult = IsQuestion(style) ? (style == BoxStyle::kQuestionYesNo ? kIdNo : kIdCancel) : kIdOk;
  return !IsQuestion(style);
}

bool Show(int number, int controlId, const std::optional<std::string_view>& argument,
          BoxStyle style, bool argumentMessage) {
  // A held message keeps only its number, argument and control id; its text and style are worked
  // out again when it is replayed.
  if (g_hold) {
    HeldMessage m;
    m.kind = argumentMessage ? HeldMessage::Kind::kArgument : HeldMessage::Kind::kNumbered;
    m.number = number;
    if (argument) m.argument = std::string(*argument);
    m.controlId = controlId;
    return Held(std::move(m), style);
  }
  g_lastResult = kIdCancel;
  MessageRequest request;
  request.number = number;
  request.controlId = controlId;
  request.title = kProductName;
  std::optional<std::string> text = MessageText(number);
  // A number missing from the table gets a system-modal OK box, and the call returns true only if
  // that box returns OK. For example, a missing number 9 would be shown as "Die Meldung Nr. 9 kann
  // nicht geladen werden!".
  if (!text) {
    if (argumentMessage) {
      request.text = "Meldung kann nicht geladen werden";
      request.title = "Systemfehler";
    } else {
      request.text = Format("Die Meldung Nr. %i kann nicht geladen werden!", std::to_string(number));
    }
    request.style = BoxStyle::kSystemModalOk;
    return Present(request) == kIdOk;
  }
  // The argument, if given, fills the text's first placeholder.
  request.text = argument ? Format(*text, *argument) : *text;
  request.style = style;
  return Positive(Present(request));
}

}  // namespace

void InstallMessagePresenter(MessagePresenter* presenter) { g_presenter = presenter; }

bool ShowMessage(int number, int controlId) {
  return Show(number, controlId, std::nullopt, MessageStyle(number), false);
}

bool ShowMessage(int number, int controlId, std::string_view argument) {
  return Show(number, controlId, argument, MessageStyle(number), false);
}

bool ShowMessage(int number, int controlId, long long argument) {
  // The decimal text lives in this local string for the whole Show call, which covers the
  // string_view passed on; a held message copies it into its own string.
  std::string text = std::to_string(argument);
  return Show(number, controlId, std::string_view(text), MessageStyle(number), false);
}

bool ShowArgumentMessage(int number, int controlId, std::string_view argument) {
  // The same path as ShowMessage, but the style comes from ArgumentMessageStyle, and a missing
  // text gives a fixed text and title.
  return Show(number, controlId, argument, ArgumentMessageStyle(number), true);
}

bool ShowTextBox(std::string_view text, std::string_view title, BoxStyle style) {
  // A held text box keeps its own text, title and style, since it has no number to look up.
  if (g_hold) {
    HeldMessage m;
    m.kind = HeldMessage::Kind::kTextBox;
    m.text = std::string(text);
    m.title = std::string(title);
    m.style = style;
    return Held(std::move(m), style);
  }
  g_lastResult = kIdCancel;
  MessageRequest request;
  request.text = std::string(text);
  request.title = std::string(title);
  request.style = style;
  return Positive(Present(request));
}

MessageHold::MessageHold() : outer_(g_hold) { g_hold = this; }
MessageHold::~MessageHold() { g_hold = outer_; }

// Swapping leaves the hold empty but still active, so later messages collect again from the start.
std::vector<HeldMessage> MessageHold::Take() {
  std::vector<HeldMessage> out;
  out.swap(held_);
  return out;
}

// Reached only through Held, whose callers have already checked that g_hold is non-null.
void HoldMessage(HeldMessage message) { g_hold->held_.push_back(std::move(message)); }

void ShowHeldMessage(const HeldMessage& m) {
  // Restoring the suffix first makes Present or Held append it to this same message again.
  if (!m.suffix.empty()) SetPendingSuffix(m.suffix);
  switch (m.kind) {
    // Replay goes through the public calls, so a hold active at replay time holds the message
    // again, and styles are recomputed from the number. An argument message without an argument is
    // shown with an empty one.
    case HeldMessage::Kind::kTextBox: ShowTextBox(m.text, m.title, m.style); break;
    case HeldMessage::Kind::kArgument: ShowArgumentMessage(m.number, m.controlId, m.argument.value_or("")); break;
    case HeldMessage::Kind::kNumbered:
      if (m.argument) ShowMessage(m.number, m.controlId, std::string_view(*m.argument));
      else ShowMessage(m.number, m.controlId);
      break;
  }
}

void ShowHeldMessages(const std::vector<HeldMessage>& messages) {
  // Messages are replayed in the order they were held.
  for (const HeldMessage& m : messages) ShowHeldMessage(m);
}

void SetPendingSuffix(std::string suffix) { g_pendingSuffix = std::move(suffix); }
int LastMessageResult() { return g_lastResult; }

void FocusControl(int controlId) {
  // Does nothing without a presenter or for control id 0.
  if (g_presenter && controlId != 0) g_presenter->FocusControl(controlId);
}

// Returns a copy of the table text, or nullopt for an unknown number.
std::optional<std::string> MessageText(int number) {
  const Table& t = TheTable();
  auto it = t.texts.find(number);
  if (it == t.texts.end()) return std::nullopt;
  return it->second;
}

BoxStyle MessageStyle(int n) {
  // 513 must be checked before the 500–599 range, which would otherwise give kInfoOk.
  if (n == 513) return BoxStyle::kStopOk;  // the program cannot start: an error, not a notice
  // The two ranges together send 1–499 to LowMessageStyle. Zero, negative numbers and numbers
  // above 2999 fall through to kExclamationOk. For example, 905 gives kQuestionYesNo, 1824 gives
  // kQuestionYesNoCancel and 3180 gives kExclamationOk.
  if (n >= 1 && n <= 399) return LowMessageStyle(n);
  if (n >= 400 && n <= 499) return LowMessageStyle(n);
  if (n >= 500 && n <= 599) return BoxStyle::kInfoOk;
  if (n >= 600 && n <= 699) return BoxStyle::kInfoOkCancel;
  if (n >= 700 && n <= 799) return BoxStyle::kExclamationOk;
  if (n >= 800 && n <= 899) return BoxStyle::kExclamationOkCancel;
  if (n >= 900 && n <= 979) return BoxStyle::kQuestionYesNo;
  if (n >= 980 && n <= 2999) return BoxStyle::kQuestionYesNoCancel;
  return BoxStyle::kExclamationOk;
}

BoxStyle ArgumentMessageStyle(int n) {
  switch (n) {
    // Numbers without a case, including 205, 207, 208 and 210, get kExclamationOk.
    case 200: case 203: case 204: return BoxStyle::kQuestionYesNo;
    case 201: return BoxStyle::kSystemModalOk;
    case 202: case 211: return BoxStyle::kInfoOk;
    case 206: case 209: return BoxStyle::kInfoOkCancel;
    default: return BoxStyle::kExclamationOk;
  }
}

// The pointer refers to the static table, so it stays valid for the rest of the program; its
// length is returned through count.
const int* MessageNumbers(int* count) {
  const Table& t = TheTable();
  *count = static_cast<int>(t.numbers.size());
  return t.numbers.data();
}

}  // namespace talvera
