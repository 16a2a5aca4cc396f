#include "core/staged_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "recman/durable_files.h"

namespace talvera {
namespace {

std::string CannotWrite(const std::string& path) { return "Die Datei " + path + " kann nicht geschrieben werden."; }

// A name beside `target` that no file has yet: ".<name>.<pid>-<n>.alt".
std::string FreshAsideName(const std::string& target) {
  static unsigned counter = 0;
  std::size_t slash = target.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(++counter) + ".alt";
}

// Keeps what the target holds under a name of ours: a second link where the
// file system has them, else the file itself moved aside (the rename that
// follows puts the new one in its place).
// Nothing but a plain file is moved or replaced (never a directory).
bool SetAside(const std::string& target, std::string& previous) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = FreshAsideName(target);
    if (::link(target.c_str(), name.c_str()) == 0) {
      previous = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // No second links here (a FAT stick): the old file moves aside, to a
    // name that cannot be taken, the link just said so.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return false;
    if (!RenameWithoutReplacing(target, name)) return false;
    previous = name;
    return true;
  }
  return false;
}

// After a failed placing: what the target held goes back in one step (a
// rename between two links of one file does nothing, so the copy goes then).
void PutBack(const std::string& target, std::string& previous) {
  if (previous.empty()) return;
  ::rename(previous.c_str(), target.c_str());
  ::unlink(previous.c_str());
  previous.clear();
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (Entry& e : entries_) {
    if (e.state == Entry::kWritten) ::unlink(e.temporary.c_str());
    if (e.state == Entry::kPlaced && !e.previous.empty()) ::unlink(e.previous.c_str());
  }
}

std::string StagedFiles::Add(const std::string& target, std::string& error) {
  // One temporary name per target: a second file for the same target would
  // take the first one's place.
  for (const Entry& e : entries_) {
    if (e.target == target) {
      error = CannotWrite(target);
      return "";
    }
  }
  std::string temporary = StartWrittenFile(target, OwnFileRule::Ours());
  if (temporary.empty()) {
    error = CannotWrite(target);
    return "";
  }
  entries_.push_back({target, temporary, "", Entry::kWritten});
  return temporary;
}

bool StagedFiles::Place(std::string& error) {
  for (Entry& e : entries_) {
    if (!SetAside(e.target, e.previous) || !PlaceWrittenFile(e.temporary, e.target, OwnFileRule::Ours())) {
      error = CannotWrite(e.target);
      PutBack(e.target, e.previous);
      ::unlink(e.temporary.c_str());  // when it was not even taken up
      e.state = Entry::kGone;
      Undo();
      return false;
    }
    e.state = Entry::kPlaced;
  }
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
