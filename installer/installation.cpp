/*
 * Supplies the setup program's steps that show no window. FindExisting reads TALVI.INI and the
 * uninstall record, and CheckTargetPath turns the typed target into an absolute path or a refusal
 * message. RunCopy walks the copy table disk by disk through the internal Run class. Run asks its
 * CopyObserver for disks, overwrite consent and cancellation, reports progress, and writes each
 * file through a SafeFileWriter or loads it as a template. After a successful run,
 * FinishFirstInstallation and WriteUninstallRecord follow; the "Verzeichnis" key written by the
 * latter is what FindExisting reads on the next run.
 */
#include "installer/installation.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include "core/profile.h"
#include "core/safe_file.h"
#include "installer/expand_file.h"
#include "installer/first_start.h"
#include "recman/recman.h"

namespace fs = std::filesystem;

namespace talvera::installer {
namespace {

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// With HOME unset or empty, the home directory is "/".
std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}

// The length of the UTF-8 character that starts at `c`.
std::size_t CharacterLength(unsigned char c) {
  // Decides by the lead byte alone: 0xc3, which starts "ä", gives 2, while a stray continuation
  // byte gives 1 and is then refused by AllowedInPath.
  if (c >= 0xf0) return 4;
  if (c >= 0xe0) return 3;
  if (c >= 0xc0) return 2;
  return 1;
}

bool AllowedInPath(std::string_view character) {
  static const std::string_view kLetters[] = {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß"};
  // A single byte passes only as an ASCII letter, a digit, '.', '_', '-', a space or '/'; bytes
  // above 0x7f match none of these.
  if (character.size() == 1) {
    char c = character[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == ' ' || c == '/';
  }
  // A longer sequence passes only as one of the German umlauts or ß.
  for (std::string_view letter : kLetters)
    if (character == letter) return true;
  return false;
}

}  // namespace

Existing FindExisting(const std::string& settingsDirectory) {
  Existing existing;
  std::string pfad = ProfileGetString(settingsDirectory + "/TALVI.INI", kTalviSection, "Pfad", "");
  // The run counts as a first installation whenever "Pfad" is empty or names no existing
  // directory; a reinstallation keeps its recorded data path.
  existing.firstInstallation = !IsDirectory(pfad);
  existing.dataRoot = existing.firstInstallation ? DefaultDataRoot() : pfad;
  // The section and key here match the ones WriteUninstallRecord writes.
  existing.installation =
      ProfileGetString(settingsDirectory + "/" + kUninstallRecordName, "TALVERA", "Verzeichnis", "");
  return existing;
}

std::string DefaultInstallationDirectory() { return Home() + "/talvera"; }

TargetCheck CheckTargetPath(const std::string& typed) {
  TargetCheck check;
  std::string path = typed;
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.empty()) {
    check.message = "Bitte geben Sie einen Zielpfad ein!";
    return check;
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  // With HOME=/home/u, "~/buch" becomes "/home/u/buch"; a "~user" form is not expanded and then
  // fails on the '~'.
  if (path == "~" || path.rfind("~/", 0) == 0) path = Home() + path.substr(1);
  for (std::size_t i = 0; i < path.size();) {
    // The min keeps a sequence cut off at the end of the string inside the string.
    std::size_t length = std::min(CharacterLength(static_cast<unsigned char>(path[i])), path.size() - i);
    std::string_view character(path.data() + i, length);
    if (!AllowedInPath(character)) {
      check.message = "Bitte benutzen Sie keine Sonderzeichen wie '" + std::string(character) + "' im Pfadnamen!";
      return check;
    }
    i += length;
  }
  // With HOME=/home/u, "buch/./daten/" becomes "/home/u/buch/daten/" after normalising, and
  // "/home/u/buch/daten" once the trailing slash is cut.
  fs::path absolute = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Home()) / path;
  absolute = absolute.lexically_normal();
  std::string text = absolute.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // The 200-character limit matches the length the target field accepts.
  if (text == "/" || text.find("/../") != std::string::npos || text.size() > 200) {
    check.message = "Der Zielpfad ist nicht korrekt!";
    return check;
  }
  check.path = text;
  return check;
}

int ProgressPercent(long long copied, long long total) {
  // An empty or undeclared total shows as complete. Otherwise 512 of 2048 bytes gives 25, and
  // anything above the total gives 100.
  if (total <= 0) return 100;
  if (copied > total) copied = total;
  if (copied < 0) copied = 0;
  return static_cast<int>(copied * 100 / total);
}

std::string ShortenedForDisplay(const std::string& path) {
  // Keeps the part before the second slash, so "/home/user/talvera/programs/talvi" becomes
  // "/home/.../talvi"; a path with no second slash gives "/.../" plus the name.
  if (path.size() < 26) return path;
  std::size_t slash = path.find('/', 1);
  std::string name = fs::path(path).filename().string();
  std::string start = slash == std::string::npos ? std::string() : path.substr(0, slash);
  return start + "/.../" + name;
}

namespace {

// Holds the state of one copy run: the byte count, the last percentage shown, the cancel flag once
// set, and the outcome that Go hands back.
class Run {
 public:
  Run(const CopyTable& table, const Directories& directories, bool first, CopyObserver& observer)
      : table_(table), dirs_(directories), first_(first), observer_(observer),
        total_(DeclaredTotalBytes(table)) {}

