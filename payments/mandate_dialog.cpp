/*
 * The MANDAT dialog shows and edits one Debitor's mandate. Typing an account or pressing Lesen
 * looks the Debitor up and fills the form from its stored mandate. Confirm builds a Mandate from
 * the fields and hands it to SaveMandate, and Löschen removes the mandate. In the sample form
 * (sample_), the fields show a given mandate and nothing is read or stored.
 */
#include "payments/mandate_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

#include "core/layouts/personal.h"
#include "core/message.h"
#include "core/record_store.h"
#include "payments/bank_export.h"
#include "payments/mandate_file.h"

namespace talvera::payments {
namespace {

using namespace mandat;

constexpr const char* kTitle = "Lastschriftmandat";

std::string Trimmed(std::string s) {
  // An all-blank text becomes empty: the first erase clears it, and the second then erases from 0.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// YYYY-MM-DD as DD.MM.YYYY, and back; empty when it is no date.
std::string Shown(const std::string& iso) {
  // "2026-12-13" gives "13.12.2026"; any other length, such as the empty date of an empty mandate,
  // gives empty.
  if (iso.size() != 10) return {};
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

std::string IsoOf(const std::string& typed) {
  const std::string d = CalendarDay(typed);  // YYYYMMDD
  // CalendarDay returns eight digits or nothing, so the length tells a date from a failure.
  if (d.size() != 8) return {};
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

}  // namespace

MandateDialog::MandateDialog(QWidget* parent, const std::string& account)
    : TalviDialog(parent, "MANDAT", kTitle) {
  Build(account);
  if (!account.empty()) ReadAccount();
}

MandateDialog::MandateDialog(QWidget* parent, const std::string& account, const std::string& name,
                             const Mandate& mandate)
    : TalviDialog(parent, "MANDAT", kTitle), sample_(true) {
  Build(account);
  Show(name, mandate);
}

void MandateDialog::Build(const std::string& account) {
  QLineEdit* number = Register(kAccount, new QLineEdit(this));
  // Seven characters, the width AccountKey right-aligns to.
  number->setMaxLength(7);
  number->setText(QString::fromStdString(account));
  auto* row = new QHBoxLayout;
  row->addWidget(number);
  QPushButton* read = Register(kRead, new QPushButton("&Lesen", this));
  row->addWidget(read);
  row->addStretch();
  AddRow("&Debitor:", row);
  AddEdit(kName, "Name:", 40)->setReadOnly(true);
  AddEdit(kReference, "Mandats&referenz:", 35);
  AddEdit(kSignedOn, "&Unterschrieben am:", 10);
  QComboBox* scheme = AddCombo(kScheme, "&Verfahren:", false);
  scheme->addItems({"Basislastschrift (CORE)", "Firmenlastschrift (B2B)"});
  QComboBox* sequence = AddCombo(kSequence, "Ar&t:", false);
  sequence->addItems({"wiederkehrend", "einmalig"});
  AddEdit(kState, "Stand:", 40)->setReadOnly(true);
  QPushButton* remove = AddButton(kRemove, "&Löschen");
  AddButtons();
  connect(read, &QPushButton::clicked, this, [this] { ReadAccount(); });
  // Reading happens both on the button and when the field is left, so a Debitor typed and tabbed
  // past shows its mandate without pressing Lesen.
  connect(number, &QLineEdit::editingFinished, this, [this] { ReadAccount(); });
  connect(remove, &QPushButton::clicked, this, [this] { Remove(); });
}

std::string MandateDialog::AccountKey() const {
  char key[16];
  // Right-aligned in seven places, as the record key holds it: "10000" becomes "  10000".
  std::snprintf(key, sizeof key, "%7s", Trimmed(FieldText(kAccount)).c_str());
  return key;
}

void MandateDialog::Show(const std::string& name, const Mandate& m) {
  SetFieldText(kName, name);
  SetFieldText(kReference, m.id);
  SetFieldText(kSignedOn, Shown(m.signedOn));
  Combo(kScheme)->setCurrentIndex(m.scheme == DebitScheme::kB2b ? 1 : 0);
  Combo(kSequence)->setCurrentIndex(m.recurrent ? 0 : 1);
  // No reference means no mandate, so the state stays blank and Löschen is disabled.
  SetFieldText(kState, m.id.empty() ? std::string() : MandateStateText(m));
  EnableField(kRemove, !m.id.empty());
}

bool MandateDialog::ReadAccount() {
  if (sample_) return true;
  const std::string typed = Trimmed(FieldText(kAccount));
  if (typed.empty()) return false;
  const std::string key = AccountKey();
  char debitor[layouts::personal::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(debitor, KeyValue(key.c_str(), 8), found, MakeFileId(kSlotDebi, 0))) return false;
  if (!found) {
    // An unknown Debitor clears the form before the message, so no earlier Debitor's mandate stays
    // visible.
    Show({}, Mandate{});
    ShowTextBox("Der Debitor " + typed + " ist nicht vorhanden.", kTitle, BoxStyle::kExclamationOk);
    FocusControl(kAccount);
    return false;
  }
  Mandate m;
  bool has = false;
  if (!ReadMandate(key, m, has)) return false;
  // A Debitor without a mandate shows an empty one, which also disables Löschen.
  Show(layouts::GetText(debitor, layouts::personal::kName), has ? m : Mandate{});
  return true;
}

void MandateDialog::Remove() {
  // The question comes first even in the sample form, which then stops before deleting.
  if (!ShowTextBox("Soll das Mandat dieses Debitors wirklich gelöscht werden?", kTitle, BoxStyle::kQuestionYesNo))
    return;
  if (sample_) return;
  if (!RemoveMandate(AccountKey())) return;
  ReadAccount();
}

bool MandateDialog::Confirm() {
  Mandate m;
  m.id = Trimmed(FieldText(kReference));
  m.signedOn = IsoOf(Trimmed(FieldText(kSignedOn)));
  if (m.signedOn.empty()) {
    ShowTextBox("Geben Sie das Datum der Unterschrift an (TT.MM.JJJJ).", kTitle, BoxStyle::kExclamationOk);
    FocusControl(kSignedOn);
    return false;
  }
  m.scheme = Combo(kScheme)->currentIndex() == 1 ? DebitScheme::kB2b : DebitScheme::kCore;
  m.recurrent = Combo(kSequence)->currentIndex() == 0;
  // The sample form checks only the date.
  if (sample_) return true;
  std::string why;
  if (!SaveMandate(AccountKey(), m, &why)) {
    if (!why.empty()) ShowTextBox(why, kTitle, BoxStyle::kExclamationOk);
    // A reason naming the Debitor sends the focus to the account, and any other reason to the
    // reference. A failure without a reason shows no box.
    FocusControl(why.find("Debitor") != std::string::npos ? kAccount : kReference);
    return false;
  }
  return true;
}

}  // namespace talvera::payments
