/*
 * Builds one fingerprint per booking from tab-separated fields. These are the bank account, the
 * date text, the amount in cents, the document number (else the bank reference) and the
 * counterparty. The counterparty is the IBAN without blanks, else the name. A running count of
 * identical bases keeps alike bookings apart.
 */
#include "bankstatements/taken_over.h"

#include <map>

namespace talvera::bankstatements {
namespace {

// A field without tabs and line breaks, which separate fields and lines.
std::string Field(std::string_view text) {
  std::string out = CollapseSpaces(text);
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

std::string Counterparty(const IncomingBooking& booking) {
  std::string iban;
  for (char c : booking.counterpartyIban)
    if (c != ' ') iban += c;
  return iban.empty() ? Field(booking.counterpartyName) : iban;
}

}  // namespace

std::vector<std::string> Fingerprints(const std::string& bankAccount,
                                      const std::vector<IncomingBooking>& bookings) {
  std::vector<std::string> out;
  std::map<std::string, int> seen;
  for (const IncomingBooking& b : bookings) {
    std::string number = b.documentNo.empty() ? b.bankReference : b.documentNo;
    std::string base = Field(bankAccount) + '\t' + b.bookingDate + '\t' + std::to_string(b.amount.cents()) +
                       '\t' + Field(number) + '\t' + Counterparty(b);
    // Two alike transfers on one day get base + "\t1" and base + "\t2", numbered in list order.
    out.push_back(base + '\t' + std::to_string(++seen[base]));
  }
  return out;
}

}  // namespace talvera::bankstatements
