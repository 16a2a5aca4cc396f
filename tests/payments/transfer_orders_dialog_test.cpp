// The list of stored orders on the small Mandant: what it shows of a bank
// account and what deleting leaves in the store.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>

#include "core/layouts/bank.h"
#include "core/layouts/fista.h"
#include "core/mandant_values.h"
#include "openitems/open_item.h"
#include "payments/mandate_dialog.h"
#include "payments/mandate_file.h"
#include "payments/payment_proposal_dialog.h"
#include "payments/bank_export.h"
#include "payments/posted_orders.h"
#include "payments/transfer_export.h"
#include "payments/transfer_export_dialog.h"
#include "payments/transfer_order_dialog.h"
#include "payments/transfer_orders_dialog.h"
#include "posting/transfer_details.h"
#include "core/settings.h"
#include "reports/printer.h"
#include "reports/printer_setting.h"

namespace talvera::payments {
namespace {

using namespace ueberwaen;

// 1200 is the bank account the orders go through.
void InsertBank1200() {
  // The bank slot is held in a SlotKeptOpen object for the whole function, around the insert.
  SlotKeptOpen keep(kSlotBank);
  char r[layouts::bank::kLayout.recordLength];
  layouts::InitRecord(layouts::bank::kLayout, r);
  // The account number is set raw and already right-aligned to seven characters, the form the
  // other tests use to pick and read bank 1200.
  layouts::SetRawText(r, layouts::bank::kAccountNo, "   1200");
  layouts::SetText(r, layouts::bank::kBankName, "Sparkasse");
  layouts::SetText(r, layouts::bank::kBankCode, "37040044");
  layouts::SetText(r, layouts::bank::kBankAccount, "532013000");
  // ASSERT_TRUE inside a void helper only returns from this helper, so a failed insert still lets
  // SetUp go on.
  ASSERT_TRUE(Insert(r, MakeFileId(kSlotBank, 0)));
}

// The company record: the orders and the DTA header name the company.
void InsertCompany() {
  // SlotPath gives a full file path. The directory before the last '/' and the name "fista" are
  // passed to CreateFile separately.
  const std::string path = SlotPath(kSlotFista);
  ASSERT_TRUE(layouts::CreateFile(layouts::fista::kLayout, path.substr(0, path.rfind('/')), "fista"));
  char fista[layouts::fista::kLayout.recordLength];
  layouts::InitRecord(layouts::fista::kLayout, fista);
  // The company record carries the number of the current Mandant.
  layouts::SetNumber(fista, layouts::fista::kMandantNo, CurrentMandant().number);
  layouts::SetText(fista, layouts::fista::kCompanyName, "Muster GmbH");
  ASSERT_TRUE(Insert(fista, MakeFileId(kSlotFista, 0)));
}

// Every test starts with bank 1200 and two posted payments that each leave an order on it.
class TransferOrdersDialogTest : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    InsertBank1200();
    // These postings produce the two orders the tests expect on bank 1200: a 119,00 transfer for
    // ER-1 listed first and a 50,00 debit for AR-2 listed second.
    PostPaymentWithOrder(false, "000000119,00", "ER-1");
    PostPaymentWithOrder(true, "000000050,00", "AR-2");
  }
  // The posted orders name no banks; a transfer needs both and the payee's account.
  static void FillBanks(TransferOrderDialog& order) {
    using namespace makeueberw;
    // The changed order must pass the order dialog's checks. The own bank's name and the payee's
    // code, account and bank name are filled in before OK is clicked.
    order.SetFieldText(kBankName1, "Sparkasse");
    order.SetFieldText(kBankCode2, "37040044");
    order.SetFieldText(kAccount2, "532013000");
    order.SetFieldText(kBankName2, "Commerzbank");
  }
  // Picks a bank in the combo by the start of its text.
  static void ChooseBank(TransferOrdersDialog& d, const char* account) {
    QComboBox* bank = d.Combo(kBank);
    // The loop does not stop at the first match, so the last item starting with the text is
    // chosen. Callers pass "1200 " with a trailing space so that an account like 12000 cannot
    // match.
    for (int i = 0; i < bank->count(); ++i)
      if (bank->itemText(i).startsWith(account)) bank->setCurrentIndex(i);
  }
};

