/*
 * The setup program's copy plan as a map of numbered texts, with readers over it. Even numbers
 * hold sources and the next odd number holds the destination. EntryAt strips their prefixes into
 * CopyEntry flags, IsEndOfDisk spots the "*" separators, and EntriesByDisk walks from the
 * first-installation start, skipping odd numbers, to give each pair its disk. Numbers 50 and 51
 * carry the disk count and the declared total size; both lie below every start id, so no walk
 * reaches them.
 */
#include "installer/copy_table.h"

#include <cstdlib>

namespace talvera::installer {

const CopyTable& StandardCopyTable() {
  // A function-local static: built once on the first call, and the same map is returned on each
  // call.
  static const CopyTable table = {
      {kDiskCountId, "2"},
      // The 100 % mark of the progress; the programs' real size varies by build.
      {kTotalBytesId, "40000000"},
      // First installation only: the settings file (its data path is
      // written when the copy run has succeeded).
      {198, "TALVI.INI"}, {199, "?<win>TALVI.INI"},
      // Disk 1: the programs and the read-me.
      {200, "talvi_"}, {201, "+talvi"},
      {202, "talvi-cli_"}, {203, "+talvi-cli"},
      {204, "talvi-butil_"}, {205, "+talvi-butil"},
      {206, "zivaout_"}, {207, "+zivaout"},
      {208, "README.md_"}, {209, "README.md"},
      {210, "*"},
      // Disk 2: help and the chart templates of a new Mandant.
      {212, "help/contents.html_"}, {213, "help/contents.html"},
      {214, "help/index.html_"}, {215, "help/index.html"},
      {216, "help/hilfe.html_"}, {217, "help/hilfe.html"},
      {218, "help/3013.html_"}, {219, "help/3013.html"},
      {220, "help/3046.html_"}, {221, "help/3046.html"},
      {222, "help/3095.html_"}, {223, "help/3095.html"},
      {224, "help/3096.html_"}, {225, "help/3096.html"},
      {226, "help/3097.html_"}, {227, "help/3097.html"},
      {228, "vorlagen/sako.btg_"}, {229, "<db>sako.btg"},
      {230, "vorlagen/sako.bt3_"}, {231, "<db>sako.bt3"},
      {232, "vorlagen/sako.bt4_"}, {233, "<db>sako.bt4"},
      {234, "vorlagen/sako.bta_"}, {235, "<db>sako.bta"},
      {236, "vorlagen/steke.btg_"}, {237, "<db>steke.btg"},
      {238, "vorlagen/steke.bt3_"}, {239, "<db>steke.bt3"},
      {240, "vorlagen/steke.bt4_"}, {241, "<db>steke.bt4"},
      {242, "vorlagen/steke.bta_"}, {243, "<db>steke.bta"},
      {244, "vorlagen/bilaktau.btg_"}, {245, "<db>bilaktau.btg"},
      {246, "vorlagen/bilaktau.bt3_"}, {247, "<db>bilaktau.bt3"},
      {248, "vorlagen/bilaktau.bt4_"}, {249, "<db>bilaktau.bt4"},
      {250, "vorlagen/bilaktau.bta_"}, {251, "<db>bilaktau.bta"},
      {252, "vorlagen/bilpasau.btg_"}, {253, "<db>bilpasau.btg"},
      {254, "vorlagen/bilpasau.bt3_"}, {255, "<db>bilpasau.bt3"},
      {256, "vorlagen/bilpasau.bt4_"}, {257, "<db>bilpasau.bt4"},
      {258, "vorlagen/bilpasau.bta_"}, {259, "<db>bilpasau.bta"},
      {260, "vorlagen/guvauf.btg_"}, {261, "<db>guvauf.btg"},
      {262, "vorlagen/guvauf.bt3_"}, {263, "<db>guvauf.bt3"},
      {264, "vorlagen/guvauf.bt4_"}, {265, "<db>guvauf.bt4"},
      {266, "vorlagen/guvauf.bta_"}, {267, "<db>guvauf.bta"},
      // talvi-cli's PDF output, beside talvi-cli (it looks there first).
      {268, "talvi-cli-print_"}, {269, "+talvi-cli-print"},
  };
  return table;
}

int CopyStartId(const CopyTable& table, bool firstInstallation) {
  int start = kOrdinaryStartId;
  if (firstInstallation)
    while (table.count(start - 1)) start -= 2;
  return start;
}

int DiskCount(const CopyTable& table) {
  auto it = table.find(kDiskCountId);
  // A missing, non-numeric or zero entry still gives one disk; "2" gives 2.
  return it == table.end() ? 1 : std::max(1, std::atoi(it->second.c_str()));
}

long long DeclaredTotalBytes(const CopyTable& table) {
  auto it = table.find(kTotalBytesId);
  // A missing entry gives 0.
  return it == table.end() ? 0 : std::atoll(it->second.c_str());
}

bool IsEndOfDisk(const CopyTable& table, int id) {
  auto it = table.find(id);
  return it != table.end() && it->second == "*";
}

namespace {

bool TakePrefix(std::string& text, std::string_view prefix) {
  // A text shorter than the prefix compares unequal, so nothing is erased.
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}

}  // namespace

std::optional<CopyEntry> EntryAt(const CopyTable& table, int id) {
  auto source = table.find(id);
  if (source == table.end() || source->second == "*") return std::nullopt;
  CopyEntry entry;
  entry.source = source->second;
  // Only a leading "*" marks the source optional; a lone "*" has already been turned away above.
  entry.optional = TakePrefix(entry.source, "*");
  auto destination = table.find(id + 1);
  std::string d = destination == table.end() ? std::string() : destination->second;
  // Repeats until a pass strips nothing, so prefixes may come in any order: "?<win>TALVI.INI" sets
  // isProtected and the settings kind, and leaves "TALVI.INI".
  for (bool more = true; more;) {
    more = false;
    if (TakePrefix(d, "?")) more = entry.isProtected = true;
    if (TakePrefix(d, "*")) more = entry.shared = true;
    if (TakePrefix(d, "+")) more = entry.program = true;
    if (TakePrefix(d, "<win>")) {
      entry.kind = DestinationKind::kSettings;
      more = true;
    }
    if (TakePrefix(d, "<db>")) {
      entry.kind = DestinationKind::kTemplate;
      more = true;
    }
  }
  // Backslashes become "/" so destinations use one separator; a missing destination stays empty.
  for (char& c : d)
    if (c == '\\') c = '/';
  entry.destination = d;
  return entry;
}

std::vector<DiskEntry> EntriesByDisk(const CopyTable& table) {
  std::vector<DiskEntry> entries;
  int disk = 1;
  for (auto it = table.lower_bound(CopyStartId(table, true)); it != table.end(); ++it) {
    // Odd numbers are destinations, read together with their source.
    if (it->first % 2 != 0) continue;
    // In the standard table, 198 to 208 fall on disk 1, and the "*" at 210 moves 212 onward to
    // disk 2.
    if (IsEndOfDisk(table, it->first))
      ++disk;
    else if (std::optional<CopyEntry> entry = EntryAt(table, it->first))
      entries.push_back({disk, *entry});
  }
  return entries;
}

std::string DiskMarkerName(int number) { return "DISKNO." + std::to_string(number); }

}  // namespace talvera::installer
