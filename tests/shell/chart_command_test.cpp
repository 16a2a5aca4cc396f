// "&Grafik..." opens the chart of the evaluation in the report window, and
// says so when that report has none.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "core/message_numbers.h"
#include "core/message_recorder.h"
#include "core/settings.h"
#include "reports/report.h"
#include "reports/report_window.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

using namespace talvera;

namespace {

// A report with no chart; the 1 passed on is the count of lines added.
Report OneLineReport() {
  EXPECT_TRUE(BeginReport("TQKOSALOBJ", "TQKOSALTAB"));
  AddTextLine("\2Kostensalden");
  EndReport();
  return TakeBuiltReport(kReportKostensalden, 1);
}

TEST(ChartCommand, ShowsTheChartOfTheReportShown) {
  // The shell state is global, so it is cleared here and again at the end to keep other tests
  // unaffected.
  CurrentShell() = ShellState{};
  CurrentSettings() = Settings{};
  talvera::testing::TempSettingsDir settings;
  MessageRecorder messages;
  MainFrame frame;
  RegisterCommands(frame);
  frame.reportWindow()->ShowReport(OneLineReport());
  frame.Refresh();
  ASSERT_TRUE(frame.ActionOf(3098)->isEnabled());
  frame.ActionOf(3098)->trigger();
  // Without a chart the command only shows a message and opens no window.
  EXPECT_EQ(messages.Numbers(), std::vector<int>{msg::kNoChartForReport});

  Report withChart = OneLineReport();
  withChart.chart = ReportChart{"Kostenstellen: Salden je Monat", {"Juli", "August"}, {{"100 Verwaltung", {10000, -5000}, true}}};
  frame.reportWindow()->ShowReport(std::move(withChart));
  QString opened;
  // The chart opens modally and trigger blocks, so a zero timer runs inside that dialog's loop,
  // notes its object name and closes it; if nothing modal opens, opened stays empty.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    opened = modal->objectName();
    modal->close();
  });
  messages.Clear();
  frame.ActionOf(3098)->trigger();
  EXPECT_EQ(opened, "GRAFIK");
  EXPECT_TRUE(messages.Numbers().empty());
  CurrentShell() = ShellState{};
}

}  // namespace
