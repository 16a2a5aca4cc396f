#include "core/account_lookup.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/master_data_kept.h"
#include "core/record_store.h"

namespace talvera {
namespace {

struct Place {
  int slot;
  AccountKind kind;
};

constexpr Place kSearchOrder[] = {{kSlotSako, kSachkonto}, {kSlotDebi, kDebitor},
                                  {kSlotKred, kKreditor}};
static_assert(layouts::personal::kLayout.recordLength >= layouts::sako::kLayout.recordLength);

// Searches the three files by a key field of `width` bytes. A text too long
// for the field is no account: cut to the width it could find another one.
bool Search(const char* text, int width, int keyNumber, AccountKind& kind) {
  kind = kNoAccount;
  std::size_t length = strnlen(text, width);
  if (length >= static_cast<std::size_t>(width)) return true;
  KeyValue key(text, static_cast<int>(length));
  std::vector<char> record(layouts::personal::kLayout.recordLength);
  for (const Place& place : kSearchOrder) {
    bool found = false;
    if (!GetEqual(record.data(), key, found, MakeFileId(place.slot, keyNumber))) return false;
    if (found) {
      kind = place.kind;
      return true;
    }
  }
  return true;
}

// Kinds found in the current run, by key number and text.
bool KeptSearch(const char* text, int width, int keyNumber, AccountKind& kind) {
  static std::unordered_map<std::string, AccountKind> kinds;
  static unsigned filledFor = 0;
  auto* kept = KeptFor(kinds, filledFor);
  if (!kept) return Search(text, width, keyNumber, kind);
  std::string key = std::to_string(keyNumber) + std::string(text, strnlen(text, width + 1));
  if (auto it = kept->find(key); it != kept->end()) {
    kind = it->second;
    return true;
  }
  if (!Search(text, width, keyNumber, kind)) return false;
  kept->emplace(std::move(key), kind);
  return true;
}

}  // namespace

bool LookUpAccount(const char* number, AccountKind& kind) {
  return KeptSearch(number, layouts::sako::kAccountNo.width, 0, kind);
}

bool LookUpShortCode(const char* code, AccountKind& kind) {
  return KeptSearch(code, layouts::sako::kShortCode.width, 1, kind);
}

}  // namespace talvera
