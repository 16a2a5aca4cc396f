/*
 * Provides the four non-modal account windows, each a table over an AccountListModel that reads
 * its rows a page at a time through AccountPages. Open windows are kept in static QPointer slots,
 * one per kind. While any window is open, the windows listen to account and balance changes,
 * collect them in a shared PendingRefresh and apply them on a zero-delay timer. Typing in the
 * selection field moves the table to the matching account, and choosing a row writes its order
 * field back. Sort order, selection text, size and position are kept in the settings.
 */
#include "accounts/account_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <map>

#include "accounts/account_dialogs.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "posting/posting_engine.h"
#include "reports/account_analysis_dialog.h"
#include "widgets/copy_target.h"

namespace talvera {

namespace {

using namespace kontoverwaltung;

// Each account window opens this far right of and below the one before, so
// that all four show their titles.
constexpr int kCascade = 24;

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Shared by all windows; SetAccountWindowRules replaces it.
AccountWindowRules& Rules() {
  static AccountWindowRules rules;
  return rules;
}

// One slot per WindowKind, indexed by its value; a QPointer reads null once its window is gone.
QPointer<AccountWindow>& WindowSlot(WindowKind kind) {
  static QPointer<AccountWindow> windows[4];
  return windows[static_cast<int>(kind)];
}

// Whether ToggleAccountWindows has the windows shown or hidden; starts as shown.
bool& WindowsVisible() {
  static bool visible = true;
  return visible;
}

constexpr WindowKind kAllKinds[] = {WindowKind::kSachkonten, WindowKind::kDebitoren,
                                    WindowKind::kKreditoren, WindowKind::kKostenstellen};

// Changes reach the windows once the work that made them is done: a
// posting reports balances while its transaction is open, and a dialog
// reports its account before it closes.
struct PendingRefresh {
  // Set while a timer is queued, so many reports lead to one run.
  bool scheduled = false;
  // Per WindowKind: whether a whole reload is due.
  bool reload[4] = {};
  // Trimmed numbers whose rows need their balance reread.
  std::set<std::string> balances;
};

PendingRefresh& Pending() {
  static PendingRefresh pending;
  return pending;
}

void RunPendingRefresh() {
  // Copied and reset before any work, so a change reported during the reload schedules a new run
  // rather than being lost.
  PendingRefresh pending = Pending();
  Pending() = PendingRefresh{};
  for (WindowKind kind : kAllKinds) {
    AccountWindow* window = WindowSlot(kind);
    if (!window) continue;
    std::string selected = window->SelectedNumber();
    // A reload rereads all rows, balances included, and restores the selection by number; only
    // kinds not reloaded get the balance refresh.
    if (pending.reload[static_cast<int>(kind)]) {
      window->model()->Reload();
      if (!selected.empty()) window->SelectNumber(selected);
    } else if (!pending.balances.empty()) {
      window->model()->Refresh(pending.balances);
    }
  }
}

void ScheduleRefresh() {
  if (Pending().scheduled) return;
  Pending().scheduled = true;
  // A zero timer runs once control is back in the event loop, so after the posting's transaction
  // or the reporting dialog has finished.
  QTimer::singleShot(0, qApp, RunPendingRefresh);
}

void AccountChanged(int, AccountFile file, const std::string&) {
  // The operation and number are not needed, because the whole list of that kind is reloaded.
  Pending().reload[static_cast<int>(WindowKindOf(file))] = true;
  ScheduleRefresh();
}

void BalanceChanged(const char* account, unsigned) {
  // Numbers are trimmed to match the model's trimmed lookup; the second argument is unused.
  Pending().balances.insert(Trimmed(account));
  ScheduleRefresh();
}

// The windows listen while at least one is open.
void Listen(bool on) {
  if (on) {
    AddAccountChangeListener(AccountChanged);
    AddBalanceChangeListener(BalanceChanged);
  } else {
    RemoveAccountChangeListener(AccountChanged);
    RemoveBalanceChangeListener(BalanceChanged);
  }
}

}  // namespace

void SetAccountWindowRules(AccountWindowRules rules) { Rules() = std::move(rules); }

// ---- The list ---------------------------------------------------------------

AccountListModel::AccountListModel(const AccountWindowKind& kind, QObject* parent)
    : PagedTableModel(kAccountPageRows, parent), kind_(kind) {
  // This column order also fixes which widths Build sets. It is number, code and name, then postal
  // code and town for the four-order kinds, the balance for kinds with an account kind, and the
  // IBAN last.
  columns_ = {kNumberColumn, kCodeColumn, kNameColumn};
  if (kind.orders == 4) columns_.insert(columns_.end(), {kPostalColumn, kTownColumn});
  if (kind.accountKind != kNoAccount) columns_.push_back(kBalanceColumn);
  // The IBAN last: the balance stays in view in a window of the usual width.
  if (kind.orders == 4) columns_.push_back(kIbanColumn);
}

void AccountListModel::Fill(AccountOrder order, const std::string& prefix) {
  order_ = order;
  prefix_ = prefix;
  // Restart drops the loaded rows and takes a fresh reader for the new order and prefix.
  Restart(std::make_unique<AccountPages>(kind_.file, order, prefix));
}

void AccountListModel::Reload() {
  // Taken before Fill restarts the reader, so the row count from RowsToKeep is read again rather
  // than just one page.
  int wanted = RowsToKeep();
  Fill(order_, prefix_);
  ReadUpTo(wanted);
}

void AccountListModel::Refresh(const std::set<std::string>& numbers) {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    // Only rows of the named numbers are reread; an account that can no longer be read keeps its
    // old row.
    if (!numbers.count(Trimmed(rows_[row].number))) continue;
    AccountListEntry entry;
    bool found = false;
    if (!ReadAccountEntry(kind_.file, rows_[row].number, entry, found) || !found) continue;
    rows_[row] = std::move(entry);
    emit dataChanged(index(static_cast<int>(row), 0),
                     index(static_cast<int>(row), columnCount() - 1));
  }
}

