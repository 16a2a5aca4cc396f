/*
 * Shows the open Mandant's deduction and currency accounts in three groups. On confirmation it
 * hands all eight fields to SaveDeductionAccounts, and a refused save keeps the dialog open on the
 * field that the message names.
 */
#include "openitems/deduction_accounts_dialog.h"

#include "core/message.h"
#include "openitems/deduction_accounts.h"

namespace talvera {

DeductionAccountsDialog::DeductionAccountsDialog(QWidget* parent)
    : TalviDialog(parent, "ABZUGKONTEN", "ABZUGSKONTEN FESTLEGEN") {
  openitems::DeductionAccounts shown = openitems::CurrentDeductionAccounts();
  const char* labels[openitems::kDeductionEntries] = {
      "&steuerfrei:", "&ermäßigter Satz:", "&voller Satz:", "s&teuerfrei:", "er&mäßigter Satz:", "v&oller Satz:",
      "Währungs&gewinne:", "Währungs&verluste:"};
  BeginColumns(3);
  for (int group = 0; group < 3; ++group) {
    BeginGroup(group == 0 ? "Erhaltene Skonti (Kreditoren)" : group == 1 ? "Gewährte Skonti (Debitoren)" : "Währungen");
    // Slots start at group*3, and the bound at kDeductionEntries cuts the third group to entries 6
    // and 7, so control 501+k always edits entry k.
    for (int i = group * 3; i < std::min(group * 3 + 3, openitems::kDeductionEntries); ++i) {
      AddEdit(kFirstDeductionControl + i, QString::fromUtf8(labels[i]), 7);
      SetFieldText(kFirstDeductionControl + i, shown[static_cast<std::size_t>(i)]);
    }
    EndGroup();
  }
  EndColumns();
  AddButtons();
}

bool DeductionAccountsDialog::Confirm() {
  openitems::DeductionAccounts typed;
  for (int i = 0; i < openitems::kDeductionEntries; ++i)
    typed[static_cast<std::size_t>(i)] = FieldText(kFirstDeductionControl + i);
  int faulty = -1;
  int message = openitems::SaveDeductionAccounts(typed, faulty);
  if (message == 0) return true;
  // faulty is a valid index here, because SaveDeductionAccounts only returns a message after
  // setting it to that entry.
  ShowMessage(message, kFirstDeductionControl + faulty);
  return false;
}

}  // namespace talvera
