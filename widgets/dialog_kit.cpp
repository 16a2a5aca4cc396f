/*
 * Builds form-style dialogs whose controls are found again by numeric id through the object name
 * "id<n>", and keeps each such dialog inside the screen. The constructor opens a vertical outer
 * layout holding a first form. The Add builders append rows to the current form, while
 * BeginGroup/EndGroup and BeginColumns/EndColumns swap in new forms. Most builders clear
 * buttonRow_, so only consecutive AddButton calls share one row. setVisible places the dialog
 * before Qt shows it, and showEvent binds label mnemonics once and then corrects the position
 * using the real frame.
 */
#include "widgets/dialog_kit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/message.h"
#include "core/settings.h"
#include "widgets/dialog_look.h"

namespace talvera {

// Id 12 gives "id12"; Register sets this name, and the lookups below find the control by it.
QString ControlName(int controlId) { return QStringLiteral("id%1").arg(controlId); }

namespace {

// Widest edit field in characters; longer values (paths) scroll in it.
constexpr int kWidestField = 60;

// A single "&" followed by another character marks a mnemonic; "&&" is an escaped ampersand and is
// skipped. For example, "A && B" gives false and "Save && &Close" gives true. A trailing lone "&"
// does not count.
bool HasMnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

// Drops the "&" before each following character, so "&&" becomes "&" and "&Name" becomes "Name". A
// lone trailing "&" is kept.
QString WithoutMnemonic(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Depth-first search: a widget item yields itself or its first focusable descendant, and a layout
// item yields the first hit among its items in order.
QWidget* FirstFocusable(QLayoutItem* item) {
  if (!item) return nullptr;
  if (QWidget* w = item->widget()) {
    if (w->focusPolicy() != Qt::NoFocus) return w;
    for (QWidget* child : w->findChildren<QWidget*>())
      if (child->focusPolicy() != Qt::NoFocus) return child;
    return nullptr;
  }
  if (QLayout* layout = item->layout())
    for (int i = 0; i < layout->count(); ++i)
      if (QWidget* w = FirstFocusable(layout->itemAt(i))) return w;
  return nullptr;
}

// With perChar 7 and maxLength 10, the width is 7*10+16 = 86 and the field is fixed at that width.
// With maxLength 100, chars is capped at 60, giving a minimum of 436 and no maximum, so the field
// may grow.
void FitWidth(QLineEdit* edit, int maxLength) {
  QFontMetrics metrics(edit->font());
  int perChar = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance('0'));
  // Values from 0 to 2 still get room for two characters.
  int chars = std::min(std::max(maxLength, 2), kWidestField);
  int width = perChar * chars + 16;
  edit->setMinimumWidth(width);
  if (maxLength <= kWidestField) edit->setMaximumWidth(width);
}

}  // namespace

// Runs over every form layout under root, then over every label, so the second loop only strips
// labels that the first loop could not bind.
void BindMnemonics(QWidget* root) {
  for (QFormLayout* form : root->findChildren<QFormLayout*>()) {
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
      auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
      // Labels that already have a buddy, such as AddList and AddRow captions, keep it.
      if (!label || label->buddy() || !HasMnemonic(label->text())) continue;
      if (QWidget* field = FirstFocusable(form->itemAt(row, QFormLayout::FieldRole)))
        label->setBuddy(field);
    }
  }
  for (QLabel* label : root->findChildren<QLabel*>())
    if (!label->buddy() && HasMnemonic(label->text())) label->setText(WithoutMnemonic(label->text()));
}

TalviDialog::TalviDialog(QWidget* parent, const QString& name, const QString& title)
    : QDialog(parent) {
  setObjectName(name);
  // The title table wins over the caption passed in. DialogTitle returns an empty string for
  // unknown names.
  QString tableTitle = DialogTitle(name);
  setWindowTitle(tableTitle.isEmpty() ? title : tableTitle);
  outer_ = new QVBoxLayout(this);
  // The dialog can never be made smaller than its layout needs.
  outer_->setSizeConstraint(QLayout::SetMinimumSize);
  NewForm();
}

// Clears buttonRow_ so that buttons added after a new form start their own row in it.
QFormLayout* TalviDialog::NewForm() {
  form_ = new QFormLayout;
  form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  outer_->addLayout(form_);
  buttonRow_ = nullptr;
  return form_;
}

namespace {

// The program's main window: the window of the dialog's parent, else the
// main window among the open ones; null when there is none.
QWidget* MainWindowOf(const QWidget* dialog) {
  // A parented dialog uses its parent's top-level window even when that window is not a
  // QMainWindow.
  if (QWidget* parent = dialog->parentWidget()) return parent->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != dialog && w->isVisible() && w->inherits("QMainWindow")) return w;
  return nullptr;
}

