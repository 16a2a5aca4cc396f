#include "posting/journal_authors.h"

#include <iterator>

#include "core/change_log.h"
#include "core/layouts/bube.h"
#include "core/layouts/bunutzer.h"
#include "core/layouts/create_file.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace U = layouts::bunutzer;
constexpr FileId kRunsInOrder = MakeFileId(kSlotBunutzer, 0);

bool FileThere() { return IsSlotOpen(kSlotBunutzer) || recman::FileExists(SlotPath(kSlotBunutzer)); }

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
  const std::string who = ChangeAuthor();
  char run[U::kLayout.recordLength];
  bool found = false;
  if (!GetLastFound(run, found, kRunsInOrder)) return false;
  // Compared as the field keeps it, so that a name cut to the field's
  // width does not start a new run with every record.
  char fresh[U::kLayout.recordLength];
  layouts::InitRecord(U::kLayout, fresh);
  layouts::SetText(fresh, U::kWho, who);
  if (found && layouts::GetText(run, U::kWho) == layouts::GetText(fresh, U::kWho)) return true;
  layouts::SetNumber(fresh, U::kFirstPostingNo, layouts::GetNumber(journalRecord, layouts::bube::kPostingNo));
  return Insert(fresh, kRunsInOrder);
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
