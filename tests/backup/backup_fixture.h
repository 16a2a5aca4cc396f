// Books for backup, restore and reorganisation tests: the year-change
// Mandant (2025 and 2026) with postings of every kind in both years, and a
// fingerprint of every record of every record file of the data root.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/layouts/create_file.h"
#include "core/layouts/sako.h"
#include "core/mandant/file_roles.h"
#include "yearend/year_change_fixture.h"

namespace talvera::testing {

// Every record of every record file under a data root, hashed per file in
// the order of its first key (the checks look after the other indexes).
using Fingerprint = std::map<std::string, std::uint64_t>;

inline std::uint64_t HashOfFile(const std::string& path) {
  std::uint64_t h = 1469598103934665603ull;
  if (!OpenPath(path, kSlotScratch)) return 0;
  std::vector<char> r(static_cast<std::size_t>(RecordLength(kSlotScratch)));
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotScratch);
  while (ok && found) {
    for (char c : r) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    ok = GetNextFound(r.data(), found, kSlotScratch);
  }
  CloseSlot(kSlotScratch);
  return ok ? h : 0;
}

inline Fingerprint FingerprintOf(const std::string& root, const std::vector<std::string>& years = {}) {
  namespace fs = std::filesystem;
  Fingerprint f;
  std::vector<std::string> dirs;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && e.path().filename().string()[0] != '.') dirs.push_back(e.path().string());
  for (const std::string& dir : dirs) {
    std::string name = fs::path(dir).filename().string();
    if (!years.empty() && std::find(years.begin(), years.end(), name) == years.end()) continue;
    for (const std::string& file : recman::ListFiles(dir)) f[name + "/" + file] = HashOfFile(dir + "/" + file);
  }
  return f;
}

// A copy of `file` as `copy` with one bit of its middle byte changed: a
// medium's damage, which the compression no longer decodes.
inline void DamagedCopy(const std::string& file, const std::string& copy) {
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(0, std::ios::end);
  std::streamoff middle = f.tellg() / 2;
  char byte = 0;
  f.seekg(middle);
  f.get(byte);
  f.seekp(middle);
  f.put(static_cast<char>(byte ^ 0x10));
}

class BackupTest : public YearChangeTest {
 protected:
  static constexpr int S = 2, K = 4, D = 8;

  // Both years with balances on balance-sheet, P&L, customer and vendor
  // accounts, cost centres and a side file; the working year is 2026.
  void MakeBooks() {
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_TRUE(layouts::CreateFile(YearDirectory("2026"), "bankiban"));
    // The rest of a Mandant's file set, empty.
    for (const char* year : {"2025", "2026"}) {
      for (const MandantFile* f : FilesOfYear(std::string(year) == "2026")) {
        if (!f->sideFile && !recman::FileExists(YearDirectory(year) + "/" + f->name + ".btr")) {
          ASSERT_TRUE(layouts::CreateFile(YearDirectory(year), f->name)) << f->name;
        }
      }
    }
    for (const char* year : {"45", "46"}) {
      std::string d = std::string("15") + "03" + year;
      ASSERT_TRUE(Booking(d.c_str()).Line("1200", S, "0800", S, "000005000,00").Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
                      .CostCentres("    200", "")
                      .Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("3400", S, "70000", K, "000000238,00", "000000200,00", 2, 2, "19,00").Post());
      ASSERT_TRUE(Booking(d.c_str()).Line("4210", S, "1200", S, "000000500,00").CostCentres("    100", "").Post());
    }
    ASSERT_TRUE(SwitchWorkingYear("2026"));
  }

  // One more booking in the working year: the books differ from a backup.
  void PostSomethingElse() {
    std::string date = "2003" + std::to_string(std::atoi(WorkingYear().c_str()) - 1980);
    ASSERT_TRUE(Booking(date.c_str()).Line("4210", S, "1200", S, "000000077,00").CostCentres("    100", "").Post());
  }
};

}  // namespace talvera::testing