int AccountListModel::RowOf(const std::string& number, bool readOn) {
  std::string wanted = Trimmed(number);
  for (std::size_t row = 0;; ++row) {
    // At the end of the loaded rows, the search reads ten pages' worth more and goes on. Without
    // readOn, at the end of the list, or when reading fails, it returns -1.
    if (row == rows_.size() && (!readOn || AtEnd() || !ReadPage(kAccountPageRows * 10)))
      return -1;
    // A page read that added no rows also ends the search.
    if (row >= rows_.size()) return -1;
    if (Trimmed(rows_[row].number) == wanted) return static_cast<int>(row);
  }
}

std::string AccountListModel::OrderField(int row) const {
  const AccountListEntry& e = Entry(row);
  const std::string* fields[] = {&e.number, &e.shortCode, &e.name, &e.postalCode};
  // The trimmed field of the current order, which SelectionChanged writes into the selection
  // field.
  return Trimmed(*fields[static_cast<int>(order_)]);
}

int AccountListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  Column column = columns_[static_cast<std::size_t>(index.column())];
  // Numbers and balances are right-aligned; every other column is left-aligned.
  if (role == Qt::TextAlignmentRole)
    return column == kNumberColumn || column == kBalanceColumn
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const AccountListEntry& e = Entry(index.row());
  switch (column) {
    case kNumberColumn: return Q(Trimmed(e.number));
    case kCodeColumn: return Q(e.shortCode);
    case kNameColumn: return Q(e.name);
    case kPostalColumn: return Q(e.postalCode);
    case kTownColumn: return Q(e.town);
    case kIbanColumn: return Q(e.iban);
    case kBalanceColumn: return Q(e.balance);
  }
  return {};
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  bool costCentres = kind_.accountKind == kNoAccount;
  switch (columns_[static_cast<std::size_t>(section)]) {
    // Cost centres are the kind without an account kind.
    case kNumberColumn: return costCentres ? "KoSt.-Nr." : "Konto-Nr.";
    case kCodeColumn: return "Kürzel";
    case kNameColumn: return kind_.orders == 4 ? "Name" : "Bezeichnung";
    case kPostalColumn: return "PLZ";
    case kTownColumn: return "Ort";
    case kIbanColumn: return "IBAN";
    case kBalanceColumn: return "Saldo";
  }
  return {};
}

