// The journal's hash chain: any change of a record's content, order or
// number breaks it at the record; the marks set after posting do not.
#include <functional>

#include <gtest/gtest.h>

#include "core/layouts/bube.h"
#include "core/layouts/layouts.h"
#include "posting/journal_chain.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;
using Records = std::vector<std::vector<char>>;

// Builds a journal record from the layout's initial bytes with the same date and text each time,
// so the records made here differ only in the posting key and debit amount passed in.
std::vector<char> Record(const char* key, const char* amount) {
  std::vector<char> r(bube::kLayout.recordLength);
  layouts::InitRecord(bube::kLayout, r.data());
  layouts::SetRawText(r.data(), bube::kPostingKey, key);
  layouts::SetRawText(r.data(), bube::kPostingDate, "150346");
  layouts::SetRawText(r.data(), bube::kDebitAmount, amount);
  layouts::SetText(r.data(), bube::kText, "Miete");
  return r;
}

// Chains the records as posting would: each hash is fed the hash before it, and the first starts
// from an empty string, so hashes[i] depends on records 0 to i.
std::vector<std::string> Chain(const Records& records) {
  std::vector<std::string> hashes;
  std::string previous;
  for (const auto& r : records) hashes.push_back(previous = JournalChainHash(previous, r.data()));
  return hashes;
}

// Each case tampers with fresh copies of the three records and their stored hashes and names the
// index FirstBrokenLink must return, or nullopt when the chain still holds.
TEST(JournalChain, FindsTheFirstRecordThatDoesNotFit) {
  const Records posted = {Record("4603150000", "000000100,00"), Record("4603150001", "000000200,00"),
                          Record("4603150002", "000000300,00")};
  const std::vector<std::string> hashes = Chain(posted);
  struct Case {
    const char* name;
    std::function<void(Records&, std::vector<std::string>&)> tamper;
    std::optional<std::size_t> broken;
  };
  const std::vector<Case> cases = {
      {"untouched", [](Records&, std::vector<std::string>&) {}, std::nullopt},
      {"one byte of an amount", [](Records& r, std::vector<std::string>&) { r[1][bube::kDebitAmount.offset + 7] ^= 1; },
       1},
      {"storno mark set",
       [](Records& r, std::vector<std::string>&) {
         // Only the cancelled bit is added here, and the chain must still hold; writing another
         // value into kFlags (the case below) breaks it at that record.
         layouts::SetNumber(r[0].data(), bube::kFlags, layouts::GetNumber(r[0].data(), bube::kFlags) | bube::kCancelled);
       },
       std::nullopt},
      {"cost export mark set",
       [](Records& r, std::vector<std::string>&) { layouts::SetNumber(r[2].data(), bube::kCostCentreKind, 16); },
       std::nullopt},
      {"other flags changed",
       [](Records& r, std::vector<std::string>&) { layouts::SetNumber(r[2].data(), bube::kFlags, 0x40); }, 2},
      {"record removed with its hash",
       [](Records& r, std::vector<std::string>& h) {
         // Records become r0, r2 and hashes h0, h2; h2 was made from h1, so rehashing r2 after h0
         // misses and the break is at index 1.
         r.erase(r.begin() + 1);
         h.erase(h.begin() + 1);
       },
       1},
      {"two records swapped with their hashes",
       [](Records& r, std::vector<std::string>& h) {
         // Record 0 is now the old record 1, whose stored hash was made from h0 and not from the
         // empty start, so the chain breaks at index 0.
         std::swap(r[0], r[1]);
         std::swap(h[0], h[1]);
       },
       0},
      {"last record removed", [](Records& r, std::vector<std::string>&) { r.pop_back(); }, 2},
      {"record without hash", [](Records&, std::vector<std::string>& h) { h.pop_back(); }, 2},
      {"hash rewritten for a changed record only",
       [](Records& r, std::vector<std::string>& h) {
         // The new first hash fits the changed record, but h[1] still comes from the old h[0], so
         // the break shows at the next record.
         layouts::SetRawText(r[0].data(), bube::kDebitAmount, "000000999,00");
         h[0] = JournalChainHash("", r[0].data());
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records records = posted;
    std::vector<std::string> stored = hashes;
    c.tamper(records, stored);
    EXPECT_EQ(FirstBrokenLink(records, stored), c.broken);
  }
}

// A 64-character hash that changes with the previous hash for the same record ties each link to
// the one before it.
TEST(JournalChain, HashDependsOnThePreviousRecord) {
  std::vector<char> r = Record("4603150000", "000000100,00");
  EXPECT_EQ(JournalChainHash("", r.data()).size(), 64u);
  EXPECT_NE(JournalChainHash("", r.data()), JournalChainHash(std::string(64, '0'), r.data()));
}

}  // namespace
}  // namespace talvera
