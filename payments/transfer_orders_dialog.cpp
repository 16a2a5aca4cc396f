#include "payments/transfer_orders_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "core/message.h"
#include "core/message_numbers.h"
#include "payments/sepa_orders.h"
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

QString BankChoiceText(const BankConnection& b) {
  return QString::fromLatin1(b.account).trimmed() + "  " + Q(b.bankName);
}

TransferOrdersDialog::TransferOrdersDialog(QWidget* parent)
    : TalviDialog(parent, "UEBERWAEN", "Überweisungen ändern") {
  ListBankConnections(banks_);
  Build();
}

TransferOrdersDialog::TransferOrdersDialog(QWidget* parent, std::vector<BankConnection> banks,
                                           std::vector<TransferOrder> orders)
    : TalviDialog(parent, "UEBERWAEN", "Überweisungen ändern"), sample_(true), banks_(std::move(banks)),
      orders_(std::move(orders)) {
  Build();
}

void TransferOrdersDialog::Build() {
  QComboBox* bank = AddCombo(kBank, "&Bankkonto:", false);
  for (const BankConnection& b : banks_)
    bank->addItem(BankChoiceText(b));
  QListWidget* list = AddList(kList, "&Aufträge:", OrderColumns());
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSortingEnabled(false);
  QPushButton* remove = AddButton(kDelete, "&Löschen");
  AddButtons();
  connect(bank, &QComboBox::currentIndexChanged, this, [this] { ShowOrders(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteChosen(); });
  ShowOrders();
}

long TransferOrdersDialog::ChosenBank() const {
  const int index = Combo(kBank)->currentIndex();
  if (index < 0 || index >= static_cast<int>(banks_.size())) return 0;
  return std::strtol(banks_[static_cast<std::size_t>(index)].account, nullptr, 10);
}

void TransferOrdersDialog::ShowOrders() {
  if (!sample_) {
    const long bank = ChosenBank();
    const auto read = bank == 0 ? std::optional<std::vector<TransferOrder>>() : ReadOrdersOf(bank);
    orders_ = read.value_or(std::vector<TransferOrder>());
  }
  std::vector<std::string> lines;
  for (const TransferOrder& o : orders_) lines.push_back(OrderListLine(o));
  FillList(List(kList), lines, true);
  EnableField(kDelete, !orders_.empty());
}

void TransferOrdersDialog::DeleteChosen() {
  std::vector<long> ids;
  QListWidget* list = List(kList);
  for (int row = 0; row < list->count() && row < static_cast<int>(orders_.size()); ++row)
    if (list->item(row)->isSelected()) ids.push_back(orders_[static_cast<std::size_t>(row)].id);
  if (ids.empty()) return;
  const std::string question = ids.size() == 1 ? "Den gewählten Auftrag wirklich löschen?"
                                                : std::to_string(ids.size()) + " Aufträge wirklich löschen?";
  if (!ShowTextBox(question, "Überweisungen ändern", BoxStyle::kQuestionYesNo)) return;
  if (sample_) return;
  if (!RemoveOrders(ChosenBank(), ids)) ShowMessage(msg::kRecordNotDeleted, kList);
  ShowOrders();
}

}  // namespace talvera::payments
