// The progress window of every long run: a heading, the step under way,
// up to two counters, a bar, and "&Abbrechen". The run drives it through
// ProgressObserver and goes on in the same thread; the window handles its
// events whenever the run reports a step, so "Abbrechen" (or Esc) is seen
// there and stops the run after the step it is in.
#pragma once

#include <QElapsedTimer>

#include <string>
#include <vector>

#include "core/progress.h"
#include "widgets/dialog_kit.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace talvera {

enum class ProgressKind {
  kImport,             // IMPINFO: text-file import, "Satz Nr.:" and "Fehlerhaft:"
  kTransferExport,     // EXPINFO: transfers written to the bank's file
  kDatevExport,        // DATEVINFO
  kYearChange,         // MAKINGJW: the new year in the heading, the step below it
  kBalanceReorganisation,  // REORGINFO: the kind of account, the document number
  kVersion2Import,     // SKIMPINFO: "Kontonummer:"
  kCopy,               // TQCOPY: backup, restore, take-over
  kBatchRun,           // ABORTUEBER: "Verbucht: n von m Buchungen"
  kAuditExport,        // Z3INFO: the data export for the tax audit, one step per table
  kChainCheck,         // KETTEPRUEF: the journal's hash chain read when a Mandant is opened
};

// Control ids of the windows (ABORTUEBER keeps its own two).
namespace progressids {
enum : int { kHeading1 = 101, kHeading2 = 102, kStep = 103, kCounter1 = 104, kCounter2 = 105, kBar = 106 };
}

class ProgressDialog : public TalviDialog, public ProgressObserver {
  Q_OBJECT
 public:
  // `argument` fills the "%s" of a heading (the new year of MAKINGJW, what
  // TQCOPY does); without one the heading's default stands.
  ProgressDialog(QWidget* parent, ProgressKind kind, const std::string& argument = {});

  void Started(long total) override;
  void ShowStep(std::string_view text) override;
  void ShowCounter(int index, std::string_view value) override;
  bool Advanced(long done) override;

  bool cancelled() const { return cancelled_; }
  // The "Abbrechen" button; nullptr for a run that cannot be stopped.
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  bool Confirm() override { return false; }
  // Esc and the window's close button stop the run as "Abbrechen" does.
  void reject() override;

 private:
  void Cancel();
  void HandleEvents(bool now);

  QLabel* step_ = nullptr;
  std::vector<int> counterIds_;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QElapsedTimer sinceEvents_;
  bool cancelled_ = false;
};

// Samples for the gallery, one per kind, showing a run half done.
QDialog* ProgressSample(QWidget* parent, ProgressKind kind);

}  // namespace talvera
