// The cost-centre picker: F8 in a cost-centre field lists the cost centres
// of the working year (number, short code, name); OK or a double click puts
// the chosen number into the field.
#pragma once

#include <QString>

#include "widgets/dialog_kit.h"

class QLineEdit;

namespace talvera {

namespace kostenstellenwahl {
enum : int { kList = 480 };
}

class CostCentrePicker : public TalviDialog {
  Q_OBJECT
 public:
  explicit CostCentrePicker(QWidget* parent);
  // The number chosen, without leading blanks; empty before OK.
  QString Chosen() const { return chosen_; }

 protected:
  bool Confirm() override;

 private:
  QString chosen_;
};

// F8 in `field` opens the picker over it and fills the field on OK.
void OfferCostCentrePicker(QLineEdit* field);

}  // namespace talvera
