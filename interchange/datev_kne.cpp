/*
 * Builds the pieces of the DATEV diskette export as byte strings: the header, account and posting
 * records of a data file, the 256-byte block packing that holds them, and the control file that
 * lists the data files. The records are made first and handed to a BlockWriter one by one; the
 * header record has to be added first, and Finish is called once at the end. NextControlFile reads
 * the counters of the control file as it stands. It returns the control file's new bytes together
 * with the number the new data file must be named after. Nothing here touches files.
 */
#include "interchange/datev_kne.h"

#include <cstdio>
#include <cstdlib>

#include "core/code_pages.h"

namespace talvera::datev {

namespace {

constexpr std::size_t kBlock = 256;
// For records shorter than this, a new fill stays at 249 or less, so at least seven zero bytes
// close every full block.
constexpr std::size_t kFillLimit = 250;
constexpr std::size_t kControlRecord = 64;

// `text` cut or blank-filled to `width`.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string ZeroFilled(long long number, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, number);
  return text;
}

std::string TrimmedRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

std::string Oem(std::string_view cp1252) { return ConvertText(cp1252, CodePage::kWindows1252, kOemCodePage); }

// A counter of the volume header: digits, blanks counting as nothing.
int CounterAt(std::string_view header, std::size_t at) {
  // The counter is read from the three bytes starting at `at`: "  7" gives 7, and three blanks
  // give 0, so a new control file starts counting at 0.
  int n = 0;
  for (std::size_t i = at; i < at + 3 && i < header.size(); ++i)
    if (header[i] >= '0' && header[i] <= '9') n = n * 10 + (header[i] - '0');
  return n;
}

std::string VolumeNumber(const std::string& volume) {
  // A volume of digits only is zero-filled ("7" gives "007"). Anything else, including an empty
  // one, is cut or blank-filled: "A1" gives "A1 ".
  bool digits = !volume.empty();
  for (char c : volume) digits = digits && c >= '0' && c <= '9';
  return digits ? ZeroFilled(std::atol(volume.c_str()), 3) : Padded(volume, 3);
}

}  // namespace

bool KontrollzahlFits(const std::string& typed, long adviser, long client) {
  // An empty text means no Kontrollzahl was given. Otherwise strtol must consume the whole text,
  // so "12a" fails. Example: adviser 12345 and client 100 need "12245".
  if (typed.empty()) return true;
  char* end = nullptr;
  long value = std::strtol(typed.c_str(), &end, 10);
  return end && *end == '\0' && value == adviser - client;
}

void BlockWriter::Add(std::string_view record) {
  // Example: with a fill of 200 and a record of 60 bytes, 260 ≥ 250, so 56 zero bytes close the
  // block and the record opens the next one with a fill of 60.
  if (fill_ + record.size() >= kFillLimit) {
    bytes_.append(kBlock - fill_, '\0');
    fill_ = 0;
  }
  bytes_.append(record);
  fill_ += record.size();
}

std::string BlockWriter::Finish() {
  // The "z" and the zero bytes bring the last block to 256 bytes: after a fill of 60, 195 zero
  // bytes follow. The bytes are moved out, so the writer is empty afterwards.
  bytes_ += 'z';
  bytes_.append(kBlock - fill_ - 1, '\0');
  fill_ = 0;
  return std::move(bytes_);
}

std::string KneHeaderRecord(const KneIdentity& id, const KneBatch& b) {
  // The 22 leading bytes are common to all kinds. Accounts put a fixed "0099" where the
  // Abrechnungsnummer stands (65 bytes); postings add both dates and "001" (80 bytes); evaluations
  // add "0000" and their one date (75 bytes). Only the last two digits of the year are kept: 2026
  // gives "26".
  std::string r = "\x1D\x18";
  r += '1';
  r += VolumeNumber(id.volume);
  r += ZeroFilled(static_cast<int>(b.kind), 2);
  r += Padded(id.dfvKz, 2);
  r += ZeroFilled(id.adviser, 7);
  r += ZeroFilled(id.client, 5);
  if (b.kind == KneKind::kAccounts) {
    r += "0099" + ZeroFilled(b.year % 100, 2);
  } else {
    r += ZeroFilled(b.abrNr, 4) + ZeroFilled(b.year % 100, 2);
    if (b.kind == KneKind::kPostings) r += b.firstDate + b.lastDate + "001";
    else r += "0000" + b.firstDate;
  }
  r += Padded(id.password, 4);
  r += std::string(32, ' ');
  r += 'y';
  return r;
}

