// How the open-item screens and lists read and show amounts, dates and
// account numbers: typed text in, display text out.
#pragma once

#include <optional>
#include <string>

#include "core/money.h"

namespace talvera::openitems {

std::string TrimmedText(const std::string& text);
// A typed account number right-aligned to seven places, as the files key it.
std::string AccountKey(const std::string& typed);
// A typed amount ("1.166,20"); nothing when it is no amount. Negative only
// with `allowSign`.
std::optional<Money> TypedMoney(const std::string& typed, bool allowSign);
// 1.166,20 / -119,00
std::string ShownMoney(Money m);
// DDPPYY of a typed date; nothing when it is none.
std::optional<std::string> TypedDate(const std::string& typed);
// DD.MM.YYYY (or DD.MM.YY) of DDPPYY.
std::string ShownDate(const std::string& date, bool fourDigitYear = true);
// DDPPYY -> YYPPDD, for comparing dates.
std::string SortedDate(const std::string& date);

}  // namespace talvera::openitems
