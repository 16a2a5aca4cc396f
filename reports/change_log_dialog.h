// The change log's window: its entries, filtered by kind of change, user
// and days, newest last; "&Drucken" (or F2 in the list) prints what it shows.
#pragma once

#include <vector>

#include "core/change_log.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace protokoll {
enum : int { kKind = 101, kWho = 102, kFrom = 103, kTo = 104, kShow = 105, kEntries = 106, kPrint = 107 };
}

class ChangeLogDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit ChangeLogDialog(QWidget* parent);
  // Reads the log with the filter of the fields into the list; false (with
  // the message shown) for a day that cannot be read or a log that cannot.
  bool ShowEntries();
  const std::vector<LoggedChange>& shown() const { return shown_; }

 protected:
  bool Confirm() override { return true; }

 private:
  std::vector<LoggedChange> shown_;
};

}  // namespace talvera
