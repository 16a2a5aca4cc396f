/*
 * Maintains two lists in modal dialogs: free booking texts, and booking templates (a name plus
 * document number, accounts, cost centres and a text). Each dialog works either on the store,
 * through ListBookingTexts, AddBookingText, ListTemplates, InsertTemplate and related calls, or on
 * a sample handed to its constructor, with `sample_` choosing the path in every handler. In the
 * texts dialog, OK adds the edited text, and Rückgängig or a double-click moves the selected entry
 * back into the edit field. In the templates dialog, typing a name looks up a template and shows
 * it, and `shownId_` tells Ändern and Löschen which template is meant.
 */
#include "posting/booking_texts_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layouts/buscha.h"
#include "core/layouts/butext.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "widgets/dialog_look.h"

namespace talvera {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A row of buttons under the form, after the standard OK when `okId` is one;
// each registered under its id.
QDialogButtonBox* AddButtonRow(TalviDialog* dialog, QVBoxLayout* outer, int okId,
                               std::initializer_list<std::pair<int, const char*>> buttons) {
  auto* box = new QDialogButtonBox(dialog);
  // An `okId` of 0 means no OK button at all. The templates dialog passes 0, so it has no default
  // button.
  if (okId != 0) {
    QPushButton* ok = AddStandardButton(box, QDialogButtonBox::Ok, QDialogButtonBox::ActionRole, true);
    ok->setObjectName(ControlName(okId));
    // Without auto-default, a focused button does not take over Enter, so Enter stays with the
    // button made default explicitly.
    ok->setAutoDefault(false);
  }
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text), dialog);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    box->addButton(button, QDialogButtonBox::ActionRole);
  }
  outer->addWidget(box);
  return box;
}

// Callers dereference the result at once, so the id must already be registered as a push button by
// AddButtonRow; qobject_cast gives null for any other control.
QPushButton* Button(const TalviDialog* dialog, int id) {
  return qobject_cast<QPushButton*>(dialog->Control(id));
}

}  // namespace

// ---- BUCTEXT ---------------------------------------------------------------

BookingTextsDialog::BookingTextsDialog(QWidget* parent, const std::vector<std::string>* sample)
    : TalviDialog(parent, "BUCTEXT", "Buchungstextverwaltung"), sample_(sample != nullptr) {
  using namespace buctext;
  AddEdit(kText, "&Buchungstext:", 35);
  QListWidget* list = AddList(kList, "Buchungste&xte:");
  // Rows keep the order they were given in. In sample mode, Add appends new texts at the end
  // rather than in sorted place.
  list->setSortingEnabled(false);
  AddButtonRow(this, outer_, kOk, {{kTakeBack, "&Rückgängig"}, {kFinish, "Be&enden"}});
  Button(this, kOk)->setDefault(true);
  connect(Button(this, kOk), &QPushButton::clicked, this, [this] { Add(); });
  connect(Button(this, kTakeBack), &QPushButton::clicked, this, [this] { TakeBack(); });
  connect(Button(this, kFinish), &QPushButton::clicked, this, [this] { QDialog::accept(); });
  // A double-click does the same as Rückgängig: it removes the entry and puts its text back into
  // the edit field.
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { TakeBack(); });
  // The sample is copied and sorted here; in this mode nothing is ever written to the store.
  if (sample) {
    std::vector<std::string> lines = *sample;
    std::sort(lines.begin(), lines.end());
    FillList(list, lines, true);
  } else {
    Fill("");
  }
}

// Reloads the whole list from the store, then makes the row whose text equals `select` exactly the
// current one.
void BookingTextsDialog::Fill(const std::string& select) {
  QListWidget* list = List(buctext::kList);
  std::vector<std::string> texts;
  ListBookingTexts(texts);
  FillList(list, texts, true);
  // With an empty `select`, no row is made current.
  if (select.empty()) return;
  QList<QListWidgetItem*> found = list->findItems(Q(select), Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.front());
}

