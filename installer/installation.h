// One run of the setup program: what it finds (first installation or
// reinstallation), the target path the user gives, the copy run over the
// disks, and what a successful first installation leaves behind (the data
// path in TALVI.INI, the menu entry, the uninstall record).
//
// Nothing here shows a window; the questions go to a CopyObserver and the
// failures come back as the German text the dialogs show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/copy_table.h"

namespace talvera::installer {

struct Directories {
  std::string source;        // the first disk: where the setup program lies
  std::string settings;      // TALVI.INI and the uninstall record
  std::string system;        // shared programs, looked at by "*" destinations
  std::string installation;  // entered by the user
  std::string dataRoot;      // where templates are loaded to
};

// What an earlier installation left behind.
struct Existing {
  bool firstInstallation = true;  // TALVI.INI names no existing data path
  std::string dataRoot;           // its data path, or the default for a new one
  std::string installation;       // from the uninstall record; empty without one
};
Existing FindExisting(const std::string& settingsDirectory);

// The target a first installation proposes: ~/talvera.
std::string DefaultInstallationDirectory();

// The typed target path checked and made absolute (no trailing "/"), or the
// message that refuses it. A relative path is taken from the home directory.
struct TargetCheck {
  std::string path;
  std::string message;  // empty when the path is accepted
};
TargetCheck CheckTargetPath(const std::string& typed);

// Percentage of the progress bar: the copied bytes, capped at the total.
int ProgressPercent(long long copied, long long total);

// A path of 26 characters or more shown in the copy dialog as its start,
// "/.../" and the file name.
std::string ShortenedForDisplay(const std::string& path);

class CopyObserver {
 public:
  virtual ~CopyObserver() = default;
  // The marker of disk `number` is not in `directory`: where to look next,
  // or none when the user cancels.
  virtual std::optional<std::string> AskForDisk(int number, int diskCount, const std::string& directory) = 0;
  // A protected file exists on a first installation: may it be replaced?
  virtual bool AskOverwrite(const std::string& path) = 0;
  virtual void Showing(const std::string& /*source*/, const std::string& /*destination*/) {}
  // Called only when the percentage changes.
  virtual void Progress(int /*percent*/) {}
  // Asked after every block: the Cancel button.
  virtual bool Cancelled() { return false; }
};

struct CopyOutcome {
  bool ok = false;
  std::string message;                  // why it failed; empty after a Cancel
  std::vector<std::string> installed;   // files written, for the uninstall record
};

// Walks the table from its start over every disk. Each destination is
// written under a temporary name and put in place whole, so a failed or
// cancelled copy never leaves a cut program behind; files finished before
// the failure stay.
CopyOutcome RunCopy(const CopyTable& table, const Directories& directories, bool firstInstallation,
                    CopyObserver& observer);

// After a successful run of a first installation: the data path into
// TALVI.INI and the menu entry. False with the message when one fails.
bool FinishFirstInstallation(const Directories& directories, std::string& message);
// After every successful run: the record that tells what was installed.
bool WriteUninstallRecord(const Directories& directories, const std::vector<std::string>& installed);

inline constexpr char kUninstallRecordName[] = "uninstall.ini";
inline constexpr char kMenuEntryName[] = "de.talvera.Talvi.desktop";
// The menu entry for programs in `programDirectory`.
std::string MenuEntryText(const std::string& programDirectory);

}  // namespace talvera::installer
