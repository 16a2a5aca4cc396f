/*
 * Shows the transfer orders stored for the bank account chosen in the combo box and lets the user
 * delete, change, list-print or form-print them. Build creates the fields and wires each button to
 * a handler. Every handler that changes the store ends with ShowOrders, which rereads orders_ for
 * the chosen account and refills the list. With sorting off, list row n stands for orders_[n]. In
 * the sample mode set by the second constructor, orders_ is given once and never reread.
 * Deletions, changes and form prints stop there before they reach the store or the printer.
 */
#include "payments/transfer_orders_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "core/today.h"
#include "payments/order_change.h"
#include "payments/sepa_orders.h"
#include "payments/transfer_order_dialog.h"
#include "payments/transfer_form.h"
#include "posting/transfer_details.h"
#include "reports/print_form.h"
#include "reports/print_report.h"
#include "reports/report.h"
#include "payments/transfer_export.h"

namespace talvera::payments {
namespace {

using namespace ueberwaen;

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::vector<ListColumn> OrderColumns() {
  return {{"Nr", 6, true},     {"Art", 12},  {"Empfänger/Zahler", 27}, {"Betrag", 14, true},
          {"Verwendungszweck", 40}, {"Export", 20}};
}

}  // namespace

// The account text is trimmed of surrounding whitespace, then two spaces and the bank name follow
// it.
QString BankChoiceText(const BankConnection& b) {
  return QString::fromLatin1(b.account).trimmed() + "  " + Q(b.bankName);
}

TransferOrdersDialog::TransferOrdersDialog(QWidget* parent, bool atFormPrint)
    : TalviDialog(parent, "UEBERWAEN", "Überweisungen ändern") {
  // The bank connections are read before Build, because Build fills the combo box from banks_.
  ListBankConnections(banks_);
  Build(atFormPrint);
}

TransferOrdersDialog::TransferOrdersDialog(QWidget* parent, std::vector<BankConnection> banks,
                                           std::vector<TransferOrder> orders)
    : TalviDialog(parent, "UEBERWAEN", "Überweisungen ändern"), sample_(true), banks_(std::move(banks)),
      orders_(std::move(orders)) {
  // Because sample_ is already set here, the ShowOrders call at the end of Build keeps the given
  // orders instead of reading any.
  Build();
}

void TransferOrdersDialog::Build(bool atFormPrint) {
  QComboBox* bank = AddCombo(kBank, "&Bankkonto:", false);
  for (const BankConnection& b : banks_)
    bank->addItem(BankChoiceText(b));
  QListWidget* list = AddList(kList, "&Aufträge:", OrderColumns());
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Sorting stays off so row indices keep matching orders_; DeleteChosen, PrintSlip and
  // ChangeChosen all index orders_ by row.
  list->setSortingEnabled(false);
  QPushButton* change = AddButton(kChange, "Ä&ndern...");
  QPushButton* remove = AddButton(kDelete, "&Löschen");
  QPushButton* print = AddButton(kPrint, "&Drucken");
  QPushButton* slip = AddButton(kFormPrint, "&Formulardruck");
  AddButtons();
  // This is connected only after the combo is filled, so the index change from the first addItem
  // does not trigger a read before the list exists.
  connect(bank, &QComboBox::currentIndexChanged, this, [this] { ShowOrders(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteChosen(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeChosen(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintList(); });
  connect(slip, &QPushButton::clicked, this, [this] { PrintSlip(); });
  // When the dialog is opened for form printing, the form-print button becomes the default, so
  // Enter prints the current order.
  if (atFormPrint) {
    slip->setDefault(true);
    slip->setFocus();
  }
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { ChangeChosen(); });
  // The first fill uses bank index 0, or leaves the list empty when there are no banks.
  ShowOrders();
}

// Parses the ledger account number from the chosen bank's account text: "1200  " gives 1200. The
// result is 0 when nothing valid is chosen or the text has no leading number.
long TransferOrdersDialog::ChosenBank() const {
  const int index = Combo(kBank)->currentIndex();
  if (index < 0 || index >= static_cast<int>(banks_.size())) return 0;
  return std::strtol(banks_[static_cast<std::size_t>(index)].account, nullptr, 10);
}

void TransferOrdersDialog::ShowOrders() {
  if (!sample_) {
    const long bank = ChosenBank();
    // A bank of 0 means no valid choice; then, as when ReadOrdersOf gives no value, the list is
    // emptied.
    const auto read = bank == 0 ? std::optional<std::vector<TransferOrder>>() : ReadOrdersOf(bank);
    orders_ = read.value_or(std::vector<TransferOrder>());
  }
  std::vector<std::string> lines;
  for (const TransferOrder& o : orders_) lines.push_back(OrderListLine(o));
  FillList(List(kList), lines, true);
  // The buttons that act on single orders are disabled on an empty list. List printing stays
  // enabled because it covers every bank.
  EnableField(kDelete, !orders_.empty());
  EnableField(kChange, !orders_.empty());
  EnableField(kFormPrint, !orders_.empty());
}

void TransferOrdersDialog::DeleteChosen() {
  std::vector<long> ids;
  QListWidget* list = List(kList);
  // Collects the ids of every selected row. The bound on orders_ keeps the row index inside
  // orders_.
  for (int row = 0; row < list->count() && row < static_cast<int>(orders_.size()); ++row)
    if (list->item(row)->isSelected()) ids.push_back(orders_[static_cast<std::size_t>(row)].id);
  if (ids.empty()) return;
  // One id asks about the chosen order; three ids ask "3 Aufträge wirklich löschen?".
  const std::string question = ids.size() == 1 ? "Den gewählten Auftrag wirklich löschen?"
                                                : std::to_string(ids.size()) + " Aufträge wirklich löschen?";
  if (!ShowTextBox(question, "Überweisungen ändern", BoxStyle::kQuestionYesNo)) return;
  // In sample mode the question is still asked, but nothing is deleted.
  if (sample_) return;
  // All chosen ids go to RemoveOrders in one call for the chosen bank. The list is reread whether
  // or not the call succeeds.
  if (!RemoveOrders(ChosenBank(), ids)) ShowMessage(msg::kRecordNotDeleted, kList);
  ShowOrders();
}

std::vector<BankOrders> TransferOrdersDialog::AllOrders() const {
  std::vector<BankOrders> all;
  for (const BankConnection& b : banks_) {
    BankOrders entry{std::strtol(b.account, nullptr, 10), b.bankName, b.bankCode, b.bankAccount, {}};
    // In sample mode every bank gets the same given orders, since there is no store to read.
    if (sample_) entry.orders = orders_;
    else entry.orders = ReadOrdersOf(entry.ledgerAccount).value_or(std::vector<TransferOrder>());
    all.push_back(std::move(entry));
  }
  return all;
}

void TransferOrdersDialog::PrintList() {
  const std::vector<BankOrders> all = AllOrders();
  bool any = false;
  for (const BankOrders& b : all) any = any || !b.orders.empty();
  if (!any) {
    ShowTextBox("Es sind keine Überweisungen vorhanden!", "Überweisungen ändern", BoxStyle::kExclamationOk);
    return;
  }
  if (!PreparePrintFont(kReportUeberweisungsliste)) return;
  const int lines = BuildOrderListReport(all, DayToday().text);
  // BuildOrderListReport returns 0 when the report could not be begun, and then nothing is
  // printed.
  if (lines > 0) PrintReport(this, TakeBuiltReportToPrint(kReportUeberweisungsliste, lines));
}

void TransferOrdersDialog::PrintSlip() {
  const int row = List(kList)->currentRow();
  // currentRow is the current row, not the selection, and is -1 when there is none.
  if (row < 0 || row >= static_cast<int>(orders_.size())) {
    ShowTextBox("Wählen Sie den Auftrag, der gedruckt werden soll.", "Überweisungen ändern", BoxStyle::kExclamationOk);
    return;
  }
  const TransferOrder order = orders_[static_cast<std::size_t>(row)];
  const bool transfer = order.kind == TransferKind::kCreditTransfer;
  if (!ShowTextBox(transfer ? "Bitte legen Sie ein Gutschrift-Formular in den Drucker ein."
                            : "Bitte legen Sie ein Lastschrift-Formular in den Drucker ein.",
                   "Formulardruck", BoxStyle::kInfoOkCancel))
    return;
  FormAccount account;
  TransferDetails details;
  bool found = false;
  // The form gets IBAN and BIC only when the order's transfer details are read and found;
  // otherwise account stays default-constructed.
  if (!sample_ && ReadTransferDetails(order.id, details, found) && found) account = {details.iban, details.bic};
  // The shared form buffer is cleared so that no lines of an earlier form remain in it.
  TheFormBuffer().Clear();
  LayOutTransferForm(order, account, TheFormBuffer());
  // In sample mode the form is laid out but never printed.
  if (sample_) return;
  if (!PrintForm(this)) {
    ShowTextBox("Fehler beim Formulardruck!", "Formulardruck", BoxStyle::kExclamationOk);
    return;
  }
  // Only after a successful print is the user asked whether to delete the printed order, which is
  // removed by its id from the chosen bank.
  if (!ShowTextBox("Soll die gedruckte Überweisung gelöscht werden?", "Formulardruck", BoxStyle::kQuestionYesNo))
    return;
  if (!RemoveOrders(ChosenBank(), {order.id})) ShowMessage(msg::kRecordNotDeleted, kList);
  ShowOrders();
}

void TransferOrdersDialog::ChangeChosen() {
  QListWidget* list = List(kList);
  const int row = list->currentRow();
  if (row < 0 || row >= static_cast<int>(orders_.size())) {
    ShowTextBox("Wählen Sie den Auftrag, der geändert werden soll.", "Überweisungen ändern", BoxStyle::kExclamationOk);
    return;
  }
  const TransferOrder order = orders_[static_cast<std::size_t>(row)];
  const int bankIndex = Combo(kBank)->currentIndex();
  // The combo's account text becomes the preset's key; an index of -1 gives an empty key.
  const std::string bankKey = bankIndex < 0 ? std::string() : banks_[static_cast<std::size_t>(bankIndex)].account;
  TransferOrderDialog dialog(this, PresetOfOrder(order, bankKey, DayToday().y));
  dialog.setWindowTitle("Überweisung ändern");
  if (dialog.exec() != QDialog::Accepted || sample_) return;
  std::string why;
  // The record the dialog built on OK replaces the stored order. When ChangeChosen gives no
  // reason, a general message is shown instead.
  if (!ChangeOrder(order.id, dialog.Record().data(), CurrentSettings().austria, &why))
    ShowTextBox(why.empty() ? "Die Überweisung kann nicht gespeichert werden." : why, "Überweisungen ändern",
                BoxStyle::kExclamationOk);
  ShowOrders();
  // Reselects the changed order's row; this assumes the reread list kept the same order.
  list->setCurrentRow(row);
}

}  // namespace talvera::payments
