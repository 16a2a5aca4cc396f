/*
 * Enters a new open item of the given personal kind, or changes an existing one. The constructor
 * lays out the fields and fills them, either from the item being changed or with defaults: today's
 * value date and zero rates and days. It then ties the account field to AccountLeft, and the date,
 * discount, term and amount fields to ShowFigures. ShowFigures recomputes the read-only discount
 * date, due date and discount from the typed text. Confirm passes every field to SaveItemEntry and
 * shows a refusal's message at the control of the field it names.
 */
#include "openitems/open_item_dialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/cp1252.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "core/today.h"
#include "openitems/item_entry.h"
#include "openitems/item_text.h"

namespace talvera {
namespace {

using namespace opneu;
using openitems::EntryField;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Maps the field named by a refusal to its control so the message can point at it; kNone gives 0,
// no control.
int ControlOf(EntryField f) {
  switch (f) {
    case EntryField::kAccount: return kAccount;
    case EntryField::kVoucher: return kVoucher;
    case EntryField::kValueDate: return kValueDate;
    case EntryField::kDiscountAccount: return kDiscountAccount;
    case EntryField::kDiscountPercent: return kDiscountPercent;
    case EntryField::kDiscountDays: return kDiscountDays;
    case EntryField::kPaymentDays: return kPaymentDays;
    case EntryField::kTaxRate: return kTaxRate;
    case EntryField::kAmount: return kAmount;
    case EntryField::kNone: break;
  }
  return 0;
}

// Trims a stored rate for display: empty shows "0,00", and a leading zero is dropped from texts
// longer than four characters, so "07,50" shows as "7,50" while "0,00" stays.
std::string ShownRate(const std::string& rate) {
  std::string t = openitems::TrimmedText(rate);
  return t.empty() ? "0,00" : t[0] == '0' && t.size() > 4 ? t.substr(1) : t;
}

}  // namespace

OpenItemDialog::OpenItemDialog(QWidget* parent, int personalKind, const openitems::OpenItem* changing)
    : TalviDialog(parent, "OPNEU", "OP NEUANLEGEN"), personalKind_(personalKind) {
  if (changing) changing_ = *changing;
  BeginColumns(2);
  BeginGroup("");
  AddEdit(kAccount, "&Kontonr.:", 8);
  AddEdit(kBank, "&Bank:", 8);
  AddEdit(kVoucher, "Beleg&nr.:", 9);
  AddEdit(kValueDate, "&Valuta:", 10);
  AddEdit(kPurpose, "Ver&wendungszweck:", 35);
  AddEdit(kTaxRate, "S&teuersatz:", 6);
  AddEdit(kAmount, "Be&trag:", 14);
  EndGroup();
  BeginGroup("Skonto");
  QComboBox* deduction = AddCombo(kDiscountAccount, "K&onto:", true);
  const MandantSettings& s = CurrentMandantSettings();
  // Kreditoren offer the deduction accounts ab[0] to ab[2], every other kind ab[3] to ab[5]; blank
  // entries are left out.
  int base = personalKind == openitems::kKreditor ? 0 : 3;
  for (int i = base; i < base + 3; ++i)
    if (!openitems::TrimmedText(s.ab[i]).empty()) deduction->addItem(Q(openitems::TrimmedText(s.ab[i])));
  AddEdit(kDiscountPercent, "&Prozent:", 6);
  AddEdit(kDiscountDays, "T&age:", 4);
  AddEdit(kDiscountDate, "Termin:", 10)->setReadOnly(true);
  AddEdit(kPaymentDays, "&Zahlungsziel:", 4);
  AddEdit(kDueDate, "Fälligkeit:", 10)->setReadOnly(true);
  AddEdit(kDiscount, "Skonto:", 14)->setReadOnly(true);
  AddEdit(kOutstanding, "Ausstand:", 14)->setReadOnly(true);
  EndGroup();
  EndColumns();
  AddButtons();
  if (changing_) {
    setWindowTitle("OP ÄNDERN");
    const openitems::OpenItem& i = *changing_;
    // Remembering the item's account keeps AccountLeft from offering terms when the field is left
    // unchanged.
    shownAccount_ = openitems::TrimmedText(i.account);
    SetFieldText(kAccount, shownAccount_);
    SetFieldText(kBank, openitems::TrimmedText(i.bankAccount));
    SetFieldText(kVoucher, Cp1252ToUtf8(i.voucherNo));
    SetFieldText(kValueDate, openitems::ShownDate(i.valueDate));
    SetFieldText(kPurpose, Cp1252ToUtf8(i.purpose));
    Combo(kDiscountAccount)->setEditText(Q(openitems::TrimmedText(i.discountAccount)));
    SetFieldText(kDiscountPercent, ShownRate(i.discountPercent));
    SetFieldText(kDiscountDays, std::to_string(i.discountDays));
    SetFieldText(kPaymentDays, std::to_string(i.paymentDays));
    SetFieldText(kTaxRate, ShownRate(i.taxRate));
    SetFieldText(kAmount, openitems::ShownMoney(i.amount));
    // The outstanding amount comes from the item and is not recomputed, since ShowFigures sets it
    // only for a new item.
    SetFieldText(kOutstanding, openitems::ShownMoney(i.outstanding));
  } else {
    SetFieldText(kValueDate, DayToday().text);
    SetFieldText(kTaxRate, "0,00");
    SetFieldText(kDiscountPercent, "0,00");
    SetFieldText(kDiscountDays, "0");
    SetFieldText(kPaymentDays, "0");
  }
  // Brings the read-only figures in line with the values just filled in.
  ShowFigures();
  connect(Edit(kAccount), &QLineEdit::editingFinished, this, [this] { AccountLeft(); });
  for (int id : {kValueDate, kDiscountPercent, kDiscountDays, kPaymentDays, kAmount})
    connect(Edit(id), &QLineEdit::editingFinished, this, [this] { ShowFigures(); });
}

void OpenItemDialog::AccountLeft() {
  std::string typed = openitems::TrimmedText(FieldText(kAccount));
  // Nothing to do for an empty field or the account already shown, so the question is not asked
  // twice for the same account.
  if (typed.empty() || typed == shownAccount_) return;
  openitems::PaymentTerms terms;
  bool found = false;
  // A failed read leaves the fields untouched; an account that is not found is refused at the
  // account field.
  if (!openitems::ReadPaymentTerms(personalKind_, typed, terms, found)) return;
  if (!found) {
    ShowMessage(msg::kInvalidAccountNumber, kAccount);
    return;
  }
  // A new item takes the terms of its first account without asking.
  bool take = shownAccount_.empty() || ShowMessage(msg::kAskTakePaymentTerms);
  // The account is remembered even when the terms are declined, so leaving the field again does
  // not repeat the question.
  shownAccount_ = typed;
  if (!take) return;
  SetFieldText(kDiscountPercent, ShownRate(terms.discountPercent));
  SetFieldText(kDiscountDays, std::to_string(terms.discountDays));
  SetFieldText(kPaymentDays, std::to_string(terms.paymentDays));
  ShowFigures();
}

void OpenItemDialog::ShowFigures() {
  openitems::ItemEntry e;
  e.valueDate = FieldText(kValueDate);
  e.discountPercent = FieldText(kDiscountPercent);
  e.discountDays = FieldText(kDiscountDays);
  e.paymentDays = FieldText(kPaymentDays);
  e.amount = FieldText(kAmount);
  openitems::EntryFigures f = openitems::FiguresOf(e);
  SetFieldText(kDiscountDate, openitems::ShownDate(f.discountDate));
  SetFieldText(kDueDate, openitems::ShownDate(f.dueDate));
  SetFieldText(kDiscount, f.discount);
  // For a new item the outstanding amount follows the typed amount, and is blank while the amount
  // does not parse.
  if (!changing_) {
    std::optional<Money> amount = openitems::TypedMoney(e.amount, true);
    SetFieldText(kOutstanding, amount ? openitems::ShownMoney(*amount) : "");
  }
}

bool OpenItemDialog::Confirm() {
  openitems::ItemEntry e;
  e.account = FieldText(kAccount);
  e.bank = FieldText(kBank);
  e.voucher = FieldText(kVoucher);
  e.valueDate = FieldText(kValueDate);
  e.purpose = FieldText(kPurpose);
  e.discountAccount = Combo(kDiscountAccount)->currentText().toStdString();
  e.discountPercent = FieldText(kDiscountPercent);
  e.discountDays = FieldText(kDiscountDays);
  e.paymentDays = FieldText(kPaymentDays);
  e.taxRate = FieldText(kTaxRate);
  e.amount = FieldText(kAmount);
  // The original item is passed only when changing; true means the entry was saved.
  openitems::EntryRefusal r = openitems::SaveItemEntry(personalKind_, e, changing_ ? &*changing_ : nullptr);
  if (r) return true;
  ShowMessage(r.message, ControlOf(r.field));
  return false;
}

}  // namespace talvera
