/*
 * Lists the existing batches, lets the user create a new one by name, and yields the number of the
 * chosen batch. Each item stores its batch number under Qt::UserRole, and Confirm reads it from
 * there. Fill rebuilds the whole list and selects a given number, which AddTypedBatch uses to
 * select the batch it just created.
 */
#include "posting/select_batch.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/message.h"
#include "core/message_numbers.h"
#include "posting/batch_headers.h"

namespace talvera {

SelectBatchDialog::SelectBatchDialog(QWidget* parent)
    : TalviDialog(parent, "STAPELWAHL", "Stapel auswählen") {
  using namespace stapelwahl;
  QListWidget* list = AddList(kList, "&Stapel:");
  AddEdit(kNewName, "&Neuer Stapel:", 32);
  AddCheck(kRecurring, "&wiederkehrende Buchungen");
  auto* add = Register(kAdd, new QPushButton("&Anlegen", this));
  form_->addRow(add);
  connect(add, &QPushButton::clicked, this, [this] { AddTypedBatch(); });
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  AddButtons();
  Fill(0);
}

void SelectBatchDialog::Fill(int select) {
  QListWidget* list = List(stapelwahl::kList);
  list->clear();
  std::vector<BatchHeader> batches;
  ListBatches(batches);
  for (const BatchHeader& b : batches) {
    // Recurring batches get a " [W]" suffix, and the number is right-aligned in five places before
    // a tab.
    QString name = QString::fromStdString(b.name) + (b.recurring ? " [W]" : "");
    auto* item = new QListWidgetItem(QString("%1\t%2").arg(b.number, 5).arg(name), list);
    item->setData(Qt::UserRole, b.number);
    // Only the item whose number equals select becomes current; with no match nothing is selected.
    if (b.number == select) list->setCurrentItem(item);
  }
}

bool SelectBatchDialog::AddTypedBatch() {
  std::string name = FieldText(stapelwahl::kNewName);
  // An empty or all-blank name is refused at the name field.
  if (name.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kMarkedFieldEmpty, stapelwahl::kNewName);
    return false;
  }
  int number = AddBatch(name, Checked(stapelwahl::kRecurring));
  // A number of zero or less counts as failure and leaves the typed name and check box in place.
  if (number <= 0) return false;
  Edit(stapelwahl::kNewName)->clear();
  SetChecked(stapelwahl::kRecurring, false);
  Fill(number);
  return true;
}

bool SelectBatchDialog::Confirm() {
  QListWidgetItem* item = List(stapelwahl::kList)->currentItem();
  if (!item) {
    ShowMessage(msg::kChooseFromList, stapelwahl::kList);
    return false;
  }
  // The batch number is read from the item's data, not from its text.
  chosen_ = item->data(Qt::UserRole).toInt();
  return true;
}

// Returns 0 when the dialog is cancelled. The second argument is ignored.
int SelectBatch(QWidget* parent, int /*negativeMandant*/) {
  SelectBatchDialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return 0;
  return dialog.chosenBatch();
}

}  // namespace talvera
