/*
 * Provides two dialogs and the commands that open them: a small dialog for a group's name,
 * attributes and level, and the structure editor. The editor shows a tree's entries down to a
 * chosen depth beside the accounts that have no group, and lets the user drag entries and create,
 * change or delete groups. Every edit goes through the StructureEditing held in editing_, which
 * returns a message number; Done shows any nonzero one, Refill rebuilds both lists from the tree,
 * and the chosen entry is selected again. A file-wide pointer lets only one editor be open at a
 * time.
 */
#include "reports/structure_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <functional>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/structure_reconcile.h"
#include "widgets/dialog_look.h"

namespace talvera {

namespace {

// Both lists accept only this format, so drags from other widgets are ignored by AcceptOurs and
// dropEvent.
constexpr char kEntryMime[] = "application/x-talvera-structure-entry";
// On the left list this role holds the tree handle as an int; on the right list it holds the
// account number as a string.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kGroupNameLength = 25;

// Set by both constructors and cleared by the destructor only while it still points at that
// dialog; RunStructureEditor uses it through Open() to refuse a second editor.
StructureEditorDialog* g_openEditor = nullptr;

// Both dialogs give the check boxes ids kEmptyLineBefore plus offset, so those ids must follow one
// another.
struct AttributeBox {
  int offset;  // from the first check box's id
  int bit;
  const char* text;
};
// In the editor the offset also places each box in the grid at row offset / 2 and column offset %
// 2, e.g. offset 3 goes to row 1, column 1.
const AttributeBox kAttributeBoxes[] = {
    {0, kGroupEmptyLineBefore, "Leerzeile vor der Gruppe"},
    {1, kGroupBold, "Fett"},
    {2, kGroupUnderlined, "Unterstrichen"},
    {3, kGroupLargerFont, "Größere Schrift"},
};
// The bits of a computed line have no check box; changing the others keeps them.
constexpr int kCheckBoxBits = kGroupEmptyLineBefore | kGroupBold | kGroupUnderlined | kGroupLargerFont;

// A list whose entries are dragged with Qt's item-view drag support. The
// drop only hands the dragged entry and the item under the cursor on;
// whether the drop is allowed is the tree's decision.
class EntryList : public QListWidget {
 public:
  // The entry under the cursor is passed as its handle, -1 for none.
  using DropHandler = std::function<void(const QString& payload, int target)>;

  // side is 'L' for the tree entries and 'R' for the unassigned accounts; it becomes the first
  // character of every payload.
  EntryList(QWidget* parent, char side, DropHandler onDrop)
      : QListWidget(parent), side_(side), onDrop_(std::move(onDrop)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Copy, so the view never removes the dragged item itself: the lists
    // are filled again from the tree after every drop.
    setDefaultDropAction(Qt::CopyAction);
  }