// What the window frame adds to a window's size. Before its first show a
// window's own frame is not known; the main window's is the best guess.
QSize FrameExtra(const QWidget* window, const QWidget* main) {
  // For the main window, the frame is guessed from its own frame geometry; with no visible window
  // to measure, the frame counts as zero.
  if (window->isVisible()) return window->frameGeometry().size() - window->size();
  if (main && main->isVisible()) return main->frameGeometry().size() - main->size();
  return {0, 0};
}

// Once shown, with its frame known: the window moved (and, as far as it
// may shrink, shrunk) into the screen.
void KeepFrameInsideScreen(QWidget* window) {
  QRect frame = window->frameGeometry();
  QRect inside = KeepInside(frame, AvailableScreenArea(window, frame.center()));
  // The window is shrunk only when KeepInside had to shrink it, and never below its minimum size.
  if (inside.size() != frame.size())
    window->resize((inside.size() - FrameExtra(window, nullptr)).expandedTo(window->minimumSize()));
  if (inside.topLeft() != frame.topLeft()) window->move(inside.topLeft());
}

}  // namespace

// Mnemonics are bound at the first show, after the subclass has added all its controls.
void TalviDialog::showEvent(QShowEvent* event) {
  if (!mnemonicsBound_) {
    BindMnemonics(this);
    mnemonicsBound_ = true;
  }
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restore. Only shows caused
  // by the program are corrected, after QDialog has mapped the window and its frame is known.
  if (!event->spontaneous() && isWindow()) KeepFrameInsideScreen(this);
}

// Only the transition from hidden to shown of a top-level dialog is placed here. Hiding, and
// showing an embedded dialog, go straight to QDialog.
void TalviDialog::setVisible(bool visible) {
  if (visible && isWindow() && !isVisible()) {
    // The size Qt would give it on showing, so that it can be placed first.
    if (!testAttribute(Qt::WA_Resized)) {
      // adjustSize resizes, which sets WA_Resized. Clearing it again leaves the dialog counted as
      // never explicitly resized, so later shows adjust it the same way.
      adjustSize();
      setAttribute(Qt::WA_Resized, false);
    }
    QWidget* main = MainWindowOf(this);
    QSize framed = size() + FrameExtra(this, main);
    QPoint at = pos();
    // move() below sets WA_Moved, so only the first show is centred. Later shows keep the
    // position, which is only moved back inside the screen.
    if (!testAttribute(Qt::WA_Moved)) {
      QRect over = main && main->isVisible() ? main->frameGeometry() : AvailableScreenArea(main, QPoint());
      at = CentredOn(over, framed);
    }
    // Example: a 400-wide frame placed at x 1800 on a 1920-wide area moves to x 1520.
    QRect area = AvailableScreenArea(main, QRect(at, framed).center());
    move(KeepInside(QRect(at, framed), area).topLeft());
  }
  QDialog::setVisible(visible);
}

// Each lookup returns null when no child of that type has the id's object name.
QWidget* TalviDialog::Control(int id) const { return findChild<QWidget*>(ControlName(id)); }
QLineEdit* TalviDialog::Edit(int id) const { return findChild<QLineEdit*>(ControlName(id)); }
QComboBox* TalviDialog::Combo(int id) const { return findChild<QComboBox*>(ControlName(id)); }
QCheckBox* TalviDialog::Check(int id) const { return findChild<QCheckBox*>(ControlName(id)); }
QRadioButton* TalviDialog::Radio(int id) const {
  return findChild<QRadioButton*>(ControlName(id));
}
QListWidget* TalviDialog::List(int id) const { return findChild<QListWidget*>(ControlName(id)); }

// A check box is tried before a radio button; an id matching neither gives false.
bool TalviDialog::Checked(int id) const {
  if (auto* c = Check(id)) return c->isChecked();
  if (auto* r = Radio(id)) return r->isChecked();
  return false;
}

void TalviDialog::SetChecked(int id, bool on) {
  if (auto* c = Check(id)) c->setChecked(on);
  if (auto* r = Radio(id)) r->setChecked(on);
}

// Edit, then combo, then label: the first type found answers. Unknown ids give an empty string.
std::string TalviDialog::FieldText(int id) const {
  if (auto* e = Edit(id)) return e->text().toStdString();
  if (auto* c = Combo(id)) return c->currentText().toStdString();
  if (auto* l = findChild<QLabel*>(ControlName(id))) return l->text().toStdString();
  return {};
}