// ---- The window -------------------------------------------------------------

AccountWindow::AccountWindow(QWidget* parent, WindowKind kind)
    : TalviDialog(parent, "KONTOVERWALTUNG", ""), kind_(KindOf(kind)) {
  setWindowTitle(QString::fromUtf8(kind_.caption));
  setObjectName(QString("KONTOVERWALTUNG_") + QChar(kind_.letter));
  setModal(false);
  setSizeGripEnabled(true);
  model_ = new AccountListModel(kind_, this);
  Build();
  QPointer<AccountWindow>& slot = WindowSlot(kind);
  // Checked before this window takes its slot, so only the first of the four windows to open
  // starts listening.
  bool first = !OpenAccountWindow(WindowKind::kSachkonten) && !OpenAccountWindow(WindowKind::kDebitoren) &&
               !OpenAccountWindow(WindowKind::kKreditoren) && !OpenAccountWindow(WindowKind::kKostenstellen);
  slot = this;
  if (first) Listen(true);
  // SetSortOrder clears the selection field, so the stored selection text, kept per Mandant, is
  // set after it.
  SetSortOrder(StoredSortOrder(kind_));
  Edit(kSelection)->setText(Q(ReadSetting(SelectionKey(kind_, CurrentMandant().number))));
  FillList();
  UpdateButtons();
}

AccountWindow::~AccountWindow() {
  bool any = false;
  for (WindowKind kind : kAllKinds) {
    // The QPointer still points here while this destructor runs, so the slot is cleared by hand.
    // The last window to go stops listening.
    if (WindowSlot(kind) == this) WindowSlot(kind) = nullptr;
    any = any || WindowSlot(kind);
  }
  if (!any) Listen(false);
}

void AccountWindow::Build() {
  outer_->setSizeConstraint(QLayout::SetDefaultConstraint);
  QComboBox* order = AddCombo(kSortOrder, "&Sortierung:", false);
  // Only the first kind_.orders names are offered, so postal code appears only for the four-order
  // kinds.
  for (int i = 0; i < kind_.orders; ++i) order->addItem(QString::fromUtf8(kOrderNames[i]));
  QLineEdit* selection = AddEdit(kSelection, "A&uswahl:", kSelectionLimits[0]);
  selection->setMinimumWidth(fontMetrics().averageCharWidth() * 24);

  table_ = Register(kList, new QTableView(this));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows it has not shown.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  int c = fontMetrics().averageCharWidth();
  // Widths are in average characters, in the column order of AccountListModel; the IBAN column
  // gets none and takes the stretch of the last section. Each column adds 12 pixels, e.g. 9
  // characters at 7 pixels gives 75.
  std::vector<int> widths = {9, 10, kind_.orders == 4 ? 26 : 28};
  if (kind_.orders == 4) widths.insert(widths.end(), {7, 18});
  if (kind_.accountKind != kNoAccount) widths.push_back(16);
  int total = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    table_->setColumnWidth(static_cast<int>(i), widths[i] * c + 12);
    total += widths[i] * c + 12;
  }
  // Wide enough for all sized columns plus 24 pixels, and fourteen rows high.
  table_->setMinimumSize(total + 24, table_->verticalHeader()->defaultSectionSize() * 14);
  outer_->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout;
  struct Button {
    int id;
    const char* text;
  };
  for (Button b : {Button{kFill, "&Liste"}, Button{kCopy, "&Kopieren"}, Button{kNew, "&Neu..."},
                   Button{kChange, "Än&dern..."}, Button{kBudget, "&Sollwerte..."},
                   Button{kAnalysis, "&Analyse..."}}) {
    auto* button = Register(b.id, new QPushButton(QString::fromUtf8(b.text), this));
    // Only Liste becomes the default button, so Enter fills the list rather than pressing another
    // button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  outer_->addLayout(buttons);
  auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
  button(kFill)->setDefault(true);
  connect(button(kFill), &QPushButton::clicked, this, [this] { FillList(); });
  connect(button(kCopy), &QPushButton::clicked, this, [this] { CopyAccount(); });
  connect(button(kNew), &QPushButton::clicked, this, [this] { NewAccount(); });
  connect(button(kChange), &QPushButton::clicked, this, [this] { ChangeAccount(); });
  connect(button(kBudget), &QPushButton::clicked, this, [this] { EditBudget(); });
  connect(button(kAnalysis), &QPushButton::clicked, this, [this] { Analyse(); });
  button(kAnalysis)->setStatusTip("Analyse des ausgewählten Kontos (nur nach Eingabe des Auswertungspassworts)");
  // activated comes only from the user's choice, so setting the index in SetSortOrder does not
  // call it again.
  connect(order, &QComboBox::activated, this, [this](int index) { SetSortOrder(index); });
  // textEdited, not textChanged, so the text set by SelectionChanged does not start a search.
  connect(selection, &QLineEdit::textEdited, this, [this] { FollowTyping(); });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { SelectionChanged(); });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ActivateRow(i.row()); });
  RestoreGeometry();
}

