#include "core/readable_size.h"

namespace talvera {

std::string ReadableKilobytes(long long kilobytes) {
  if (kilobytes <= 0) return {};
  if (kilobytes < 1024) return std::to_string(kilobytes) + " KB";
  static const char* const kUnits[] = {"MB", "GB", "TB", "PB"};
  // In tenths of the unit, rounded; a value that rounds up to 1024 of a
  // unit is shown in the next one.
  long long divisor = 1024;
  int unit = 0;
  long long tenths = (kilobytes * 10 + divisor / 2) / divisor;
  while (tenths >= 10240 && unit + 1 < 4) {
    divisor *= 1024;
    ++unit;
    tenths = (kilobytes * 10 + divisor / 2) / divisor;
  }
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + kUnits[unit];
}

}  // namespace talvera
