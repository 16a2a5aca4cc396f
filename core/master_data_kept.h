// A run that changes no master data (accounts, tax rates), such as posting
// a file, may let the lookups keep what they have read: while a
// MasterDataKept lives, MasterDataRun() names it, and a lookup keeps its
// answers for that run only. Without one every lookup reads the store, as
// a dialog must, where another window may have changed an account.
#pragma once

namespace talvera {

class MasterDataKept {
 public:
  MasterDataKept();
  ~MasterDataKept();
  MasterDataKept(const MasterDataKept&) = delete;
  MasterDataKept& operator=(const MasterDataKept&) = delete;

 private:
  unsigned outer_;
};

// 0 when no MasterDataKept lives; otherwise a number of its own.
unsigned MasterDataRun();

// Answers kept for the current run: cleared when the run changes.
template <typename Map>
Map* KeptFor(Map& map, unsigned& filledFor) {
  unsigned run = MasterDataRun();
  if (run == 0) return nullptr;
  if (filledFor != run) {
    map.clear();
    filledFor = run;
  }
  return &map;
}

}  // namespace talvera