void TalviDialog::SetFieldText(int id, std::string_view text) {
  QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (auto* e = Edit(id)) {
    e->setText(t);
  } else if (auto* c = Combo(id)) {
    // For a non-editable combo, Qt only changes the current item when an entry with that text
    // exists.
    c->setCurrentText(t);
  } else if (auto* l = findChild<QLabel*>(ControlName(id))) {
    l->setText(t);
  }
}

void TalviDialog::EnableField(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

// OK, the keypad filter and tests all end here. When Confirm returns false, the dialog stays open.
void TalviDialog::accept() {
  if (Confirm()) QDialog::accept();
}

QLineEdit* TalviDialog::AddEdit(int id, const QString& label, int maxLength) {
  // Ends any button row, so that a later AddButton starts a new row below this one.
  buttonRow_ = nullptr;
  auto* edit = Register(id, new QLineEdit(this));
  edit->setMaxLength(maxLength);
  FitWidth(edit, maxLength);
  form_->addRow(label, edit);
  return edit;
}

QCheckBox* TalviDialog::AddCheck(int id, const QString& label) {
  buttonRow_ = nullptr;
  auto* check = Register(id, new QCheckBox(label, this));
  form_->addRow(check);
  return check;
}

QRadioButton* TalviDialog::AddRadio(int id, const QString& label) {
  buttonRow_ = nullptr;
  auto* radio = Register(id, new QRadioButton(label, this));
  form_->addRow(radio);
  return radio;
}

QComboBox* TalviDialog::AddCombo(int id, const QString& label, bool editable) {
  buttonRow_ = nullptr;
  auto* combo = Register(id, new QComboBox(this));
  combo->setEditable(editable);
  form_->addRow(label, combo);
  return combo;
}

QListWidget* TalviDialog::AddList(int id, const QString& label, const std::vector<ListColumn>& columns) {
  buttonRow_ = nullptr;
  // Without columns the control is a plain QListWidget; with columns it is a ColumnList.
  QListWidget* list = columns.empty() ? new QListWidget(this) : new ColumnList(this, columns);
  Register(id, list);
  // Each row counts at least 18 pixels. A line spacing of 20 gives 22 per row, and the minimum
  // height is kVisibleListRows of those plus the header and both frame edges.
  int row = std::max(list->fontMetrics().lineSpacing() + 2, 18);
  // The cast holds because a non-empty column set always made a ColumnList just above.
  int header = columns.empty() ? 0 : static_cast<ColumnList*>(list)->header()->sizeHint().height();
  list->setMinimumHeight(row * kVisibleListRows + header + 2 * list->frameWidth());
  if (!label.isEmpty()) {
    auto* caption = new QLabel(label, this);
    // Setting the buddy here keeps BindMnemonics from looking for one, since it skips labels that
    // already have a buddy.
    caption->setBuddy(list);
    form_->addRow(caption);
  }
  form_->addRow(list);
  return list;
}

void TalviDialog::AddListPair(int leftId, const QString& leftLabel, int rightId,
                              const QString& rightLabel,
                              const std::vector<std::pair<int, QString>>& buttons) {
  buttonRow_ = nullptr;
  auto* grid = new QGridLayout;
  auto addList = [&](int id, const QString& label, int column) {
    auto* list = Register(id, new QListWidget(this));
    // Same height rule as AddList, with no header.
    int row = std::max(list->fontMetrics().lineSpacing() + 2, 18);
    list->setMinimumHeight(row * kVisibleListRows + 2 * list->frameWidth());
    auto* caption = new QLabel(label, this);
    caption->setBuddy(list);
    grid->addWidget(caption, 0, column);
    grid->addWidget(list, 1, column);
  };
  addList(leftId, leftLabel, 0);
  // Column 2 is right of the button column 1 filled below.
  addList(rightId, rightLabel, 2);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (const auto& [id, text] : buttons) {
    auto* button = Register(id, new QPushButton(text, this));
    // With autoDefault off, a focused move button does not take Enter from the dialog's default OK
    // button.
    button->setAutoDefault(false);
    middle->addWidget(button);
  }
  middle->addStretch();
  grid->addLayout(middle, 1, 1);
  form_->addRow(grid);
}

void TalviDialog::AddRow(const QString& label, QLayout* line) {
  buttonRow_ = nullptr;
  auto* caption = new QLabel(label, this);
  form_->addRow(caption, line);
  // The row just added is the last row, and its field is the given layout. Its first focusable
  // control becomes the caption's buddy.
  if (QLayoutItem* item = form_->itemAt(form_->rowCount() - 1, QFormLayout::FieldRole))
    if (QWidget* first = FirstFocusable(item)) caption->setBuddy(first);
}

QPushButton* TalviDialog::AddButton(int id, const QString& text) {
  auto* button = Register(id, new QPushButton(text, this));
  button->setAutoDefault(false);
  // The row holds a single stretch at first.
  if (!buttonRow_) {
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch();
    form_->addRow(buttonRow_);
  }
  // Inserting before the trailing stretch keeps the buttons left-aligned and in the order they
  // were added: the first goes to index 0, the second to 1, and so on.
  buttonRow_->insertWidget(buttonRow_->count() - 1, button);
  return button;
}

void TalviDialog::AddHeading(const QString& text) {
  buttonRow_ = nullptr;
  auto* heading = new QLabel(text, this);
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  form_->addRow(heading);
}

// Returns the box, a QGroupBox when a title is given, otherwise a plain QWidget. The box's new
// form then becomes form_, so the following rows go into it.
QWidget* TalviDialog::BeginGroup(const QString& title) {
  QWidget* box = title.isEmpty() ? new QWidget(this) : new QGroupBox(title, this);
  if (columns_) {
    // With perRow 3, group 4 (slot 4) lands in row 1, column 1. With perRow 0, every group gets
    // the next column of row 0.
    int slot = groupsInColumns_++;
    int row = perRow_ > 0 ? slot / perRow_ : 0;
    int column = perRow_ > 0 ? slot % perRow_ : slot;
    columns_->addWidget(box, row, column, Qt::AlignTop);
  } else {
    outer_->addWidget(box);
  }
  form_ = new QFormLayout(box);
  form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // An untitled block has no margins, so its rows line up with the rows outside it.
  if (title.isEmpty()) form_->setContentsMargins(0, 0, 0, 0);
  buttonRow_ = nullptr;
  return box;
}

void TalviDialog::EndGroup() {
  // Inside columns, form_ keeps pointing at the last group's form until the next BeginGroup or
  // EndColumns replaces it.
  if (columns_) {
    buttonRow_ = nullptr;
    return;
  }
  NewForm();
}

void TalviDialog::BeginColumns(int perRow) {
  // The grid is appended to the outer layout below everything added so far, and groups then fill
  // it.
  columns_ = new QGridLayout;
  perRow_ = perRow;
  groupsInColumns_ = 0;
  outer_->addLayout(columns_);
}

void TalviDialog::EndColumns() {
  // Rows after the columns go into a fresh form below the grid.
  columns_ = nullptr;
  NewForm();
}

void TalviDialog::AddButtons() {
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = Register(kIdOkButton, AddStandardButton(box, QDialogButtonBox::Ok));
  QPushButton* cancel = Register(kIdCancelButton, AddStandardButton(box, QDialogButtonBox::Cancel));
  QPushButton* help = Register(kIdHelpButton, AddStandardButton(box, QDialogButtonBox::Help));
  // The OK button is the default, so Enter presses it unless the keypad filter intercepts Enter.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TalviDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &TalviDialog::reject);
  // Help is the F1 of the keyboard handling above all windows.
  connect(help, &QPushButton::clicked, this, [this] {
    // The synthetic F1 is sent to the dialog, so whatever handles F1 for the dialog also handles
    // the Help button.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(this, &f1);
  });
  outer_->addWidget(box);
}

bool FillList(QListWidget* list, const std::vector<std::string>& lines, bool clearFirst) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Updates are paused while many items are added and resumed afterwards.
  list->setUpdatesEnabled(false);
  if (clearFirst) list->clear();
  bool complete = true;
  for (const std::string& line : lines) {
    // The capacity counts items already present when clearFirst is false. With 32760 present and
    // 10 lines to add, only 7 are added and the result is false.
    if (list->count() >= kListCapacity) {
      complete = false;
      break;
    }
    list->addItem(QString::fromStdString(line));
  }
  list->setUpdatesEnabled(true);
  // The wait cursor is restored before message 20 can appear.
  QApplication::restoreOverrideCursor();
  if (!complete) ShowMessage(20);
  return complete;
}

