// Files the program writes for the user (exports, protocols, upload files,
// the rest of an import): written whole under a temporary name in the
// target's directory, synced, renamed into place and the directory synced,
// so that a failed or killed write never leaves half a file under the final
// name. An existing file is replaced or deleted only when the program
// recognises it as its own; a directory is never touched.
#pragma once

#include <string>
#include <string_view>

namespace talvera {

// When a file that is there already may be replaced (or deleted).
struct OwnFileRule {
  enum Kind {
    kNewOnly,     // never: the name must be free
    kWithMarker,  // when it begins with `marker`, the bytes every file of this kind begins with
    kOurs,        // the caller knows it is ours (a manifest lists it, the user confirmed it)
  };
  Kind kind = kNewOnly;
  std::string marker;

  static OwnFileRule NewOnly() { return {}; }
  static OwnFileRule Marked(std::string marker) { return {kWithMarker, std::move(marker)}; }
  static OwnFileRule Ours() { return {kOurs, {}}; }
};

enum class SafeWriteError {
  kNone,
  kNotOurs,        // a file is there that the rule does not let us replace
  kNotAFile,       // a directory, link or device is there
  kCannotCreate,   // the temporary file could not be made
  kWriteFailed,    // writing or syncing failed (disk full)
  kRenameFailed,
};

// Whether an existing path is ours by the rule: a regular file (not a link)
// that the rule accepts. A missing path is not.
bool IsOwnFile(const std::string& path, const OwnFileRule& rule);

class SafeFileWriter {
 public:
  SafeFileWriter(std::string path, OwnFileRule rule);
  // Removes the temporary file unless the write was committed.
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Refuses a target the rule does not let us replace, then creates the
  // temporary file (a leftover of a killed write of the same target is
  // removed first: its name is reserved to this writer).
  bool Open();
  // Instead of Open: takes over a file another writer (a PDF printer, an
  // image writer) has finished at `temporary`, for Commit to put in place.
  bool Adopt(const std::string& temporary);
  bool Write(std::string_view bytes);
  // Syncs and closes the temporary file, checks the target once more, puts
  // the file in its place and syncs the directory. A replaced file's
  // permissions are kept.
  bool Commit();
  // Instead of Write and Commit, after Open: closes the temporary file and
  // leaves it for another writer to fill; PlaceWrittenFile puts it in place.
  // Its path.
  std::string Release();

  SafeWriteError error() const { return error_; }
  const std::string& path() const { return path_; }
  // "<dir>/.<name>.part": hidden beside the target.
  static std::string TemporaryPathOf(const std::string& path);

 private:
  bool Fail(SafeWriteError error);
  bool TargetReplaceable(int* mode);

  std::string path_, temporary_;
  OwnFileRule rule_;
  int fd_ = -1;
  SafeWriteError error_ = SafeWriteError::kNone;
  bool committed_ = false;
  bool released_ = false;
};

// The whole file in one call.
bool WriteFileSafely(const std::string& path, std::string_view bytes, const OwnFileRule& rule,
                     SafeWriteError* error = nullptr);

// Puts a file another writer has finished at `temporary` (best made at
// TemporaryPathOf(path)) in the place of `path` as Commit does; the
// temporary file is removed when that fails.
bool PlaceWrittenFile(const std::string& temporary, const std::string& path, const OwnFileRule& rule,
                      SafeWriteError* error = nullptr);

// Creates the empty temporary file of `path` (TemporaryPathOf) for another
// writer (a printer, an image writer) to fill, when the rule lets the target
// be replaced; PlaceWrittenFile puts it in place. Its path, or "".
std::string StartWrittenFile(const std::string& path, const OwnFileRule& rule, SafeWriteError* error = nullptr);

// Writes `bytes` into the file at `path` (one StartWrittenFile made),
// replacing what it held; false when they are not all written.
bool WriteFileBytes(const std::string& path, std::string_view bytes);

// Renames `from` to `to` only when `to` is free (never replacing a file
// there) and syncs the directory; false with errno set otherwise (EEXIST
// when `to` is taken).
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// Deletes one file when it is ours by the rule; never a directory, never
// recursively. True when it is gone (or was never there).
bool RemoveOwnFile(const std::string& path, const OwnFileRule& rule);

// For tests: called at each step of Commit, so that a test can kill the
// process between writing and renaming.
enum class SafeWriteStep { kWritten, kSynced, kRenamed };
void SetSafeWriteObserver(void (*observer)(SafeWriteStep step));

}  // namespace talvera
