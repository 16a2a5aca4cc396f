// The dialogs of the setup program: the target directory (first
// installation or reinstallation), and the copy window with its progress
// strip, which also asks for the next disk and before replacing a data file.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "installer/installation.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvera::installer {

inline constexpr char kInstallerCaption[] = "TALVERA Installation";

// Control ids, as the help and the tests name them.
namespace ids {
enum : int {
  kTarget = 1000, kSource = 1001, kDestination = 1002, kStrip = 1005, kTitle = 1009, kKind = 1011,
};
}

// The strip: "p %" centred, white on blue left of p % of the width, blue on
// white right of it. Repainted only when the percentage changes.
class ProgressStrip : public QWidget {
 public:
  explicit ProgressStrip(QWidget* parent = nullptr);
  void SetPercent(int percent);
  int percent() const { return percent_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

// The copy run in a window, which it closes with success or failure.
class CopyDialog : public QDialog, public CopyObserver {
 public:
  CopyDialog(const CopyTable& table, Directories directories, bool firstInstallation, QWidget* parent = nullptr);
  const CopyOutcome& outcome() const { return outcome_; }
  // The run starts as soon as the window is shown.
  void StartWhenShown() { startWhenShown_ = true; }
  void Run();

  std::optional<std::string> AskForDisk(int number, int diskCount, const std::string& directory) override;
  bool AskOverwrite(const std::string& path) override;
  void Showing(const std::string& source, const std::string& destination) override;
  void Progress(int percent) override;
  bool Cancelled() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  const CopyTable& table_;
  Directories directories_;
  bool first_;
  bool startWhenShown_ = false, started_ = false, running_ = false, cancelled_ = false;
  QLabel* source_;
  QLabel* destination_;
  ProgressStrip* strip_;
  CopyOutcome outcome_;
};

// Asks for the target directory; "Installieren..." checks the path and
// hands it to `install`, whose answer closes the dialog with success or
// failure.
class TargetDialog : public QDialog {
 public:
  using Install = std::function<bool(const std::string& installationDirectory)>;
  TargetDialog(const Existing& existing, Install install, QWidget* parent = nullptr);

 private:
  void OnInstall();

  Install install_;
  QLineEdit* target_;
};

// Shows a message of the setup program: a warning (with a beep) or an
// information.
void ShowInstallerWarning(QWidget* parent, const std::string& text);
void ShowInstallerInformation(QWidget* parent, const std::string& text);

}  // namespace talvera::installer