namespace {

// Where an account window may stand: inside the screen and below the main
// window's menu bar and toolbar, which it would hide.
QRect WorkArea(QWidget* parent, const QPoint& at) {
  QRect area = AvailableScreenArea(parent, at);
  auto* frame = parent ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
  if (frame && frame->isVisible() && frame->centralWidget()) {
    int top = frame->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    // The top moves down only when the central widget's top lies inside the screen area.
    if (top > area.top() && top < area.bottom()) area.setTop(top);
  }
  return area;
}

}  // namespace

void AccountWindow::RestoreGeometry() {
  QString size = Q(ReadSetting(SizeKey(kind_)));
  QStringList parts = size.split(',');
  resize(sizeHint());
  // The stored size is "width,height"; any other form or a non-positive part keeps the size hint.
  if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
    resize(parts[0].toInt(), parts[1].toInt());
  QPoint at;
  // A position counts as stored only when both coordinates are.
  bool stored = !ReadSetting(PositionKey(kind_, 'X')).empty() && !ReadSetting(PositionKey(kind_, 'Y')).empty();
  if (stored) {
    at = QPoint(ReadNumberSetting(PositionKey(kind_, 'X'), 0), ReadNumberSetting(PositionKey(kind_, 'Y'), 0));
  } else {
    // Centred on the main window, one step further for each kind.
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    QRect over = frame && frame->isVisible() ? frame->frameGeometry() : WorkArea(frame, QPoint());
    // The step grows with the kind's value: a WindowKind of value 2 opens 48 pixels right of and
    // below the centred place.
    int step = kCascade * static_cast<int>(WindowKindOf(kind_.file));
    at = CentredOn(over, this->size()) + QPoint(step, step);
  }
  // The rectangle is kept inside the work area, which may also shrink it.
  QRect placed = KeepInside(QRect(at, this->size()), WorkArea(parentWidget(), at));
  resize(placed.size());
  move(placed.topLeft());
  // Set last, so the resize and move above are not written back as the user's choice.
  geometryRestored_ = true;
}

void AccountWindow::moveEvent(QMoveEvent* event) {
  TalviDialog::moveEvent(event);
  // Nothing is stored before the geometry was restored or while hidden, so creating or hiding the
  // window does not overwrite the saved place.
  if (!geometryRestored_ || !isVisible()) return;
  WriteNumberSetting(PositionKey(kind_, 'X'), pos().x());
  WriteNumberSetting(PositionKey(kind_, 'Y'), pos().y());
}

