#include "posting/journal_authors.h"

#include <iterator>
#include <optional>
#include <string>

#include "core/change_log.h"
#include "core/layouts/bube.h"
#include "core/layouts/bunutzer.h"
#include "core/layouts/create_file.h"
#include "core/record_store.h"
#include "core/transaction_kept.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace U = layouts::bunutzer;
constexpr FileId kRunsInOrder = MakeFileId(kSlotBunutzer, 0);

bool FileThere() { return IsSlotOpen(kSlotBunutzer) || recman::FileExists(SlotPath(kSlotBunutzer)); }

// Who wrote the last run, as the field keeps it: read once per transaction.
KeptForTransaction<std::optional<std::string>>& LastAuthor() {
  static KeptForTransaction<std::optional<std::string>> last;
  return last;
}

}  // namespace

bool StartJournalAuthors() {
  if (FileThere()) return true;
  std::string path = SlotPath(kSlotBunutzer);
  return layouts::CreateFile(U::kLayout, path.substr(0, path.rfind('/')), U::kFiles[0]);
}

bool NoteJournalAuthor(const void* journalRecord) {
  // Never made here: a file made in a posting's transaction that is taken
  // back would be gone while its slot stayed open.
  if (!FileThere()) return true;
  if (!IsSlotOpen(kSlotBunutzer) && !OpenSlot(kSlotBunutzer)) return false;
  const std::string path = SlotPath(kSlotBunutzer);
  // Compared as the field keeps it, so that a name cut to the field's
  // width does not start a new run with every record.
  char fresh[U::kLayout.recordLength];
  layouts::InitRecord(U::kLayout, fresh);
  layouts::SetText(fresh, U::kWho, ChangeAuthor());
  const std::string who = layouts::GetText(fresh, U::kWho);
  std::optional<std::string> last;  // none while the file has no run
  if (const std::optional<std::string>* kept = LastAuthor().Find(path)) {
    last = *kept;
  } else {
    char run[U::kLayout.recordLength];
    bool found = false;
    if (!GetLastFound(run, found, kRunsInOrder)) return false;
    if (found) last = layouts::GetText(run, U::kWho);
    LastAuthor().Keep(path, last);
  }
  if (last == who) return true;
  layouts::SetNumber(fresh, U::kFirstPostingNo, layouts::GetNumber(journalRecord, layouts::bube::kPostingNo));
  if (!Insert(fresh, kRunsInOrder)) return false;
  LastAuthor().Keep(path, who);
  return true;
}

bool ReadJournalAuthors(JournalAuthors& authors) {
  authors.clear();
  if (!FileThere()) return true;
  SlotKeptOpen open(kSlotBunutzer);
  if (!open.ok()) return false;
  char run[U::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(run, found, kRunsInOrder);
  for (; ok && found; ok = GetNextFound(run, found, kRunsInOrder))
    authors[layouts::GetNumber(run, U::kFirstPostingNo)] = layouts::GetText(run, U::kWho);
  return ok;
}

std::string AuthorOf(const JournalAuthors& authors, long postingNo) {
  auto after = authors.upper_bound(postingNo);
  return after == authors.begin() ? std::string() : std::prev(after)->second;
}

}  // namespace talvera