std::string KneAccountRecord(const std::string& number, std::string_view nameCp1252) {
  return "t" + number + "\x1E" + Oem(TrimmedRight(nameCp1252)) + "\x1C" + "y";
}

int KneTaxDigit(int rateClass, bool inputTax, bool hasTax) {
  // Only classes 2 and 4 get a digit. Any other class, even a taxed one, gives 0, and its contra
  // account then goes out without a prefix.
  if (!hasTax) return 0;
  if (rateClass == 4) return inputTax ? 8 : 2;
  if (rateClass == 2) return inputTax ? 9 : 3;
  return 0;
}

std::string KnePostingRecord(const KnePosting& p) {
  std::string r = p.cents < 0 ? "-" : "+";
  // The negation is done in unsigned arithmetic, so the magnitude comes out right even for the
  // most negative value.
  unsigned long long magnitude = p.cents < 0 ? 0ULL - static_cast<unsigned long long>(p.cents) : p.cents;
  r += std::to_string(magnitude);
  r += 'a';
  // With a tax digit, the contra account is zero-filled to five digits behind it: digit 3 and
  // contra "8400" give "308400".
  if (p.taxDigit != 0) r += std::to_string(p.taxDigit) + ZeroFilled(std::atoll(p.contraAccount.c_str()), 5);
  else r += p.contraAccount;
  std::string digits;
  for (char c : p.voucher)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() > 6) digits = digits.substr(digits.size() - 6);  // the running part of the number
  // A voucher without any digits gets no "b" field. "AR1001" gives "b1001".
  if (!digits.empty()) r += "b" + digits;
  // The date is day then month: 2 March gives "d0203".
  r += "d" + ZeroFilled(p.day, 2) + ZeroFilled(p.month, 2);
  if (!p.account.empty()) r += "e" + p.account;
  std::string text = TrimmedRight(p.textCp1252);
  if (!text.empty()) r += "\x1E" + Oem(text) + "\x1C";
  r += 'y';
  return r;
}

std::string NextControlFile(std::string_view before, const KneIdentity& id, const KneBatch& b, int& number) {
  // A control file shorter than 64 bytes is treated as new, with a header of blanks. Both counters
  // then read 0, and the first data file is number 1.
  std::string header = before.size() >= kControlRecord ? std::string(before.substr(0, kControlRecord))
                                                      : std::string(kControlRecord, ' ');
  int written = CounterAt(header, 23);
  number = CounterAt(header, 26) + 1;
  // This rewrites bytes 0–28 only, so bytes 29–63 stay as read. Example: counters 004 and 004 give
  // number 5, and the header then shows 005 and 005. Both counters wrap at 1000.
  std::string volume = VolumeNumber(id.volume) + "   " + ZeroFilled(id.adviser, 7) + Padded(id.adviserName, 9) + " " +
                       ZeroFilled((written + 1) % 1000, 3) + ZeroFilled(number % 1000, 3);
  header.replace(0, volume.size(), volume);

  std::string entry = "V" + ZeroFilled(number % 1000, 3) + ZeroFilled(static_cast<int>(b.kind), 2) + Padded(id.dfvKz, 2) +
                      ZeroFilled(id.adviser, 7) + ZeroFilled(id.client, 5);
  entry += (b.kind == KneKind::kAccounts ? std::string("0099") : ZeroFilled(b.abrNr, 4)) + ZeroFilled(b.year % 100, 2);
  entry += Padded(b.firstDate, 6) + Padded(b.lastDate, 6) + "001" + Padded(id.password, 4);
  entry = Padded(entry, kControlRecord);

  std::string out = header;
  // The entries already present are kept, and the new entry is appended behind them.
  if (before.size() > kControlRecord) out += before.substr(kControlRecord);
  return out + entry;
}

}  // namespace talvera::datev
