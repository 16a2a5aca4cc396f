#include "core/staged_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "recman/durable_files.h"

namespace talvera {
namespace {

std::string CannotWrite(const std::string& path) { return "Die Datei " + path + " kann nicht geschrieben werden."; }

// A name beside `target` that no file has yet: "<target>.<pid>-<n>.<suffix>".
std::string FreshName(const std::string& target, const char* suffix) {
  static unsigned counter = 0;
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "." + suffix;
}

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Keeps what the target holds under a name of ours: a second link where the
// file system has them, else the file itself moved aside (the rename that
// follows puts the new one in its place).
bool SetAside(const std::string& target, std::string& previous) {
  if (::access(target.c_str(), F_OK) != 0) return errno == ENOENT;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = FreshName(target, "alt");
    if (::link(target.c_str(), name.c_str()) == 0) {
      previous = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // No second links here (a FAT stick): the old file moves aside; a file
    // of that fresh name cannot exist, the link just said so.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return false;
    if (::rename(target.c_str(), name.c_str()) != 0) return false;
    previous = name;
    return true;
  }
  return false;
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (Entry& e : entries_) {
    if (e.state == Entry::kWritten) ::unlink(e.temporary.c_str());
    if (e.state == Entry::kPlaced && !e.previous.empty()) ::unlink(e.previous.c_str());
  }
}

std::string StagedFiles::Add(const std::string& target, std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = FreshName(target, "neu");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      entries_.push_back({target, temporary, "", Entry::kWritten});
      return temporary;
    }
    if (errno != EEXIST) break;
  }
  error = CannotWrite(target);
  return "";
}

bool StagedFiles::Place(std::string& error) {
  std::set<std::string> directories;
  for (Entry& e : entries_) {
    if (!SyncFile(e.temporary)) {
      error = CannotWrite(e.target);
      return false;
    }
    directories.insert(DirectoryOf(e.target));
  }
  for (Entry& e : entries_) {
    if (!SetAside(e.target, e.previous) || ::rename(e.temporary.c_str(), e.target.c_str()) != 0) {
      error = CannotWrite(e.target);
      if (!e.previous.empty() && ::access(e.target.c_str(), F_OK) != 0) ::rename(e.previous.c_str(), e.target.c_str());
      else if (!e.previous.empty()) ::unlink(e.previous.c_str());
      e.previous.clear();
      Undo();
      return false;
    }
    e.state = Entry::kPlaced;
  }
  // Until its directory is synced, a power cut may still lose a rename.
  for (const std::string& d : directories) recman::SyncDirectory(d);
  placed_ = true;
  return true;
}

void StagedFiles::TakeBack(Entry& e) {
  if (e.state != Entry::kPlaced) return;
  if (!e.previous.empty())
    ::rename(e.previous.c_str(), e.target.c_str());  // replaces our new file in one step
  else
    ::unlink(e.target.c_str());
  e.previous.clear();
  e.state = Entry::kGone;
  recman::SyncParentDirectory(e.target);
}

void StagedFiles::Undo() {
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) TakeBack(*e);
  placed_ = false;
}

void StagedFiles::Keep() {
  for (Entry& e : entries_) {
    if (!e.previous.empty()) ::unlink(e.previous.c_str());
    e.previous.clear();
  }
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

bool PlaceThen(StagedFiles& files, const std::function<bool(std::string& error)>& then, std::string& error) {
  if (!files.Place(error)) return false;
  if (then && !then(error)) {
    files.Undo();
    return false;
  }
  files.Keep();
  return true;
}

}  // namespace talvera