void AccountWindow::resizeEvent(QResizeEvent* event) {
  TalviDialog::resizeEvent(event);
  if (!geometryRestored_ || !isVisible()) return;
  WriteSetting(SizeKey(kind_), std::to_string(width()) + "," + std::to_string(height()));
}

void AccountWindow::changeEvent(QEvent* event) {
  TalviDialog::changeEvent(event);
  // Becoming active rechecks the buttons, since the archive, the evaluation password and the copy
  // target may have changed meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateButtons();
}

bool AccountWindow::Confirm() {
  // Confirm only refills the list and reports false.
  FillList();
  return false;
}

AccountOrder AccountWindow::Order() const {
  int index = Combo(kSortOrder)->currentIndex();
  // No current item counts as the first order.
  return static_cast<AccountOrder>(index < 0 ? 0 : index);
}

int AccountWindow::AccountKindCode() const { return kind_.accountKind; }

void AccountWindow::SetSortOrder(int order) {
  // An order the kind lacks falls back to the number order, e.g. index 3 in a window with three
  // orders.
  if (order < 0 || order >= kind_.orders) order = 0;
  QComboBox* combo = Combo(kSortOrder);
  {
    // Blocked so that setting the index raises no signals.
    QSignalBlocker block(combo);
    combo->setCurrentIndex(order);
  }
  WriteNumberSetting(SortOrderKey(kind_), order);
  QLineEdit* selection = Edit(kSelection);
  selection->clear();
  // Each order has its own length limit and the old text belongs to the old order, so the field is
  // cleared.
  selection->setMaxLength(kSelectionLimits[order]);
}

void AccountWindow::FillList() {
  std::string text = Edit(kSelection)->text().toStdString();
  // The text is saved per Mandant before the list is read.
  WriteSetting(SelectionKey(kind_, CurrentMandant().number), text);
  // Only the first page is read here, under the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_->Fill(Order(), text);
  QApplication::restoreOverrideCursor();
  table_->scrollToTop();
}

void AccountWindow::FollowTyping() {
  std::string typed = Edit(kSelection)->text().toStdString();
  std::string number;
  bool found = false;
  int row = -1;
  // RowOf may read further pages until the account is loaded or the list ends.
  if (FindAccountForSelection(kind_.file, Order(), typed, number, found) && found)
    row = model_->RowOf(number, true);
  // Guards SelectionChanged, which would otherwise write the row's field over what is being typed.
  followingTyping_ = true;
  if (row >= 0) {
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
  } else {
    table_->clearSelection();
    table_->setCurrentIndex({});
    table_->scrollToTop();
  }
  followingTyping_ = false;
}

void AccountWindow::SelectionChanged() {
  if (followingTyping_) return;
  int row = table_->currentIndex().row();
  // A current index without a selected row, as after clearSelection, writes nothing.
  if (row < 0 || !table_->selectionModel()->isRowSelected(row, {})) return;
  Edit(kSelection)->setText(Q(model_->OrderField(row)));
}

std::string AccountWindow::SelectedNumber() const {
  QModelIndex current = table_->currentIndex();
  if (!current.isValid() || !table_->selectionModel()->isRowSelected(current.row(), {})) return {};
  // The number as stored, with its leading blanks.
  return model_->Entry(current.row()).number;
}

bool AccountWindow::SelectNumber(const std::string& number) {
  int row = model_->RowOf(number, true);
  if (row < 0) {
    table_->clearSelection();
    return false;
  }
  table_->selectRow(row);
  table_->scrollTo(model_->index(row, 0));
  return true;
}

void AccountWindow::UpdateButtons() {
  bool archive = Rules().archiveOpen();
  // With an archive open, the windows can only show and copy.
  for (int id : {kNew, kChange, kBudget}) Control(id)->setEnabled(!archive);
  Control(kAnalysis)->setEnabled(kind_.accountKind != kNoAccount && Rules().evaluationsUnlocked());
  Control(kCopy)->setEnabled(CopyTarget() != nullptr);
}

