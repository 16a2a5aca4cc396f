#include "bankstatements/taken_over.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/safe_file.h"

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
    out.push_back(base + '\t' + std::to_string(++seen[base]));
  }
  return out;
}

bool TakenOverLog::Load(const std::string& path, std::string& error) {
  known_.clear();
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return true;  // nothing taken over yet
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Die Datei " + path + " kann nicht gelesen werden.";
    return false;
  }
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    error = "Die Datei " + path + " ist kein Verzeichnis übernommener Umsätze.";
    return false;
  }
  while (std::getline(in, line))
    if (!line.empty()) known_.insert(line);
  if (in.bad()) {
    error = "Die Datei " + path + " kann nicht gelesen werden.";
    known_.clear();
    return false;
  }
  return true;
}

bool TakenOverLog::Save(const std::string& path, std::string& error) const {
  std::string text = std::string(kHeader) + '\n';
  for (const std::string& fingerprint : known_) text += fingerprint + '\n';
  if (WriteFileSafely(path, text, OwnFileRule::Marked(std::string(kHeader) + '\n'))) return true;
  error = "Die Datei " + path + " kann nicht geschrieben werden.";
  return false;
}

}  // namespace talvera::bankstatements
