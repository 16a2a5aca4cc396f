// The year-change dialog (JAHRWECH) and the archive dialog (ARCHIV). Both
// are thin: the work is in year_change.h and archive.h.
#pragma once

#include <string>
#include <vector>

#include "widgets/dialog_kit.h"

namespace talvera {

namespace jahrwech {
enum : int { kNewYear = 101, kCurrentYear = 102, kPreviousYear = 103 };
}
namespace archiv {
enum : int { kList = 101 };
}

// Shows the new, the current and the previous year. OK asks about pending
// batches (message 930), then runs the change under the progress window
// MAKINGJW and reports its end (202 done; refused or failed: the message
// of the change). After a change whose new year does not open, the program
// must end: endProgram().
class YearChangeDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit YearChangeDialog(QWidget* parent);
  bool changed() const { return changed_; }
  bool endProgram() const { return endProgram_; }

 protected:
  bool Confirm() override;

 private:
  bool changed_ = false, endProgram_ = false;
};

// The archived years by their fiscal-year labels; OK or a double-click
// opens the chosen one for viewing (message 1 without a choice).
class ArchiveDialog : public TalviDialog {
  Q_OBJECT
 public:
  ArchiveDialog(QWidget* parent, std::vector<std::string> years);
  bool opened() const { return opened_; }

 protected:
  bool Confirm() override;

 private:
  std::vector<std::string> years_;
  bool opened_ = false;
};

}  // namespace talvera
