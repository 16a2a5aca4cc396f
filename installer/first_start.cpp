/*
 * Finds where the program and its shared files lie, and prepares the data root on a first start.
 * PrepareFirstStart writes a default data path into TALVI.INI when none is set, and makes the data
 * root with its master file through PrepareDataRoot. It then reloads the template files through
 * the record manager when the stamp of the template directory differs from the one stored in the
 * data root. The stamp hashes the sorted names and contents of the template files, so an unchanged
 * set is not loaded twice.
 */
#include "installer/first_start.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "core/content_hash.h"
#include "core/layouts/create_file.h"
#include "core/layouts/fista.h"
#include "core/profile.h"
#include "core/safe_file.h"
#include "recman/recman.h"

namespace fs = std::filesystem;

namespace talvera::installer {
namespace {

// XDG_DATA_HOME wins when it is set and not empty; with HOME unset as well, the result is
// "/.local/share".
std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.local/share";
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// Only regular files with template names are kept, sorted so the stamp does not depend on
// directory order; an unreadable directory gives an empty list.
std::vector<std::string> TemplateFilesOf(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(directory, error))
    if (item.is_regular_file(error) && IsTemplateName(item.path().filename().string()))
      names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadWhole(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The hash of a template set: names and contents.
std::string StampOf(const std::string& directory) {
  ContentHash hash;
  for (const std::string& name : TemplateFilesOf(directory)) {
    std::string content;
    // One unreadable file makes the whole stamp empty, and PrepareFirstStart never takes an empty
    // stamp as a match.
    if (!ReadWhole(directory + "/" + name, content)) return "";
    // The name is hashed with its terminating null, which keeps name "a" with content "bc" apart
    // from name "ab" with content "c".
    hash.Add(name.data(), name.size() + 1);
    hash.Add(content.data(), content.size());
  }
  return hash.HexDigest();
}

}  // namespace

std::string DefaultDataRoot() { return DataHome() + "/talvera"; }
std::string MenuDirectory() { return DataHome() + "/applications"; }

std::string ProgramDirectory() {
  std::error_code error;
  // On Linux the link /proc/self/exe names the running binary; when it cannot be read, the result
  // falls back to ".".
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

std::string SharedDirectory(const std::string& name, const std::string& programDirectory) {
  // The first existing candidate wins, and normalising folds the "..":
  // "/usr/bin/../share/talvera/vorlagen" becomes "/usr/share/talvera/vorlagen".
  for (const std::string& candidate : {programDirectory + "/" + name,
                                       programDirectory + "/../share/talvera/" + name,
                                       programDirectory + "/../" + name})
    if (IsDirectory(candidate)) return fs::path(candidate).lexically_normal().string();
  return "";
}

bool IsTemplateName(const std::string& name) {
  // Accepts a name that ends in ".bt" plus one character, does not start with a dot and does not
  // end in "r": "sako.bt3" passes, while "fista.btr" and ".bt3" fail.
  std::size_t dot = name.rfind(".bt");
  return dot != std::string::npos && dot > 0 && dot + 4 == name.size() && name[0] != '.' &&
         name.back() != 'r';
}

bool SaveTemplateFiles(const std::string& recordDirectory, const std::string& targetDirectory) {
  std::error_code error;
  fs::create_directories(targetDirectory, error);
  for (const std::string& name : recman::ListFiles(recordDirectory)) {
    if (!IsTemplateName(name)) continue;
    std::string target = targetDirectory + "/" + name;
    // Any file already at the target is removed first, ignoring errors; a failing save stops the
    // loop and leaves the earlier files in place.
    fs::remove(target, error);
    if (recman::SaveFile(recordDirectory + "/" + name, target) != recman::kOk) return false;
  }
  return true;
}

bool LoadTemplateFile(const std::string& content, const std::string& destination) {
  std::string pattern = (fs::temp_directory_path() / "talvera-vorlage-XXXXXX").string();
  // mkstemp fills in the X's with a unique name and creates the file. It is closed at once,
  // written by name, and removed whether or not the load succeeds.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  bool ok = WriteFileBytes(pattern, content) && recman::LoadFile(destination, pattern) == recman::kOk;
  std::error_code error;
  fs::remove(pattern, error);
  return ok;
}

bool LoadTemplateFiles(const std::string& directory, const std::string& root) {
  for (const std::string& name : TemplateFilesOf(directory))
    if (recman::LoadFile(root + "/" + name, directory + "/" + name) != recman::kOk) return false;
  return true;
}

bool PrepareDataRoot(const std::string& root) {
  std::error_code error;
  fs::create_directories(root, error);
  if (!IsDirectory(root)) return false;
  // An existing master file means the root is ready; nothing in it is checked or rewritten.
  if (recman::FileExists(root + "/fista.btr")) return true;
  bool ok = layouts::CreateFile(layouts::fista::kLayout, root, "fista");
  recman::Shutdown();
  return ok;
}

bool PrepareFirstStart(const std::string& templateDirectory) {
  std::string ini = TalviIniPath();
  if (!ProfileSnapshot(ini).Has(kTalviSection, "Pfad")) {
    std::error_code error;
    fs::create_directories(SettingsDirectory(), error);
    if (!ProfileWriteString(ini, kTalviSection, "Pfad", DefaultDataRoot())) return false;
  }
  std::string root = ProfileGetString(ini, kTalviSection, "Pfad", "");
  if (root.empty()) return true;
  if (!PrepareDataRoot(root)) return false;
  if (templateDirectory.empty()) return true;
  std::string stamp = StampOf(templateDirectory);
  std::string loaded;
  ReadWhole(root + "/" + kTemplateStampName, loaded);
  // A missing stamp file leaves `loaded` empty, so the templates are loaded.
  if (!stamp.empty() && stamp == loaded) return true;
  // The stamp is written only after every template has loaded, so a failed load is tried again on
  // the next start.
  bool ok = LoadTemplateFiles(templateDirectory, root) &&
            WriteFileSafely(root + "/" + kTemplateStampName, stamp, OwnFileRule::Ours());
  recman::Shutdown();
  return ok;
}

}  // namespace talvera::installer
