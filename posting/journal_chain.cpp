#include "posting/journal_chain.h"

#include <cstring>

#include "core/content_hash.h"
#include "core/layouts/bube.h"
#include "core/layouts/layouts.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;

// The cost export marks exported records in the cost-centre kind.
constexpr long kCostExportMark = 16;

}  // namespace

std::string JournalChainHash(std::string_view previousHash, const void* journalRecord) {
  std::vector<char> content(bube::kLayout.recordLength);
  std::memcpy(content.data(), journalRecord, content.size());
  layouts::SetNumber(content.data(), bube::kFlags,
                     layouts::GetNumber(content.data(), bube::kFlags) & ~static_cast<long>(bube::kCancelled));
  layouts::SetNumber(content.data(), bube::kCostCentreKind,
                     layouts::GetNumber(content.data(), bube::kCostCentreKind) & ~kCostExportMark);
  ContentHash hash;
  hash.Add(previousHash.data(), previousHash.size());
  hash.Add(content.data(), content.size());
  return hash.HexDigest();
}

std::optional<std::size_t> FirstBrokenLink(const std::vector<std::vector<char>>& records,
                                           const std::vector<std::string>& storedHashes) {
  std::string previous;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i >= storedHashes.size() || records[i].size() != bube::kLayout.recordLength) return i;
    std::string expected = JournalChainHash(previous, records[i].data());
    if (storedHashes[i] != expected) return i;
    previous = expected;
  }
  // A hash left over: its record was removed from the end.
  if (storedHashes.size() > records.size()) return records.size();
  return std::nullopt;
}

}  // namespace talvera
