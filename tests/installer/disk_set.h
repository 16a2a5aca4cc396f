// A set of installation disks for a copy table, as directories: disk n is
// <root>/disk<n> with its marker DISKNO.n, and every source the table names
// lies on its disk. A source whose name ends in "_" is compressed with
// mscompress, which writes the SZDD format the old compress tools wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/copy_table.h"
#include "support/file_text.h"

namespace talvera::testing {

// Compresses `path` into path + "_" and removes `path`. mscompress garbles
// files of 1 to 15 bytes: fixtures give compressed sources at least 16.
inline bool Compress(const std::string& path) {
  std::filesystem::remove(path + "_");
  std::string command = "mscompress '" + path + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  std::filesystem::remove(path);
  return std::filesystem::exists(path + "_");
}

// `contents` maps a source name (without "_" and prefix) to its bytes;
// a source it does not name is left off the disk.
inline std::vector<std::string> MakeDiskSet(const std::string& root, const installer::CopyTable& table,
                                            const std::map<std::string, std::string>& contents) {
  namespace fs = std::filesystem;
  std::vector<std::string> disks;
  auto disk = [&](std::size_t n) {
    while (disks.size() < n) {
      disks.push_back(root + "/disk" + std::to_string(disks.size() + 1));
      fs::create_directories(disks.back());
      Put(disks.back() + "/" + installer::DiskMarkerName(static_cast<int>(disks.size())), "");
    }
    return disks[n - 1];
  };
  disk(static_cast<std::size_t>(installer::DiskCount(table)));
  for (const installer::DiskEntry& item : installer::EntriesByDisk(table)) {
    std::string name = item.entry.source;
    bool compressed = name.back() == '_';
    if (compressed) name.pop_back();
    auto content = contents.find(name);
    if (content == contents.end()) continue;
    std::string path = disk(static_cast<std::size_t>(item.disk)) + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    Put(path, content->second);
    if (compressed) {
      EXPECT_TRUE(Compress(path)) << "mscompress " << path;
    }
  }
  return disks;
}

}  // namespace talvera::testing
