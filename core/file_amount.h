// Amounts as files write them. A person typing into a field may leave out
// dots and commas as the dialogs allow; a file is read by one strict German
// grammar instead, so that nothing in it is read by guessing:
//
//   amount   = [ "-" ] integer [ "," decimal ]
//   integer  = digit { digit }                       (no dots at all)
//            | digit [ digit [ digit ] ] { "." digit digit digit }
//   decimal  = digit [ digit ]
//
// so "1.234,56", "1234,56", "-0,5" and "119" are amounts, while "119.00",
// "1.1", "12.3.4", "1 190,00", ",50", "12," and "1,234" are not. Blanks
// around the amount are the caller's to trim; inside they are refused.
#pragma once

#include <string>
#include <string_view>

namespace talvera {

// Reads `text` into a fixed-width amount text of `width` (12 for amounts,
// 5 for rates) in `out` (width + 1 bytes). A negative zero is zero. False
// when the text breaks the grammar, carries a sign that `allowSign`
// forbids, or does not fit the width; `why` then says in German what is
// wrong, quoting the text as read.
bool ReadFileAmount(std::string_view text, int width, bool allowSign, char* out, std::string* why);

}  // namespace talvera