  CopyOutcome Go() {
    int disks = DiskCount(table_);
    int id = CopyStartId(table_, first_);
    std::string disk = dirs_.source;
    for (int n = 1; n <= disks; ++n) {
      // A disk counts as present only when its marker file is found. The observer's answer becomes
      // the next place to look, so the loop repeats until a marker turns up or the user cancels.
      while (!Exists(disk + "/" + DiskMarkerName(n))) {
        std::optional<std::string> next = observer_.AskForDisk(n, disks, disk);
        // The empty message tells the dialog not to show a warning.
        if (!next) return Fail("");
        disk = *next;
      }
      // Ids step by two. Each disk's entries run until an end-of-disk id, which is skipped so the
      // next disk starts after it. A disk reached after the entries have run out still needs its
      // marker.
      for (; table_.count(id) && !IsEndOfDisk(table_, id); id += 2)
        if (!CopyEntryAt(disk, id)) return std::move(outcome_);
      if (IsEndOfDisk(table_, id)) id += 2;
    }
    ShowProgress(100);
    outcome_.ok = true;
    return std::move(outcome_);
  }

 private:
  // Ends Go directly with a failed outcome.
  CopyOutcome Fail(std::string message) {
    outcome_.ok = false;
    outcome_.message = std::move(message);
    return std::move(outcome_);
  }

  // Serves the steps that return bool; it leaves ok as it is.
  bool Failed(std::string message) {
    outcome_.message = std::move(message);
    return false;
  }

  std::string DestinationOf(const CopyEntry& entry) const {
    // kInstallation, and any kind not named here, goes under the installation directory.
    switch (entry.kind) {
      case DestinationKind::kSettings: return dirs_.settings + "/" + entry.destination;
      case DestinationKind::kTemplate: return dirs_.dataRoot + "/" + entry.destination;
      case DestinationKind::kInstallation: break;
    }
    return dirs_.installation + "/" + entry.destination;
  }

  bool IsSharedPresent(const CopyEntry& entry) const {
    // Only the file name is compared, in the settings directory and, when one is given, the system
    // directory; a copy in either is enough to skip the entry.
    std::string name = fs::path(entry.destination).filename().string();
    return Exists(dirs_.settings + "/" + name) || (!dirs_.system.empty() && Exists(dirs_.system + "/" + name));
  }

  bool CopyEntryAt(const std::string& disk, int id) {
    std::optional<CopyEntry> entry = EntryAt(table_, id);
    // A skipped entry counts as success: a missing entry, an optional entry whose source is
    // absent, a shared file already present, or a protected file the user keeps.
    if (!entry) return true;
    std::string source = disk + "/" + entry->source;
    if (entry->optional && !Exists(source)) return true;
    if (entry->shared && IsSharedPresent(*entry)) return true;
    std::string destination = DestinationOf(*entry);
    // Data files are asked for on every run, not only on a first
    // installation: an existing one may hold the user's books.
    if (entry->isProtected && Exists(destination) && !observer_.AskOverwrite(destination)) return true;
    observer_.Showing(ShortenedForDisplay(source), ShortenedForDisplay(destination));
    std::error_code error;
    fs::path parent = fs::path(destination).parent_path();
    fs::create_directories(parent, error);
    // The directory test catches a failed create_directories, whose error code is not read.
    if (!IsDirectory(parent.string()))
      return Failed("Das Verzeichnis '" + parent.string() + "' kann nicht angelegt werden!");
    if (entry->kind == DestinationKind::kTemplate) return LoadTemplate(source, destination);
    return CopyFile(source, destination, entry->program);
  }

  // Counts the bytes and notices Cancel; false stops the expansion.
  bool Count(std::size_t bytes) {
    copied_ += static_cast<long long>(bytes);
    // total_ is the declared size, so copied_ may pass it; ProgressPercent caps the result.
    ShowProgress(ProgressPercent(copied_, total_));
    // Once set, cancelled_ stays set, so every later block stops as well.
    if (observer_.Cancelled()) cancelled_ = true;
    return !cancelled_;
  }

  void ShowProgress(int percent) {
    // shownPercent_ starts at -1, so the first call reaches the observer even with 0.
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    observer_.Progress(percent);
  }

