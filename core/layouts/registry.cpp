// Which layout a file or a record-store slot has.
#include <algorithm>
#include <cctype>

#include "core/layouts/layouts.h"
#include "core/record_store.h"

namespace talvera::layouts {
namespace {

// Finds the layout for a file path or a record-store slot. LayoutForFileName compares the
// lower-cased file stem with each layout's file names. LayoutForFile falls back to record length
// and accepts it only when exactly one layout has that length. LayoutForSlot is a fixed switch.
// kAll sets the order of both searches.
constexpr const Layout* kAll[] = {
    &fista::kLayout,  &sako::kLayout,   &personal::kLayout, &kore::kLayout,
    &bube::kLayout,   &steke::kLayout,  &structure::kLayout, &bat::kLayout,
    &stapel::kLayout, &open_item::kLayout, &ueberw::kLayout, &bank::kLayout,
    &kurse::kLayout,  &butext::kLayout, &buscha::kLayout,  &user::kLayout,
    &bankiban::kLayout, &budatei::kLayout, &impstand::kLayout, &buhash::kLayout, &protokol::kLayout,
    &ueberwsp::kLayout, &mandat::kLayout, &bunutzer::kLayout,
};

// "/data/1996/sako.bt3" -> "sako", lower case.
std::string FileStem(std::string_view path) {
  // Both separators are searched, so Windows and POSIX paths give the same stem; without one, the
  // whole path is kept.
  std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // The first dot ends the stem, so "a.b.bt3" gives "a".
  std::size_t dot = path.find('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  std::string stem(path);
  // Casting to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}

}  // namespace

std::span<const Layout* const> AllLayouts() { return kAll; }

// Returns the first kAll layout listing the stem, so "opdebi" and "opkred" both give the open-item
// layout; no match gives nullptr.
const Layout* LayoutForFileName(std::string_view path) {
  std::string stem = FileStem(path);
  for (const Layout* layout : kAll)
    for (const char* file : layout->files)
      if (stem == file) return layout;
  return nullptr;
}

const Layout* LayoutForFile(std::string_view path, int recordLength) {
  // A name match wins even when recordLength disagrees with it.
  if (const Layout* byName = LayoutForFileName(path)) return byName;
  const Layout* found = nullptr;
  for (const Layout* layout : kAll) {
    if (layout->recordLength != recordLength) continue;
    // A second layout of the same length makes the guess ambiguous; no layout of that length also
    // ends in nullptr.
    if (found) return nullptr;  // several layouts share this length
    found = layout;
  }
  return found;
}

// Several slots share one layout, such as both Sako slots; unknown slots give nullptr.
const Layout* LayoutForSlot(int slot) {
  switch (slot) {
    case kSlotSako:
    case kSlotSakoPrevious: return &sako::kLayout;
    case kSlotBube: return &bube::kLayout;
    case kSlotKred:
    case kSlotDebi: return &personal::kLayout;
    case kSlotSteke: return &steke::kLayout;
    case kSlotFista: return &fista::kLayout;
    case kSlotGuvauf:
    case kSlotBilaktau:
    case kSlotBilpasau: return &structure::kLayout;
    case kSlotKore: return &kore::kLayout;
    case kSlotBat: return &bat::kLayout;
    case kSlotBank: return &bank::kLayout;
    case kSlotUeberw: return &ueberw::kLayout;
    case kSlotOpkred:
    case kSlotOpdebi: return &open_item::kLayout;
    case kSlotStapel: return &stapel::kLayout;
    case kSlotKurse: return &kurse::kLayout;
    case kSlotButext: return &butext::kLayout;
    case kSlotBuscha: return &buscha::kLayout;
    case kSlotUser: return &user::kLayout;
    case kSlotBankIban: return &bankiban::kLayout;
    case kSlotBudatei: return &budatei::kLayout;
    case kSlotBuhash: return &buhash::kLayout;
    case kSlotProtokol: return &protokol::kLayout;
    case kSlotUeberwSp: return &ueberwsp::kLayout;
    case kSlotMandat: return &mandat::kLayout;
    case kSlotBunutzer: return &bunutzer::kLayout;
    default: return nullptr;
  }
}

}  // namespace talvera::layouts
