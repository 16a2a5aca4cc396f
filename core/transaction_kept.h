// A value that a transaction read or wrote, kept in memory for the rest of
// that transaction, so that it is not read back for every record. While the
// transaction runs, its locks keep other processes from changing what it
// read; once it ends (committed or taken back) the value is forgotten and
// the next transaction reads afresh. Only for values this process changes
// solely through the code that keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/record_store.h"

namespace talvera {

template <typename T>
class KeptForTransaction {
 public:
  // The value kept for `where` (a file's path) in the running transaction;
  // nullptr when there is none.
  T* Find(const std::string& where) {
    std::uint64_t serial = TransactionSerial();
    return serial != 0 && serial == serial_ && where == where_ ? &value_ : nullptr;
  }
  // Keeps `value` for `where`; outside a transaction nothing is kept.
  void Keep(const std::string& where, T value) {
    serial_ = TransactionSerial();
    where_ = where;
    value_ = std::move(value);
  }
  void Forget() { serial_ = 0; }

 private:
  std::uint64_t serial_ = 0;
  std::string where_;
  T value_{};
};

}  // namespace talvera