 protected:
  QStringList mimeTypes() const override { return {kEntryMime}; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
  // Only the first item is sent because the list allows single selection. The payload is the side
  // letter followed by the handle text, e.g. "L17", or 'R' followed by the padded account number.
  // An empty selection gives empty data, which Drop ignores.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    auto* data = new QMimeData;
    if (!items.isEmpty())
      data->setData(kEntryMime, (QString(side_) + items[0]->data(kHandleRole).toString()).toUtf8());
    return data;
  }
  void dragEnterEvent(QDragEnterEvent* e) override { AcceptOurs(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { AcceptOurs(e); }
  void dropEvent(QDropEvent* e) override {
    if (!e->mimeData()->hasFormat(kEntryMime)) {
      e->ignore();
      return;
    }
    QString payload = QString::fromUtf8(e->mimeData()->data(kEntryMime));
    QListWidgetItem* item = itemAt(e->position().toPoint());
    // A target is looked up only on the left list, because right-list items hold account numbers
    // rather than handles; a drop on empty space also gives -1.
    int target = item && side_ == 'L' ? item->data(kHandleRole).toInt() : -1;
    e->setDropAction(Qt::CopyAction);
    e->accept();
    onDrop_(payload, target);
  }

 private:
  // Shared by drag enter and drag move, so a drag is shown as allowed only for this list format.
  template <typename Event>
  static void AcceptOurs(Event* e) {
    if (e->mimeData()->hasFormat(kEntryMime)) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
  }

  char side_;
  DropHandler onDrop_;
};

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- GRUPPENEU / GRUPPEAEN --------------------------------------------------

GroupDialog::GroupDialog(QWidget* parent, const std::vector<int>& levels, const std::string& name,
                         int attributes)
    : TalviDialog(parent, levels.empty() ? "GRUPPEAEN" : "GRUPPENEU",
                  levels.empty() ? "NAME UND ATTRIBUTE ÄNDERN" : "NEUE GRUPPE ANLEGEN"),
      hiddenBits_(attributes & ~kCheckBoxBits) {
  using namespace gruppe;
  // The edit is limited to kGroupNameLength characters.
  AddEdit(kName, "&Gruppenbezeichnung:", kGroupNameLength)->setText(FromUtf8(name));
  for (const AttributeBox& box : kAttributeBoxes)
    AddCheck(kEmptyLineBefore + box.offset, box.text)->setChecked(attributes & box.bit);
  if (!levels.empty()) {
    QComboBox* level = AddCombo(kLevel, "&Ebene:", false);
    for (int l : levels) level->addItem(QString::number(l), l);
    // The last of the offered levels is preselected.
    level->setCurrentIndex(level->count() - 1);
  }
  AddButtons();
}

// Trimmed, so a name made only of spaces counts as empty in Confirm.
std::string GroupDialog::name() const { return Edit(gruppe::kName)->text().trimmed().toStdString(); }

// Starts from the bits that have no check box, so changing a group never clears them.
int GroupDialog::attributes() const {
  int bits = hiddenBits_;
  for (const AttributeBox& box : kAttributeBoxes)
    if (Checked(gruppe::kEmptyLineBefore + box.offset)) bits |= box.bit;
  return bits;
}

int GroupDialog::level() const {
  QComboBox* level = Combo(gruppe::kLevel);
  // Change mode has no level combo and reports 0.
  return level ? level->currentData().toInt() : 0;
}

// Keeps the dialog open and points at the name field until a name is given.
bool GroupDialog::Confirm() {
  if (!name().empty()) return true;
  ShowMessage(msg::kMarkedFieldEmpty, gruppe::kName);
  return false;
}

// ---- AUFBAU -------------------------------------------------------------------

StructureEditorDialog::StructureEditorDialog(QWidget* parent, int command, const std::string& account)
    : TalviDialog(parent, "AUFBAU", ""), selectAccount_(account) {
  StructureEditor editor = StructureEditor::kProfitAndLoss;
  StructureEditorOfCommand(command, editor);
  editing_ = std::make_unique<StructureEditing>(editor, YearDirectory(WorkingYear()));
  // Set before Load, so even an unusable dialog is registered until it is destroyed.
  g_openEditor = this;
  Build();
  // On a failed read the dialog stays built but is marked unusable, and RunStructureEditor then
  // does not run it.
  if (!editing_->Load()) {
    ShowMessage(msg::kStructureUnreadable);
    usable_ = false;
    return;
  }
  Refill();
}

// Takes a tree that has already been built and skips Load; BuildStructureEditorSample uses this
// constructor.
StructureEditorDialog::StructureEditorDialog(QWidget* parent, StructureEditing editing)
    : TalviDialog(parent, "AUFBAU", "") {
  editing_ = std::make_unique<StructureEditing>(std::move(editing));
  g_openEditor = this;
  Build();
  Refill();
}

StructureEditorDialog::~StructureEditorDialog() {
  if (g_openEditor == this) g_openEditor = nullptr;
}

StructureEditorDialog* StructureEditorDialog::Open() { return g_openEditor; }

void StructureEditorDialog::Build() {
  using namespace aufbau;
  setWindowTitle(QString::fromUtf8(editing_->Caption()));
  auto* grid = new QGridLayout;
  outer_->addLayout(grid);

  // The drop is handled once the drag has ended, so that its messages do
  // not appear inside the drag's own event loop.
  auto* assigned = Register(kAssigned, new EntryList(this, 'L', [this](const QString& p, int t) {
    // p and t are captured by value because the drop event and its data are gone when the timer
    // fires.
    QTimer::singleShot(0, this, [this, p, t] { Drop(p, kOntoAssigned, t); });
  }));
  auto* unassigned = Register(kUnassigned, new EntryList(this, 'R', [this](const QString& p, int) {
    // The target is ignored: accounts dropped on this list are only taken out of the tree.
    QTimer::singleShot(0, this, [this, p] { Drop(p, kOntoUnassigned, -1); });
  }));
  auto* assignedLabel = new QLabel("&Zugeordnete Einträge:", this);
  assignedLabel->setBuddy(assigned);
  auto* unassignedLabel = new QLabel("Konten &ohne Gruppenzuordnung:", this);
  unassignedLabel->setBuddy(unassigned);
  grid->addWidget(assignedLabel, 0, 0);
  grid->addWidget(unassignedLabel, 0, 1);
  grid->addWidget(assigned, 1, 0);
  grid->addWidget(unassigned, 1, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  assigned->setMinimumWidth(320);

  auto* depthBox = new QGroupBox("Darstellungstiefe", this);
  auto* depthRow = new QHBoxLayout(depthBox);
  auto* depthGroup = new QButtonGroup(this);
  // Radio ids run from kDepth1 in order, which Depth relies on. Only the toggle that turns a
  // button on calls Refill, so switching the depth refills the lists once rather than twice.
  for (int d = 1; d <= kMaxGroupLevel; ++d) {
    auto* radio = Register(kDepth1 + d - 1, new QRadioButton(QString("&%1").arg(d), depthBox));
    depthGroup->addButton(radio);
    depthRow->addWidget(radio);
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) Refill();
    });
  }
  auto* withAccounts = Register(kWithAccounts, new QCheckBox("mit &Konten", depthBox));
  depthRow->addWidget(withAccounts);
  connect(withAccounts, &QCheckBox::toggled, this, [this] { Refill(); });
  grid->addWidget(depthBox, 2, 0);

