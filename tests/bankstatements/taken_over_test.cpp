#include <gtest/gtest.h>

#include <fstream>

#include "bankstatements/taken_over.h"
#include "support/temp_dir.h"

namespace talvera::bankstatements {
namespace {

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

TEST(TakenOver, SameStatementReadAgainIsKnownWholly) {
  talvera::testing::TempDir dir;
  std::string path = dir / "uebernommen.txt";
  // Two equal transfers on one day are two bookings, not one.
  std::vector<IncomingBooking> march = {Booking("2026-03-05", 1000, "", "Meier", "DE11 5205"),
                                        Booking("2026-03-05", 1000, "", "Meier", "DE115205"),
                                        Booking("2026-03-06", -2250, "", "Bank")};
  TakenOverLog log;
  std::string error;
  ASSERT_TRUE(log.Load(path, error)) << "a missing log is an empty one: " << error;
  auto first = Fingerprints("   1200", march);
  EXPECT_NE(first[0], first[1]);
  log.Add(first[0]);
  log.Add(first[1]);
  ASSERT_TRUE(log.Save(path, error)) << error;

  TakenOverLog again;
  ASSERT_TRUE(again.Load(path, error)) << error;
  // The next file repeats both transfers and has a third alike one.
  std::vector<IncomingBooking> overlap = march;
  overlap.push_back(Booking("2026-03-05", 1000, "", "Meier", "DE115205"));
  auto second = Fingerprints("   1200", overlap);
  EXPECT_TRUE(again.Contains(second[0]));
  EXPECT_TRUE(again.Contains(second[1]));
  EXPECT_FALSE(again.Contains(second[2])) << "not taken over before";
  EXPECT_FALSE(again.Contains(second[3])) << "a third equal transfer is new";
  EXPECT_FALSE(again.Contains(Fingerprints("   1210", march)[0])) << "another bank account";
}

TEST(TakenOver, ForeignFileIsNeitherReadNorReplaced) {
  talvera::testing::TempDir dir;
  std::string path = dir / "notizen.txt";
  { std::ofstream(path) << "Meine Notizen\n"; }
  TakenOverLog log;
  std::string error;
  EXPECT_FALSE(log.Load(path, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(log.Save(path, error));
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Meine Notizen");
}

}  // namespace
}  // namespace talvera::bankstatements
