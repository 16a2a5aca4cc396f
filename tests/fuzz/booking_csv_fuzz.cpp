// libFuzzer target: the booking file reader and the amount grammar of files
// on any bytes. Besides crashes and undefined behaviour (ASan/UBSan), it
// checks that an amount the grammar accepts is read at the value written:
// its digits, without the thousands dots and leading zeros, are the digits
// of the amount read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/file_amount.h"
#include "tools/cli/booking_csv.h"

namespace {

using talvera::cli::CsvColumn;

// "-1.234,5" -> "-1234,50"; "0,00" -> "0,00".
std::string Written(std::string text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c;
  std::size_t comma = digits.find(',');
  std::string integer = digits.substr(0, comma);
  std::string decimals = comma == std::string::npos ? "" : digits.substr(comma + 1);
  decimals.resize(2, '0');
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  bool zero = integer == "0" && decimals == "00";
  return (negative && !zero ? "-" : "") + integer + "," + decimals;
}

// "000001234-50" -> "-1234,50".
std::string Read(const char* fixed, int width) {
  std::string text(fixed, static_cast<std::size_t>(width));
  bool negative = text[width - 3] == '-';
  std::string integer = text.substr(0, width - 3);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  return (negative ? "-" : "") + integer + "," + text.substr(width - 2);
}

void CheckAmount(const std::string& field, int width, bool allowSign) {
  char out[16];
  if (!talvera::ReadFileAmount(field, width, allowSign, out, nullptr)) return;
  if (Read(out, width) != Written(field)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckAmount(bytes, 12, true);
  CheckAmount(bytes, 5, false);
  std::istringstream in(bytes);
  talvera::cli::BookingCsvReader reader(in);
  talvera::cli::CsvError error;
  if (!reader.ReadHeader(error)) return 0;
  talvera::cli::CsvBooking booking;
  while (reader.Next(booking, error))
    for (const auto& line : booking.lines) {
      CheckAmount(line[CsvColumn::kGross], 12, true);
      CheckAmount(line[CsvColumn::kTax], 12, true);
      CheckAmount(line[CsvColumn::kRate], 5, false);
    }
  return 0;
}