TEST_F(TransferOrdersDialogTest, ListsTheChosenBankAccountsOrders) {
  TransferOrdersDialog d(nullptr);
  ChooseBank(d, "1200 ");
  // Choosing the bank alone fills the list; both orders of bank 1200 appear, the transfer first.
  ASSERT_EQ(d.List(kList)->count(), 2);
  EXPECT_TRUE(d.List(kList)->item(0)->text().contains("Lieferant AG"));
  EXPECT_TRUE(d.List(kList)->item(1)->text().contains("Lastschrift\tMeier GmbH\t50,00"));
  // With orders in the list, the delete button is enabled.
  EXPECT_TRUE(d.Control(kDelete)->isEnabled());
}

TEST_F(TransferOrdersDialogTest, DeletingAsksAndRemovesOnlyTheChosenOrder) {
  struct Case {
    const char* name;
    int answer;
    std::size_t left;
  };
  // Answering No must leave both orders, and answering Yes must leave one.
  for (const Case& c : {Case{"answered No", kIdNo, 2}, Case{"answered Yes", kIdYes, 1}}) {
    SCOPED_TRACE(c.name);
    TransferOrdersDialog d(nullptr);
    ChooseBank(d, "1200 ");
    ASSERT_EQ(d.Orders().size(), 2u);
    // The ids are taken before the click because d.Orders() changes once an order is deleted.
    const long chosen = d.Orders()[0].id, other = d.Orders()[1].id;
    d.List(kList)->item(0)->setSelected(true);
    messages_.Clear();
    // The queued answer is used by the yes/no question that the delete button must show exactly
    // once.
    messages_.answers = {c.answer};
    qobject_cast<QAbstractButton*>(d.Control(kDelete))->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].style, BoxStyle::kQuestionYesNo);
    // The store is read directly, not through the dialog, so the list count below is checked
    // against what was really kept.
    const auto stored = ReadOrdersOf(1200);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), c.left);
    EXPECT_EQ(d.List(kList)->count(), static_cast<int>(c.left));
    // In both cases the unselected order survives and is still the last one stored.
    EXPECT_EQ(stored->back().id, other);
    TransferDetails details;
    bool found = false;
    // The chosen order's transfer details must still exist after No and be gone after Yes.
    // ReadTransferDetails itself must succeed in both cases and only report found.
    ASSERT_TRUE(ReadTransferDetails(chosen, details, found));
    EXPECT_EQ(found, c.left == 2);
  }
}

// Ändern opens the order dialog preset from the stored order; what OK gives
// replaces the order under its id, and a new account of the payee brings
// the IBAN that account makes, so the export never pays the old one.
TEST_F(TransferOrdersDialogTest, ChangingAnOrderKeepsItsIdAndFollowsTheNewAccount) {
  TransferOrdersDialog d(nullptr);
  ChooseBank(d, "1200 ");
  ASSERT_EQ(d.Orders().size(), 2u);
  const TransferOrder before = d.Orders()[0], other = d.Orders()[1];
  d.List(kList)->setCurrentRow(0);
  bool seen = false;
  // The change button opens the order dialog modally, and click() does not return until it closes.
  // The zero-delay timer therefore runs inside that dialog's event loop and drives it. If no
  // TransferOrderDialog is active, seen stays false and the assertion below fails.
  QTimer::singleShot(0, [&seen] {
    auto* order = qobject_cast<TransferOrderDialog*>(QApplication::activeModalWidget());
    if (!order) return;
    seen = true;
    using namespace makeueberw;
    // The preset shows the stored order: the payee, the purpose built from the voucher, and 119,00
    // in an editable amount field.
    EXPECT_EQ(order->FieldText(kName2), "Lieferant AG");
    EXPECT_EQ(order->FieldText(kPurpose1), "Rechnung ER-1");
    EXPECT_EQ(order->FieldText(kAmount), "119,00");
    EXPECT_FALSE(order->Edit(kAmount)->isReadOnly());
    order->SetFieldText(kAmount, "150,00");
    FillBanks(*order);
    order->SetFieldText(kPurpose1, "Rechnung ER-1 neu");
    qobject_cast<QAbstractButton*>(order->Control(kIdOkButton))->click();
    // If OK was refused the dialog is still open. Rejecting it lets the outer click return instead
    // of blocking the test.
    if (order->isVisible()) order->reject();
  });
  qobject_cast<QAbstractButton*>(d.Control(kChange))->click();
  ASSERT_TRUE(seen);

  const auto stored = ReadOrdersOf(1200);
  ASSERT_TRUE(stored && stored->size() == 2);
  // The changed order keeps its place first in the store and its id.
  const TransferOrder& changed = stored->front();
  EXPECT_EQ(changed.id, before.id);
  EXPECT_EQ(changed.amount.cents(), 15000);
  EXPECT_EQ(changed.purpose[0], "Rechnung ER-1 neu");
  // The new account comes from FillBanks, and text key 51000 marks the order as still a transfer.
  EXPECT_EQ(changed.counterAccountNo, "532013000");
  EXPECT_EQ(changed.textKey, "51000");
  // The other order keeps its amount, so only the chosen one was replaced.
  EXPECT_EQ(stored->back().amount.cents(), other.amount.cents());
  TransferDetails details;
  bool found = false;
  ASSERT_TRUE(ReadTransferDetails(before.id, details, found));
  ASSERT_TRUE(found);
  // The stored IBAN is the one the new code 37040044 and account 532013000 give, the same as the
  // German row of IbanOfAccount.
  EXPECT_EQ(details.iban, "DE89370400440532013000");
  EXPECT_EQ(details.counterAccount, "  70000") << "the payee's account stays the order's";
  // The list shows the changed amount without being reopened.
  EXPECT_TRUE(d.List(kList)->item(0)->text().contains("150,00"));
}

