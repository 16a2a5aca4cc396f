/*
 * Makes file changes durable on POSIX: directory fsyncs, which an optional observer sees first;
 * removal of settled SQLite super-journals that no child journal still names; and writes that go
 * to a hidden temporary file before one rename puts them in place. A DurableFile is used as Open,
 * then any mix of Write and WriteAt, then Commit. Commit flushes, syncs, closes, renames and syncs
 * the parent directory. Destroying the object without a successful Commit removes the temporary
 * file. WriteDurably is that sequence for a buffer held in memory.
 */
#include "durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "recman.h"

namespace fs = std::filesystem;

namespace recman {
namespace {

// Called before every directory sync, including syncs whose directory then fails to open.
void (*g_observer)(const std::string&) = nullptr;
// Far longer than any commit takes from creating its super-journal to
// naming it in the child journals.
constexpr std::chrono::seconds kSettled{60};

// The child journals a super-journal lists: NUL-terminated UTF-8 names.
std::vector<std::string> ChildJournals(const std::string& superJournal) {
  std::ifstream in(superJournal, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  std::string::size_type start = 0;
  // Empty names are skipped, so "a\0\0b" gives "a" and "b"; a last name without a terminating NUL
  // is still taken.
  while (start < content.size()) {
    std::string::size_type end = content.find('\0', start);
    if (end == std::string::npos) end = content.size();
    if (end > start) names.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

bool SyncDirectory(const std::string& directory) {
  if (g_observer) g_observer(directory);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // The close is done even when fsync failed, and both must succeed for true.
  return ::close(fd) == 0 && ok;
}

bool SyncParentDirectory(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare name such as "x" has an empty parent, so the current directory is synced.
  return SyncDirectory(parent.empty() ? "." : parent.string());
}

void SetDirectorySyncObserver(void (*observer)(const std::string&)) { g_observer = observer; }

int RemoveStaleSuperJournals(const std::string& database) {
  fs::path db(database);
  std::string prefix = db.filename().string() + "-mj";
  std::error_code ec;
  int removed = 0;
  for (const auto& entry : fs::directory_iterator(db.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    // Keeps only regular files whose names start with the database's file name followed by "-mj".
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec)) continue;
    // A fresh one may belong to a commit that has not written its names yet.
    auto age = fs::file_time_type::clock::now() - entry.last_write_time(ec);
    // When the modification time cannot be read, the file is kept.
    if (ec || age < kSettled) continue;
    bool referable = false;
    for (const std::string& journal : ChildJournals(entry.path().string()))
      referable = referable || fs::exists(journal, ec);
    // The directory is synced only when something was removed.
    if (!referable && fs::remove(entry.path(), ec)) ++removed;
  }
  if (removed) SyncDirectory(db.parent_path().string());
  return removed;
}

std::string TemporaryPathOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  // For example, "a/b.dat" gives "a/.b.dat.part" and "b.dat" gives ".b.dat.part".
  return path.substr(0, name) + "." + path.substr(name) + ".part";
}

DurableFile::DurableFile(std::string path) : path_(std::move(path)), temporary_(TemporaryPathOf(path_)) {}

DurableFile::~DurableFile() {
  // Commit leaves out_ null, so this only acts on an object that was never committed.
  if (!out_) return;
  std::fclose(out_);
  ::unlink(temporary_.c_str());
}

bool DurableFile::Open() {
  // A leftover of a killed write goes, but nothing that is not a plain file.
  struct stat st {};
  if (::lstat(temporary_.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || ::unlink(temporary_.c_str()) != 0))
    return false;
  // O_EXCL and O_NOFOLLOW make the open fail if anything, including a symlink, appeared at the
  // name after the unlink.
  int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  out_ = ::fdopen(fd, "wb");
  if (!out_) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}

bool DurableFile::Write(const void* data, std::size_t n) {
  // Failure is sticky: after one failed write, later writes are skipped and Commit refuses.
  failed_ = failed_ || !out_ || std::fwrite(data, 1, n, out_) != n;
  return !failed_;
}

bool DurableFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  // The stdio buffer is flushed first so that its bytes reach the file before pwrite overwrites at
  // the offset; the loop completes partial writes.
  if (!out_ || std::fflush(out_) != 0) return !(failed_ = true);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fileno(out_), static_cast<const char*>(data) + done, n - done, offset + done);
    if (w <= 0) return !(failed_ = true);
    done += static_cast<std::size_t>(w);
  }
  return !failed_;
}

int DurableFile::Commit() {
  if (!out_) return kIoError;
  bool ok = !failed_ && std::fflush(out_) == 0;
  // fsync and fclose run even after an earlier failure so the descriptor is always released, and
  // exchange stops the destructor from closing it twice.
  ok = fsync(fileno(out_)) == 0 && ok;
  ok = std::fclose(std::exchange(out_, nullptr)) == 0 && ok;
  if (!ok || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    return kIoError;
  }
  // Until its directory is synced, a power cut may still lose the rename.
  return SyncParentDirectory(path_) ? kOk : kIoError;
}

int WriteDurably(const std::string& path, const std::vector<uint8_t>& bytes) {
  DurableFile file(path);
  if (!file.Open() || !file.Write(bytes.data(), bytes.size())) return kIoError;
  return file.Commit();
}

}  // namespace recman
