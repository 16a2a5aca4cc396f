#include "posting/journal_chain.h"

#include <algorithm>
#include <cstring>

#include "core/content_hash.h"
#include "core/layouts/bube.h"
#include "core/layouts/buhash.h"
#include "core/layouts/create_file.h"
#include "core/layouts/layouts.h"
#include "core/message.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/transaction_kept.h"
#include "posting/journal_authors.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;
namespace H = layouts::buhash;

// The cost export marks exported records in the cost-centre kind.
constexpr long kCostExportMark = 16;

constexpr FileId kChainInOrder = MakeFileId(kSlotBuhash, 0);
constexpr FileId kJournalInOrder = MakeFileId(kSlotBube, 5);

// The hash of the last link written, so that a transaction posting many
// records reads the chain's end once.
KeptForTransaction<std::string>& LastLink() {
  static KeptForTransaction<std::string> last;
  return last;
}

// Opens the working year's chain when it has one; `exists` false otherwise.
bool OpenChain(bool& exists) {
  exists = IsSlotOpen(kSlotBuhash) || recman::FileExists(SlotPath(kSlotBuhash));
  return !exists || OpenSlot(kSlotBuhash);
}

bool AppendLink(const void* journalRecord, std::string& previousHash) {
  char link[H::kLayout.recordLength];
  layouts::InitRecord(H::kLayout, link);
  layouts::SetNumber(link, H::kPostingNo, layouts::GetNumber(journalRecord, bube::kPostingNo));
  layouts::SetRawText(link, H::kPostingKey, layouts::FieldBytes(journalRecord, bube::kPostingKey));
  previousHash = JournalChainHash(previousHash, journalRecord);
  layouts::SetRawText(link, H::kHash, previousHash);
  return Insert(link, kChainInOrder);
}

std::string Trimmed(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// "Journalsatz 2603150001 (Buchungsnummer 17, Beleg R-1 vom 15.03.2026)"
std::string RecordName(const void* journalRecord) {
  char date[11] = "";
  FormatDate(layouts::FieldBytes(journalRecord, bube::kVoucherDate), date, true);
  std::string voucher = Trimmed(layouts::GetText(journalRecord, bube::kVoucherNo));
  return "Journalsatz " + layouts::GetText(journalRecord, bube::kPostingKey).substr(0, 10) + " (Buchungsnummer " +
         std::to_string(layouts::GetNumber(journalRecord, bube::kPostingNo)) + ", Beleg " +
         (voucher.empty() ? std::string("ohne Nummer") : voucher) + " vom " + date + ")";
}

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

namespace {

// Follows the chain from the start of the year, one chained record and its
// stored link at a time.
class ChainFollower {
 public:
  // Whether the stored hash (none: the chain has no link left) is the one
  // the record must have after those before it.
  bool Holds(const void* journalRecord, const std::string* storedHash) {
    if (!storedHash) return false;
    std::string expected = JournalChainHash(previous_, journalRecord);
    if (*storedHash != expected) return false;
    previous_ = std::move(expected);
    return true;
  }

 private:
  std::string previous_;
};

}  // namespace

std::optional<std::size_t> FirstBrokenLink(const std::vector<std::vector<char>>& records,
                                           const std::vector<std::string>& storedHashes) {
  ChainFollower chain;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].size() != bube::kLayout.recordLength) return i;
    if (!chain.Holds(records[i].data(), i < storedHashes.size() ? &storedHashes[i] : nullptr)) return i;
  }
  // A hash left over: its record was removed from the end.
  if (storedHashes.size() > records.size()) return records.size();
  return std::nullopt;
}

bool IsChained(const void* journalRecord) {
  return !(layouts::GetNumber(journalRecord, bube::kFlags) & bube::kCarryForwardRecord) ||
         bube::IsOpeningPosting(journalRecord);
}

bool JournalChainStarted() { return IsSlotOpen(kSlotBuhash) || recman::FileExists(SlotPath(kSlotBuhash)); }

bool ChainJournalRecord(const void* journalRecord) {
  if (!IsChained(journalRecord)) return true;
  bool exists = false;
  if (!OpenChain(exists)) return false;
  if (!exists) return true;
  const std::string path = SlotPath(kSlotBuhash);
  std::string previous;
  if (const std::string* kept = LastLink().Find(path)) {
    previous = *kept;
  } else {
    char last[H::kLayout.recordLength];
    bool found = false;
    if (!GetLastFound(last, found, kChainInOrder)) return false;
    if (found) previous = layouts::GetText(last, H::kHash);
  }
  if (!AppendLink(journalRecord, previous)) return false;
  LastLink().Keep(path, std::move(previous));
  return true;
}

