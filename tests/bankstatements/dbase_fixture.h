// Small dBase III files built in the test: columns of type C, records as
// given, a record starting with '*' marked deleted.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace talvera::testing {

struct DbaseSample {
  std::vector<std::pair<std::string, int>> columns;  // name, width
  std::vector<std::vector<std::string>> records;     // values; a first value "*" marks the record deleted
};

// Writes v little-endian, lowest byte first, into the given number of bytes starting at at: 28
// over two bytes gives 0x1C, 0x00. The string must already be long enough.
inline void PutLittle(std::string& b, std::size_t at, unsigned v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string DbaseBytes(const DbaseSample& sample) {
  // 32 bytes of file header, one 32-byte descriptor per column and one byte for the 0x0D end mark;
  // each record is a deletion flag byte plus the column widths.
  std::size_t headerSize = 32 + 32 * sample.columns.size() + 1;
  std::size_t recordSize = 1;
  for (const auto& c : sample.columns) recordSize += c.second;
  std::string b(headerSize, '\0');
  b[0] = 0x03;
  PutLittle(b, 4, static_cast<unsigned>(sample.records.size()), 4);
  PutLittle(b, 8, static_cast<unsigned>(headerSize), 2);
  PutLittle(b, 10, static_cast<unsigned>(recordSize), 2);
  for (std::size_t i = 0; i < sample.columns.size(); ++i) {
    std::size_t at = 32 + 32 * i;
    // Each descriptor holds the name from offset 0, the type at 11 and the width at 16.
    b.replace(at, sample.columns[i].first.size(), sample.columns[i].first);
    b[at + 11] = 'C';
    b[at + 16] = static_cast<char>(sample.columns[i].second);
  }
  b[headerSize - 1] = 0x0D;
  for (const auto& values : sample.records) {
    bool deleted = !values.empty() && values[0] == "*";
    b += deleted ? '*' : ' ';
    for (std::size_t i = 0; i < sample.columns.size(); ++i) {
      // For a deleted record the values start after the "*"; a missing value becomes blank, and
      // every value is padded or cut to its column's width.
      std::string v = i + (deleted ? 1 : 0) < values.size() ? values[i + (deleted ? 1 : 0)] : "";
      v.resize(sample.columns[i].second, ' ');
      b += v;
    }
  }
  // 0x1A ends the file after the last record.
  b += '\x1A';
  return b;
}

inline void WriteDbase(const std::string& path, const DbaseSample& sample) {
  std::ofstream(path, std::ios::binary) << DbaseBytes(sample);
}

}  // namespace talvera::testing