bool BookingTextsDialog::Add() {
  using namespace buctext;
  std::string text = FieldText(kText);
  // A text that is empty or only spaces is refused, and the message marks the edit field.
  if (text.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kMarkedFieldEmpty, kText);
    return false;
  }
  QListWidget* list = List(kList);
  QList<QListWidgetItem*> present = list->findItems(Q(text), Qt::MatchExactly);
  // A text already in the list is not added twice: its row is selected and the call counts as
  // success, without touching the store.
  if (!present.isEmpty()) {
    list->setCurrentItem(present.front());
    return true;
  }
  // The capacity is checked against the rows shown, which in store mode are the stored texts.
  if (list->count() >= kListCapacity) {
    ShowMessage(msg::kListEntryNotAdded, kText);
    return false;
  }
  if (!sample_) {
    bool added = false;
    CheckResult r = AddBookingText(text, added);
    if (!r) {
      ShowRefusal(r);
      return false;
    }
    // Reloading from the store and reselecting by text shows the new entry wherever the store's
    // order puts it.
    Fill(text);
  } else {
    list->addItem(Q(text));
    list->setCurrentRow(list->count() - 1);
  }
  return true;
}

bool BookingTextsDialog::TakeBack() {
  using namespace buctext;
  QListWidget* list = List(kList);
  QListWidgetItem* item = list->currentItem();
  // A current item can stay current after its selection is cleared, so both conditions are needed
  // before anything is deleted.
  if (!item || !item->isSelected()) {
    ShowMessage(msg::kMarkedFieldEmpty, kList);
    return false;
  }
  std::string text = item->text().toStdString();
  if (!sample_) {
    bool found = false;
    // The store is changed first; if the delete fails, the list and the edit field stay as they
    // were.
    if (!DeleteBookingText(text, found)) return false;
  }
  // takeItem only detaches the item from the list; the delete frees it.
  delete list->takeItem(list->row(item));
  // The removed text goes into the edit field, so a text is corrected by taking it back, editing
  // it and pressing OK.
  SetFieldText(kText, text);
  Edit(kText)->setFocus();
  return true;
}

// ---- BUCSCHA ---------------------------------------------------------------

BookingTemplatesDialog::BookingTemplatesDialog(QWidget* parent, const std::vector<BookingTemplate>* sample)
    : TalviDialog(parent, "BUCSCHA", "Buchungsschablonenverwaltung"), sample_(sample != nullptr) {
  using namespace bucscha;
  QLineEdit* name = AddEdit(kName, "Schablonenna&me:", 35);
  QListWidget* list = AddList(kList, "Schablone&n:");
  AddEdit(kDocumentNumber, "&Belegnr.:", 8);
  AddCheck(kKeepDocumentNumber, "Belegnummer festhalten");
  AddEdit(kDebit, "&Sollkonto:", 7);
  AddEdit(kCredit, "&Habenkonto:", 7);
  AddEdit(kCostCentre1, "KoSt.&1:", 7);
  AddEdit(kCostCentre2, "KoSt.&2:", 7);
  QComboBox* text = AddCombo(kText, "Bu&text:", true);
  // The combo's edit accepts at most 35 characters, as many as the texts dialog's edit field.
  text->lineEdit()->setMaxLength(35);
  AddButtonRow(this, outer_, 0, {{kNew, "&Neu"}, {kChange, "&Ändern"}, {kDelete, "&Löschen"}, {kFinish, "&Beenden"}});
  // textEdited fires only for user typing, not for SetFieldText in Show, so showing a template
  // does not trigger a new lookup.
  connect(name, &QLineEdit::textEdited, this, [this] { NameTyped(); });
  // List rows index `templates_` directly, so the two must stay parallel. The range check covers
  // row -1, which arrives when the list is cleared.
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(templates_.size())) Show(templates_[static_cast<std::size_t>(row)]);
  });
  connect(Button(this, kNew), &QPushButton::clicked, this, [this] { New(); });
  connect(Button(this, kChange), &QPushButton::clicked, this, [this] { Change(); });
  connect(Button(this, kDelete), &QPushButton::clicked, this, [this] { Delete(); });
  connect(Button(this, kFinish), &QPushButton::clicked, this, [this] { QDialog::accept(); });

  std::vector<std::string> texts;
  // In sample mode the combo gets the default booking texts, and the templates are sorted by name
  // before their names fill the list, so rows and `templates_` line up.
  if (sample) {
    for (const char* t : layouts::butext::kDefaultRows) texts.push_back(t);
    std::sort(texts.begin(), texts.end());
    templates_ = *sample;
    std::sort(templates_.begin(), templates_.end(),
              [](const BookingTemplate& a, const BookingTemplate& b) { return a.name < b.name; });
    std::vector<std::string> names;
    for (const BookingTemplate& t : templates_) names.push_back(t.name);
    FillList(list, names, true);
  } else {
    ListBookingTexts(texts);
    Fill("");
  }
  for (const std::string& t : texts) text->addItem(Q(t));
  // Index -1 leaves no booking text preselected in the combo.
  text->setCurrentIndex(-1);
  ClearFields();
  // The dialog starts with empty fields and only Neu enabled.
  EnableChoice(false);
}