  auto* attributeBox = new QGroupBox("Attribute", this);
  auto* attributeGrid = new QGridLayout(attributeBox);
  for (const AttributeBox& box : kAttributeBoxes) {
    auto* check = Register(kEmptyLineBefore + box.offset, new QCheckBox(box.text, attributeBox));
    attributeGrid->addWidget(check, box.offset / 2, box.offset % 2);
    // clicked rather than toggled, so setChecked in ShowAttributes never writes attributes back
    // into the tree.
    connect(check, &QCheckBox::clicked, this, [this] { AttributeClicked(); });
  }
  grid->addWidget(attributeBox, 2, 1);

  auto* buttons = new QDialogButtonBox(this);
  auto* add = Register(kNew, buttons->addButton("&Neu...", QDialogButtonBox::ActionRole));
  auto* change = Register(kChange, buttons->addButton("&Ändern...", QDialogButtonBox::ActionRole));
  auto* remove = Register(kDelete, buttons->addButton("&Löschen", QDialogButtonBox::ActionRole));
  auto* finish = Register(kFinish, buttons->addButton("&Beenden", QDialogButtonBox::RejectRole));
  add->setIcon(QIcon::fromTheme("list-add"));
  remove->setIcon(QIcon::fromTheme("edit-delete"));
  connect(add, &QPushButton::clicked, this, &StructureEditorDialog::NewGroup);
  connect(change, &QPushButton::clicked, this, &StructureEditorDialog::ChangeGroup);
  connect(remove, &QPushButton::clicked, this, &StructureEditorDialog::DeleteGroup);
  connect(finish, &QPushButton::clicked, this, &QDialog::reject);

