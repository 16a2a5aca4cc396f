// Dialogs USTVERPROBUNG and ZM driven by their control ids: the list of a
// period for the report window, refused periods that keep the dialog open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "core/period_choice.h"
#include "reports/report.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "tax/tax_list_dialogs.h"
#include "tax/ustva_fixture.h"

namespace talvera::testing {
namespace {

// Each test starts from the Mandant opened on 09.12.2026 with the March 2026 bookings. It forgets
// any stored period choice so that an earlier test's period cannot preset the dialog.
class TaxListDialogTest : public UstvaTest {
 protected:
  void SetUp() override {
    OpenMandant("09.12.2026", "2026", "2025");
    ForgetPeriodChoice();
    BookMarch2026();
  }

  static std::string Lines(const Report& report) {
    std::string all;
    // The report lines are joined with newlines so that a test can search the whole report for one
    // phrase.
    for (int i = 0; i < report.buffer->LineCount(); ++i) all += std::string(report.buffer->Line(i)) + "\n";
    return all;
  }
};

TEST_F(TaxListDialogTest, ReconciliationOfMarchGoesToTheReportWindow) {
  ReconciliationDialog d(nullptr);
  d.Edit(periodids::kYear)->setText("2026");
  // With the default January start, the third month button is March, which matches BookMarch2026.
  d.Radio(periodids::kFirstMonth + 2)->setChecked(true);
  d.accept();
  // When the period is refused, the first message shown is streamed out to explain the failure.
  ASSERT_EQ(d.result(), QDialog::Accepted) << (messages_.shown.empty() ? "" : messages_.shown[0].text);
  EXPECT_GT(d.Lines(), 0);
  Report report = d.TakeReport();
  EXPECT_EQ(report.kind, kReportVerprobung);
  EXPECT_NE(Lines(report).find("Summe:"), std::string::npos);
  // Evaluating a period leaves the working year as it was.
  EXPECT_EQ(WorkingYear(), "2026");
}

// The ZM's month buttons are the fiscal year's: with a July start the
// first is July and the last June.
TEST_F(TaxListDialogTest, ZmMonthButtonsFollowTheFiscalYear) {
  CurrentMandant().fiscalStartMonth = 7;
  ZmDialog july(nullptr);
  // The start month is reset right after construction. The checks below still see July first, so
  // the buttons are fixed when the dialog is built.
  CurrentMandant().fiscalStartMonth = 1;
  EXPECT_EQ(july.Radio(periodids::kFirstMonth)->text(), "Juli");
  EXPECT_EQ(july.Radio(periodids::kFirstMonth + 6)->text(), "Januar");
  EXPECT_EQ(july.Radio(periodids::kFirstMonth + 11)->text(), "Juni");
  ZmDialog january(nullptr);
  EXPECT_EQ(january.Radio(periodids::kFirstMonth)->text(), "Januar");
}

TEST_F(TaxListDialogTest, RefusedPeriodsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    bool zm;
    int radio;
    const char* year;
    const char* box;  // a phrase of the box shown
  } cases[] = {
      {"reconciliation, year not open", false, periodids::kFirstMonth, "2019", "bebuchbaren"},
      {"reconciliation, no year", false, periodids::kFirstMonth, "", "Eingabe"},
      {"ZM, quarter of a year not open", true, periodids::kFirstQuarter, "2030", "bebuchbaren"},
  };
  for (const Case& c : cases) {
    // Messages are cleared for each case so that the count of one message applies only to that
    // case.
    messages_.Clear();
    std::unique_ptr<EvaluationDialog> d;
    if (c.zm) d = std::make_unique<ZmDialog>(nullptr);
    else d = std::make_unique<ReconciliationDialog>(nullptr);
    d->Edit(periodids::kYear)->setText(c.year);
    d->Radio(c.radio)->setChecked(true);
    d->accept();
    // A refused period leaves the dialog unaccepted, shows exactly one box containing the phrase
    // of the case, and does not change the working year.
    EXPECT_NE(d->result(), QDialog::Accepted) << c.name;
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_NE(messages_.shown[0].text.find(c.box), std::string::npos) << c.name << ": " << messages_.shown[0].text;
    EXPECT_EQ(WorkingYear(), "2026") << c.name;
  }
}

}  // namespace
}  // namespace talvera::testing
