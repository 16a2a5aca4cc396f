// Mutations of the sample month's amounts: a file whose amounts were
// damaged by characters that do not belong there is never read as other
// amounts. Whatever the reader takes, it takes at the value written.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/amount.h"
#include "core/file_amount.h"
#include "tools/cli/booking_csv.h"

namespace talvera::cli {
namespace {

std::string SampleMonth() {
  std::ifstream in(std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr CsvColumn kAmountColumns[] = {CsvColumn::kGross, CsvColumn::kTax, CsvColumn::kRate};

int WidthOf(CsvColumn c) { return c == CsvColumn::kRate ? kRateWidth : kAmountWidth; }

// Every amount of the file in reading order, as cents; false when the
// reader or the amount grammar refuses anything.
bool ReadAmounts(const std::string& file, std::vector<long long>& amounts) {
  std::istringstream in(file);
  BookingCsvReader reader(in);
  CsvError error;
  if (!reader.ReadHeader(error)) return false;
  CsvBooking booking;
  while (reader.Next(booking, error)) {
    for (const CsvLine& line : booking.lines) {
      for (CsvColumn c : kAmountColumns) {
        if (line[c].empty()) continue;
        char read[kAmountWidth + 1];
        long long cents = 0;
        if (!ReadFileAmount(line[c], WidthOf(c), c != CsvColumn::kRate, read, nullptr)) return false;
        if (!AmountToCents(read, &cents)) return false;
        amounts.push_back(cents);
      }
    }
  }
  return error.text.empty();
}

// Where the amounts stand in the file: [begin, end) of each amount field.
std::vector<std::pair<std::size_t, std::size_t>> AmountSpans(const std::string& file) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t lineStart = file.find('\n') + 1;
  while (lineStart < file.size()) {
    std::size_t lineEnd = file.find('\n', lineStart);
    std::size_t fieldStart = lineStart;
    for (int field = 0; field <= 6 && fieldStart <= lineEnd; ++field) {
      std::size_t fieldEnd = std::min(file.find(';', fieldStart), lineEnd);
      if (field >= 4 && fieldEnd > fieldStart) spans.emplace_back(fieldStart, fieldEnd);  // Betrag, Satz, Steuer
      fieldStart = fieldEnd + 1;
    }
    lineStart = lineEnd + 1;
  }
  return spans;
}

TEST(CsvMutation, DamagedAmountsAreNeverReadAsOtherAmounts) {
  const std::string sample = SampleMonth();
  std::vector<long long> original;
  ASSERT_TRUE(ReadAmounts(sample, original)) << "the sample month reads";
  const auto spans = AmountSpans(sample);
  ASSERT_FALSE(spans.empty());

  // Characters that have no place in an amount, or a place only at the
  // grammar's spots; a digit or a comma taken away cannot be told from
  // another amount and is not among the damages.
  const std::string foreign = std::string(".  x+'\";\t\r", 10) + std::string(1, '\0');
  std::mt19937 random(20260331);
  int accepted = 0, refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string file = sample;
    const auto& span = spans[random() % spans.size()];
    std::size_t at = span.first + random() % (span.second - span.first + 1);
    char c = foreign[random() % foreign.size()];
    switch (random() % 3) {
      case 0: file.insert(at, 1, c); break;                                      // inserted
      case 1:  // replaced; a blank for the first or last digit is that digit taken away
        if (at < span.second && file[at] != ',' && !(c == ' ' && (at == span.first || at + 1 == span.second)))
          file[at] = c;
        else
          file.insert(at, 1, c);
        break;
      default:                                                                   // a dot taken away
        if (at < span.second && file[at] == '.') file.erase(at, 1);
        else file.insert(at, 1, c);
    }
    std::vector<long long> amounts;
    if (!ReadAmounts(file, amounts)) {
      ++refused;
      continue;
    }
    ++accepted;
    ASSERT_EQ(amounts, original) << "read as other amounts:\n" << file.substr(span.first - 40, 80);
  }
  EXPECT_GT(refused, 0);
  RecordProperty("accepted", accepted);
}

}  // namespace
}  // namespace talvera::cli
