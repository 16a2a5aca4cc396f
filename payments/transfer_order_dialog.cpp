/*
 * Shows a transfer order for one booking, prefilled from a TransferPreset, and turns the confirmed
 * entry into an ueberw record. The constructor lays out the type, the abroad flag, percent, year,
 * both parties, three purpose lines and the amount. Entry reads the fields back; Confirm checks
 * them with CheckOrderEntry and the amount, then writes the record. InstallTransferOrderEntry
 * registers the dialog as the handler that answers a transfer request with that record.
 */
#include "payments/transfer_order_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <iterator>

#include "core/amount.h"
#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"

namespace talvera::payments {
namespace {

using namespace makeueberw;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The types in the order of the list.
constexpr TransferType kTypes[] = {
    TransferType::kGutschrift, TransferType::kLohnGutschrift, TransferType::kVermoegensw,
    TransferType::kAbbuchung,  TransferType::kEinzug,         TransferType::kPosVerfuegung,
};
// Kept parallel to kTypes: the combo's index selects both the shown name and the type, so the two
// arrays must keep the same order and length.
constexpr const char* kTypeNames[] = {
    "Gutschrift", "Lohn-Gutschrift", "Vermögensw. Leist.", "Abbuchungsauftrag", "Einzugsermächtigung", "POS-Verfügung",
};

int ControlOf(EntryField field) {
  switch (field) {
    case EntryField::kName1: return kName1;
    case EntryField::kBankCode1: return kBankCode1;
    case EntryField::kAccount1: return kAccount1;
    case EntryField::kName2: return kName2;
    case EntryField::kBankCode2: return kBankCode2;
    case EntryField::kAccount2: return kAccount2;
    case EntryField::kBankName1: return kBankName1;
    case EntryField::kBankName2: return kBankName2;
    case EntryField::kPurpose1: return kPurpose1;
    case EntryField::kPercent: return kPercent;
  }
  // Reached only for a value outside the enumerators; the name field then gets the focus.
  return kName1;
}

}  // namespace

TransferOrderDialog::TransferOrderDialog(QWidget* parent, const TransferPreset& preset)
    : TalviDialog(parent, "MAKEUEBERW", "Überweisung erstellen"), preset_(preset) {
  QComboBox* type = AddCombo(kType, "Über&weisungsart:", false);
  for (const char* name : kTypeNames) type->addItem(QString::fromUtf8(name));
  // A preset type missing from kTypes leaves the first entry, Gutschrift, selected.
  for (std::size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i] == preset.entry.type) type->setCurrentIndex(static_cast<int>(i));
  AddCheck(kAbroad, "Aus&landsüberweisung")->setChecked(preset.abroad);
  AddEdit(kPercent, "%:", 2);
  AddEdit(kYear, "&Jahr:", 4)->setText(QString::number(preset.year));
  BeginColumns(2);
  BeginGroup("Auftraggeber / Zahler");
  AddEdit(kName1, "Na&me:", 27)->setText(Q(preset.entry.name1));
  AddEdit(kBankCode1, "&BLZ:", 8)->setText(Q(preset.entry.bankCode1));
  AddEdit(kAccount1, "&Konto:", 10)->setText(Q(preset.entry.account1));
  AddEdit(kBankName1, "B&ank:", 27)->setText(Q(preset.entry.bankName1));
  EndGroup();
  BeginGroup("Empfänger");
  AddEdit(kName2, "Empfän&ger:", 27)->setText(Q(preset.entry.name2));
  AddEdit(kBankCode2, "BL&Z:", 8)->setText(Q(preset.entry.bankCode2));
  AddEdit(kAccount2, "K&onto:", 10)->setText(Q(preset.entry.account2));
  AddEdit(kBankName2, "Bank&name:", 27)->setText(Q(preset.entry.bankName2));
  EndGroup();
  EndColumns();
  BeginGroup("Verwendungszweck");
  AddEdit(kPurpose1, "Zeile &1:", 27)->setText(Q(preset.entry.purpose[0]));
  AddEdit(kPurpose2, "Zeile &2:", 27)->setText(Q(preset.entry.purpose[1]));
  AddEdit(kPurpose3, "Zeile &3:", 27)->setText(Q(preset.entry.purpose[2]));
  EndGroup();
  AmountText amount;
  QLineEdit* shown = AddEdit(kAmount, "Betrag:", 15);
  // An amount that cannot be shown as text leaves the field empty.
  if (preset.amount.ToText(amount)) {
    AmountFormat(amount);
    shown->setText(QString::fromLatin1(amount).trimmed());
  }
  // The field is read-only unless the preset allows editing; Confirm then takes the preset's
  // amount and ignores the field.
  shown->setReadOnly(!preset.amountEditable);
  AddButtons();
}

OrderEntry TransferOrderDialog::Entry() const {
  OrderEntry e;
  const int index = Combo(kType)->currentIndex();
  // An index of -1, for an empty selection, falls back to the first type.
  e.type = kTypes[index < 0 ? 0 : index];
  e.name1 = FieldText(kName1);
  e.bankCode1 = FieldText(kBankCode1);
  e.account1 = FieldText(kAccount1);
  e.bankName1 = FieldText(kBankName1);
  e.name2 = FieldText(kName2);
  e.bankCode2 = FieldText(kBankCode2);
  e.account2 = FieldText(kAccount2);
  e.bankName2 = FieldText(kBankName2);
  e.purpose = {FieldText(kPurpose1), FieldText(kPurpose2), FieldText(kPurpose3)};
  e.percent = FieldText(kPercent);
  return e;
}

bool TransferOrderDialog::Confirm() {
  const OrderEntry e = Entry();
  if (const auto fault = CheckOrderEntry(e, CurrentSettings().austria)) {
    ShowMessage(fault->message, ControlOf(fault->field));
    return false;
  }
  Money amount = preset_.amount;
  if (preset_.amountEditable) {
    AmountText typed;
    // A field that ReadAmountField rejects ends the confirmation with false.
    if (!ReadAmountField(*this, kAmount, typed, kAmountWidth)) return false;
    const std::optional<Money> read = Money::FromText(typed);
    // A zero amount is refused as well as unreadable text, each with its own message on the amount
    // field.
    if (!read || read->IsZero()) {
      ShowMessage(read ? msg::kAmountZero : msg::kAmountFormat, kAmount);
      return false;
    }
    amount = *read;
  }
  // atoi turns a non-numeric year into 0, whose last digit then goes into a capital-forming text
  // key. A false result from WriteOrderRecord, when the amount does not fit, is returned as is.
  return WriteOrderRecord(e, Checked(kAbroad), std::atoi(FieldText(kYear).c_str()), preset_.ownBankKey, amount,
                          record_.data());
}

void InstallTransferOrderEntry() {
  InstallTransferEntry([](const TransferRequest& request, std::array<char, Booking::kTransferSize>& transfer) {
    TransferOrderDialog dialog(QApplication::activeWindow(), PresetOf(request));
    // A cancelled dialog returns false and leaves `transfer` unchanged; only an accepted one
    // copies its record.
    if (dialog.exec() != QDialog::Accepted) return false;
    transfer = dialog.Record();
    return true;
  });
}

}  // namespace talvera::payments
