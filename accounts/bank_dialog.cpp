/*
 * Shows and edits the Mandant's bank accounts in a Qt dialog. The constructor builds the edits,
 * the import-batch combo with its batch button, the seven-column list and the action buttons, then
 * reads the store. Reload fetches banks and batches, and ShowConnections keeps them in banks_ and
 * batches_ while filling the list, so list row n stands for banks_[n]. Picking a line copies that
 * bank into the edits. Create and Change hand the edits to SaveBank and Remove hands the selected
 * account to DeleteBank; each success reloads the list and clears the input. RunBankAdministration
 * keeps a second copy from opening while one is running.
 */
#include "accounts/bank_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "accounts/bank_iban.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "posting/select_batch.h"
#include "widgets/copy_target.h"

namespace talvera {
namespace {

using namespace bankenverw;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Holds the running dialog. QPointer turns null by itself when that dialog is destroyed, and
// RunBankAdministration also clears it after exec.
QPointer<BankAdministrationDialog>& OpenDialog() {
  static QPointer<BankAdministrationDialog> open;
  return open;
}

}  // namespace

BankAdministrationDialog::BankAdministrationDialog(QWidget* parent, const std::string& presetAccount,
                                                   bool readStore)
    : TalviDialog(parent, "BANKENVERW", "Bankenverwaltung") {
  TrackCopyTarget(AddEdit(kAccount, "&Kontonr.:", 7));
  AddEdit(kBankCode, "BL&Z:", 8);
  AddEdit(kBankAccount, "Bankkonto&nr.:", 11);
  AddEdit(kBankName, "Bankna&me:", 27);
  AddEdit(kIban, "&IBAN:", 42)->setPlaceholderText("z. B. DE89 3704 0044 0532 0130 00");
  AddEdit(kBic, "BI&C:", 11);
  auto* batchRow = new QHBoxLayout;
  auto* batch = Register(kImportBatch, new QComboBox(this));
  auto* batches = Register(kBatches, new QPushButton("&Stapel...", this));
  batchRow->addWidget(batch, 1);
  batchRow->addWidget(batches);
  auto* batchLabel = new QLabel("&QIF-Importst.:", this);
  batchLabel->setBuddy(batch);
  form_->addRow(batchLabel, batchRow);
  QListWidget* list = AddList(kList, "Bankverbindungen:",
                              {{"Konto", 7}, {"BLZ", 8}, {"Bankkonto", 11}, {"Bankname", 22},
                               {"QIF-Importstapel", 18}, {"IBAN", 27}, {"BIC", 11}});

  auto* buttons = new QHBoxLayout;
  struct Button {
    int id;
    const char* text;
  };
  for (Button b : {Button{kCreate, "&Anlegen"}, Button{kDelete, "&Löschen"}, Button{kChange, "Än&dern"},
                   Button{kFinish, "&Beenden"}})
    buttons->addWidget(Register(b.id, new QPushButton(b.text, this)));
  outer_->addLayout(buttons);
  auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
  connect(button(kCreate), &QPushButton::clicked, this, [this] { Create(); });
  connect(button(kDelete), &QPushButton::clicked, this, [this] { Remove(); });
  connect(button(kChange), &QPushButton::clicked, this, [this] { Change(); });
  connect(button(kFinish), &QPushButton::clicked, this, [this] { accept(); });
  connect(batches, &QPushButton::clicked, this, [this] { ChooseBatch(); });
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) { SelectLine(row); });

  // Without the store, as in the sample, the combo offers only the direct-posting choice, because
  // batches_ is still empty.
  if (readStore)
    Reload();
  else
    FillBatchChoice(0);
  // A preset account means the caller wants this one bank entered, so the first successful save
  // closes the dialog instead of reloading it.
  if (!presetAccount.empty()) {
    Edit(kAccount)->setText(QString::fromStdString(presetAccount).trimmed());
    closeAfterSave_ = true;
  }
  Edit(kAccount)->setFocus();
}

void BankAdministrationDialog::Reload() {
  std::vector<BankConnection> banks;
  std::vector<BatchHeader> batches;
  ListBankConnections(banks);
  ListBatches(batches);
  ShowConnections(banks, batches);
}

void BankAdministrationDialog::ShowConnections(const std::vector<BankConnection>& banks,
                                    const std::vector<BatchHeader>& batches) {
  // Keeps copies so that the list's row indexes match banks_, which SelectedAccount and SelectLine
  // index by row.
  banks_ = banks;
  batches_ = batches;
  std::vector<std::string> lines;
  for (const BankConnection& b : banks_) lines.push_back(BankLine(b, BatchName(b.importBatch)));
  QListWidget* list = List(kList);
  // Refilling the list would emit currentRowChanged, and SelectLine would then overwrite the
  // user's input; the blocker mutes the list until the method ends. Afterwards no row is current,
  // so Change and Delete need a fresh choice.
  QSignalBlocker block(list);
  FillList(list, lines, true);
  list->setCurrentRow(-1);
  FillBatchChoice(0);
}

std::string BankAdministrationDialog::BatchName(int number) const {
  return ImportBatchName(number, batches_);
}

