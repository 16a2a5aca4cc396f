// talvi-setup [DISK_DIRECTORY]: installs TALVERA from its installation
// disks, directories that carry the marker DISKNO.1, DISKNO.2, ... The
// first disk is the directory of this program unless one is named.
// talvi-setup --kopierliste: what lies on which disk, one line per file
// (disk, source, destination), for the script that makes the disks.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <QDesktopServices>
#include <QUrl>

#include "core/profile.h"
#include "installer/first_start.h"
#include "installer/installer_dialogs.h"
#include "recman/recman.h"
#include "widgets/icon_theme.h"
#include "widgets/translations.h"

using namespace talvera;
using namespace talvera::installer;

namespace {

int PrintCopyList() {
  for (const DiskEntry& item : EntriesByDisk(StandardCopyTable()))
    std::printf("%d\t%s\t%s\n", item.disk, item.entry.source.c_str(), item.entry.destination.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--kopierliste") == 0) return PrintCopyList();
  QApplication app(argc, argv);
  app.setApplicationName(kInstallerCaption);
  InstallGermanTranslations();
  InstallIconTheme();

  Directories directories;
  directories.source = argc > 1 ? argv[1] : ProgramDirectory();
  directories.settings = SettingsDirectory();
  directories.system = "/usr/bin";
  Existing existing = FindExisting(directories.settings);
  directories.dataRoot = existing.dataRoot;

  bool copyBegun = false;
  CopyOutcome outcome;
  TargetDialog target(existing, [&](const std::string& installation) {
    directories.installation = installation;
    copyBegun = true;
    CopyDialog copy(StandardCopyTable(), directories, existing.firstInstallation, &target);
    copy.StartWhenShown();
    copy.exec();
    outcome = copy.outcome();
    return outcome.ok;
  });
  bool installed = target.exec() == QDialog::Accepted;
  recman::Shutdown();
  if (!installed) {
    if (copyBegun) ShowInstallerWarning(nullptr, "Installation konnte nicht durchgeführt werden!");
    return 1;
  }
  std::string message;
  if (existing.firstInstallation && !FinishFirstInstallation(directories, message)) {
    ShowInstallerWarning(nullptr, message);
    ShowInstallerWarning(nullptr, "Installation konnte nicht durchgeführt werden!");
    return 1;
  }
  ShowInstallerInformation(nullptr, "Installation wurde erfolgreich beendet!");
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(directories.installation + "/README.md")));
  WriteUninstallRecord(directories, outcome.installed);
  return 0;
}
