/*
 * Turns account text typed by the user into an AccountRef, and reads account and cost-centre
 * records. Blank text and the Debitor or Kreditor placeholders resolve without a lookup. All-digit
 * text is padded and searched as an account number, then any text is searched as a short code,
 * each time across the Sachkonto, Debitor and Kreditor files in that order. A false return means
 * the store failed; true with nothing found means no match.
 */
#include "posting/booking_accounts.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/cp1252.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/master_data_kept.h"
#include "core/record_store.h"
#include "posting/account_records_kept.h"

namespace talvera {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;

struct Place {
  int slot;
  AccountKind kind;
};
// The order decides which kind wins when the same key is in more than one file.
constexpr Place kSearchOrder[] = {{kSlotSako, kSachkonto}, {kSlotDebi, kDebitor},
                                  {kSlotKred, kKreditor}};

int SlotOfKind(int kind) {
  return kind == kSachkonto ? kSlotSako : kind == kDebitor ? kSlotDebi : kSlotKred;
}

std::string Trimmed(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void Fill(AccountRef& out, AccountKind kind, const std::vector<char>& r) {
  const layouts::Field& number = kind == kSachkonto ? sako::kAccountNo : personal::kAccountNo;
  CopyLimited(out.number, layouts::FieldBytes(r.data(), number), sizeof out.number);
  out.kind = kind;
  out.shortCode = layouts::GetText(r.data(), kind == kSachkonto ? sako::kShortCode : personal::kShortCode);
  out.name = layouts::GetText(r.data(), kind == kSachkonto ? sako::kName : personal::kName);
}

// Searches the three files on a key (0 number, 1 short code).
bool Search(const std::string& keyText, int keyNumber, AccountRef& out) {
  std::vector<char> r(personal::kLayout.recordLength);
  KeyValue key(keyText.data(), static_cast<int>(keyText.size()));
  for (const Place& place : kSearchOrder) {
    bool found = false;
    // A key not found moves the search on to the next file; when no file holds the key, the result
    // is true and `out` is left as it came.
    if (!GetEqual(r.data(), key, found, MakeFileId(place.slot, keyNumber))) return false;
    if (found) {
      Fill(out, place.kind, r);
      return true;
    }
  }
  return true;
}

}  // namespace

AccountKind PlaceholderKind(std::string_view text) {
  std::string t = Trimmed(text);
  if (t == kDebitorPlaceholder) return kDebitor;
  if (t == kKreditorPlaceholder) return kKreditor;
  return kNoAccount;
}

namespace {

bool ResolveFromStore(std::string_view typed, AccountRef& out);

}  // namespace

bool ResolveAccountText(std::string_view typed, AccountRef& out) {
  // Keyed on the text as typed, untrimmed. Misses are kept too, since ResolveFromStore returns
  // true for them; only store failures go uncached.
  static std::unordered_map<std::string, AccountRef> resolved;
  static unsigned filledFor = 0;
  auto* kept = KeptFor(resolved, filledFor);
  if (!kept) return ResolveFromStore(typed, out);
  std::string key(typed);
  if (auto it = kept->find(key); it != kept->end()) {
    out = it->second;
    return true;
  }
  if (!ResolveFromStore(typed, out)) return false;
  kept->emplace(std::move(key), out);
  return true;
}

namespace {

bool ResolveFromStore(std::string_view typed, AccountRef& out) {
  out = AccountRef{};
  std::string text = Trimmed(typed);
  if (text.empty()) return true;
  out.placeholder = PlaceholderKind(text);
  if (out.placeholder != kNoAccount) return true;
  if (AllDigits(text) && text.size() <= static_cast<std::size_t>(kAccountNoWidth)) {
    char number[kAccountNoWidth + 1];
    CopyLimited(number, text.c_str(), sizeof number);
    PadLeft(number, kAccountNoWidth);
    // The key keeps its terminating byte. A number that is not found falls through to the
    // short-code search, so an all-digit short code still resolves.
    if (!Search(std::string(number, kAccountNoWidth + 1), 0, out)) return false;
    if (out.found()) return true;
  }
  std::string code = Utf8ToCp1252(text);
  // A code as long as the field or longer matches nothing; its length is measured in code-page
  // bytes.
  if (code.size() >= static_cast<std::size_t>(sako::kShortCode.width)) return true;
  return Search(code, 1, out);
}

}  // namespace

bool ReadAccountRecord(const char* number, int kind, std::vector<char>& record, bool& found) {
  found = false;
  // The record is sized by kind before the kind is checked, so any other kind gives true, found
  // false and a zeroed record.
  record.assign(kind == kSachkonto ? sako::kLayout.recordLength : personal::kLayout.recordLength, 0);
  if (kind != kSachkonto && kind != kDebitor && kind != kKreditor) return true;
  char key[kAccountNoWidth + 1];
  CopyLimited(key, number, sizeof key);
  PadLeft(key, kAccountNoWidth);
  return posting::ReadAccountRecordOf(SlotOfKind(kind), key, record.data(), found);
}

bool CostCentreExists(std::string_view typed, bool& exists) {
  exists = false;
  std::string text = Trimmed(typed);
  // Text longer than an account number cannot be a cost centre, so the result is true with exists
  // false.
  if (text.size() > static_cast<std::size_t>(kAccountNoWidth)) return true;
  char key[kAccountNoWidth + 1];
  CopyLimited(key, text.c_str(), sizeof key);
  PadLeft(key, kAccountNoWidth);
  std::vector<char> r(layouts::kore::kLayout.recordLength);
  return GetEqual(r.data(), KeyValue(key, sizeof key), exists, MakeFileId(kSlotKore, 0));
}

}  // namespace talvera
