/*
 * Dialogs for the Mandanten: choosing and opening one, creating one, changing the special accounts
 * of a new chart, editing the company master data and taking data over from another Mandant. Each
 * is a TalviDialog that builds its fields by id and does its work in Confirm. Confirm returns
 * false to keep the dialog open after a message. The list dialogs share the helpers below, which
 * keep each Mandant's number in the item's user data. At the end, the notice functions are
 * installed into the Mandant seams, so that core code can show and hide a notice window.
 */
#include "shell/mandant_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <vector>

#include "accounts/bank_iban.h"
#include "backup/mandant_archive.h"
#include "core/mandant/company_master.h"
#include "core/mandant/create_mandant.h"
#include "core/mandant/delete_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_seams.h"
#include "core/mandant/open_mandant.h"
#include "core/mandant/take_over.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "core/today.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {
namespace {

// Index 0 is Januar; CreateMandantDialog stores index + 1 as the start month.
const char* const kMonths[12] = {"Januar", "Februar", "März",      "April",
                                 "Mai",    "Juni",    "Juli",      "August",
                                 "September", "Oktober", "November", "Dezember"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// except leaves out one Mandant, such as the open one in the take-over list. 0 keeps all, the same
// value SelectedNumber returns for no choice.
void AddMandanten(QListWidget* list, const std::vector<MandantEntry>& all, int except) {
  for (const MandantEntry& e : all) {
    if (e.number == except) continue;
    auto* item = new QListWidgetItem(Q(e.name), list);
    item->setData(Qt::UserRole, e.number);
  }
}

// The last matching row wins; with no match the current row stays as it was.
void SelectNumber(QListWidget* list, int number) {
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->data(Qt::UserRole).toInt() == number) list->setCurrentRow(row);
}

int SelectedNumber(QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  // A current item that is not selected also counts as no choice, giving 0.
  return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace

// ---- MANDANT ---------------------------------------------------------------

MandantDialog::MandantDialog(QWidget* parent)
    : TalviDialog(parent, "MANDANT", "MANDANTENVERWALTUNG") {
  using namespace mandant;
  QListWidget* list = AddList(kList, "");
  connect(AddButton(kCreate, "Anle&gen..."), &QPushButton::clicked, this,
          &MandantDialog::CreateMandant);
  connect(AddButton(kDelete, "&Löschen"), &QPushButton::clicked, this,
          &MandantDialog::DeleteMandant);
  connect(AddButton(kFromBackup, "Aus &Sicherung holen..."), &QPushButton::clicked, this,
          &MandantDialog::RestoreMandant);
  AddButtons();
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  std::vector<MandantEntry> all;
  // When the master file cannot be listed, the dialog is marked unusable and keeps an empty list.
  if (!ListMandants(all)) {
    ShowMessage(msg::kMandantNotInitialised);
    unusable_ = true;
    return;
  }
  AddMandanten(list, all, 0);
  // The Mandant number stored in the settings stands preselected, 1 when none is stored.
  SelectNumber(list, ReadNumberSetting(keys::kMandant, 1));
  EnableChoice();
}

void MandantDialog::EnableChoice() {
  // OK and Löschen need at least one entry in the list.
  bool any = List(mandant::kList)->count() > 0;
  EnableField(kIdOkButton, any);
  EnableField(mandant::kDelete, any);
}

bool MandantDialog::Confirm() {
  int number = SelectedNumber(List(mandant::kList));
  if (number == 0) {
    ShowMessage(msg::kChooseFirst, mandant::kList);
    return false;
  }
  // Choosing the Mandant that is already open with its files is accepted without opening it again.
  if (number == CurrentMandant().number && MainFilesOpen()) return true;
  // After this, a cancel without open files is refused (see reject).
  triedToOpen_ = true;
  // The dialog closes only when the opening succeeds.
  return OpenMandant(number);
}

void MandantDialog::reject() {
  // With main files open, cancel just closes. Without them, a cancel before any attempt to open
  // ends the program; after a failed attempt, the user is told to choose and confirm instead.
  if (!MainFilesOpen()) {
    if (triedToOpen_) {
      ShowMessage(msg::kChooseMandantAndConfirm);
      return;
    }
    endProgram_ = true;
  }
  QDialog::reject();
}

void MandantDialog::CreateMandant() {
  // Nothing happens when there is no room for another Mandant.
  if (!RoomForNewMandant()) return;
  CreateMandantDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The list is read anew, so the new Mandant appears and stands selected.
  ShowMandants(dialog.number());  // OK opens the new Mandant
}

void MandantDialog::DeleteMandant() {
  QListWidget* list = List(mandant::kList);
  int number = SelectedNumber(list);
  if (number == 0) {
    ShowMessage(msg::kChooseFirst, mandant::kList);
    return;
  }
  // The entry leaves the list only when the deletion succeeded.
  if (!talvera::DeleteMandant(number)) return;
  // takeItem gives up the list's ownership, so the item is deleted here.
  delete list->takeItem(list->currentRow());
  EnableChoice();
}

// The list anew from the master file, `selected` standing chosen.
void MandantDialog::ShowMandants(int selected) {
  std::vector<MandantEntry> all;
  // A failed read leaves the old list as it was.
  if (!ListMandants(all)) return;
  QListWidget* list = List(mandant::kList);
  list->clear();
  AddMandanten(list, all, 0);
  SelectNumber(list, selected);
  EnableChoice();
}

// A Mandant from its archive, also into a data root that has none yet (a
// new computer). A Mandant of the same number is replaced only after the
// question and the login its deletion needs.
void MandantDialog::RestoreMandant() {
  QString file = ChoosePath(this, {PathChoice::Mode::kOpenFile, "Sicherung wählen", {}, {}, {}}, {});
  if (file.isEmpty()) return;
  ProgressDialog progress(this, ProgressKind::kCopy);
  progress.show();
  // MayReplaceMandant is the callback the restore consults before it replaces a Mandant of the
  // same number.
  RestoreOutcome r = RestoreMandantArchive(file.toStdString(), &progress, &MayReplaceMandant);
  progress.hide();
  if (r.status != BackupOutcome::kDone) return;  // the outcome's message has been shown
  int number = CurrentMandant().number;
  // The restore leaves its Mandant open, but nobody has logged in to it
  // yet: OK opens it the usual way, with the login its users ask for.
  CloseAll();
  // From now on, cancelling is refused while no Mandant's files are open.
  triedToOpen_ = true;
  ShowMandants(number);
  List(mandant::kList)->setFocus();  // Return opens it
}

// ---- MANDANLEGEN -------------------------------------------------------------

CreateMandantDialog::CreateMandantDialog(QWidget* parent)
    : TalviDialog(parent, "MANDANLEGEN", "MANDANTENNEUANLAGE") {
  using namespace mandanlegen;
  BeginGroup("Geschäftsjahresbeginn");
  QComboBox* month = AddCombo(kMonth, "&Monat:", false);
  for (const char* name : kMonths) month->addItem(name);
  AddEdit(kYear, "&Jahr:", 4)->setText(QString::number(DayToday().y));
  EndGroup();
  AddEdit(kName, "&Name:", 40);
  AddEdit(kTaxOffice, "&Finanzamt:", 25);
  AddEdit(kTaxNumber, "&Steuernummer:", 15);
  AddEdit(kVatId, "&USt-ID-Nummer:", 15);
  BeginColumns();
  BeginGroup("&Versteuerungsart");
  AddRadio(kAccrual, "Sollverst.")->setChecked(true);
  AddRadio(kCash, "Istverst.");
  EndGroup();
  BeginGroup("&Kontenrahmen");
  // The two groups need their own exclusive sets.
  auto* taxation = new QButtonGroup(this);
  taxation->addButton(Radio(kAccrual));
  taxation->addButton(Radio(kCash));
  auto* charts = new QButtonGroup(this);
  for (auto [id, text] : {std::pair{kSkr03, "SKR-03"}, {kSkr04, "SKR-04"},
                          {kRlg, "RLG-Kontenrahmen"}, {kBasic, "Grundkontenrahmen"}})
    charts->addButton(AddRadio(id, text));
  Radio(kSkr03)->setChecked(true);
  QPushButton* change = AddButton(kChangeSpecial, "Än&dern...");
  EndGroup();
  EndColumns();
  change->setEnabled(false);
  // Än&dern can be used only while the Grundkontenrahmen is chosen.
  connect(Radio(kBasic), &QRadioButton::toggled, change, &QPushButton::setEnabled);
  connect(change, &QPushButton::clicked, this, &CreateMandantDialog::ChangeSpecialAccounts);
  AddButtons();
}

// SKR-03 gives '3', and it is also the result when no other chart is checked; SKR-04 gives '4',
// RLG 'A' and the Grundkontenrahmen 'G'.
char CreateMandantDialog::Chart() const {
  using namespace mandanlegen;
  if (Checked(kSkr04)) return '4';
  if (Checked(kRlg)) return 'A';
  if (Checked(kBasic)) return 'G';
  return '3';
}

void CreateMandantDialog::ChangeSpecialAccounts() {
  SpecialAccountsDialog dialog(this);
  dialog.exec();
}

bool CreateMandantDialog::Confirm() {
  using namespace mandanlegen;
  NewMandant in;
  in.year = FieldText(kYear);
  // Combo index 0 (Januar) becomes month 1.
  in.startMonth = Combo(kMonth)->currentIndex() + 1;
  in.name = FieldText(kName);
  in.taxOffice = FieldText(kTaxOffice);
  in.taxNumber = FieldText(kTaxNumber);
  in.vatId = FieldText(kVatId);
  in.cashBasis = Checked(kCash);
  in.chart = Chart();
  // On success the new number is written to number_, which MandantDialog::CreateMandant reads
  // through number().
  return talvera::CreateMandant(in, &number_);
}

// ---- TQKR ------------------------------------------------------------------------

SpecialAccountsDialog::SpecialAccountsDialog(QWidget* parent)
    : TalviDialog(parent, "TQKR", "KONTENRAHMEN ÄNDERN") {
  using namespace tqkr;
  // Row i edits set[i]: its number in kFirstNumber + i and its short code in kFirstShortCode + i,
  // for rows 0 to 11.
  static const char* const kLabels[12] = {
      "&Forderungen:", "Ver&bindlichkeiten:", "&Vorsteuer:",  "&EUSt:",
      "Ust. 1&5%:",    "Ust. 1&4%:",          "Ust. er&mäßigt:", "Ust. &Sonstige:",
      "Ust. nicht f&ällig:", "Vorste&uer EG:", "Us&t. EG:",   "&G/V-Vortrag:"};
  for (int row = 0; row < 12; ++row) {
    auto* number = Register(kFirstNumber + row, new QLineEdit(this));
    number->setMaxLength(kAccountNoWidth);
    auto* code = Register(kFirstShortCode + row, new QLineEdit(this));
    code->setMaxLength(8);
    auto* line = new QHBoxLayout;
    line->addWidget(number);
    line->addWidget(code);
    AddRow(kLabels[row], line);
  }
  connect(AddButton(kDefaults, "Standard&konten"), &QPushButton::clicked, this,
          &SpecialAccountsDialog::Defaults);
  AddButtons();
  Show(CurrentSpecialAccounts());
}

void SpecialAccountsDialog::Show(const SpecialAccountSet& set) {
  for (int row = 0; row < 12; ++row) {
    // Account numbers are trimmed for display; short codes are shown as stored.
    Edit(tqkr::kFirstNumber + row)->setText(QString::fromLatin1(set[row].number).trimmed());
    Edit(tqkr::kFirstShortCode + row)->setText(QString::fromLatin1(set[row].shortCode));
  }
}

bool SpecialAccountsDialog::Confirm() {
  SpecialAccountSet set;
  for (int row = 0; row < 12; ++row) {
    // snprintf cuts over-long text to the field's size and ends it with a terminating zero.
    std::snprintf(set[row].number, sizeof set[row].number, "%s",
                  FieldText(tqkr::kFirstNumber + row).c_str());
    std::snprintf(set[row].shortCode, sizeof set[row].shortCode, "%s",
                  Edit(tqkr::kFirstShortCode + row)->text().toLatin1().constData());
  }
  int row = 0;
  bool numberField = true;
  // A nonzero result is a message number; row and numberField name the field to focus. For
  // example, row 2 with numberField false focuses kFirstShortCode + 2.
  if (int message = CheckSpecialAccounts(set, row, numberField)) {
    ShowMessage(message, (numberField ? tqkr::kFirstNumber : tqkr::kFirstShortCode) + row);
    return false;
  }
  // Only a set that passed the check replaces the current special accounts.
  CurrentSpecialAccounts() = set;
  return true;
}

// ---- STAMMDAT ----------------------------------------------------------------------

CompanyMasterDialog::CompanyMasterDialog(QWidget* parent)
    : TalviDialog(parent, "STAMMDAT", "FIRMENSTAMMDATEN ÄNDERN") {
  using namespace stammdat;
  // A copy: the edits are stored only through SaveCompanyMaster in Confirm.
  CompanyMaster c = CurrentCompanyMaster();
  struct Row {
    int id;
    const char* label;
    int width;
    // Points into c, which outlives both loops.
    const std::string* value;
  };
  for (Row r : {Row{kName, "Firmen&name:", 40, &c.name},
                Row{kNameExtra, "&Zusatz:", 40, &c.nameExtra},
                Row{kStreet, "&Straße:", 30, &c.street}, Row{kTown, "&PLZ / Ort:", 30, &c.town},
                Row{kPhone, "&Telefon:", 20, &c.phone},
                Row{kVatId, "USt. &ID-Nummer:", 15, &c.vatId}})
    AddEdit(r.id, r.label, r.width)->setText(Q(*r.value));
  // The tax office has a street and a town of its own: they stand in its group.
  BeginGroup("Finanzamt");
  for (Row r : {Row{kTaxOffice, "&Finanzamt:", 25, &c.taxOffice},
                Row{kTaxOfficeStreet, "St&raße:", 30, &c.taxOfficeStreet},
                Row{kTaxOfficeTown, "P&LZ / Ort:", 30, &c.taxOfficeTown}})
    AddEdit(r.id, r.label, r.width)->setText(Q(*r.value));
  EndGroup();
  // The stored code is the index of this list: 0 none, 1..16 the Laender,
  // as the VAT form and the federal tax number read it.
  QComboBox* states = AddCombo(kFederalState, "&Bundesland:", false);
  states->addItem("(nicht angegeben)");
  for (int code = 1; code <= kFederalStates; ++code) states->addItem(FederalStateName(code));
  // The stored code is used directly as the index, so code 3 selects the entry of
  // FederalStateName(3).
  states->setCurrentIndex(c.federalState);
  AddEdit(kTaxNumber, "Ste&uernummer:", 15)->setText(Q(c.taxNumber));
  AddEdit(kCreditorId, "&Gläubiger-ID:", 35)->setText(Q(c.creditorId));
  const MandantValues& m = CurrentMandant();
  // Read-only values, shown as labels registered under their ids.
  auto shown = [this](int id, const QString& label, const QString& text) {
    form_->addRow(label, Register(id, new QLabel(text, this)));
  };
  shown(kStartMonth, "Geschäftsjahr ab:", m.monthNames[0]);
  shown(kTaxation, "Versteuerung:", m.cashBasis ? "Ist" : "Soll");
  shown(kDirectory, "Datenverzeichnis:", Q(YearDirectory(m.currentYear)));
  AddButtons();
}

bool CompanyMasterDialog::Confirm() {
  using namespace stammdat;
  CompanyMaster c;
  c.name = FieldText(kName);
  c.nameExtra = FieldText(kNameExtra);
  c.street = FieldText(kStreet);
  c.town = FieldText(kTown);
  c.phone = FieldText(kPhone);
  c.vatId = FieldText(kVatId);
  c.taxOffice = FieldText(kTaxOffice);
  c.taxOfficeStreet = FieldText(kTaxOfficeStreet);
  c.taxOfficeTown = FieldText(kTaxOfficeTown);
  c.taxNumber = FieldText(kTaxNumber);
  c.federalState = Combo(kFederalState)->currentIndex();
  // Direct debits need the identifier; a wrong one would only show at the bank.
  c.creditorId = IbanElectronic(FieldText(kCreditorId));
  if (!c.creditorId.empty() && !IsValidCreditorId(c.creditorId)) {
    ShowTextBox("Die Gläubiger-Identifikationsnummer \"" + FieldText(kCreditorId) + "\" ist ungültig.",
                "Firmenstammdaten", BoxStyle::kExclamationOk);
    FocusControl(kCreditorId);
    return false;
  }
  return SaveCompanyMaster(c);
}

// ---- DATENUEBERNAHME ------------------------------------------------------------------

TakeOverDialog::TakeOverDialog(QWidget* parent)
    : TalviDialog(parent, "DATENUEBERNAHME", "DATENÜBERNAHME") {
  using namespace datenuebernahme;
  QListWidget* list = AddList(kMandanten, "&Mandanten:");
  static const char* const kItems[12] = {
      "&Sachkonten",  "GuV-Aufbau",        "Aktiva-Aufbau", "Passiva-Aufbau",
      "&Kreditoren",  "&Debitoren",        "Kostenstellen", "&Buchungstexte",
      "Buchungsschablonen", "Wechselkurse", "Kreditoren-OPs", "Debitoren-OPs"};
  for (int i = 0; i < 12; ++i) AddCheck(kFirstItem + i, kItems[i]);
  AddButtons();
  std::vector<MandantEntry> all;
  // The open Mandant is left out of the list.
  if (ListMandants(all)) AddMandanten(list, all, CurrentMandant().number);
  // With no other Mandant, or an unreadable master file, the dialog is marked empty after the
  // message.
  if (list->count() == 0) {
    ShowMessage(msg::kNoOtherMandant);
    empty_ = true;
  }
}

bool TakeOverDialog::Confirm() {
  using namespace datenuebernahme;
  int source = SelectedNumber(List(kMandanten));
  if (source == 0) {
    ShowMessage(msg::kChooseFirst, kMandanten);
    return false;
  }
  unsigned items = 0;
  for (int i = 0; i < 12; ++i)
    if (Checked(kFirstItem + i)) items |= 1u << i;
  return TakeOverData(source, items);
}

// ---- Notices ------------------------------------------------------------------------------

namespace {

// At most one notice exists at a time; ShowNotice deletes the previous one first.
QWidget* g_notice = nullptr;

void ShowNotice(const char* name, const std::string& text) {
  // Deleting a null pointer does nothing, so the first call needs no check.
  delete g_notice;
  QWidget* over = QApplication::activeWindow();
  // A tool window over the active window, centred on it. With no active window the label has no
  // parent and is not moved.
  auto* label = new QLabel(Q(text), over, Qt::Tool);
  label->setObjectName(name);
  label->setMargin(20);
  label->adjustSize();
  if (over) label->move(over->frameGeometry().center() - label->rect().center());
  label->show();
  // Pending events are processed, so the label can appear before control returns to the caller.
  QApplication::processEvents();
  g_notice = label;
}

void HideNotice() {
  delete g_notice;
  g_notice = nullptr;
}

}  // namespace

void InstallMandantNotices() {
  MandantSeams seams = CurrentMandantSeams();
  // Only these two seams change; the others are kept from the current set.
  seams.showNotice = &ShowNotice;
  seams.hideNotice = &HideNotice;
  SetMandantSeams(seams);
}

}  // namespace talvera
