// What makes a change of a directory's entries durable: a rename or a new
// file or directory is only on disk for good once its directory is synced.
// And the clean-up of super-journals that SQLite leaves behind after a
// crash in a commit across directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace recman {

// fsync of a directory; false when it cannot be opened or synced.
bool SyncDirectory(const std::string& directory);
// Syncs the directory that holds `path`.
bool SyncParentDirectory(const std::string& path);
// Tests watch the directory syncs through this (nullptr: nobody watches).
void SetDirectorySyncObserver(void (*observer)(const std::string& directory));

// The name a file is written under before it is renamed to `path`:
// "<dir>/.<name>.part", hidden beside it. The name is reserved to that
// write: a file left there by a killed one may be replaced.
std::string TemporaryPathOf(const std::string& path);

// Writes a whole file under its temporary name, syncs it, renames it into
// place and syncs the directory, so an interrupted write never leaves a
// truncated file under the real name. kOk, or kIoError.
int WriteDurably(const std::string& path, const std::vector<uint8_t>& bytes);

// The same for a file written in pieces (one too large to hold in memory):
// nothing is under the real name before Commit, and the temporary file
// goes when the object does without a Commit.
class DurableFile {
 public:
  explicit DurableFile(std::string path);
  ~DurableFile();
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;

  bool Open();
  bool Write(const void* data, std::size_t n);
  // Over bytes written before (a count known only at the end).
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t n);
  // Syncs, renames into place, syncs the directory. kOk, or kIoError.
  int Commit();

 private:
  std::string path_, temporary_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
};

// Removes the super-journals ("records.db-mj…") beside `database` that no
// child journal can refer to any more: those whose listed journals are all
// gone. A super-journal one of whose journals still exists (maybe hot,
// waiting for its rollback) decides whether that transaction committed and
// stays. Returns the number removed.
int RemoveStaleSuperJournals(const std::string& database);

}  // namespace recman
