/*
 * Shows and edits one open item's dunning mark: the constructor fills the radios and fields from
 * DunningMarkOf, and Confirm passes what was typed to SaveDunningMark.
 */
#include "openitems/dunning_mark_dialog.h"

#include <QLineEdit>
#include <QRadioButton>

#include "core/message.h"
#include "openitems/dunning_mark.h"

namespace talvera {

using namespace mahnkz;

DunningMarkDialog::DunningMarkDialog(QWidget* parent, int personalKind, const openitems::OpenItem& item)
    : TalviDialog(parent, "MAHNKZ", "MAHNKENNZIFFER"), personalKind_(personalKind), item_(item) {
  openitems::DunningMarkEntry e = openitems::DunningMarkOf(item);
  AddRadio(kDun, "&mahnen")->setChecked(e.dun);
  AddRadio(kNoDun, "&nicht mahnen")->setChecked(!e.dun);
  AddEdit(kLevel, "&Stufe:", 1);
  AddEdit(kDays2, "&2. Mahnung nach:", 4);
  AddEdit(kDays3, "&3. Mahnung nach:", 4);
  AddButtons();
  SetFieldText(kLevel, e.level);
  SetFieldText(kDays2, e.days2);
  SetFieldText(kDays3, e.days3);
  // The level field can be used only while mahnen is chosen, and the toggle signal keeps the two
  // in step.
  EnableField(kLevel, e.dun);
  connect(Radio(kDun), &QRadioButton::toggled, this, [this](bool on) { EnableField(kLevel, on); });
}

bool DunningMarkDialog::Confirm() {
  // The level text is read even while disabled; SaveDunningMark checks it only when mahnen is
  // chosen.
  openitems::DunningMarkEntry e{Checked(kDun), FieldText(kLevel), FieldText(kDays2), FieldText(kDays3)};
  openitems::MarkRefusal r = openitems::SaveDunningMark(personalKind_, item_, e);
  // A stored mark makes Confirm succeed.
  if (r) return true;
  // Maps the refused field to its control so the message can point there; a refusal without a
  // field gives 0.
  int control = r.field == openitems::MarkField::kLevel   ? kLevel
                : r.field == openitems::MarkField::kDays2 ? kDays2
                : r.field == openitems::MarkField::kDays3 ? kDays3
                                                          : 0;
  ShowMessage(r.message, control);
  return false;
}

}  // namespace talvera
