/*
 * Two dialogs on open items. OpenItemListDialog lets the user pick the account kinds and a sort
 * order, then hands them with the page length to BuildOpenItemList. ItemReconciliationDialog lists
 * the accounts of the chosen kind whose balance differs from their items. differences_ holds one
 * entry per list row, in the same order. Reconciling a row removes both its entry and its row, so
 * row numbers keep indexing differences_.
 */
#include "openitems/open_item_list_dialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/cp1252.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/today.h"
#include "openitems/item_text.h"
#include "openitems/open_item.h"
#include "openitems/open_item_list.h"
#include "reports/report_kinds.h"

namespace talvera {

OpenItemListDialog::OpenItemListDialog(QWidget* parent)
    : EvaluationDialog(parent, "OPLISTE", "OP-Liste", kReportOpListe) {
  setProperty("helpContext", 3072);
  BeginGroup("Konten");
  AddCheck(evalids::kKreditoren, "&Kreditoren");
  // Debitoren starts checked, so the dialog opens with a valid choice.
  AddCheck(evalids::kDebitoren, "&Debitoren")->setChecked(true);
  EndGroup();
  BeginGroup("Sortierung");
  AddRadio(opliste::kByDiscountDate, "&Skontotermin/Kontonr.");
  AddRadio(opliste::kByDueDate, "&Termin/Kontonr.");
  AddRadio(opliste::kByAccount, "Kontonr./&Valuta")->setChecked(true);
  EndGroup();
  AddOutputChoice();
  AddButtons();
}

bool OpenItemListDialog::Confirm() {
  openitems::OpenItemListOptions o;
  o.kreditoren = Checked(evalids::kKreditoren);
  o.debitoren = Checked(evalids::kDebitoren);
  // At least one kind is required; the message is tied to the Kreditoren control.
  if (!o.kreditoren && !o.debitoren) {
    ShowMessage(msg::kChooseFirst, evalids::kKreditoren);
    return false;
  }
  // The three radios exclude each other, so by account is the fallback when neither of the first
  // two is checked.
  o.order = Checked(opliste::kByDiscountDate) ? openitems::ListOrder::kDiscountDate
            : Checked(opliste::kByDueDate)    ? openitems::ListOrder::kDueDate
                                              : openitems::ListOrder::kAccount;
  if (!CheckOutput()) return false;
  o.linesPerPage = LinesPerPage();
  // A store failure has been reported where it happened.
  int lines = openitems::BuildOpenItemList(o);
  // A result of zero or fewer lines produces no report, and Finish is not called.
  if (lines <= 0) return false;
  Finish(lines);
  return true;
}

// ---- OPABGLEICH ---------------------------------------------------------------

ItemReconciliationDialog::ItemReconciliationDialog(QWidget* parent)
    : TalviDialog(parent, "OPABGLEICH", "OP-ABGLEICH") {
  using namespace opabgleich;
  AddRadio(kDebitoren, "&Debitoren")->setChecked(true);
  AddRadio(kKreditoren, "&Kreditoren");
  AddList(kList, "Konten, deren Saldo vom Ausstand abweicht:",
          {{"Konto", 8}, {"Name", 26}, {"Saldo", 14, true}, {"Ausstand", 14, true}, {"Differenz", 14, true}});
  AddButton(kReconcile, "&Abgleichen");
  AddButtons();
  // Only the Debitoren radio is connected. Its toggled signal fires whether it becomes checked or
  // unchecked, so switching in either direction refills the list exactly once.
  connect(Radio(kDebitoren), &QRadioButton::toggled, this, [this] { FillList(); });
  connect(qobject_cast<QPushButton*>(Control(kReconcile)), &QPushButton::clicked, this,
          [this] { ReconcileSelected(); });
}

int ItemReconciliationDialog::Kind() const {
  return Checked(opabgleich::kDebitoren) ? openitems::kDebitor : openitems::kKreditor;
}

bool ItemReconciliationDialog::FillList() {
  differences_.clear();
  List(opabgleich::kList)->clear();
  if (!openitems::FindItemDifferences(Kind(), differences_)) return false;
  // With no differences the list stays empty, and the message is shown instead.
  if (differences_.empty()) {
    ShowMessage(msg::kNoItemDifferences);
    return false;
  }
  std::vector<std::string> lines;
  // The columns are tab-separated in the order of the AddList headers. Only the name goes through
  // the CP1252 to UTF-8 conversion.
  for (const openitems::ItemDifference& d : differences_)
    lines.push_back(openitems::TrimmedText(d.account) + "\t" + Cp1252ToUtf8(openitems::TrimmedText(d.name)) + "\t" +
                    openitems::ShownMoney(d.balance) + "\t" + openitems::ShownMoney(d.outstanding) + "\t" +
                    openitems::ShownMoney(d.difference()));
  return talvera::FillList(List(opabgleich::kList), lines, true);
}

bool ItemReconciliationDialog::ReconcileSelected() {
  QListWidget* list = List(opabgleich::kList);
  int row = list->currentRow();
  // This bounds check relies on the list rows matching differences_ one to one.
  if (row < 0 || row >= static_cast<int>(differences_.size())) {
    ShowMessage(msg::kChooseFirst, opabgleich::kList);
    return false;
  }
  // If today's text does not yield a typed date, an empty string is passed on.
  std::string today = openitems::TypedDate(DayToday().text).value_or("");
  if (!openitems::ReconcileAccount(Kind(), differences_[static_cast<std::size_t>(row)], today)) return false;
  // The entry and the row are removed together so the remaining rows stay aligned. The taken item
  // is deleted because takeItem hands ownership to the caller.
  differences_.erase(differences_.begin() + row);
  delete list->takeItem(row);
  return true;
}

}  // namespace talvera