// A zero amount is refused in the order dialog (518) and nothing is stored.
TEST_F(TransferOrdersDialogTest, ChangedOrderWithZeroAmountIsRefused) {
  TransferOrdersDialog d(nullptr);
  ChooseBank(d, "1200 ");
  d.List(kList)->setCurrentRow(0);
  std::vector<int> shown;
  // The lambda captures this because it clears and reads the fixture's messages_ from inside the
  // modal dialog.
  QTimer::singleShot(0, [this, &shown] {
    auto* order = qobject_cast<TransferOrderDialog*>(QApplication::activeModalWidget());
    if (!order) return;
    messages_.Clear();
    FillBanks(*order);
    order->SetFieldText(makeueberw::kAmount, "0,00");
    qobject_cast<QAbstractButton*>(order->Control(kIdOkButton))->click();
    shown = messages_.Numbers();
    // The OK click is expected to be refused, so the dialog is rejected here to let the outer
    // click return.
    order->reject();
  });
  qobject_cast<QAbstractButton*>(d.Control(kChange))->click();
  // The refusal shows message 518 and no other message.
  EXPECT_EQ(shown, std::vector<int>{518});
  const auto stored = ReadOrdersOf(1200);
  ASSERT_TRUE(stored && !stored->empty());
  // The stored amount is still 11900 cents, the 119,00 of the posting.
  EXPECT_EQ(stored->front().amount.cents(), 11900);
}

TEST_F(TransferOrdersDialogTest, ExportWritesTheDtaFileAndMarksTheOrders) {
  using namespace ueberwexp;
  InsertCompany();
  const std::string target = data_ / "bank";
  TransferExportDialog d(nullptr);
  // Format index 2 is the entry this test expects to write a DTA file.
  d.Combo(kFormat)->setCurrentIndex(2);
  d.SetFieldText(kPath, target);

  // 31.02.2026 is not a real date. It must stop the export before any file is written, with a
  // message that quotes the date.
  d.SetFieldText(kDate, "31.02.2026");
  qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  EXPECT_FALSE(std::filesystem::exists(target)) << "a wrong date writes nothing";
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_NE(messages_.shown.back().text.find("31.02.2026"), std::string::npos);

  // The cover sheets are printed after the export, beside their PDF.
  const std::string printed = data_ / "drucker.pdf";
  // The printer setting points at a PDF file, so the printed cover sheets can be checked as a
  // file. OpenPrinter must succeed for that setting.
  CurrentSettings().drucker = PrinterSettingForPdf(printed);
  ASSERT_NE(OpenPrinter(), nullptr);
  // After the date field is emptied, the export is expected to go ahead.
  d.SetFieldText(kDate, "");
  messages_.Clear();
  qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  // The report counts both orders of bank 1200 as exported.
  ASSERT_NE(d.Report().find("2 Aufträge exportiert"), std::string::npos) << d.Report();
  std::string said;
  for (const auto& m : messages_.shown) said += m.text + "\n";
  ASSERT_TRUE(std::filesystem::exists(printed)) << "cover sheets not printed: " << said;
  EXPECT_GT(std::filesystem::file_size(printed), 0u);
  const auto orders = ReadOrdersOf(1200);
  ASSERT_TRUE(orders && orders->size() == 2);
  // A stored order with exportId 0 is one not yet exported; after the export both carry a non-zero
  // id.
  for (const TransferOrder& o : *orders) EXPECT_NE(o.exportId, 0);
  // The first line of the report is the path of the written file, and the cover sheet path is
  // derived from it.
  const std::string file = d.Report().substr(0, d.Report().find('\n'));
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(CoverSheetPathOf(file))) << d.Report();
  EXPECT_NE(d.Report().find("Begleitzettel: " + CoverSheetPathOf(file)), std::string::npos) << d.Report();
}

