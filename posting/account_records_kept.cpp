#include "posting/account_records_kept.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/layouts/layout.h"
#include "core/record_store.h"

namespace talvera {
namespace {

constexpr int kNumberWidth = 8;  // the account number with its terminating zero

struct Kept {
  std::vector<char> record;
  bool changed = false;
};
// By year, slot and account number: a previous-year booking reads both years.
using Place = std::tuple<std::string, int, std::string>;

int g_scopes = 0;
std::uint64_t g_serial = 0;  // the transaction the records were read in
std::map<Place, Kept> g_kept;

std::string NumberOf(const char* number) { return std::string(number, strnlen(number, kNumberWidth - 1)); }

// The kept records when they are to be used now; those of a transaction
// that ended are forgotten (it wrote its changes before it committed, or
// took them back). Records kept in the running transaction stay in use to
// its end, also when the run that kept them ended first.
std::map<Place, Kept>* KeptNow() {
  std::uint64_t serial = TransactionSerial();
  if (serial != g_serial) {
    g_kept.clear();
    g_serial = serial;
  }
  return serial != 0 && (g_scopes > 0 || !g_kept.empty()) ? &g_kept : nullptr;
}

std::size_t LengthOf(int slot) {
  const layouts::Layout* layout = layouts::LayoutForSlot(slot);
  return layout ? layout->recordLength : 0;
}

bool ReadFromFile(int slot, const char* number, void* record, bool& found) {
  return GetEqual(record, KeyValue(number, kNumberWidth), found, MakeFileId(slot, 0));
}

bool WriteOne(const Place& place, const Kept& kept) {
  std::vector<char> stored(kept.record.size());
  bool found = false;
  const auto& [year, slot, number] = place;
  if (!ReadFromFile(slot, number.c_str(), stored.data(), found)) return false;
  return found && Update(kept.record.data(), MakeFileId(slot, 0));
}

// Writes the changes of every year, each in its own files.
bool WriteChanges() {
  const std::string before = WorkingYear();
  bool ok = true;
  for (const auto& [place, kept] : g_kept) {
    if (!kept.changed) continue;
    const std::string& year = std::get<0>(place);
    ok = (year == WorkingYear() || SwitchWorkingYear(year)) && WriteOne(place, kept);
    if (!ok) break;
  }
  if (WorkingYear() != before && !SwitchWorkingYear(before)) ok = false;
  // Written changes stay in the transaction; after a failure they stay kept
  // too, so that its commit fails rather than leave them out.
  if (ok) g_kept.clear();
  return ok;
}

}  // namespace

AccountRecordsKept::AccountRecordsKept() {
  if (g_scopes++ == 0) AddBeforeCommit(&posting::WriteKeptAccountRecords);
}

AccountRecordsKept::~AccountRecordsKept() { --g_scopes; }

namespace posting {

bool ReadAccountRecordOf(int slot, const char* number, void* record, bool& found) {
  std::map<Place, Kept>* kept = KeptNow();
  if (!kept) return ReadFromFile(slot, number, record, found);
  Place place{WorkingYear(), slot, NumberOf(number)};
  if (auto it = kept->find(place); it != kept->end()) {
    std::memcpy(record, it->second.record.data(), it->second.record.size());
    found = true;
    return true;
  }
  if (!ReadFromFile(slot, number, record, found)) return false;
  if (found && g_scopes > 0 && LengthOf(slot) > 0) {
    const char* bytes = static_cast<const char*>(record);
    kept->emplace(place, Kept{std::vector<char>(bytes, bytes + LengthOf(slot)), false});
  }
  return true;
}

bool WriteAccountRecordOf(int slot, const char* number, const void* record) {
  std::map<Place, Kept>* kept = KeptNow();
  if (kept) {
    if (auto it = kept->find(Place{WorkingYear(), slot, NumberOf(number)}); it != kept->end()) {
      std::memcpy(it->second.record.data(), record, it->second.record.size());
      it->second.changed = true;
      return true;
    }
  }
  // Not kept: the slot still stands on the record just read.
  return Update(record, MakeFileId(slot, 0));
}

bool WriteKeptAccountRecords() {
  KeptNow();
  return g_kept.empty() || WriteChanges();
}

}  // namespace posting
}  // namespace talvera
