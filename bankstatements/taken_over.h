// Which incoming bookings were taken over into the books already, so that
// reading the same statement again, or one that overlaps it, takes
// nothing twice without a question. A booking is known by its
// fingerprint: bank account, date, amount, number and counterparty. Two
// bookings of one file that are alike in all of these (two equal
// transfers on one day) are told apart by their order among the alike.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"

namespace talvera::bankstatements {

// The fingerprints of a list, in its order.
std::vector<std::string> Fingerprints(const std::string& bankAccount,
                                      const std::vector<IncomingBooking>& bookings);

class TakenOverLog {
 public:
  // The first line of every log file; a file without it is not replaced.
  static constexpr const char* kHeader = "TALVERA Kontoauszug-Übernahmen 1";

  // A missing file is an empty log. False with a German text in `error`
  // when the file cannot be read or is no log.
  bool Load(const std::string& path, std::string& error);
  // Written whole under a temporary name and renamed (a crash keeps the
  // old log). False with a German text in `error`.
  bool Save(const std::string& path, std::string& error) const;

  bool Contains(const std::string& fingerprint) const { return known_.count(fingerprint) != 0; }
  void Add(const std::string& fingerprint) { known_.insert(fingerprint); }

 private:
  std::set<std::string> known_;
};

}  // namespace talvera::bankstatements
