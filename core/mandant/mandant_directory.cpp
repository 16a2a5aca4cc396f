/*
 * Reads and changes Mandant master records in the fista slot, and finds a Mandant's year
 * directories under the data root by their names. Record access goes through key 0 of fista, keyed
 * by the Mandant number. The directory functions look only at directory names, never at the files
 * in them, except RemoveUnfinishedYears, which asks recman whether a directory still holds record
 * files before removing it.
 */
#include "core/mandant/mandant_directory.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {

namespace F = layouts::fista;

bool ListMandants(std::vector<MandantEntry>& out) {
  out.clear();
  char record[F::kLayout.recordLength];
  bool found = false;
  // Key 0 orders by Mandant number; the slot is closed afterwards in any case.
  bool ok = GetFirstFound(record, found, MakeFileId(kSlotFista, 0));
  while (ok && found) {
    out.push_back({static_cast<int>(layouts::GetNumber(record, F::kMandantNo)),
                   layouts::GetText(record, F::kCompanyName)});
    ok = GetNextFound(record, found, MakeFileId(kSlotFista, 0));
  }
  CloseSlot(kSlotFista);
  return ok;
}

bool ReadMandantRecord(int number, void* record, bool& found) {
  // The number is searched as a two-byte integer key.
  std::int16_t key = static_cast<std::int16_t>(number);
  return GetEqual(record, KeyValue(&key, sizeof key), found, MakeFileId(kSlotFista, 0));
}

bool ChangeMandantRecord(int number, const std::function<bool(void* record)>& change) {
  // Remembered so that a slot the caller had open stays open after the change.
  bool wasOpen = IsSlotOpen(kSlotFista);
  bool ok = false;
  {
    StoreTransaction transaction;
    char record[F::kLayout.recordLength];
    bool found = false;
    // When `change` returns false, the update and the commit are skipped and the result is false.
    ok = transaction.began() && OpenSlot(kSlotFista) && ReadMandantRecord(number, record, found) &&
         found && change(record) && Update(record, MakeFileId(kSlotFista, 0)) &&
         transaction.Commit();
  }
  if (!wasOpen) CloseSlot(kSlotFista);
  return ok;
}

std::string MandantYearDirectory(const std::string& year, int number) {
  return DataRoot() + "/" + year + MandantSuffixOf(number);
}

std::vector<std::string> MandantYearDirectories(int number, int firstYear, int lastYear) {
  std::vector<std::string> dirs;
  std::string suffix = MandantSuffixOf(number);
  std::error_code ec;
  // The error_code overloads keep an unreadable data root or entry from throwing: the loop then
  // yields no directories or skips the entry.
  for (const auto& entry : std::filesystem::directory_iterator(DataRoot(), ec)) {
    if (!entry.is_directory(ec)) continue;
    std::string name = entry.path().filename().string();
    // For Mandant 1 the suffix is empty, so "1996" passes, and "19961" fails on its length of 5
    // against 4.
    if (name.size() != 4 + suffix.size() || name.compare(4, std::string::npos, suffix) != 0)
      continue;
    // Checking the four digits first keeps stoi from throwing.
    if (!std::all_of(name.begin(), name.begin() + 4,
                     [](unsigned char c) { return std::isdigit(c); }))
      continue;
    int year = std::stoi(name.substr(0, 4));
    if (year >= firstYear && year <= lastYear) dirs.push_back(entry.path().string());
  }
  // All paths share the data root and the year is a fixed four digits, so this name order is year
  // order.
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

void RemoveUnfinishedYears(int number, const std::string& currentYear) {
  // A year that is not a number gives 0, and nothing is removed.
  int current = std::atoi(currentYear.c_str());
  if (current <= 0) return;
  // recman refuses to remove a directory that holds a record file.
  for (const std::string& dir : MandantYearDirectories(number, current + 1))
    if (recman::ListFiles(dir).empty()) recman::RemoveDirectory(dir);
}

}  // namespace talvera
