// The list of stored orders on the small Mandant: what it shows of a bank
// account and what deleting leaves in the store.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>

#include "core/layouts/bank.h"
#include "core/layouts/fista.h"
#include "core/mandant_values.h"
#include "payments/posted_orders.h"
#include "payments/transfer_export.h"
#include "payments/transfer_export_dialog.h"
#include "payments/transfer_orders_dialog.h"
#include "posting/transfer_details.h"

namespace talvera::payments {
namespace {

using namespace ueberwaen;

class TransferOrdersDialogTest : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // 1200 is the bank account the orders go through.
    SlotKeptOpen keep(kSlotBank);
    char r[layouts::bank::kLayout.recordLength];
    layouts::InitRecord(layouts::bank::kLayout, r);
    layouts::SetRawText(r, layouts::bank::kAccountNo, "   1200");
    layouts::SetText(r, layouts::bank::kBankName, "Sparkasse");
    layouts::SetText(r, layouts::bank::kBankCode, "37040044");
    layouts::SetText(r, layouts::bank::kBankAccount, "532013000");
    ASSERT_TRUE(Insert(r, MakeFileId(kSlotBank, 0)));
    PostPaymentWithOrder(false, "000000119,00", "ER-1");
    PostPaymentWithOrder(true, "000000050,00", "AR-2");
  }
  static void ChooseBank(TransferOrdersDialog& d, const char* account) {
    QComboBox* bank = d.Combo(kBank);
    for (int i = 0; i < bank->count(); ++i)
      if (bank->itemText(i).startsWith(account)) bank->setCurrentIndex(i);
  }
};

TEST_F(TransferOrdersDialogTest, ListsTheChosenBankAccountsOrders) {
  TransferOrdersDialog d(nullptr);
  ChooseBank(d, "1200 ");
  ASSERT_EQ(d.List(kList)->count(), 2);
  EXPECT_TRUE(d.List(kList)->item(0)->text().contains("Lieferant AG"));
  EXPECT_TRUE(d.List(kList)->item(1)->text().contains("Lastschrift\tMeier GmbH\t50,00"));
  EXPECT_TRUE(d.Control(kDelete)->isEnabled());
}

TEST_F(TransferOrdersDialogTest, DeletingAsksAndRemovesOnlyTheChosenOrder) {
  struct Case {
    const char* name;
    int answer;
    std::size_t left;
  };
  for (const Case& c : {Case{"answered No", kIdNo, 2}, Case{"answered Yes", kIdYes, 1}}) {
    SCOPED_TRACE(c.name);
    TransferOrdersDialog d(nullptr);
    ChooseBank(d, "1200 ");
    ASSERT_EQ(d.Orders().size(), 2u);
    const long chosen = d.Orders()[0].id, other = d.Orders()[1].id;
    d.List(kList)->item(0)->setSelected(true);
    messages_.Clear();
    messages_.answers = {c.answer};
    qobject_cast<QAbstractButton*>(d.Control(kDelete))->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].style, BoxStyle::kQuestionYesNo);
    const auto stored = ReadOrdersOf(1200);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), c.left);
    EXPECT_EQ(d.List(kList)->count(), static_cast<int>(c.left));
    EXPECT_EQ(stored->back().id, other);
    TransferDetails details;
    bool found = false;
    ASSERT_TRUE(ReadTransferDetails(chosen, details, found));
    EXPECT_EQ(found, c.left == 2);
  }
}

TEST_F(TransferOrdersDialogTest, ExportWritesTheDtaFileAndMarksTheOrders) {
  using namespace ueberwexp;
  // The DTA header names the company.
  const std::string path = SlotPath(kSlotFista);
  ASSERT_TRUE(layouts::CreateFile(layouts::fista::kLayout, path.substr(0, path.rfind('/')), "fista"));
  char fista[layouts::fista::kLayout.recordLength];
  layouts::InitRecord(layouts::fista::kLayout, fista);
  layouts::SetNumber(fista, layouts::fista::kMandantNo, CurrentMandant().number);
  layouts::SetText(fista, layouts::fista::kCompanyName, "Muster GmbH");
  ASSERT_TRUE(Insert(fista, MakeFileId(kSlotFista, 0)));
  const std::string target = data_ / "bank";
  TransferExportDialog d(nullptr);
  d.Combo(kFormat)->setCurrentIndex(2);
  d.SetFieldText(kPath, target);

  d.SetFieldText(kDate, "31.02.2026");
  qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  EXPECT_FALSE(std::filesystem::exists(target)) << "a wrong date writes nothing";
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_NE(messages_.shown.back().text.find("31.02.2026"), std::string::npos);

  d.SetFieldText(kDate, "");
  messages_.Clear();
  qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  ASSERT_NE(d.Report().find("2 Aufträge exportiert"), std::string::npos) << d.Report();
  const auto orders = ReadOrdersOf(1200);
  ASSERT_TRUE(orders && orders->size() == 2);
  for (const TransferOrder& o : *orders) EXPECT_NE(o.exportId, 0);
  EXPECT_TRUE(std::filesystem::exists(d.Report().substr(0, d.Report().find('\n'))));
}

}  // namespace
}  // namespace talvera::payments
