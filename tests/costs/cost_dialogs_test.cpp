// The cost-accounting dialogs on the statistics Mandant: each builds its
// report with the chart of the balances, refusals keep them open, and F8
// in the cost-centre field picks a cost centre.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "core/message_numbers.h"
#include "core/period_choice.h"
#include "costs/cost_centre_picker.h"
#include "costs/cost_dialogs.h"
#include "reports/report_kinds.h"
#include "support/statistics_mandant.h"

using namespace talvera;

namespace {

// Runs on the statistics Mandant set up by the base class. The period choice is forgotten after
// that setup, so each test's dialogs start without a period remembered from an earlier test.
class CostDialogsTest : public talvera::testing::StatisticsMandantTest {
 protected:
  void SetUp() override {
    StatisticsMandantTest::SetUp();
    ForgetPeriodChoice();
  }

  // Selects the first quarter of 2026; the dialogs that need a period call this before accept.
  static void FirstQuarter(EvaluationDialog* d) {
    d->SetChecked(periodids::kFirstQuarter, true);
    d->SetFieldText(periodids::kYear, "2026");
  }
};

struct DialogCase {
  const char* name;
  int kind;
  // Returns a new dialog with no parent; the loop hands it to a unique_ptr, which deletes it.
  std::function<EvaluationDialog*()> make;
};

TEST_F(CostDialogsTest, EachDialogBuildsItsReportWithTheChart) {
  const DialogCase cases[] = {
      {"list", kReportKostenstellen, [] { return new CostCentreListDialog(nullptr); }},
      {"balances", kReportKostensalden,
       [] {
         auto* d = new CostBalancesDialog(nullptr);
         FirstQuarter(d);
         return d;
       }},
      {"journal", kReportKostenjournal,
       [] {
         auto* d = new CostJournalDialog(nullptr);
         FirstQuarter(d);
         return d;
       }},
      {"allocation", kReportKostenaufteilung,
       [] {
         auto* d = new CostAllocationDialog(nullptr);
         FirstQuarter(d);
         return d;
       }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<EvaluationDialog> d(c.make());
    d->accept();
    ASSERT_GT(d->Lines(), 0);
    EXPECT_EQ(d->BuiltReport().kind, c.kind);
    ASSERT_TRUE(d->BuiltReport().chart);
    // Every dialog is expected to attach the same chart with three series.
    EXPECT_EQ(d->BuiltReport().chart->series.size(), 3u);
  }
  // None of the four accepts may show a message.
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(CostDialogsTest, RefusalsKeepTheDialogOpen) {
  using namespace kostenaufteilung;
  CostAllocationDialog allocation(nullptr);
  FirstQuarter(&allocation);
  allocation.SetChecked(kSingle, true);
  allocation.accept();  // "Einzeln" without a cost centre
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{22});
  EXPECT_EQ(allocation.Lines(), 0);

  CostJournalDialog journal(nullptr);
  journal.SetChecked(periodids::kFirstMonth + 10, true);  // November: nothing posted with cost centres
  journal.SetFieldText(periodids::kYear, "2026");
  // Clears the allocation's message so only the journal's refusal is compared.
  messages_.Clear();
  journal.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kNoPostedCostCentres});
  EXPECT_EQ(journal.Lines(), 0);
}

// F8 opens the picker; its OK puts the chosen number into the field, and
// "Einzeln" with it builds that cost centre's allocation.
TEST_F(CostDialogsTest, F8PicksTheCostCentre) {
  using namespace kostenaufteilung;
  CostAllocationDialog d(nullptr);
  FirstQuarter(&d);
  d.SetChecked(kSingle, true);
  QLineEdit* field = d.Edit(kCentre);
  ASSERT_TRUE(field->isEnabled());
  bool picked = false;
  // The zero-delay timer fires only once an event loop runs. The F8 below opens the picker
  // modally, so the timer runs inside the picker's loop and finds it as the active modal widget.
  // An ASSERT inside the lambda leaves only the lambda, so picked stays false and the check after
  // sendEvent fails instead.
  QTimer::singleShot(0, [&picked] {
    auto* picker = qobject_cast<CostCentrePicker*>(QApplication::activeModalWidget());
    if (!picker) return;
    QListWidget* list = picker->List(kostenstellenwahl::kList);
    ASSERT_EQ(list->count(), 3);
    // Row 2 is the third of the three entries, which puts 300 into the field.
    list->setCurrentRow(2);
    picker->accept();
    picked = true;
  });
  QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
  QApplication::sendEvent(field, &f8);
  ASSERT_TRUE(picked);
  EXPECT_EQ(d.FieldText(kCentre), "300");
  d.accept();
  ASSERT_GT(d.Lines(), 0);
  EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
