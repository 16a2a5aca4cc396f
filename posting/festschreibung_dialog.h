// Buchen › Festschreiben…: shows how far the books are festgeschrieben and
// takes the month's end up to which they are to be (offered: the end of
// the previous month); OK asks once more, since it cannot be undone, and
// festschreibt (festschreibung.h).
#pragma once

#include <string>

#include "widgets/dialog_kit.h"

namespace talvera {

namespace festschr {
enum : int { kFixedUntil = 101, kNewUntil = 102 };
}

class FestschreibungDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit FestschreibungDialog(QWidget* parent, const std::string& offered = "");
  bool festgeschrieben() const { return done_; }

 protected:
  bool Confirm() override;

 private:
  bool done_ = false;
};

}  // namespace talvera
