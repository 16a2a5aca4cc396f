#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "core/message_recorder.h"
#include "core/settings.h"
#include "widgets/dialog_kit.h"
#include "support/temp_dir.h"

using namespace talvera;

namespace {

TEST(DialogKit, FillListStopsWhenFull) {
  MessageRecorder messages;
  QListWidget list;
  std::vector<std::string> lines(kListCapacity + 5, "   1400\tKasse");
  EXPECT_FALSE(FillList(&list, lines, true));
  EXPECT_EQ(list.count(), kListCapacity);
  EXPECT_EQ(messages.Numbers(), std::vector<int>{20});

  messages.Clear();
  EXPECT_TRUE(FillList(&list, {"a", "b"}, true));
  EXPECT_EQ(list.count(), 2);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(DialogKit, ListToField) {
  QListWidget list;
  list.addItems({"   1400\tKasse", "   1200\tBank"});
  QLineEdit edit("alt");
  ListToField(&list, &edit, true);
  EXPECT_EQ(edit.text(), "");  // nothing selected
  list.setCurrentRow(1);
  ListToField(&list, &edit, true);
  EXPECT_EQ(edit.text(), "1200\tBank");
  ListToField(&list, &edit, false);
  EXPECT_EQ(edit.text(), "   1200\tBank");
}

// A dialog of the kit whose list stretches, like the posting dialogs.
class ListDialog : public TalviDialog {
 public:
  explicit ListDialog(QWidget* parent = nullptr) : TalviDialog(parent, "TEST", "Test") {
    AddEdit(101, "&Name :", 20);
    AddList(102, "&Liste :");
    AddButtons();
  }
  bool Confirm() override { return true; }
};

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The posting dialog grew at every opening: the stored height was compared
// with the size of the dialog before it was laid out and the difference
// added to the list's minimum, so the dialog's minimum grew with it.
TEST(DialogKit, RememberedDialogKeepsItsSizeOpeningAfterOpening) {
  talvera::testing::TempSettingsDir settings;
  struct Case {
    const char* name;
    int storedHeight;  // 0: none stored
  };
  const Case cases[] = {{"nothing stored", 0}, {"taller than laid out", 520}, {"larger than the screen", 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetting("WndHgt1", c.storedHeight ? std::to_string(c.storedHeight) : "");
    std::vector<QSize> sizes;
    int listHeight = 0;
    for (int opening = 0; opening < 5; ++opening) {
      ListDialog dialog;
      RestoreDialogGeometry(&dialog, 1);
      dialog.show();
      QApplication::processEvents();
      sizes.push_back(dialog.size());
      if (opening == 0) listHeight = dialog.List(102)->height();
      EXPECT_TRUE(Screen().contains(dialog.frameGeometry())) << opening;
      SaveDialogGeometry(&dialog, 1);
    }
    for (const QSize& size : sizes) EXPECT_EQ(size, sizes[0]);
    EXPECT_EQ(ReadNumberSetting("WndHgt1", -1), sizes[0].height());
    if (c.storedHeight == 520) {
      EXPECT_EQ(sizes[0].height(), 520);
      EXPECT_GT(listHeight, ListDialog().List(102)->minimumHeight()) << "the list takes the height";
    }
  }
}

TEST(DialogKit, RememberedPositionIsKeptInsideTheScreen) {
  talvera::testing::TempSettingsDir settings;
  ListDialog first;
  RestoreDialogGeometry(&first, 2);
  first.show();
  first.move(Screen().topLeft() + QPoint(40, 50));
  SaveDialogGeometry(&first, 2);
  first.hide();
  ListDialog again;
  RestoreDialogGeometry(&again, 2);
  again.show();
  EXPECT_EQ(again.pos(), Screen().topLeft() + QPoint(40, 50));

  WriteNumberSetting("WndPos2X", -3000);
  WriteNumberSetting("WndPos2Y", 9000);
  ListDialog away;
  RestoreDialogGeometry(&away, 2);
  away.show();
  EXPECT_TRUE(Screen().contains(away.frameGeometry()));
}

// Dialogs opened at 0,0 over the main window's title bar; the kit now
// centres each on the main window, and keeps every one inside the screen.
TEST(DialogKit, DialogsOpenCentredOnTheMainWindowInsideTheScreen) {
  QWidget main;
  main.setGeometry(QRect(Screen().topLeft() + QPoint(100, 60), QSize(500, 400)));
  main.show();
  ListDialog onMain(&main);
  onMain.show();
  EXPECT_LE((onMain.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);

  // Without a main window to take it from, the frame is not known before
  // the first show: the dialog is centred within it.
  ListDialog withoutParent;
  withoutParent.show();
  QSize frame = withoutParent.frameGeometry().size() - withoutParent.size();
  EXPECT_LE((withoutParent.frameGeometry().center() - Screen().center()).manhattanLength(),
            2 + frame.width() / 2 + frame.height() / 2);

  ListDialog placed(&main);
  placed.move(Screen().right() - 10, Screen().bottom() - 10);  // a position of its own, off the screen
  placed.show();
  EXPECT_TRUE(Screen().contains(placed.frameGeometry()));
}

TEST(DialogKit, KeepInsideMovesAndShrinksIntoTheArea) {
  const QRect area(0, 0, 800, 600);
  struct Case {
    const char* name;
    QRect window, expected;
  };
  const Case cases[] = {
      {"inside stays", {10, 20, 300, 200}, {10, 20, 300, 200}},
      {"above and left", {-50, -30, 300, 200}, {0, 0, 300, 200}},
      {"below and right", {700, 550, 300, 200}, {500, 400, 300, 200}},
      {"taller than the area", {100, 100, 300, 1574}, {100, 0, 300, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepInside(c.window, area), c.expected) << c.name;
  EXPECT_EQ(CentredOn(QRect(100, 60, 500, 400), QSize(300, 200)), QPoint(200, 160));
}

TEST(DialogKit, KeypadPlusActsAsTab) {
  QDialog dialog;
  auto* first = new QLineEdit(&dialog);
  auto* second = new QLineEdit(&dialog);
  second->move(0, 40);
  InstallKeypadPlus(&dialog, false);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  first->setFocus();
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "+");
  QApplication::sendEvent(first, &plus);
  EXPECT_EQ(dialog.focusWidget(), second);
  EXPECT_EQ(first->text(), "");
}

}  // namespace

namespace {

// Labels and headings without a buddy showed their "&" as it stands
// ("&Versteuerungsart", "Ust. 1&5% :").
class MnemonicDialog : public TalviDialog {
 public:
  MnemonicDialog() : TalviDialog(nullptr, "TEST", "Test") {
    BeginGroup("&Versteuerungsart");
    AddRadio(101, "Sollverst.");
    AddRadio(102, "Istverst.");
    EndGroup();
    auto* line = new QHBoxLayout;
    line->addWidget(Register(103, new QLineEdit(this)));
    line->addWidget(Register(104, new QLineEdit(this)));
    AddRow("Ust. 1&5% :", line);
    AddHeading("&Kontenrahmen");
    AddEdit(105, "Rabatt && Skonto :", 5);
    AddButtons();
  }
  bool Confirm() override { return true; }
};

TEST(DialogKit, MnemonicsNameTheirControlOrAreNotShown) {
  MnemonicDialog d;
  d.show();
  for (QLabel* label : d.findChildren<QLabel*>()) {
    QString text = label->text();
    bool mnemonic = text.replace("&&", "").contains('&');
    EXPECT_TRUE(!mnemonic || label->buddy()) << label->text().toStdString();
  }
  auto labelOf = [&](const QString& text) -> QLabel* {
    for (QLabel* label : d.findChildren<QLabel*>())
      if (label->text() == text) return label;
    return nullptr;
  };
  ASSERT_NE(labelOf("Ust. 1&5% :"), nullptr);
  EXPECT_EQ(labelOf("Ust. 1&5% :")->buddy(), d.Control(103));
  EXPECT_NE(labelOf("Kontenrahmen"), nullptr);  // a heading names no control
  ASSERT_NE(labelOf("Rabatt && Skonto :"), nullptr);
  EXPECT_TRUE(d.findChild<QGroupBox*>()->title() == "&Versteuerungsart");
}

TEST(DialogKit, TitleTableAndFieldWidths) {
  MnemonicDialog d;
  EXPECT_EQ(DialogTitle("MANDANLEGEN"), "Mandant anlegen");
  EXPECT_EQ(d.windowTitle(), "Test");  // not in the table: the dialog's own
  // A five-character field is as wide as five characters, not the dialog.
  EXPECT_LT(d.Edit(105)->maximumWidth(), 200);
}

}  // namespace