  bool ExpandFailed(ExpandStatus status, const std::string& source, bool writeFailed) {
    // The order matters: a cancel always gives an empty message, so the dialog shows no warning
    // even if the expansion also reported an error.
    if (cancelled_) return Failed("");
    if (writeFailed) return Failed("Schreibfehler!");
    if (status == ExpandStatus::kDamaged) return Failed("Die Quelldatei '" + source + "' ist beschädigt!");
    return Failed("Quelldatei '" + source + "' kann nicht geöffnet werden!");
  }

  bool CopyFile(const std::string& source, const std::string& destination, bool program) {
    SafeFileWriter writer(destination, OwnFileRule::Ours());
    if (!writer.Open()) return Failed("Zieldatei '" + destination + "' kann nicht erstellt werden!");
    bool writeFailed = false;
    // Returning false from the block callback stops ExpandFile, either on a write failure or on a
    // cancel.
    ExpandStatus status = ExpandFile(source, [&](const char* bytes, std::size_t size) {
      if (!writer.Write(std::string_view(bytes, size))) {
        writeFailed = true;
        return false;
      }
      return Count(size);
    });
    if (status != ExpandStatus::kOk) return ExpandFailed(status, source, writeFailed);
    if (!writer.Commit()) return Failed("Schreibfehler!");
    ::chmod(destination.c_str(), program ? 0755 : 0644);
    // Only committed copies enter the list for the uninstall record; loaded templates never do.
    outcome_.installed.push_back(destination);
    return true;
  }

  bool LoadTemplate(const std::string& source, const std::string& destination) {
    std::string content;
    // A template is gathered whole in memory before LoadTemplateFile hands it to the record
    // manager.
    ExpandStatus status = ExpandFile(source, [&](const char* bytes, std::size_t size) {
      content.append(bytes, size);
      return Count(size);
    });
    if (status != ExpandStatus::kOk) return ExpandFailed(status, source, false);
    if (!LoadTemplateFile(content, destination))
      return Failed("Die Kontenrahmen-Vorlage '" + destination + "' kann nicht geladen werden!");
    return true;
  }

  const CopyTable& table_;
  const Directories& dirs_;
  bool first_;
  CopyObserver& observer_;
  long long total_;
  long long copied_ = 0;
  int shownPercent_ = -1;
  bool cancelled_ = false;
  CopyOutcome outcome_;
};

}  // namespace

CopyOutcome RunCopy(const CopyTable& table, const Directories& directories, bool firstInstallation,
                    CopyObserver& observer) {
  return Run(table, directories, firstInstallation, observer).Go();
}

std::string MenuEntryText(const std::string& programDirectory) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=TALVERA\n"
         "GenericName=Finanzbuchhaltung\n"
         "Comment=Doppelte Buchführung für kleine Unternehmen und Buchhaltungsbüros\n"
         "Exec=" + programDirectory + "/talvi\n"
         "Icon=de.talvera.Talvi\n"
         "Terminal=false\n"
         "Categories=Office;Finance;\n"
         "Keywords=Buchhaltung;FIBU;Buchung;UStVA;\n";
}

bool FinishFirstInstallation(const Directories& directories, std::string& message) {
  // The steps run in order and stop at the first failure; the steps already done stay done.
  if (!PrepareDataRoot(directories.dataRoot)) {
    message = "Das Datenverzeichnis '" + directories.dataRoot + "' kann nicht angelegt werden!";
    return false;
  }
  if (!ProfileWriteString(directories.settings + "/TALVI.INI", kTalviSection, "Pfad", directories.dataRoot)) {
    message = "Die Einstellungsdatei '" + directories.settings + "/TALVI.INI' kann nicht geschrieben werden!";
    return false;
  }
  std::string menu = MenuDirectory();
  std::error_code error;
  fs::create_directories(menu, error);
  if (!WriteFileSafely(menu + "/" + kMenuEntryName, MenuEntryText(directories.installation), OwnFileRule::Ours())) {
    message = "Der Menüeintrag in '" + menu + "' kann nicht angelegt werden!";
    return false;
  }
  return true;
}

bool WriteUninstallRecord(const Directories& directories, const std::vector<std::string>& installed) {
  std::string text = "[TALVERA]\nDisplayName=TALVERA\nVerzeichnis=" + directories.installation + "\n";
  int n = 0;
  // Files are numbered from Datei1 in the order they were written.
  for (const std::string& file : installed) text += "Datei" + std::to_string(++n) + "=" + file + "\n";
  // The menu entry line is written on every run, reinstallations included.
  text += "Menueintrag=" + MenuDirectory() + "/" + kMenuEntryName + "\n";
  return WriteFileSafely(directories.settings + "/" + kUninstallRecordName, text, OwnFileRule::Ours());
}

}  // namespace talvera::installer