bool InsertChained(void* journalRecord) {
  // The carry-forward records are the program's, rewritten with every
  // previous-year booking: like the chain, the authors leave them out.
  return Insert(journalRecord, kSlotBube) && ChainJournalRecord(journalRecord) &&
         (!IsChained(journalRecord) || NoteJournalAuthor(journalRecord));
}

bool StartJournalChain() {
  if (JournalChainStarted()) return false;
  LastLink().Forget();
  std::string path = SlotPath(kSlotBuhash);
  std::string directory = path.substr(0, path.rfind('/'));
  if (!StartJournalAuthors()) return false;
  StoreTransaction transaction;
  if (!transaction.began() || !layouts::CreateFile(H::kLayout, directory, H::kFiles[0]) ||
      !OpenSlot(kSlotBuhash))
    return false;
  char j[bube::kLayout.recordLength];
  bool found = false;
  std::string previous;
  bool ok = GetFirstFound(j, found, kJournalInOrder);
  while (ok && found) {
    if (IsChained(j)) ok = AppendLink(j, previous);
    ok = ok && GetNextFound(j, found, kJournalInOrder);
  }
  return ok && transaction.Commit();
}

bool CheckJournalChain(std::vector<std::string>& findings, ProgressObserver* progress) {
  if (!JournalChainStarted()) return true;
  SlotKeptOpen chain(kSlotBuhash);
  if (!chain.ok()) return false;
  // Reading dominates; the window moves every few thousand records so that
  // its event handling does not slow the read down.
  constexpr long kProgressEvery = 4096;
  ProgressStarted(progress, std::max(0L, RecordCount(kSlotBube)));
  if (!ProgressAdvanced(progress, 0)) return false;
  // The journal in the order of writing beside the chain's links, a record
  // and a link at a time: a large year's journal does not fit in memory.
  std::vector<char> j(bube::kLayout.recordLength), lastChained;
  char link[H::kLayout.recordLength];
  bool found = false, linked = false;
  long read = 0;
  ChainFollower follower;
  std::string stored;
  bool ok = GetFirstFound(link, linked, kChainInOrder) && GetFirstFound(j.data(), found, kJournalInOrder);
  while (ok && found) {
    if (IsChained(j.data())) {
      if (linked) stored = layouts::GetText(link, H::kHash);
      if (!follower.Holds(j.data(), linked ? &stored : nullptr)) {
        findings.push_back(RecordName(j.data()) +
                           " passt nicht in die Hash-Kette: er wurde außerhalb des Programms geändert oder "
                           "eingefügt, oder ein Satz vor ihm wurde entfernt.");
        return true;
      }
      lastChained = j;
      ok = GetNextFound(link, linked, kChainInOrder);
    }
    if (++read % kProgressEvery == 0 && !ProgressAdvanced(progress, read)) return false;
    ok = ok && GetNextFound(j.data(), found, kJournalInOrder);
  }
  if (!ok) return false;
  if (linked)
    findings.push_back("Die Hash-Kette hat mehr Glieder als das Journal Sätze: nach " +
                       (lastChained.empty() ? std::string("dem Jahresbeginn") : RecordName(lastChained.data())) +
                       " wurden Journalsätze entfernt.");
  return true;
}

bool CheckJournalChainAtOpen(ProgressObserver* progress) {
  constexpr char kTitle[] = "Hash-Kette des Journals";
  std::vector<std::string> findings;
  if (!CheckJournalChain(findings, progress)) {
    if (!ProgressAdvanced(progress, 0)) return true;  // stopped by the user
    ShowTextBox("Die Hash-Kette des Journals konnte nicht gelesen werden. Bitte prüfen Sie die Bücher mit "
                "\"talvi-cli pruefen\".",
                kTitle, BoxStyle::kExclamationOk);
    return false;
  }
  if (findings.empty()) return true;
  ShowTextBox(findings.front() +
                  "\n\nDie Bücher dieses Mandanten sind nicht mehr so, wie das Programm sie geschrieben hat. "
                  "Bitte buchen Sie nicht weiter, bevor die Ursache geklärt ist (Datensicherung einspielen, "
                  "\"talvi-cli pruefen\").",
              kTitle, BoxStyle::kStopOk);
  return false;
}

}  // namespace talvera
