// The analysis dialog on the fixed Mandant: table and chart agree with the
// computation, "&Drucken" prints kind 12 to PDF, and it opens only once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QTableWidget>
#include <QTimer>

#include <fstream>

#include "core/profile.h"
#include "print_fixture.h"
#include "reports/account_analysis_dialog.h"
#include "reports/printer.h"
#include "reports/printer_setting.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "fixed_mandant_print_fixture.h"

using namespace talvera;
using talvera::testing::HavePoppler;
using talvera::testing::RunCommand;

namespace {

// Fixture with nothing of its own: it takes the fixed Mandant and the PDF printer setup from
// FixedMandantPrintTest, whose pdf() and messages_ the tests read.
class AccountAnalysisDialogTest : public talvera::testing::FixedMandantPrintTest {
 protected:
};

TEST_F(AccountAnalysisDialogTest, TableChartAndPrint) {
  AccountAnalysis a;
  ASSERT_TRUE(ComputeAccountAnalysis(kSachkonto, "   1200", a));
  AccountAnalysisDialog d(nullptr, a);
  QTableWidget* t = d.Table();
  // Thirteen rows: the months from row 0 (row 2 is March) and a last row 12, which holds 145,00
  // for the column of March's -155,00.
  ASSERT_EQ(t->rowCount(), 13);
  EXPECT_EQ(t->item(2, 0)->text(), "März");
  EXPECT_EQ(t->item(2, 1)->text(), "-155,00");
  EXPECT_EQ(t->item(2, 4)->text(), "--- %");  // no year before on disk
  EXPECT_EQ(t->item(12, 1)->text(), "145,00");
  auto* view = qobject_cast<QChartView*>(d.Chart());
  ASSERT_NE(view, nullptr);
  auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->count(), 2);
  // Bar indexes follow the table rows, so index 2 carries March's -155,00 like row 2.
  EXPECT_DOUBLE_EQ(series->barSets()[0]->at(1), 300.0);
  EXPECT_DOUBLE_EQ(series->barSets()[0]->at(2), -155.0);

  // The screen checks above still run when poppler is missing; only the print check is skipped.
  if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_TRUE(d.Print());
  // The -layout option keeps the printed columns on their lines, so the title and "Gesamt:" are
  // found as printed.
  std::string text = RunCommand("pdftotext -layout '" + pdf() + "' -");
  EXPECT_NE(text.find("Analyse Konto 1200 Bank"), std::string::npos) << text;
  EXPECT_NE(text.find("Gesamt:"), std::string::npos);
  EXPECT_TRUE(messages_.shown.empty());
}

// A second analysis while one is open is refused with message 719; a
// missing account opens none.
TEST_F(AccountAnalysisDialogTest, OpensOnce) {
  // Starts true so the check below fails if the timer never fires.
  bool second = true;
  // A zero-delay timer runs only once an event loop turns, so the lambda fires while the analysis
  // of 1200 below is already open.
  QTimer::singleShot(0, [&] {
    second = OpenAccountAnalysis(nullptr, kSachkonto, "   1000");
    // Rejecting every open analysis dialog lets the first call return; without it the test would
    // wait for a user.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<AccountAnalysisDialog*>(w)) d->reject();
  });
  EXPECT_TRUE(OpenAccountAnalysis(nullptr, kSachkonto, "   1200"));
  EXPECT_FALSE(second);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{719});
  EXPECT_FALSE(OpenAccountAnalysis(nullptr, kSachkonto, "   4711"));
}

}  // namespace
