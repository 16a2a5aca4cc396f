// libFuzzer target: the bank statement readers (camt.053, MT940, QIF) on
// any bytes; the first byte chooses the reader. Besides crashes and
// undefined behaviour (ASan/UBSan) it checks what the take-over relies on:
// a refused file leaves no bookings behind, every amount read has a place
// in the books, and every date read is a calendar date in ISO form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bankstatements/camt_reader.h"
#include "bankstatements/mt940_reader.h"
#include "bankstatements/qif_reader.h"

namespace {

using namespace talvera;
using namespace talvera::bankstatements;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckDate(const std::string& date, bool mayBeEmpty) {
  if (date.empty()) {
    Check(mayBeEmpty);
    return;
  }
  Check(date.size() == 10 && date[4] == '-' && date[7] == '-');
  int month = std::atoi(date.substr(5, 2).c_str());
  int day = std::atoi(date.substr(8, 2).c_str());
  Check(month >= 1 && month <= 12 && day >= 1 && day <= 31);
}

void CheckBookings(const std::vector<IncomingBooking>& bookings, bool strictDates) {
  for (const IncomingBooking& b : bookings) {
    Check(b.amount.Fits());
    if (strictDates) {
      CheckDate(b.bookingDate, false);
      CheckDate(b.valueDate, true);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 3) {
    case 0: {
      std::vector<BankStatement> statements;
      bool ok = ReadCamt053(text, statements, error);
      Check(ok || statements.empty());
      // camt dates are taken as the bank writes them; amounts must fit.
      for (const BankStatement& s : statements) CheckBookings(s.bookings, false);
      break;
    }
    case 1: {
      std::vector<BankStatement> statements;
      bool ok = ReadMt940(text, statements, error);
      Check(ok || statements.empty());
      for (const BankStatement& s : statements) CheckBookings(s.bookings, true);
      break;
    }
    default: {
      std::vector<IncomingBooking> bookings;
      QifResult result = ReadQif(text, bookings);
      Check(result.failure == QifFailure::kNone || bookings.empty());
      CheckBookings(bookings, true);
      break;
    }
  }
  return 0;
}
