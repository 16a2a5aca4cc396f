// The sales statistics dialog on the statistics Mandant: what OK builds, the
// messages that keep it open, and the minimum shown as an amount.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <vector>

#include "core/layouts/personal.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/period_choice.h"
#include "reports/report_state.h"
#include "reports/sales_statistics_dialog.h"
#include "support/statistics_mandant.h"

using namespace talvera;
using namespace talvera::umsatzstatistik;

namespace {

// Runs the dialog on the statistics Mandant and records the messages it shows in `messages_`.
class SalesStatisticsDialogTest : public talvera::testing::StatisticsMandantTest {
 protected:
  void SetUp() override {
    StatisticsMandantTest::SetUp();
    // Clears any remembered period choice, so the dialog does not open with a period left over
    // from an earlier test.
    ForgetPeriodChoice();
  }

  // The dialog on the first quarter of 2026/27.
  std::unique_ptr<SalesStatisticsDialog> Quarter() {
    // The dialog has no parent; the first quarter is checked and the year 2026 is typed, which the
    // tests treat as Q1 of 2026/27.
    auto d = std::make_unique<SalesStatisticsDialog>(nullptr);
    d->SetChecked(periodids::kFirstQuarter, true);
    d->SetFieldText(periodids::kYear, "2026");
    return d;
  }
};

TEST_F(SalesStatisticsDialogTest, OkBuildsTheListWithItsChart) {
  auto d = Quarter();
  // The minimum field opens holding "0,00", and this test accepts it unchanged.
  EXPECT_EQ(d->FieldText(kMinimum), "0,00");
  d->accept();
  ASSERT_GT(d->Lines(), 0);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  const Report& report = d->BuiltReport();
  EXPECT_EQ(report.kind, kReportUmsatzstatistik);
  ASSERT_TRUE(report.chart);
  EXPECT_EQ(report.chart->categories.size(), 3u);  // the preset minimum 0,00 lists three
  EXPECT_TRUE(messages_.shown.empty());
}

// One refused accept: the account kind, the texts for minimum, country and year, and the message
// numbers expected in order.
struct RefusalCase {
  const char* name;
  bool kreditoren;
  const char* minimum;
  const char* country;
  const char* year;
  std::vector<int> messages;
};

// Each refusal shows its message and keeps the dialog open.
TEST_F(SalesStatisticsDialogTest, RefusalsKeepTheDialogOpen) {
  const RefusalCase cases[] = {
      {"no account above the minimum", false, "10.000,00", "", "2026", {msg::kNoAccountMeetsConditions}},
      {"no Kreditor of the country", true, "", "CH", "2026", {msg::kNoAccountMeetsConditions}},
      {"minimum no amount", false, "zehn", "", "2026", {msg::kAmountFormat}},
      {"year not open", false, "", "", "2019", {85}},
  };
  // Each case gets a fresh dialog, so no field set by an earlier case carries over.
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Quarter();
    d->SetChecked(c.kreditoren ? kKreditoren : kDebitoren, true);
    d->SetFieldText(kMinimum, c.minimum);
    d->SetFieldText(kCountry, c.country);
    d->SetFieldText(periodids::kYear, c.year);
    // Clears the messages so that only the ones from this accept are compared.
    messages_.Clear();
    d->accept();
    EXPECT_EQ(messages_.Numbers(), c.messages);
    EXPECT_EQ(d->Lines(), 0);
    EXPECT_NE(d->result(), QDialog::Accepted);
  }
  auto d = Quarter();
  // While a print job is flagged, accept only shows `kStillPrinting`. The flag is reset at once so
  // the accept below is not blocked.
  CurrentReport().printing = true;
  messages_.Clear();
  d->accept();
  CurrentReport().printing = false;
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kStillPrinting});

  // A Debitor whose totals cannot be read: 722.
  namespace p = layouts::personal;
  // Overwrites the first period's debit of Debitor "  10001" with text that is not an amount and
  // stores the record. The same open dialog then fails with `kSalesStatisticsFailed` and builds no
  // lines.
  char r[p::kLayout.recordLength];
  bool found = false;
  ASSERT_TRUE(GetEqual(r, KeyValue("  10001", 8), found, MakeFileId(kSlotDebi, 0)) && found);
  layouts::SetRawText(r, p::kPeriodDebit.At(0), "kein Betrag");
  ASSERT_TRUE(Update(r, MakeFileId(kSlotDebi, 0)));
  messages_.Clear();
  d->accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kSalesStatisticsFailed});
  EXPECT_EQ(d->Lines(), 0);
}

TEST_F(SalesStatisticsDialogTest, MinimumIsShownAsAnAmountWhenLeft) {
  auto d = Quarter();
  QLineEdit* minimum = d->Edit(kMinimum);
  // When editing finishes, an amount is rewritten with thousands dots and two decimals, so "1500"
  // becomes "1.500,00". Text that is not an amount stays as typed.
  for (auto [typed, shown] : {std::pair{"1500", "1.500,00"}, std::pair{"-20,5", "-20,50"}, std::pair{"zehn", "zehn"}}) {
    minimum->setText(typed);
    emit minimum->editingFinished();
    EXPECT_EQ(d->FieldText(kMinimum), shown) << typed;
  }
}

}  // namespace
