// MAHNKZ: the dunning mark of the selected item.
#pragma once

#include "openitems/open_item.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace mahnkz {
enum : int { kDun = 101, kNoDun, kLevel, kDays2, kDays3 };
}

class DunningMarkDialog : public TalviDialog {
  Q_OBJECT
 public:
  DunningMarkDialog(QWidget* parent, int personalKind, const openitems::OpenItem& item);

 protected:
  bool Confirm() override;

 private:
  int personalKind_;
  openitems::OpenItem item_;
};

}  // namespace talvera
