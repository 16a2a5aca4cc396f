/*
 * Replaces files whole. SafeFileWriter creates a temporary under the record manager's temporary
 * name, writes into it, syncs it, renames it over the target and syncs the directory. Before
 * creating and again before renaming, the target must be absent or a regular file that the
 * OwnFileRule accepts, and its permission bits are carried over. The free functions wrap the
 * writer for one-shot writes and for a temporary written elsewhere (StartWrittenFile, then
 * PlaceWrittenFile), or rename and remove files directly. An optional observer hears each stage of
 * Commit.
 */
#include "core/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recman/durable_files.h"

namespace talvera {
namespace {

void (*g_observer)(SafeWriteStep) = nullptr;

void Reached(SafeWriteStep step) {
  if (g_observer) g_observer(step);
}

bool BeginsWith(const std::string& path, const std::string& marker) {
  // O_NOFOLLOW makes a symbolic link fail to open, so it never has a marker.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::string head(marker.size(), '\0');
  std::size_t got = 0;
  // Reads exactly the marker's length; a shorter file ends the loop early and fails the
  // comparison.
  while (got < head.size()) {
    ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == marker.size() && head == marker;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried, and a write of zero bytes counts as failure so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void SetSafeWriteObserver(void (*observer)(SafeWriteStep)) { g_observer = observer; }

bool IsOwnFile(const std::string& path, const OwnFileRule& rule) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // kNewOnly accepts no existing file, kWithMarker needs a non-empty marker at the file's start,
  // and kOurs accepts any regular file.
  switch (rule.kind) {
    case OwnFileRule::kNewOnly: return false;
    case OwnFileRule::kWithMarker: return !rule.marker.empty() && BeginsWith(path, rule.marker);
    case OwnFileRule::kOurs: return true;
  }
  return false;
}

// The record manager writes its files under the same name.
std::string SafeFileWriter::TemporaryPathOf(const std::string& path) { return recman::TemporaryPathOf(path); }

SafeFileWriter::SafeFileWriter(std::string path, OwnFileRule rule)
    : path_(std::move(path)), temporary_(TemporaryPathOf(path_)), rule_(std::move(rule)) {}

SafeFileWriter::~SafeFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !released_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool SafeFileWriter::Fail(SafeWriteError error) {
  // Only the first error is kept, so later failures in cleanup do not hide the cause.
  if (error_ == SafeWriteError::kNone) error_ = error;
  return false;
}

// *mode receives the permissions of a file that is there (or -1).
bool SafeFileWriter::TargetReplaceable(int* mode) {
  *mode = -1;
  struct stat st {};
  // A missing target is replaceable and leaves mode at -1; any other lstat failure counts as not a
  // file.
  if (::lstat(path_.c_str(), &st) != 0) return errno == ENOENT || Fail(SafeWriteError::kNotAFile);
  if (!S_ISREG(st.st_mode)) return Fail(SafeWriteError::kNotAFile);
  if (!IsOwnFile(path_, rule_)) return Fail(SafeWriteError::kNotOurs);
  *mode = static_cast<int>(st.st_mode & 07777);
  return true;
}

bool SafeFileWriter::Open() {
  int mode = -1;
  if (fd_ >= 0 || !TargetReplaceable(&mode)) return false;
  // The temporary name belongs to this writer; one left by a killed write
  // goes, but nothing that is not a plain file.
  struct stat st {};
  if (::lstat(temporary_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || ::unlink(temporary_.c_str()) != 0)
      return Fail(SafeWriteError::kCannotCreate);
  }
  // O_EXCL guarantees this call created the file; 0666 is reduced by the umask.
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) return Fail(SafeWriteError::kCannotCreate);
  return true;
}

bool SafeFileWriter::Adopt(const std::string& temporary) {
  // The adopted name becomes this writer's, so the destructor removes it unless committed or
  // released.
  temporary_ = temporary;
  int mode = -1;
  if (fd_ >= 0 || !TargetReplaceable(&mode)) return false;
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  return fd_ >= 0 || Fail(SafeWriteError::kCannotCreate);
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return Fail(SafeWriteError::kWriteFailed);
  return WriteAll(fd_, bytes) || Fail(SafeWriteError::kWriteFailed);
}

bool SafeFileWriter::Commit() {
  // Any earlier error blocks the commit; the destructor then removes the temporary.
  if (fd_ < 0 || error_ != SafeWriteError::kNone) return false;
  Reached(SafeWriteStep::kWritten);
  // A failed fsync is remembered but the descriptor is still closed before failing.
  bool synced = ::fsync(fd_) == 0;
  int mode = -1;
  // Checked again: a file may have arrived under the name meanwhile.
  if (!TargetReplaceable(&mode)) return false;
  // An existing target's permission bits are copied; a new file keeps the umask result.
  if (mode >= 0) synced = ::fchmod(fd_, static_cast<mode_t>(mode)) == 0 && synced;
  synced = ::close(fd_) == 0 && synced;
  fd_ = -1;
  if (!synced) return Fail(SafeWriteError::kWriteFailed);
  Reached(SafeWriteStep::kSynced);
  // kNewOnly renames with RENAME_NOREPLACE, so a file that appeared meanwhile is never
  // overwritten; EEXIST is then reported as kNotOurs.
  bool placed = rule_.kind == OwnFileRule::kNewOnly
                    ? ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0
                    : ::rename(temporary_.c_str(), path_.c_str()) == 0;
  if (!placed) return Fail(errno == EEXIST ? SafeWriteError::kNotOurs : SafeWriteError::kRenameFailed);
  committed_ = true;
  Reached(SafeWriteStep::kRenamed);
  // Until its directory is synced, a power cut may still lose the rename.
  return recman::SyncParentDirectory(path_) || Fail(SafeWriteError::kWriteFailed);
}

std::string SafeFileWriter::Release() {
  if (fd_ < 0) return "";
  ::close(fd_);
  fd_ = -1;
  // Once released, the temporary belongs to the caller and the destructor leaves it.
  released_ = true;
  return temporary_;
}

bool WriteFileSafely(const std::string& path, std::string_view bytes, const OwnFileRule& rule,
                     SafeWriteError* error) {
  SafeFileWriter writer(path, rule);
  bool ok = writer.Open() && writer.Write(bytes) && writer.Commit();
  if (error) *error = writer.error();
  return ok;
}

bool PlaceWrittenFile(const std::string& temporary, const std::string& path, const OwnFileRule& rule,
                      SafeWriteError* error) {
  SafeFileWriter writer(path, rule);
  bool ok = writer.Adopt(temporary) && writer.Commit();
  if (error) *error = writer.error();
  return ok;
}

std::string StartWrittenFile(const std::string& path, const OwnFileRule& rule, SafeWriteError* error) {
  SafeFileWriter writer(path, rule);
  std::string temporary = writer.Open() ? writer.Release() : "";
  if (error) *error = writer.error();
  return temporary;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Writes in place over an existing file: without O_CREAT a missing file fails, and nothing is
  // synced.
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // File systems without the flag: a hard link fails on a taken name too.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // If the unlink fails after the link, both names remain and false is returned.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) return false;
  }
  return recman::SyncParentDirectory(to);
}

bool RemoveOwnFile(const std::string& path, const OwnFileRule& rule) {
  struct stat st {};
  // A file that is already gone counts as removed.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!IsOwnFile(path, rule)) return false;
  return ::unlink(path.c_str()) == 0 && recman::SyncParentDirectory(path);
}

}  // namespace talvera
