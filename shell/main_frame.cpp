/*
 * Builds the main window from the command table and sends every command through one path.
 * BuildMenus makes one QAction per command, kept by id in actions_, and SetHandler puts the work
 * for an id into handlers_. A command is enabled only when the table knows it, it has a handler,
 * and its rule allows it in the current shell state. Refresh re-applies that test to every action
 * and resets the title after each command, each handler registration, each opened top menu and
 * each window-state change. KeyboardFilter takes keys for all windows; closeEvent runs
 * ConfirmExit's questions before it closes everything.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <span>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "reports/journal_band.h"
#include "widgets/dialog_kit.h"
#include "reports/print_report.h"
#include "widgets/icon_theme.h"
#include "reports/report_window.h"
#include "shell/command_table.h"
#include "shell/lock_keys.h"
#include "shell/shell_state.h"
#include "shell/notifier.h"

namespace talvera {
namespace {

// The id ConfirmExit runs for the backup when the user agrees to one.
constexpr int kCommandBackup = 3030;

// Empty text when the message table has none for the id, so that action gets an empty status tip.
QString Prompt(int id) {
  std::optional<std::string> text = MessageText(id);
  return text ? QString::fromStdString(*text) : QString();
}

// The band above the report window that carries the journal's column heads.
class JournalBand : public QWidget {
 public:
  JournalBand(QWidget* parent, ReportWindow* report) : QWidget(parent), report_(report) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The report gives its column geometry relative to this band, so each head stands over its
    // column.
    PaintJournalBand(painter, rect(), report_->ColumnGeometry(this), report_->Shown());
  }

 private:
  ReportWindow* report_;
};

// Toolbar pictures chosen for what the command does, from the icon theme;
// the tile with its abbreviation stands in where the theme has none.
struct CommandIcon {
  int id;
  std::initializer_list<const char*> names;
  const char* abbreviation;
  QColor colour;
};

// An id outside the table gets an empty icon. The icon is set on the shared menu action, so the
// menu entry shows the same picture.
QIcon IconOf(int id) {
  const QColor data(0x44, 0x6e, 0x9b), posting(0x3a, 0x87, 0x4f), report(0x8a, 0x5a, 0x9e),
      open(0xb0, 0x6a, 0x2c), help(0x60, 0x60, 0x60);
  static const CommandIcon kIcons[] = {
      {3031, {"document-revert", "document-open"}, "Hol", data},
      {3030, {"document-save"}, "Sich", data},
      {3071, {"edit-copy"}, "Kop", data},
      {3048, {"document-print", "printer"}, "Dru", data},
      {3013, {"journal-new", "document-edit"}, "Buc", posting},
      {3051, {"view-financial-list", "view-list-details"}, "Stp", posting},
      {2098, {"edit-undo"}, "Sto", posting},
      {3015, {"view-pim-journal", "x-office-document"}, "Jou", report},
      {3009, {"view-financial-account", "x-office-spreadsheet"}, "Kto", report},
      {3012, {"office-report", "x-office-document"}, "USt", report},
      {3044, {"office-chart-bar"}, "Bil", report},
      {3000, {"office-chart-line"}, "GuV", report},
      {3074, {"view-financial-category-income"}, "OPD", open},
      {3075, {"view-financial-category-expense"}, "OPK", open},
      {57666, {"help-contents", "help-browser"}, "?", help},
  };
  for (const CommandIcon& c : kIcons)
    if (c.id == id) return ThemeIcon(c.names, c.abbreviation, c.colour);
  return {};
}

}  // namespace

MainFrame::MainFrame() {
  setObjectName("CMainFrame");
  auto* central = new QWidget(this);
  report_ = new ReportWindow(central);
  report_->setObjectName(ControlNameOfReport());
  band_ = new JournalBand(central, report_);
  // The column heads move with the columns.
  connect(report_->horizontalScrollBar(), &QScrollBar::valueChanged, band_, qOverload<>(&QWidget::update));
  setCentralWidget(central);
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  // No smaller than 55 average characters by 14 lines of the screen font.
  QFontMetrics metrics(font());
  // With an average character width of 7 and a line spacing of 16 this gives 385 by 224 pixels.
  setMinimumSize(55 * metrics.averageCharWidth(), 14 * metrics.lineSpacing());
  // A newly shown report stores its kind in the shell state before the band's height is recomputed
  // and the commands are re-enabled for it.
  connect(report_, &ReportWindow::reportShown, this, [this](int kind) {
    CurrentShell().reportKind = kind;
    PlaceReportWindow();
    Refresh();
  });
  connect(report_, &ReportWindow::contextMenuRequested, this, [this](const QPoint& pos) {
    // No context menu while no Mandant is open.
    if (CurrentShell().currentMandant == 0) return;
    // "Drucken" belongs to the window: it prints the report shown there.
    PopUpReportMenu(
        this, pos, CurrentShell().accountWindowsVisible,
        [this](int id) { id == reportmenu::kPrint ? void(report_->PrintShown()) : RunCommand(id); },
        [this](int id) { return id == reportmenu::kPrint ? report_->ShownLines() > 0 : CommandEnabled(id); });
  });
  // Copy reports -1 when the report window could not copy.
  SetHandler(3071, [this] { return report_->CopyToClipboard() ? 0 : -1; });
  SetHandler(3081, [this] {
    report_->ClearReport();
    return 0;
  });
  SetHandler(3032, [this] {
    close();
    return 0;
  });
  // Run last so that the first enabling already counts the three handlers set above.
  Refresh();
}

MainFrame::~MainFrame() = default;

QString MainFrame::ControlNameOfReport() { return QStringLiteral("id1"); }

void MainFrame::BuildMenus() {
  auto tops = TopMenus();
  // topMenus_ has ten slots; further top-menu names in the table get no menu, and their commands
  // no action.
  for (std::size_t i = 0; i < tops.size() && i < 10; ++i) {
    topMenus_[i] = menuBar()->addMenu(QString::fromUtf8(tops[i]));
    connect(topMenus_[i], &QMenu::aboutToShow, this, &MainFrame::Refresh);
  }
  std::map<std::string, QMenu*> submenus;
  for (const CommandInfo& c : Commands()) {
    QMenu* top = nullptr;
    for (std::size_t i = 0; i < tops.size(); ++i)
      if (QString::fromUtf8(tops[i]).remove('&') == QString::fromUtf8(c.menu)) top = topMenus_[i];
    if (!top) continue;
    const std::span<const int> starts = MenuGroupStarts();
    bool groupStart = std::find(starts.begin(), starts.end(), c.id) != starts.end();
    QMenu* menu = top;
    // A submenu is created with its first command. A group start on that command puts the
    // separator before the submenu in the top menu, not inside the submenu.
    if (c.submenu[0]) {
      std::string key = std::string(c.menu) + "/" + c.submenu;
      if (!submenus.count(key)) {
        if (groupStart && !top->isEmpty()) top->addSeparator();
        groupStart = false;
        submenus[key] = top->addMenu(QString::fromUtf8(c.submenu));
        submenus_.push_back(submenus[key]);
      }
      menu = submenus[key];
    }
    // An empty menu gets no separator at its top.
    if (groupStart && !menu->isEmpty()) menu->addSeparator();
    auto* action = menu->addAction(QString::fromUtf8(c.text));
    if (c.shortcut[0]) action->setShortcut(QKeySequence(QString::fromUtf8(c.shortcut)));
    const std::span<const int> everywhere = ApplicationWideCommands();
    // Listed commands keep their shortcut in every window of the program, not only in the frame.
    if (std::find(everywhere.begin(), everywhere.end(), c.id) != everywhere.end())
      action->setShortcutContext(Qt::ApplicationShortcut);
    action->setStatusTip(Prompt(c.id));
    action->setData(c.id);
    // The F4 command's entry is a check box whose state Refresh keeps equal to
    // accountWindowsVisible.
    if (c.id == 3099) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    connect(action, &QAction::triggered, this, [this, id = c.id] { RunCommand(id); });
    actions_[c.id] = action;
  }
}

void MainFrame::BuildToolbar() {
  QToolBar* bar = addToolBar("Symbolleiste");
  bar->setObjectName("toolbar");
  bar->setMovable(false);
  bar->setIconSize(QSize(24, 24));
  // An id of 0 in the toolbar list stands for a separator; an id without an action is skipped.
  for (int id : ToolbarCommands()) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = ActionOf(id);
    if (!action) continue;
    action->setIcon(IconOf(id));
    bar->addAction(action);
  }
}

void MainFrame::BuildStatusBar() {
  for (const char* pane : {"CAP", "NUM", "SCRL"}) {
    auto* label = new QLabel(pane, this);
    label->setObjectName(pane);
    label->setEnabled(false);
    statusBar()->addPermanentWidget(label);
    lockPanes_.push_back(label);
  }
  statusBar()->showMessage("Bereit");
  // The lock keys can change in any window, also in other programs: look often.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] {
    // A failed read leaves the panes as they were.
    if (std::optional<LockKeys> keys = ReadLockKeys()) ShowLockKeys(*keys);
  });
  timer->start(250);
}

void MainFrame::ShowLockKeys(const LockKeys& keys) {
  const bool on[] = {keys.caps, keys.num, keys.scroll};
  // The panes are in the order CAP, NUM, SCRL, as BuildStatusBar adds them.
  for (std::size_t i = 0; i < lockPanes_.size() && i < 3; ++i) lockPanes_[i]->setEnabled(on[i]);
}

void MainFrame::SetHandler(int commandId, Handler handler) {
  // A later handler for the same id replaces the earlier one.
  handlers_[commandId] = std::move(handler);
  Refresh();
}

QAction* MainFrame::ActionOf(int commandId) const {
  auto it = actions_.find(commandId);
  return it == actions_.end() ? nullptr : it->second;
}

bool MainFrame::CommandEnabled(int commandId) const {
  const CommandInfo* c = FindCommand(commandId);
  // All three must hold: the id is in the command table, a handler is registered, and the table's
  // rule allows it in the current context.
  return c && handlers_.count(commandId) && CommandAllowed(*c, ContextOf(CurrentShell()));
}

void MainFrame::RunCommand(int commandId) {
  // Commands of a later part of the program stay in the menu, disabled.
  if (!CommandEnabled(commandId)) return;
  // c cannot be null here, because CommandEnabled found the command.
  const CommandInfo* c = FindCommand(commandId);
  ShellState& s = CurrentShell();
  long context;
  // The help context is set before the handler runs, so F1 inside the command's dialog asks for
  // the command's topic.
  if (HelpContextOf(commandId, context)) s.helpContext = context;
  // Set before the work, so it also holds when the command is cancelled; ConfirmExit reads it.
  if (c->changesData) s.dataChanged = true;
  // Everything one command prints to the PDF file goes into one document.
  PrintRun printRun;
  // printRun lives until the handler returns, so all its printing falls inside it.
  handlers_[commandId]();
  Refresh();
}

void MainFrame::Refresh() {
  for (auto& [id, action] : actions_) action->setEnabled(CommandEnabled(id));
  // A submenu none of whose entries can run is greyed as a whole.
  for (QMenu* submenu : submenus_) {
    bool any = false;
    // Separators do not count as runnable entries.
    for (QAction* entry : submenu->actions()) any = any || (!entry->isSeparator() && entry->isEnabled());
    submenu->setEnabled(any);
  }
  if (QAction* visible = ActionOf(3099)) visible->setChecked(CurrentShell().accountWindowsVisible);
  // When minimized, the title is only the product name.
  setWindowTitle(isMinimized() ? QString(kProductName)
                               : QString::fromStdString(WindowTitle(CurrentShell())));
}

void MainFrame::EnablePostingMenus(bool enable) {
  // Indices follow TopMenus' order, and 1 and 3 stay enabled. postingDialogOpen makes ConfirmExit
  // refuse the exit while the dialog is open.
  for (int i : {0, 2, 4, 5, 6, 7, 8})
    if (topMenus_[i]) topMenus_[i]->setEnabled(enable);
  CurrentShell().postingDialogOpen = !enable;
  Refresh();
}

void MainFrame::EnableOpenItemMenu(bool enable) {
  // Only the top menu at index 8 is switched.
  if (topMenus_[8]) topMenus_[8]->setEnabled(enable);
}

void MainFrame::PlaceReportWindow() {
  QWidget* central = centralWidget();
  // With an 800×500 central widget and a visible band of 30, the band covers 0..30. The report is
  // placed at (-1, 29) with size 802×472, so its frame lies just outside the central widget and
  // overlaps the band by one pixel.
  int band = JournalBandVisible(report_->Shown()) ? JournalBandHeight(report_->LineHeight()) : 0;
  band_->setGeometry(0, 0, central->width(), band);
  band_->setVisible(band > 0);
  report_->setGeometry(-1, band - 1, central->width() + 2, central->height() - band + 2);
}

void MainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  PlaceReportWindow();
}

// Keys the frame gets go to the report window: scrolling, and Esc clears it.
// A key the report window leaves alone travels back up to the frame; it must
// not be handed down again, or the two pass it to and fro until the stack
// runs out. So the report window sees a key once: not when it had the focus
// (it has seen the key already), and never from inside this hand-over.
void MainFrame::keyPressEvent(QKeyEvent* event) {
  QWidget* focus = focusWidget();
  bool reportHadIt = focus && (focus == report_ || report_->isAncestorOf(focus));
  if (forwardingKey_ || reportHadIt) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  forwardingKey_ = true;
  // The event is ignored first. If the report leaves it ignored, Qt sends it back up to the frame,
  // where forwardingKey_ sends it on to QMainWindow.
  event->ignore();
  QApplication::sendEvent(report_, event);
  forwardingKey_ = false;
}

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) Refresh();
}

bool MainFrame::ConfirmExit() {
  ShellState& s = CurrentShell();
  if (s.postingDialogOpen) {
    ShowMessage(msg::kClosePostingDialogFirst);
    return false;
  }
  // Asked only when a database is open, the setting sFrage is on and some command has changed
  // data.
  if (s.databaseOpen && CurrentSettings().sFrage && s.dataChanged) {
    bool yes = ShowMessage(msg::kAskBackup);
    // Cancel stops the exit; No ends the program without a backup.
    if (!yes && LastMessageResult() == kIdCancel) return false;
    // Yes runs the registered backup handler, and its result is not checked.
    if (yes && handlers_.count(kCommandBackup)) {
      handlers_[kCommandBackup]();
    } else if (yes && !ShowMessage(msg::kAskQuitWithoutBackup)) {
      return false;  // no backup to run yet: the user stays rather than end unsaved
    }
  }
  return true;
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (!ConfirmExit()) {
    event->ignore();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Every other visible top-level window is closed before the data is closed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  CloseAll();
  CurrentShell().databaseOpen = false;
  StopNotifier();
  QApplication::restoreOverrideCursor();
  event->accept();
}

KeyboardFilter::KeyboardFilter(MainFrame* frame, std::function<void(long)> help)
    : QObject(frame), frame_(frame), help_(std::move(help)) {}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Plain means neither Ctrl nor Alt is held; Shift does not count.
  bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // Keypad + acts as Tab only outside the frame's window; in the frame it goes on as a normal key.
  if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() != frame_) {
    SendTab(watched);
    return true;
  }
  if (key->key() == Qt::Key_F1 && plain) {
    // F1 is consumed even when no help callback was given.
    if (help_) help_(CurrentShell().helpContext);
    return true;
  }
  // Without an open Mandant, F4 and F9 pass on unhandled.
  if (CurrentShell().currentMandant == 0) return QObject::eventFilter(watched, event);
  if (key->key() == Qt::Key_F4 && plain) {
    // Goes through RunCommand, so the command's rule still applies as it does from the menu.
    frame_->RunCommand(3099);
    return true;
  }
  if (key->key() == Qt::Key_F9 && plain) {
    frame_->activateWindow();
    frame_->raise();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace talvera