void BookingTemplatesDialog::Fill(const std::string& select) {
  QListWidget* list = List(bucscha::kList);
  // The blocker keeps currentRowChanged from calling Show while the rows are rebuilt or
  // reselected. After New or Change, the fields already hold what was typed.
  QSignalBlocker quiet(list);
  filled_ = ListTemplates(templates_);
  std::vector<std::string> names;
  for (const BookingTemplate& t : templates_) names.push_back(t.name);
  // `filled_` ends up false if either ListTemplates or FillList failed; OpenBookingTemplates then
  // does not show the dialog.
  filled_ = FillList(list, names, true) && filled_;
  // Rows are matched to `templates_` by position, which assumes FillList added one row per
  // template in the same order.
  for (int i = 0; i < list->count(); ++i)
    if (templates_[static_cast<std::size_t>(i)].name == select) list->setCurrentRow(i);
}

// `exists` is true when the fields show a stored template. That enables Ändern and Löschen and
// disables Neu; false does the reverse.
void BookingTemplatesDialog::EnableChoice(bool exists) {
  EnableField(bucscha::kNew, !exists);
  EnableField(bucscha::kChange, exists);
  EnableField(bucscha::kDelete, exists);
}

// The name field is left alone, so the text being typed survives. `shownId_` of 0 marks that no
// template is shown.
void BookingTemplatesDialog::ClearFields() {
  using namespace bucscha;
  for (int id : {kDocumentNumber, kDebit, kCredit, kCostCentre1, kCostCentre2}) Edit(id)->clear();
  SetChecked(kKeepDocumentNumber, false);
  Combo(kText)->setCurrentIndex(-1);
  // Setting the index to -1 alone can leave text in the combo's editable field, so the text is
  // cleared as well.
  Combo(kText)->setEditText("");
  shownId_ = 0;
}

void BookingTemplatesDialog::Show(const BookingTemplate& t) {
  using namespace bucscha;
  SetFieldText(kName, t.name);
  SetFieldText(kDocumentNumber, t.documentNumber);
  SetChecked(kKeepDocumentNumber, t.keepDocumentNumber);
  SetFieldText(kDebit, t.debit);
  SetFieldText(kCredit, t.credit);
  SetFieldText(kCostCentre1, t.costCentre1);
  SetFieldText(kCostCentre2, t.costCentre2);
  Combo(kText)->setEditText(Q(t.text));
  shownId_ = t.id;
  EnableChoice(true);
}

// Only an exact match counts, and the first one found is taken. Typing "Miet" while a template
// "Miete" exists clears the fields; the final "e" then shows that template.
void BookingTemplatesDialog::NameTyped() {
  std::string name = FieldText(bucscha::kName);
  QListWidget* list = List(bucscha::kList);
  for (std::size_t i = 0; i < templates_.size(); ++i) {
    if (templates_[i].name != name) continue;
    // The row change is made silently because Show is called directly on the next line.
    QSignalBlocker quiet(list);
    list->setCurrentRow(static_cast<int>(i));
    Show(templates_[i]);
    return;
  }
  list->clearSelection();
  ClearFields();
  EnableChoice(false);
}

