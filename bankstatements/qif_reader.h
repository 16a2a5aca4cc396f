// Transactions of a bank account in the Quicken interchange form (QIF).
//
// Whole lines are read; a long payee or memo is cut to the width the
// take-over shows, never continued as a line of its own. A date written
// month first with slashes ("3/15/96", also "1/15'05" with the apostrophe
// Quicken writes for years from 2000) makes the amounts of that
// transaction read with "." as decimal point and "," between thousands;
// any other date is German ("15.03.1996") and so are the amounts.
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

enum class QifFailure {
  kNone,
  kUnreadable,  // the first line is missing
  kNotQif,      // the first line is no "!Type" header
  kBadLine,     // `lineText` says which line and why
};

struct QifResult {
  QifFailure failure = QifFailure::kNone;
  // For kBadLine: the number of the line, " ('", the line, "'): falsche"
  // and the error word, so that it reads "… falsches Datum" and so on.
  std::string lineText;
};

// Widths of the fields as the take-over list shows them.
inline constexpr std::size_t kQifNumberWidth = 10;
inline constexpr std::size_t kQifTextWidth = 50;

// Every split of a transaction is a booking of its own; the first split
// takes the transaction's place. On failure `out` is left empty: nothing
// of a file with an error is taken over.
QifResult ReadQif(const std::string& text, std::vector<IncomingBooking>& out);

}  // namespace talvera::bankstatements
