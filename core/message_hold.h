// Messages held back instead of shown, for work that must not show or ask
// anything itself (the posting engine): its caller shows them afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/message.h"

namespace talvera {

// A message held back instead of shown, to be shown by whoever asked for
// the work that produced it (a dialog shows it, the command line prints it
// through its presenter, a batch run collects it).
struct HeldMessage {
  enum class Kind { kNumbered, kArgument, kTextBox };
  Kind kind = Kind::kNumbered;
  int number = 0;                       // 0 for a text box
  std::optional<std::string> argument;  // the text put into the message's placeholder
  int controlId = 0;
  std::string suffix;                   // the pending suffix it took along
  std::string text, title;              // a text box's own text and title
  BoxStyle style = BoxStyle::kInfoOk;   // a text box's style

  bool operator==(const HeldMessage&) const = default;
};

// While a MessageHold lives, every message is held instead of shown; the
// innermost hold takes them. Work done under a hold cannot ask: a question
// counts as answered with No (Cancel), an information as read.
class MessageHold {
 public:
  MessageHold();
  ~MessageHold();
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;
  // The messages held so far, in order; the hold is empty afterwards.
  std::vector<HeldMessage> Take();

 private:
  MessageHold* outer_;
  std::vector<HeldMessage> held_;
  friend void HoldMessage(HeldMessage message);
};

// Shows held messages as they would have been shown at first.
void ShowHeldMessage(const HeldMessage& message);
void ShowHeldMessages(const std::vector<HeldMessage>& messages);

}  // namespace talvera