void ListToField(QListWidget* list, QLineEdit* edit, bool trimLeading) {
  QListWidgetItem* item = list->currentItem();
  // A current item that is not selected counts as no selection and yields an empty field.
  QString text = item && item->isSelected() ? item->text() : QString();
  // Only spaces are trimmed; tabs stay.
  if (trimLeading) {
    int i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text = text.mid(i);
  }
  edit->setText(text);
}

QRect KeepInside(const QRect& window, const QRect& area) {
  QRect r = window;
  if (area.isEmpty()) return r;
  // A window larger than the area first shrinks to it, which also keeps the clamp bounds below in
  // order.
  r.setHeight(std::min(r.height(), area.height()));
  r.setWidth(std::min(r.width(), area.width()));
  // area.right() is inclusive, hence the +1. With an area 1920 wide and a window 400 wide, left
  // goes at most to 1520.
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
  return r;
}

QPoint CentredOn(const QRect& over, const QSize& size) {
  // Over (100,100, 800x600) with size 400x300 gives (300,250). A larger size gives a corner
  // outside over, which KeepInside then corrects.
  return {over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2};
}

QRect AvailableScreenArea(const QWidget* widget, const QPoint& at) {
  // Screens are tried in order: the one at the point, then the widget's, then the primary. With no
  // screen at all the result is an empty rectangle, which KeepInside ignores.
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen && widget) screen = widget->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void RestoreDialogGeometry(QDialog* dialog, int n) {
  std::string suffix = std::to_string(n);
  // The sizes are those of the laid-out dialog, not of the widget before its
  // first show (640 × 480 whatever it holds).
  dialog->ensurePolished();
  // Activating the layout makes sizeHint and minimumSize reflect the controls, not the default
  // widget size.
  if (QLayout* layout = dialog->layout()) layout->activate();
  QSize natural = dialog->sizeHint().expandedTo(dialog->minimumSize());
  int height = ReadNumberSetting("WndHgt" + suffix, 0);
  // A missing setting reads as 0, so the natural height is used.
  if (height <= 0) height = natural.height();
  std::string storedX = ReadSetting("WndPos" + suffix + "X");
  std::string storedY = ReadSetting("WndPos" + suffix + "Y");
  // A position counts as stored only when both coordinates are present.
  bool positioned = !storedX.empty() && !storedY.empty();
  QPoint at(ReadNumberSetting("WndPos" + suffix + "X", 0), ReadNumberSetting("WndPos" + suffix + "Y", 0));
  QRect area = AvailableScreenArea(dialog->parentWidget(), positioned ? at : QPoint());
  // A height larger than the screen (written by a fault, or on a larger
  // screen) comes back inside it, but no smaller than the dialog needs.
  QWidget* parent = dialog->parentWidget();
  // Example: a stored 1200 on an area 1040 high with a 30-pixel frame gives 1010.
  if (!area.isEmpty()) height = std::min(height, area.height() - FrameExtra(dialog, parent ? parent->window() : nullptr).height());
  // The layout's minimum wins over the screen limit.
  height = std::max(height, dialog->minimumHeight());
  dialog->resize(natural.width(), height);
  // Without a stored position the dialog is centred when it is shown.
  if (positioned) dialog->move(KeepInside(QRect(at, dialog->size()), area).topLeft());
}

