/*
 * A dialog lists every cost centre by number and returns the number chosen. F8 in a field passed
 * to OfferCostCentrePicker opens it and writes the choice into that field.
 */
#include "costs/cost_centre_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <string>
#include <vector>

#include "accounts/account_lists.h"
#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera {
namespace {

// Opens the picker on F8 in the field it watches.
class PickerKey : public QObject {
 public:
  // The field is the filter's parent, so the filter is deleted together with the field.
  explicit PickerKey(QLineEdit* field) : QObject(field), field_(field) {}

 protected:
  // Only F8 without modifiers on the watched field is taken. The key is consumed, and focus
  // returns to the field whether the dialog was accepted or not.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F8 || key->modifiers() != Qt::NoModifier) return false;
    CostCentrePicker picker(field_->window());
    if (picker.exec() == QDialog::Accepted) {
      field_->setText(picker.Chosen());
      // Marks the text as changed by the user, as typing would.
      field_->setModified(true);
    }
    field_->setFocus();
    return true;
  }

 private:
  QLineEdit* field_;
};

}  // namespace

CostCentrePicker::CostCentrePicker(QWidget* parent) : TalviDialog(parent, "KOSTENSTELLENWAHL", "Kostenstellen") {
  setProperty("helpContext", 10002);
  QListWidget* list = AddList(kostenstellenwahl::kList, "&Kostenstellen:",
                              {{"KoSt.-Nr.", 8, true}, {"Kürzel", 9}, {"Name", 30}});
  std::vector<AccountListEntry> centres;
  std::vector<std::string> lines;
  // When the listing fails, the list stays empty and Confirm asks for a choice.
  if (ListAccounts(AccountFile::kKore, AccountOrder::kNumber, "", centres))
    for (const AccountListEntry& c : centres) lines.push_back(c.number + "\t" + c.shortCode + "\t" + c.name);
  FillList(list, lines, true);
  if (list->count() > 0) list->setCurrentRow(0);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  AddButtons();
}

bool CostCentrePicker::Confirm() {
  QListWidget* list = List(kostenstellenwahl::kList);
  if (!list->currentItem()) {
    ShowMessage(msg::kChooseFromList, kostenstellenwahl::kList);
    return false;
  }
  // The number is the first tab-separated column, trimmed of its leading blanks.
  chosen_ = list->currentItem()->text().section('\t', 0, 0).trimmed();
  return true;
}

void OfferCostCentrePicker(QLineEdit* field) { field->installEventFilter(new PickerKey(field)); }

}  // namespace talvera
