// The copy plan of the setup program, as data: numbered texts in pairs, the
// even number the source (relative to the disk's directory), the next one
// the destination. The walk goes disk by disk; a lone "*" as source ends a
// disk's list, and the next disk's list starts two numbers further on.
//
// Prefixes of a source:
//   "*"       optional: skipped when the disk does not carry it
// Prefixes of a destination (in any order):
//   "?"       protected: on a first installation an existing file is only
//             replaced when the user agrees
//   "*"       shared: skipped when the file is there already in the
//             settings directory or the system directory
//   "+"       a program: written executable
//   "<win>"   relative to the settings directory
//   "<db>"    a chart template: loaded into the data root through the
//             record manager, never copied as a file
//   without "<win>" or "<db>": relative to the installation directory
//
// A source whose name ends in "_" is compressed (SZDD); any source may be.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvera::installer {

using CopyTable = std::map<int, std::string>;

inline constexpr int kDiskCountId = 50;
inline constexpr int kTotalBytesId = 51;
// Pairs below this number are copied on a first installation only.
inline constexpr int kOrdinaryStartId = 200;

// The table the setup program walks.
const CopyTable& StandardCopyTable();

// Where the walk starts: kOrdinaryStartId, and on a first installation
// lower while the number just below still holds a text.
int CopyStartId(const CopyTable& table, bool firstInstallation);
int DiskCount(const CopyTable& table);
long long DeclaredTotalBytes(const CopyTable& table);

enum class DestinationKind { kInstallation, kSettings, kTemplate };

struct CopyEntry {
  std::string source;       // without its prefix
  bool optional = false;
  std::string destination;  // without its prefixes, "/" as separator
  DestinationKind kind = DestinationKind::kInstallation;
  bool isProtected = false;
  bool shared = false;
  bool program = false;
};

// The pair at `id`; none when `id` holds no text or is the lone "*".
std::optional<CopyEntry> EntryAt(const CopyTable& table, int id);
bool IsEndOfDisk(const CopyTable& table, int id);

// Every pair of the table with the disk (from 1) its source lies on, in
// table order; the pairs of a first installation lie on disk 1.
struct DiskEntry {
  int disk;
  CopyEntry entry;
};
std::vector<DiskEntry> EntriesByDisk(const CopyTable& table);

// The name of disk `number`'s marker file in the disk's directory.
std::string DiskMarkerName(int number);

}  // namespace talvera::installer