// Every test starts with bank 1200, the company record and two posted Kreditor invoices on account
// 70000: ER-1 over 1190,00 and ER-2 over 500,00.
class PaymentProposalDialogTest : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    InsertBank1200();
    InsertCompany();
    for (auto [voucher, amount] : {std::pair{"ER-1", "000001190,00"}, std::pair{"ER-2", "000000500,00"}})
      ASSERT_TRUE(
          testing::Booking("150346", "Rechnung", voucher).Line("3400", kSachkonto, "70000", kKreditor, amount).Post());
  }

  // Proposes everything due this year and pays ER-2 only.
  void PayTheSecondInvoice(bool settleNow) {
    // Both invoices are due by 31.12.2026, so the proposal must list both and tick both.
    PaymentProposalDialog d(nullptr);
    d.SetFieldText(zahlvorschlag::kDueBy, "31.12.2026");
    qobject_cast<QAbstractButton*>(d.Control(zahlvorschlag::kShow))->click();
    QListWidget* list = d.List(zahlvorschlag::kList);
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
      EXPECT_EQ(list->item(row)->checkState(), Qt::Checked);
      // Unticking ER-1 leaves ER-2 as the only item to pay.
      if (list->item(row)->text().contains("ER-1")) list->item(row)->setCheckState(Qt::Unchecked);
    }
    // settleNow is the only difference between the two callers, so it alone decides whether ER-2
    // is settled at once.
    d.SetChecked(zahlvorschlag::kSettleNow, settleNow);
    messages_.Clear();
    qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
    ASSERT_FALSE(messages_.shown.empty());
    // The last message must be an info box; otherwise its text is printed to explain the failure.
    EXPECT_EQ(messages_.shown.back().style, BoxStyle::kInfoOk) << messages_.shown.back().text;

    const auto orders = ReadOrdersOf(1200);
    ASSERT_TRUE(orders);
    ASSERT_EQ(orders->size(), 1u);
    // Exactly one order was stored: 50000 cents, the 500,00 of ER-2, with purpose "Rechnung ER-2"
    // and not yet exported.
    EXPECT_EQ(orders->front().amount.cents(), 50000);
    EXPECT_EQ(orders->front().purpose[0], "Rechnung ER-2");
    EXPECT_EQ(orders->front().exportId, 0);
  }

  // The vouchers of the Kreditor items still open.
  static std::string OpenVouchers() {
    std::vector<openitems::OpenItem> items;
    // The empty second argument is passed as is, and all open Kreditor items are expected back.
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kKreditor, {}, items));
    std::string left;
    // A space after each voucher lets the callers search the joined string with find.
    for (const openitems::OpenItem& i : items) left += i.voucherNo + ' ';
    return left;
  }
};

// The user unticks one of two due invoices: only the other becomes an order,
// and both items stay open until the bank statement shows the payment.
TEST_F(PaymentProposalDialogTest, TickedItemsBecomeOrdersAndStayOpen) {
  PayTheSecondInvoice(false);
  const std::string left = OpenVouchers();
  EXPECT_NE(left.find("ER-1"), std::string::npos) << left;
  EXPECT_NE(left.find("ER-2"), std::string::npos) << left;

  // The next proposal still lists ER-2 (it is open), but unticked and marked:
  // ticked it would have been paid a second time.
  PaymentProposalDialog again(nullptr);
  // The second proposal is built in the same way as the first, with the same due date.
  again.SetFieldText(zahlvorschlag::kDueBy, "31.12.2026");
  qobject_cast<QAbstractButton*>(again.Control(zahlvorschlag::kShow))->click();
  QListWidget* list = again.List(zahlvorschlag::kList);
  ASSERT_EQ(list->count(), 2);
  for (int row = 0; row < list->count(); ++row) {
    const bool second = list->item(row)->text().contains("ER-2");
    // ER-2 already has an order, so it is listed unticked and marked "vorhanden". ER-1 is still
    // ticked as before.
    EXPECT_EQ(list->item(row)->checkState(), second ? Qt::Unchecked : Qt::Checked) << row;
    EXPECT_EQ(list->item(row)->text().contains("vorhanden"), second) << row;
  }
}