BookingTemplate BookingTemplatesDialog::Typed() const {
  using namespace bucscha;
  BookingTemplate t;
  // The id comes from the template last shown, not from the name. Change can therefore rename the
  // shown template.
  t.id = shownId_;
  t.name = FieldText(kName);
  t.documentNumber = FieldText(kDocumentNumber);
  t.keepDocumentNumber = Checked(kKeepDocumentNumber);
  t.debit = FieldText(kDebit);
  t.credit = FieldText(kCredit);
  t.costCentre1 = FieldText(kCostCentre1);
  t.costCentre2 = FieldText(kCostCentre2);
  t.text = FieldText(kText);
  return t;
}

bool BookingTemplatesDialog::New() {
  using namespace bucscha;
  BookingTemplate t = Typed();
  // A name that is empty or only spaces is refused, and the message marks the name field.
  if (t.name.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kMarkedFieldEmpty, kName);
    return false;
  }
  if (List(kList)->count() >= kListCapacity) {
    ShowMessage(msg::kListEntryNotAdded, kName);
    return false;
  }
  if (sample_) {
    // In sample mode the template is appended to both `templates_` and the list, which keeps rows
    // and entries parallel.
    templates_.push_back(t);
    List(kList)->addItem(Q(t.name));
  } else {
    if (!InsertTemplate(t)) return false;
    Fill(t.name);
  }
  // From here the template counts as shown, so Ändern and Löschen become available.
  shownId_ = t.id;
  EnableChoice(true);
  Edit(kName)->setFocus();
  return true;
}

bool BookingTemplatesDialog::Change() {
  using namespace bucscha;
  // In store mode there must be a shown template. In sample mode the call succeeds but leaves
  // `templates_` and the list unchanged.
  if (shownId_ == 0 && !sample_) return false;
  BookingTemplate t = Typed();
  if (!sample_) {
    if (!UpdateTemplate(t)) return false;
    // Reloading reselects the template by its possibly new name.
    Fill(t.name);
  }
  Edit(kName)->setFocus();
  return true;
}

bool BookingTemplatesDialog::Delete() {
  using namespace bucscha;
  // In sample mode only the fields are cleared; the list entry stays.
  if (shownId_ == 0 && !sample_) return false;
  if (!sample_) {
    if (!DeleteTemplate(shownId_)) return false;
    Fill("");
  }
  // The name is cleared as well, so the next typed name starts a fresh lookup with Neu enabled.
  Edit(kName)->clear();
  ClearFields();
  EnableChoice(false);
  Edit(kName)->setFocus();
  return true;
}

// ---- Commands and samples --------------------------------------------------

void OpenBookingTexts(QWidget* parent) {
  BookingTextsDialog dialog(parent);
  dialog.exec();
}

void OpenBookingTemplates(QWidget* parent) {
  BookingTemplatesDialog dialog(parent);
  // If loading the templates failed, the dialog is never shown.
  if (!dialog.filled()) return;
  dialog.exec();
}

QDialog* BookingTextsSample(QWidget* parent) {
  // The static vector lives for the whole program. The dialog copies and sorts it, so every sample
  // starts from the same rows.
  static const std::vector<std::string> texts(std::begin(layouts::butext::kDefaultRows),
                                              std::end(layouts::butext::kDefaultRows));
  // The caller takes ownership of the returned dialog, which is also parented to `parent`.
  return new BookingTextsDialog(parent, &texts);
}

QDialog* BookingTemplatesSample(QWidget* parent) {
  // Ids count up from 1, so a shown sample template never has the id 0 that means "none shown".
  // Each template's text is its name.
  static const std::vector<BookingTemplate> templates = [] {
    std::vector<BookingTemplate> out;
    long id = 1;
    for (const auto& row : layouts::buscha::kDefaultRows) {
      BookingTemplate t;
      t.id = id++;
      t.name = row.name;
      t.text = row.name;
      t.debit = row.debit;
      t.credit = row.credit;
      out.push_back(t);
    }
    return out;
  }();
  auto* dialog = new BookingTemplatesDialog(parent, &templates);
  // Selecting row 0 with signals active fires currentRowChanged, so the dialog opens showing the
  // first template.
  dialog->List(bucscha::kList)->setCurrentRow(0);
  return dialog;
}

}  // namespace talvera
