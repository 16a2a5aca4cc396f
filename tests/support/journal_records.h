// The journal records of the working year in key order, for tests that
// compare the books before and after a change.
#pragma once

#include <vector>

#include "core/layouts/bube.h"
#include "core/record_store.h"

namespace talvera {

inline std::vector<std::vector<char>> JournalRecords() {
  std::vector<std::vector<char>> out;
  std::vector<char> r(layouts::bube::kLayout.recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotBube);
  while (ok && found) {
    out.push_back(r);
    ok = GetNextFound(r.data(), found, kSlotBube);
  }
  return out;
}

}  // namespace talvera