// Rebuilds the combo from batches_ with the direct choice first, whose data is 0; a number that is
// not found selects the direct choice. With batches 15 and 16, select 16 gives index 2.
void BankAdministrationDialog::FillBatchChoice(int select) {
  QComboBox* combo = Combo(kImportBatch);
  combo->clear();
  combo->addItem(kPostDirectly, 0);
  for (const BatchHeader& b : batches_) combo->addItem(Q(b.name), b.number);
  int index = combo->findData(select);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

int BankAdministrationDialog::ChosenBatch() const { return Combo(kImportBatch)->currentData().toInt(); }

std::string BankAdministrationDialog::SelectedAccount() const {
  QListWidget* list = List(kList);
  int row = list->currentRow();
  // A current row that is no longer selected counts as none. The empty result makes SaveBank and
  // DeleteBank treat the action as having no selection.
  if (row < 0 || row >= static_cast<int>(banks_.size()) || !list->item(row)->isSelected()) return {};
  return banks_[row].account;
}

void BankAdministrationDialog::SelectLine(int row) {
  // Rows outside banks_, such as -1 when the list is cleared, leave the edits alone.
  if (row < 0 || row >= static_cast<int>(banks_.size())) return;
  // Needed when the method is called directly, as the sample builder does, rather than from the
  // list's signal.
  List(kList)->setCurrentRow(row);
  const BankConnection& b = banks_[row];
  // The account is stored right-aligned; trimming turns "   1200" into "1200" for editing.
  Edit(kAccount)->setText(QString(b.account).trimmed());
  Edit(kBankCode)->setText(Q(b.bankCode));
  Edit(kBankAccount)->setText(Q(b.bankAccount));
  Edit(kBankName)->setText(Q(b.bankName));
  Edit(kIban)->setText(Q(IbanPaperForm(b.iban)));
  Edit(kBic)->setText(Q(b.bic));
  // A batch number the combo no longer offers falls back to the direct choice, because findData
  // then gives -1.
  Combo(kImportBatch)->setCurrentIndex(std::max(0, Combo(kImportBatch)->findData(b.importBatch)));
}

void BankAdministrationDialog::ClearInput() {
  for (int id : {kAccount, kBankCode, kBankAccount, kBankName, kIban, kBic}) Edit(id)->clear();
  Combo(kImportBatch)->setCurrentIndex(0);
  Edit(kAccount)->setFocus();
}

bool BankAdministrationDialog::Save(bool change) {
  BankConnection saved;
  // On failure SaveBank has already shown its message, and the input stays in place for
  // correction.
  if (!SaveBank(*this, change, SelectedAccount(), ChosenBatch(), saved)) return false;
  if (closeAfterSave_) {
    QDialog::accept();
    return true;
  }
  // Reload shows the stored line and resets the selection before the input is cleared.
  Reload();
  ClearInput();
  return true;
}

bool BankAdministrationDialog::Create() { return Save(false); }
bool BankAdministrationDialog::Change() { return Save(true); }

bool BankAdministrationDialog::Remove() {
  if (!DeleteBank(SelectedAccount())) return false;
  Reload();
  ClearInput();
  return true;
}

void BankAdministrationDialog::ChooseBatch() {
  // A result of 0 leaves the combo as it was. Otherwise batches_ is read again before the combo is
  // rebuilt, so the chosen number can be found in it.
  int chosen = SelectBatch(this, -CurrentMandant().number);
  if (chosen == 0) return;
  ListBatches(batches_);
  FillBatchChoice(chosen);
}

bool BankAdministrationDialog::Confirm() { return true; }

void RunBankAdministration(QWidget* parent, const std::string& presetAccount) {
  QPointer<BankAdministrationDialog>& open = OpenDialog();
  // A second call while the dialog is open reports kDialogInUse and brings the open dialog to the
  // front.
  if (open) {
    ShowMessage(msg::kDialogInUse, 0, "Bankenverwaltungs");
    open->raise();
    open->activateWindow();
    return;
  }
  // The dialog lives on the stack for the modal exec, and the pointer is cleared once exec
  // returns.
  BankAdministrationDialog dialog(parent, presetAccount);
  open = &dialog;
  dialog.exec();
  open = nullptr;
}

// Builds a filled dialog without touching the store. It holds two accounts, the second copied from
// the first and then changed; its import batch 16 matches the second batch header, so its line
// shows that batch's name. Selecting the first line fills the edits. The dialog is heap-allocated
// with the given parent.
BankAdministrationDialog* BuildBankAdministrationSample(QWidget* parent) {
  auto* dialog = new BankAdministrationDialog(parent, {}, false);
  BankConnection giro;
  // snprintf fills the account's char array with right-aligned text, in the form the store keeps.
  std::snprintf(giro.account, sizeof giro.account, "%s", "   1200");
  giro.bankCode = "37040044";
  giro.bankAccount = "532013000";
  giro.bankName = "Commerzbank Köln";
  giro.iban = "DE89370400440532013000";
  giro.bic = "COBADEFFXXX";
  BankConnection savings = giro;
  std::snprintf(savings.account, sizeof savings.account, "%s", "   1210");
  savings.bankCode = "50010517";
  savings.bankAccount = "5013";
  savings.bankName = "Sparkasse";
  savings.iban.clear();
  savings.bic.clear();
  savings.importBatch = 16;
  dialog->ShowConnections({giro, savings}, {{15, "OP-Ausgleich Kreditoren"}, {16, "Standardstapel"}});
  dialog->SelectLine(0);
  return dialog;
}

}  // namespace talvera