  auto* previous = Register(kPreviousYear, new QCheckBox("&Vorjahresaufbau", this));
  // Enabled only when the mandant has a previous year (its first character is nonzero) and the
  // editing has a directory to read from.
  previous->setEnabled(CurrentMandant().previousYear[0] != 0 && !editing_->directory().empty());
  connect(previous, &QCheckBox::toggled, this, &StructureEditorDialog::SwitchYear);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(previous);
  bottom->addStretch();
  bottom->addWidget(buttons);
  outer_->addLayout(bottom);

  {
    // The lists are filled once the tree is read.
    QSignalBlocker depth(Radio(kDepth3)), accounts(withAccounts);
    // Signals are blocked so that Refill does not run before the tree is loaded; the constructors
    // call Refill after that.
    SetChecked(kDepth3, true);
    SetChecked(kWithAccounts, true);
  }
  connect(assigned, &QListWidget::currentItemChanged, this, [this] { ShowAttributes(); });
  setTabOrder(assigned, unassigned);
}

// Scans from the highest level down and falls back to 1, which also covers kDepth1 being the
// checked button.
int StructureEditorDialog::Depth() const {
  for (int d = kMaxGroupLevel; d > 1; --d)
    if (Checked(aufbau::kDepth1 + d - 1)) return d;
  return 1;
}

int StructureEditorDialog::Selected() const {
  QListWidgetItem* item = List(aufbau::kAssigned)->currentItem();
  return item ? item->data(kHandleRole).toInt() : -1;
}

// If no shown item has the handle, for example -1, the current row stays as it is.
void StructureEditorDialog::Select(int handle) {
  QListWidget* list = List(aufbau::kAssigned);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(kHandleRole).toInt() == handle) list->setCurrentRow(i);
}

// Remembers the selection by handle, not by row, because the rows change with depth and edits.
// Each entry is indented with DepthOf minus one tabs, so top-level groups get none.
void StructureEditorDialog::Refill() {
  using namespace aufbau;
  int keep = Selected();
  QListWidget* assigned = List(kAssigned);
  assigned->clear();
  const StructureTree& tree = editing_->tree();
  for (int h : editing_->Shown(Depth(), Checked(kWithAccounts))) {
    QString indent(tree.DepthOf(h) - 1, QLatin1Char('\t'));
    auto* item = new QListWidgetItem(indent + FromUtf8(editing_->EntryText(h)), assigned);
    item->setData(kHandleRole, h);
  }
  QListWidget* unassigned = List(kUnassigned);
  unassigned->clear();
  for (const ClassAccount* a : editing_->Unassigned()) {
    // Leading spaces are stripped only for display, e.g. "   1000" is shown as "1000"; the item
    // data keeps the padded number that Drop passes to DropAccount.
    std::string number = a->number.substr(a->number.find_first_not_of(' '));
    auto* item = new QListWidgetItem(FromUtf8(number + " " + a->name), unassigned);
    item->setData(kHandleRole, FromUtf8(a->number));
    // An account passed in at opening is preselected here if it has no group yet.
    if (a->number == selectAccount_) unassigned->setCurrentItem(item);
  }
  FitListToEntries(assigned);
  FitListToEntries(unassigned);
  // selectAccount_ is used only once: if the account already has a leaf in the tree, that leaf
  // wins over the kept selection, and the value is then cleared.
  if (!selectAccount_.empty()) {
    int leaf = tree.FindLeaf(selectAccount_, editing_->alternative());
    if (leaf >= 0) keep = leaf;
    selectAccount_.clear();
  }
  Select(keep);
  ShowAttributes();
}

void StructureEditorDialog::ShowAttributes() {
  int h = Selected();
  // Boxes are enabled only for a group; for anything else they are cleared and disabled.
  bool group = h > 0 && editing_->tree().IsGroup(h);
  int bits = group ? editing_->tree().at(h).attributes : 0;
  for (const AttributeBox& box : kAttributeBoxes) {
    QCheckBox* check = Check(aufbau::kEmptyLineBefore + box.offset);
    check->setEnabled(group);
    check->setChecked(bits & box.bit);
  }
}

void StructureEditorDialog::AttributeClicked() {
  int h = Selected();
  // Keeps the selected group's bits that have no check box, then adds those of the checked boxes.
  int bits = h > 0 && editing_->tree().IsGroup(h) ? editing_->tree().at(h).attributes & ~kCheckBoxBits : 0;
  for (const AttributeBox& box : kAttributeBoxes)
    if (Checked(aufbau::kEmptyLineBefore + box.offset)) bits |= box.bit;
  Done(editing_->ChangeAttributes(h, bits), h);
}

// The choose-from-list message puts focus on the assigned list. Select(select) runs after Refill's
// own reselection and overrides it; -1 matches no item, so Refill's choice stays.
void StructureEditorDialog::Done(int message, int select) {
  if (message) ShowMessage(message, message == msg::kChooseFromList ? aufbau::kAssigned : 0);
  Refill();
  Select(select);
}

// The first payload character tells where the drag began. Dropping onto the unassigned list only
// takes tree entries out; an account dropped back onto its own list does nothing.
void StructureEditorDialog::Drop(const QString& payload, aufbau::DropList onto, int targetHandle) {
  if (payload.isEmpty()) return;
  bool fromTree = payload[0] == QLatin1Char('L');
  QString what = payload.mid(1);
  if (onto == aufbau::kOntoUnassigned) {
    if (fromTree) Done(editing_->TakeOut(what.toInt()), -1);
    return;
  }
  if (fromTree) {
    int entry = what.toInt();
    Done(editing_->MoveEntry(entry, targetHandle), entry);
  } else {
    int result = editing_->DropAccount(what.toStdString(), targetHandle);
    // After a successful account drop the account's new leaf is looked up and selected.
    Done(result, result ? -1 : editing_->tree().FindLeaf(what.toStdString(), editing_->alternative()));
  }
}

void StructureEditorDialog::NewGroup() {
  int selection = Selected();
  // The levels offered depend on the selected entry.
  GroupDialog dialog(this, editing_->tree().OfferedLevels(selection), "", 0);
  if (dialog.exec() != QDialog::Accepted) return;
  int created = -1;
  int result = editing_->NewGroup(selection, dialog.name(), dialog.level(), dialog.attributes(), &created);
  // On failure the old selection is kept; on success the new group is selected.
  Done(result, result ? selection : created);
}

void StructureEditorDialog::ChangeGroup() {
  int h = Selected();
  // Only groups can be renamed; leaves and no selection get the choose-from-list message.
  if (h <= 0 || !editing_->tree().IsGroup(h)) {
    ShowMessage(msg::kChooseFromList, aufbau::kAssigned);
    return;
  }
  const StructureEntry& group = editing_->tree().at(h);
  // An empty level list puts GroupDialog into change mode.
  GroupDialog dialog(this, {}, group.text, group.attributes);
  if (dialog.exec() != QDialog::Accepted) return;
  Done(editing_->ChangeGroup(h, dialog.name(), dialog.attributes()), h);
}

void StructureEditorDialog::DeleteGroup() {
  int h = Selected();
  if (h <= 0 || !editing_->tree().IsGroup(h)) {
    ShowMessage(msg::kChooseFromList, aufbau::kAssigned);
    return;
  }
  // Deletes only when the user confirms the question.
  if (!ShowMessage(msg::kAskDeleteGroup)) return;
  Done(editing_->DeleteGroup(h), -1);
}

// The previous year's tree is read from that year's directory; the working
// year of the program is not switched, so nothing needs restoring on close.
void StructureEditorDialog::SwitchYear(bool previous) {
  // The other year is loaded into a separate object, so a failed read leaves the current tree in
  // place. The check box is then reset with its signals blocked so that SwitchYear does not run
  // again.
  const MandantValues& m = CurrentMandant();
  auto other = std::make_unique<StructureEditing>(
      editing_->editor(), YearDirectory(previous ? m.previousYear : WorkingYear()));
  if (!other->Load()) {
    ShowMessage(msg::kStructureUnreadable);
    QSignalBlocker block(Check(aufbau::kPreviousYear));
    SetChecked(aufbau::kPreviousYear, !previous);
    return;
  }
  editing_ = std::move(other);
  Refill();
}

// ---- Commands ----------------------------------------------------------------

void RunStructureEditor(QWidget* parent, int command, const std::string& account) {
  // Instead of opening a second editor, the existing one is brought to the front.
  if (StructureEditorDialog* open = StructureEditorDialog::Open()) {
    ShowMessage(msg::kDialogInUse, 0, "Aufbau");
    open->raise();
    open->activateWindow();
    return;
  }
  // Modal; an unusable dialog is destroyed right after its message without being shown.
  StructureEditorDialog dialog(parent, command, account);
  if (dialog.usable()) dialog.exec();
}

void RunStructureEditorForAccount(QWidget* parent, int accountClass, const std::string& account,
                                  bool alternative) {
  // Account classes other than 2, 4 and 8, and class 8 with the alternative flag, leave command at
  // 0 and open nothing.
  int command = 0;
  switch (accountClass) {
    case 8: command = alternative ? 0 : 3059; break;
    case 2: command = alternative ? 3065 : 3060; break;
    case 4: command = alternative ? 3064 : 3061; break;
  }
  if (command) RunStructureEditor(parent, command, account);
}

void PlaceNewAccount(QWidget* parent, int accountClass, const std::string& account) {
  RunStructureEditorForAccount(parent, accountClass, account, false);
  // For classes 2 and 4 the user is asked whether the account should also be placed in the
  // alternative structure.
  if ((accountClass == 2 || accountClass == 4) && ShowMessage(msg::kAskAlternativeToo))
    RunStructureEditorForAccount(parent, accountClass, account, true);
}

// The notice is shown without modality, and processEvents lets it paint before the blocking
// ReorganiseStructures call. Leaving the block closes the notice before the result message
// appears.
void RunStructureReorganisation(QWidget* parent) {
  if (!ShowMessage(msg::kAskReorganise)) return;
  int result = 0;
  {
    QDialog notice(parent);
    notice.setObjectName("TQREORG");
    notice.setWindowTitle(kProductName);
    auto* layout = new QVBoxLayout(&notice);
    layout->addWidget(new QLabel("Die Datenbank wird reorganisiert...", &notice));
    notice.setModal(false);
    notice.show();
    QApplication::processEvents();
    result = ReorganiseStructures();
  }
  ShowMessage(result);
}

std::unique_ptr<QDialog> BuildStructureEditorSample(QWidget* parent) {
  // Pads account numbers with leading spaces to seven characters, e.g. "0200" becomes "   0200",
  // to match the padded numbers the editor shows.
  auto no = [](const char* digits) { return std::string(7 - std::strlen(digits), ' ') + digits; };
  StructureTree tree;
  tree.title = "Aktiva";
  int fixed = tree.AppendGroup(StructureTree::kHeader, "Anlagevermögen", 1, kGroupBold);
  int tangible = tree.AppendGroup(fixed, "Sachanlagen", 2, 0);
  tree.AppendLeaf(tangible, no("0200"), "TAnl", false);
  int current = tree.AppendGroup(StructureTree::kHeader, "Umlaufvermögen", 1, kGroupBold | kGroupEmptyLineBefore);
  int cash = tree.AppendGroup(current, "Kasse und Bank", 2, kGroupUnderlined);
  tree.AppendLeaf(cash, no("1000"), "Kasse", false);
  tree.AppendLeaf(cash, no("1200"), "Bank", false);
  // Account 1400 has no leaf in the sample tree, so it appears in the unassigned list.
  std::vector<ClassAccount> accounts = {
      {no("0200"), "TAnl", "Technische Anlagen", 2},
      {no("1000"), "Kasse", "Kasse", 2},
      {no("1200"), "Bank", "Bank", 2},
      {no("1400"), "Ford", "Forderungen", 2},
  };
  return std::make_unique<StructureEditorDialog>(
      parent, StructureEditing(StructureEditor::kAssets, std::move(tree), std::move(accounts)));
}

}  // namespace talvera
