/*
 * Checks the fingerprints made for a statement's bookings under an account string. Reading the
 * same bookings again must give the same fingerprint at each position. Equal bookings must still
 * get fingerprints that differ from one another, and another account string must change them.
 */
#include <gtest/gtest.h>

#include "bankstatements/taken_over.h"

namespace talvera::bankstatements {
namespace {

// The IBAN defaults to empty for counterparties such as the bank's own charges.
IncomingBooking Booking(const char* date, long long cents, const char* number, const char* payer,
                        const char* iban = "") {
  IncomingBooking b;
  b.bookingDate = date;
  b.amount = Money::FromCents(cents);
  b.documentNo = number;
  b.counterpartyName = payer;
  b.counterpartyIban = iban;
  return b;
}

TEST(TakenOver, SameStatementReadAgainHasTheSameFingerprints) {
  // Two equal transfers on one day are two bookings, not one.
  std::vector<IncomingBooking> march = {Booking("2026-03-05", 1000, "", "Meier", "DE11 5205"),
                                        Booking("2026-03-05", 1000, "", "Meier", "DE115205"),
                                        Booking("2026-03-06", -2250, "", "Bank")};
  auto first = Fingerprints("   1200", march);
  // Equal transfers on one day must not collapse into one fingerprint.
  EXPECT_NE(first[0], first[1]);
  // The next file repeats them and has a third alike transfer.
  std::vector<IncomingBooking> overlap = march;
  overlap.push_back(Booking("2026-03-05", 1000, "", "Meier", "DE115205"));
  auto second = Fingerprints("   1200", overlap);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(second[2], first[2]);
  // The fourth booking, a repeat of the second, must match none of the three fingerprints from the
  // first file.
  for (const std::string& known : first) EXPECT_NE(second[3], known) << "a third equal transfer is new";
  // The same bookings under another account string give other fingerprints.
  EXPECT_NE(Fingerprints("   1210", march)[0], first[0]) << "another bank account";
}

}  // namespace
}  // namespace talvera::bankstatements
