// The look every dialog shares, checked on every window of the gallery:
// one OK button, one label style, lists as wide as their lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/message.h"
#include "core/record_store.h"
#include "recman/recman.h"
#include "tools/gallery/gallery.h"

using namespace talvera;

namespace {

// A desktop style that shows icons on dialog buttons, as the usual Linux
// desktops do; the offscreen platform shows none, which would hide a
// button without its icon.
class IconButtonStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

class Yes : public MessagePresenter {
 public:
  int Present(const MessageRequest& request) override {
    bool question = request.style == BoxStyle::kQuestionYesNo || request.style == BoxStyle::kQuestionYesNoCancel;
    return question ? kIdYes : kIdOk;
  }
  void FocusControl(int) override {}
};

QString Plain(const QString& text) {
  QString out = text;
  return out.remove('&');
}

// What the tests look at in one window, taken while it is shown.
struct WindowFacts {
  struct Button {
    QString text;  // without mnemonics
    bool icon;
    bool inButtonBox;
  };
  std::string resource;
  std::vector<Button> buttons;
  std::vector<QString> labels;      // every label, without mnemonics
  std::vector<QString> fieldLabels;  // labels of form rows and of edit fields, as set
  std::vector<std::pair<QString, int>> lists;  // object name, horizontal scroll range
};

WindowFacts FactsOf(const char* resource, QWidget& window) {
  WindowFacts facts;
  facts.resource = resource;
  for (QPushButton* b : window.findChildren<QPushButton*>())
    facts.buttons.push_back({Plain(b->text()), !b->icon().isNull(), qobject_cast<QDialogButtonBox*>(b->parentWidget()) != nullptr});
  for (QLabel* label : window.findChildren<QLabel*>()) {
    facts.labels.push_back(Plain(label->text()));
    QWidget* buddy = label->buddy();
    if (qobject_cast<QLineEdit*>(buddy) || qobject_cast<QComboBox*>(buddy)) facts.fieldLabels.push_back(label->text());
  }
  for (QFormLayout* form : window.findChildren<QFormLayout*>())
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
      auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      if (label && !label->text().isEmpty()) facts.fieldLabels.push_back(label->text());
    }
  for (QListWidget* list : window.findChildren<QListWidget*>())
    if (list->count() > 0) facts.lists.emplace_back(list->objectName(), list->horizontalScrollBar()->maximum());
  return facts;
}

// Every gallery window is built and shown once, on the gallery's sample
// Mandant, for all tests.
class DialogLook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QApplication::setStyle(new IconButtonStyle);
    InstallMessagePresenter(&presenter_);
    QTemporaryDir root, settings;
    if (!gallery::PrepareSampleData(TALVERA_CHARTS, root.path(), settings.path())) return;
    for (const gallery::Entry& entry : gallery::Entries()) {
      std::unique_ptr<QWidget> window(entry.build(nullptr));
      if (!window) continue;
      window->show();
      QApplication::processEvents();
      windows_.push_back(FactsOf(entry.resource, *window));
      window->close();
    }
    CloseAll();
    recman::Shutdown();
  }

  void SetUp() override { ASSERT_EQ(windows_.size(), gallery::Entries().size()) << "a gallery window was not built"; }

  static inline Yes presenter_;
  static inline std::vector<WindowFacts> windows_;
};

// BUCLAU, SPLIT_N1, DEBINEU and SAKTONEU had their own "&Ok" button without
// the icon the standard OK button shows elsewhere; SAKTONEU's "Ok -> Bank"
// had an ASCII arrow.
TEST_F(DialogLook, EveryOkAndCancelButtonIsTheStandardOne) {
  for (const WindowFacts& w : windows_) {
    for (const WindowFacts::Button& b : w.buttons) {
      std::string where = w.resource + ": " + b.text.toStdString();
      EXPECT_FALSE(b.text.contains("->")) << where << " (an arrow is \"→\")";
      bool ok = b.text.compare("OK", Qt::CaseInsensitive) == 0;
      bool cancel = b.text == "Abbrechen" && b.inButtonBox;
      if (!ok && !cancel) continue;
      EXPECT_EQ(b.text.toStdString(), ok ? "OK" : "Abbrechen") << where;
      EXPECT_TRUE(b.icon) << where << " without the standard icon";
    }
  }
}

// Labels read "Name:"; many had a blank before the colon ("Konto-&Nr. :"),
// and some field labels had no colon at all ("&Klasse", "Umsatz Soll").
TEST_F(DialogLook, LabelsEndInAColonWithoutABlankBeforeIt) {
  for (const WindowFacts& w : windows_) {
    for (const QString& text : w.labels) EXPECT_FALSE(text.contains(" :")) << w.resource << ": \"" << text.toStdString() << '"';
    for (const QString& text : w.fieldLabels)
      EXPECT_TRUE(text.endsWith(':')) << w.resource << ": \"" << text.toStdString() << "\" names a field";
  }
}

// The BWA's and the structure editor's lists cut their indented entries
// behind a horizontal scroll bar.
TEST_F(DialogLook, StructureListsShowTheirLinesWhole) {
  int seen = 0;
  for (const WindowFacts& w : windows_) {
    if (w.resource != "BWA" && w.resource != "AUFBAU") continue;
    for (const auto& [name, overflow] : w.lists) {
      EXPECT_EQ(overflow, 0) << w.resource << " " << name.toStdString();
      ++seen;
    }
  }
  EXPECT_GT(seen, 0) << "the structure lists were empty";
}

}  // namespace