TEST_F(PaymentProposalDialogTest, SettlingAtOnceSettlesOnlyThePaidItem) {
  PayTheSecondInvoice(true);
  const std::string left = OpenVouchers();
  EXPECT_NE(left.find("ER-1"), std::string::npos) << left;
  // With settleNow, ER-2 is no longer open while ER-1 stays open.
  EXPECT_EQ(left.find("ER-2"), std::string::npos) << left;
}

TEST_F(PaymentProposalDialogTest, NothingTickedStoresNothing) {
  PaymentProposalDialog d(nullptr);
  d.SetFieldText(zahlvorschlag::kDueBy, "31.12.2026");
  qobject_cast<QAbstractButton*>(d.Control(zahlvorschlag::kShow))->click();
  QListWidget* list = d.List(zahlvorschlag::kList);
  // Every row is unticked, so OK has nothing to pay.
  for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(Qt::Unchecked);
  messages_.Clear();
  qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  ASSERT_EQ(messages_.shown.size(), 1u);
  // A single exclamation box is shown for this case.
  EXPECT_EQ(messages_.shown[0].style, BoxStyle::kExclamationOk);
  const auto orders = ReadOrdersOf(1200);
  // Nothing must be stored, whether the store then yields no list at all or an empty one.
  EXPECT_TRUE(!orders || orders->empty());
}

// The mandate dialog reads the Debitor, refuses a date it cannot read and
// stores what was typed; reopened, it shows the mandate and its state.
TEST_F(TransferOrdersDialogTest, MandateDialogStoresTheTypedMandate) {
  using namespace mandat;
  {
    // The dialog is opened for Debitor 10000 and must find the Debitor's name. With no mandate
    // yet, Remove is disabled.
    MandateDialog d(nullptr, "10000");
    EXPECT_FALSE(d.FieldText(kName).empty());
    EXPECT_FALSE(d.Control(kRemove)->isEnabled()) << "no mandate yet";
    d.SetFieldText(kReference, "M-7");
    d.SetFieldText(kSignedOn, "31.02.2026");
    // Index 1 of each combo must give the B2B scheme and a non-recurrent sequence, as the
    // read-back below expects.
    d.Combo(kScheme)->setCurrentIndex(1);
    d.Combo(kSequence)->setCurrentIndex(1);
    messages_.Clear();
    qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    Mandate none;
    // found starts true, so the check proves that ReadMandate sets it to false when no mandate is
    // stored. The mandate is read under the padded account "  10000".
    bool found = true;
    ASSERT_TRUE(ReadMandate("  10000", none, found));
    EXPECT_FALSE(found);
    // The second OK, with a valid date, stores the mandate. The block then ends and the dialog is
    // destroyed before the store is read.
    d.SetFieldText(kSignedOn, "02.01.2026");
    qobject_cast<QAbstractButton*>(d.Control(kIdOkButton))->click();
  }
  Mandate m;
  bool found = false;
  ASSERT_TRUE(ReadMandate("  10000", m, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(m.id, "M-7");
  // The date is stored as year-month-day and shown again as day.month.year when the dialog is
  // reopened.
  EXPECT_EQ(m.signedOn, "2026-01-02");
  EXPECT_EQ(m.scheme, DebitScheme::kB2b);
  EXPECT_FALSE(m.recurrent);
  // A newly stored mandate is unused, and the dialog shows that state as "unbenutzt".
  EXPECT_EQ(m.state, MandateState::kUnused);
  MandateDialog again(nullptr, "10000");
  EXPECT_EQ(again.FieldText(kReference), "M-7");
  EXPECT_EQ(again.FieldText(kSignedOn), "02.01.2026");
  EXPECT_EQ(again.FieldText(kState), "unbenutzt");
  EXPECT_TRUE(again.Control(kRemove)->isEnabled());
  // Removing asks first; the queued Yes lets the removal go ahead.
  messages_.answers = {kIdYes};
  qobject_cast<QAbstractButton*>(again.Control(kRemove))->click();
  ASSERT_TRUE(ReadMandate("  10000", m, found));
  EXPECT_FALSE(found) << "the mandate was deleted";
  // Once the mandate is removed, the reference field is cleared.
  EXPECT_EQ(again.FieldText(kReference), "");
}

}  // namespace
}  // namespace talvera::payments
