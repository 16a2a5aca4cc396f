// The named message numbers against the message table built into the
// program.
#include "core/message_numbers.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace talvera
