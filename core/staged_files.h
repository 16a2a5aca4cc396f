// Output files that are left whole or not at all, as a set. Each is written
// under its temporary name beside its target (SafeFileWriter's, so that the
// rename cannot cross file systems), and only when every one is whole are
// they synced and renamed into place as PlaceWrittenFile does. The step that must follow them (the
// posting lock after a VAT return) then decides whether they stay: when it
// fails, the new files are taken away and the targets hold what they held
// before. Only files this set made are ever removed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/safe_file.h"  // WriteFileBytes fills a temporary file of a set

namespace talvera {

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Removes the temporary files not placed; placed files stay.
  ~StagedFiles();

  // A new, empty temporary file beside `target`, created here (so it is
  // ours); its path, or "" with a German `error`.
  std::string Add(const std::string& target, std::string& error);
  // Syncs every temporary file and renames each over its target, keeping
  // what the targets held until Keep(). False with `error` when one fails:
  // then no new file is left and every target holds what it held.
  bool Place(std::string& error);
  // The step after Place held: drops what the targets held before.
  void Keep();
  // The step after Place failed: the new files go, the old ones come back.
  void Undo();
  bool empty() const { return entries_.empty(); }
  bool placed() const { return placed_; }

 private:
  struct Entry {
    std::string target, temporary;
    std::string previous;  // what the target held, under a name of ours
    enum State { kWritten, kPlaced, kGone } state = kWritten;
  };
  void TakeBack(Entry& e);
  std::vector<Entry> entries_;
  bool placed_ = false;
};

// Places the files, then takes `then` (for example the posting lock); when
// `then` fails, the files are taken back and its `error` stands. True when
// the files are in place and `then` held.
bool PlaceThen(StagedFiles& files, const std::function<bool(std::string& error)>& then, std::string& error);

}  // namespace talvera
