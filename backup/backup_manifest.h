// The manifest of a backup: which Mandant and year it holds, and every
// saved file with its size and CRC-32. A restore reads nothing that the
// manifest does not name, and takes nothing whose size or checksum differs
// from it. Media of other programs have none, so they are not taken for
// ours.
//
//   TALVERA-SICHERUNG;1
//   mandant;<number>
//   jahr;<four digits>          (0 for a whole Mandant)
//   version;<data version>
//   beginn;<first month of the fiscal year>
//   laufend;<1 when the year-independent files are in it, else 0>
//   datei;<name>;<bytes>;<crc-32 hex>      one line per file
//   ende
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvera {

inline constexpr char kManifestName[] = "SICHERUNG.LST";

// The saved database of a whole year (indexes included), the only file of
// a year backup from a data root in SQLite; restoring it copies no record.
inline constexpr char kYearImageName[] = "jahr.sdb";

struct ManifestFile {
  std::string name;  // "sako.sav", in an archive "2026/sako.sav"
  std::uintmax_t bytes = 0;
  std::uint32_t crc = 0;
  bool operator==(const ManifestFile&) const = default;
};

struct Manifest {
  int mandant = 0;
  int year = 0;
  int version = 0;
  int firstMonth = 1;
  bool withYearIndependent = false;
  std::vector<ManifestFile> files;
  bool operator==(const Manifest&) const = default;
};

std::string EncodeManifest(const Manifest& manifest);
// Nothing for text that is not a whole manifest of ours.
std::optional<Manifest> DecodeManifest(std::string_view text);

// Size and CRC-32 of bytes seen piece by piece, as the manifest records
// them: taken while a file is written or fetched, it saves reading the
// file once more.
class FileChecksum {
 public:
  void Add(const char* data, std::size_t n);
  ManifestFile Of(const std::string& name) const;

 private:
  std::uintmax_t bytes_ = 0;
  std::uint32_t crc_ = 0;
};

// Size and CRC-32 of a file as the manifest records them; nothing when it
// cannot be read.
std::optional<ManifestFile> DescribeFile(const std::string& path, const std::string& name);

// The name a record file is saved under, and back ("sako" <-> "sako.sav").
std::string SavedName(const std::string& file);
std::string FileOfSavedName(const std::string& saved);

}  // namespace talvera
