#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "core/progress.h"
#include "widgets/progress_dialog.h"

using namespace talvera;
using namespace talvera::progressids;

namespace {

// A run as the imports have it: one line after another, counting the
// faulty ones, until the lines end or the observer stops it.
struct LineRun {
  int done = 0;
  int faulty = 0;
};

LineRun RunLines(int lines, ProgressObserver* progress) {
  LineRun run;
  ProgressStarted(progress, lines);
  for (int line = 1; line <= lines; ++line) {
    if (line % 4 == 0) ++run.faulty;
    ++run.done;
    ProgressCounter(progress, 0, line);
    ProgressCounter(progress, 1, run.faulty);
    if (!ProgressAdvanced(progress, line)) break;
  }
  return run;
}

TEST(ProgressDialog, CountersStepAndHeadingOfEachWindow) {
  ProgressDialog import(nullptr, ProgressKind::kImport);
  EXPECT_EQ(import.objectName(), "IMPINFO");
  EXPECT_EQ(import.FieldText(kHeading1), "Die Daten werden nun importiert...");
  LineRun run = RunLines(10, &import);
  EXPECT_EQ(run.done, 10);
  EXPECT_EQ(import.FieldText(kCounter1), "10");
  EXPECT_EQ(import.FieldText(kCounter2), "2");
  import.ShowCounter(2, "x");  // the window has two counters; a third is ignored
  ASSERT_NE(import.cancelButton(), nullptr);
  EXPECT_EQ(import.cancelButton()->text(), "&Abbrechen");

  ProgressDialog year(nullptr, ProgressKind::kYearChange, "2027");
  EXPECT_EQ(year.FieldText(kHeading1), "Jahreswechsel auf das Geschäftsjahr 2027");
  year.Started(3);
  year.ShowStep("Die Kostenrechnungs - Konten");
  EXPECT_TRUE(year.Advanced(2));
  EXPECT_EQ(year.FieldText(kStep), "Die Kostenrechnungs - Konten");
  EXPECT_EQ(year.findChild<QProgressBar*>()->value(), 2);
  // The year change is done whole or not at all: nothing stops it.
  EXPECT_EQ(year.cancelButton(), nullptr);
  static_cast<QDialog&>(year).reject();
  EXPECT_TRUE(year.Advanced(3));

  ProgressDialog copy(nullptr, ProgressKind::kCopy);
  EXPECT_EQ(copy.FieldText(kHeading1), "Die Daten werden nun kopiert...");
  ProgressDialog transfers(nullptr, ProgressKind::kTransferExport);
  EXPECT_EQ(transfers.FieldText(kHeading2), "werden nun exportiert.");
}

TEST(ProgressDialog, AbbrechenStopsTheRunAfterItsStep) {
  struct Row {
    const char* name;
    std::function<void(ProgressDialog&)> stop;
  };
  const Row rows[] = {
      {"the button", [](ProgressDialog& d) { d.cancelButton()->click(); }},
      {"Esc", [](ProgressDialog& d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &esc);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ProgressDialog dialog(nullptr, ProgressKind::kImport);
    dialog.show();
    // Pressed while the run goes on: seen when the run hands out its events.
    QTimer::singleShot(0, &dialog, [&] { r.stop(dialog); });
    LineRun run = RunLines(1000000, &dialog);
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_LT(run.done, 1000000);
    EXPECT_EQ(dialog.FieldText(kCounter1), std::to_string(run.done));  // the line it stopped after
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
  }
  // A run without a window goes to its end.
  EXPECT_EQ(RunLines(7, nullptr).done, 7);
}

}  // namespace