void SaveDialogGeometry(QDialog* dialog, int n) {
  std::string suffix = std::to_string(n);
  // For a window, x() and y() include the frame, while height() does not.
  WriteNumberSetting("WndPos" + suffix + "X", dialog->x());
  WriteNumberSetting("WndPos" + suffix + "Y", dialog->y());
  // The -1 default makes a missing height always be written; an unchanged height is not rewritten.
  if (ReadNumberSetting("WndHgt" + suffix, -1) != dialog->height())
    WriteNumberSetting("WndHgt" + suffix, dialog->height());
}

namespace {

class KeypadPlusFilter : public QObject {
 public:
  // Parented to the dialog, the filter is deleted with it.
  KeypadPlusFilter(QDialog* dialog, bool swapped) : QObject(dialog), dialog_(dialog), swapped_(swapped) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad plus is told apart from the main keyboard's plus by the keypad modifier.
    bool keypadPlus = key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier);
    bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (keypadPlus) {
      // When swapped, the dialog's accept runs, which goes through Confirm for TalviDialog;
      // otherwise the focus moves on like Tab.
      if (swapped_)
        dialog_->accept();
      else
        SendTab(watched);
      return true;
    }
    // Without swapping, Enter passes through to the dialog's default button.
    if (enter && swapped_) {
      SendTab(watched);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDialog* dialog_;
  bool swapped_;
};

}  // namespace

void SendTab(QObject* target) {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(target, &tab);
}

void InstallKeypadPlus(QDialog* dialog, bool swapped) {
  auto* filter = new KeypadPlusFilter(dialog, swapped);
  // Only children that exist now receive the filter; controls added later do not.
  for (QWidget* child : dialog->findChildren<QWidget*>()) child->installEventFilter(filter);
  dialog->installEventFilter(filter);
}

}  // namespace talvera
