// Sizes as a reader takes them in.
#pragma once

#include <string>

namespace talvera {

// A size in KB: "512 KB", "1,5 MB", "19,6 GB" (units of 1024, one decimal
// from MB on); empty for none or a negative count.
std::string ReadableKilobytes(long long kilobytes);

}  // namespace talvera