bool AccountWindow::CopyAccount() {
  std::string number = SelectedNumber();
  if (number.empty()) return false;
  return CopyToTarget(Q(number));
}

void AccountWindow::ActivateRow(int row) {
  if (row < 0) return;
  table_->selectRow(row);
  UpdateButtons();
  // A double click copies when there is a copy target, otherwise opens the change dialog when that
  // is allowed.
  if (Control(kCopy)->isEnabled())
    CopyAccount();
  else if (Control(kChange)->isEnabled())
    ChangeAccount();
}

bool AccountWindow::NewAccount() {
  // The enabled state also guards the keyboard and double-click paths, not only the button.
  if (!Control(kNew)->isEnabled()) return false;
  std::string number;
  if (!RunNewAccount(this, WindowKindOf(kind_.file), Order(), Edit(kSelection)->text().toStdString(),
                     number))
    return false;
  // Reloaded at once so the new account can be selected, reading on until its row is loaded.
  model_->Reload();
  SelectNumber(number);
  return true;
}

bool AccountWindow::ChangeAccount() {
  if (!Control(kChange)->isEnabled()) return false;
  std::string number = SelectedNumber();
  if (number.empty()) {
    ShowMessage(msg::kChooseFromList, kList);
    return false;
  }
  if (!RunChangeAccount(this, WindowKindOf(kind_.file), number)) return false;
  // Only the changed row is reread here.
  model_->Refresh({Trimmed(number)});
  return true;
}

bool AccountWindow::EditBudget() {
  if (!Control(kBudget)->isEnabled()) return false;
  std::string number = SelectedNumber();
  if (number.empty()) {
    ShowMessage(msg::kChooseFromList, kList);
    return false;
  }
  return RunBudget(this, WindowKindOf(kind_.file), number);
}

bool AccountWindow::Analyse() {
  if (!Control(kAnalysis)->isEnabled()) return false;
  std::string number = SelectedNumber();
  if (number.empty()) {
    ShowMessage(msg::kChooseFromList, kList);
    return false;
  }
  // The button is enabled only for kinds with an account kind, so cost centres never reach the
  // analysis.
  return OpenAccountAnalysis(this, static_cast<AccountKind>(AccountKindCode()), number);
}

// ---- All windows --------------------------------------------------------------

AccountWindow* OpenAccountWindow(WindowKind kind) { return WindowSlot(kind).data(); }

AccountWindow* ShowAccountWindow(QWidget* parent, WindowKind kind) {
  AccountWindow* window = OpenAccountWindow(kind);
  if (!window) {
    window = new AccountWindow(parent, kind);
    // Deleted when closed; its slot then reads null and the next call creates a new window.
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  // Showing one window brings back all the windows ToggleAccountWindows had hidden.
  if (!WindowsVisible()) {
    WindowsVisible() = true;
    for (WindowKind k : kAllKinds)
      if (AccountWindow* w = OpenAccountWindow(k)) w->show();
  }
  window->show();
  window->raise();
  window->activateWindow();
  window->UpdateButtons();
  return window;
}

bool ToggleAccountWindows() {
  WindowsVisible() = !WindowsVisible();
  for (WindowKind kind : kAllKinds) {
    AccountWindow* window = OpenAccountWindow(kind);
    if (!window) continue;
    // Hidden windows stay open and keep their lists.
    window->setVisible(WindowsVisible());
    if (WindowsVisible()) window->raise();
  }
  return WindowsVisible();
}

bool AccountWindowsVisible() { return WindowsVisible(); }

void CloseAccountWindows() {
  for (WindowKind kind : kAllKinds)
    if (AccountWindow* window = OpenAccountWindow(kind)) delete window;
  WindowsVisible() = true;
}

}  // namespace talvera
