// Items made and marked by hand (OPNEU, MAHNKZ), the deduction accounts
// (ABZUGKONTEN) and the open-item list, on the small Mandant: Meier (10000)
// pays within 30 days with 2 % discount within 10 days; 8736 is the
// discount account of the Debitoren.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "openitems/deduction_accounts.h"
#include "openitems/dunning_mark.h"
#include "openitems/item_entry.h"
#include "openitems/open_item.h"
#include "openitems/open_item_list.h"
#include "posting/posting_fixture.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "support/golden_report.h"

namespace talvera::testing {
namespace {

using openitems::EntryField;
using openitems::ItemEntry;
using openitems::OpenItem;
constexpr int S = 2, K = 4, D = 8;

class ItemMaintenanceTest : public PostingTest {
 protected:
  // An empty account reads the items of every account of the kind; D is the default kind.
  std::vector<OpenItem> Items(int kind = D) {
    std::vector<OpenItem> items;
    EXPECT_TRUE(openitems::ReadOpenItems(kind, {}, items));
    return items;
  }
  // This entry passes every check; each refusal row changes one field of it.
  static ItemEntry Entry() {
    ItemEntry e;
    e.account = "10000";
    e.voucher = "AR-7";
    e.valueDate = "01.03.2026";
    e.purpose = "Rechnung 7";
    e.discountAccount = "8736";
    e.discountPercent = "2,00";
    e.discountDays = "10";
    e.paymentDays = "30";
    e.taxRate = "19,00";
    e.amount = "1.190,00";
    return e;
  }
};

TEST_F(ItemMaintenanceTest, NewItemRefusals) {
  struct Row {
    const char* name;
    void (*change)(ItemEntry&);
    int message;
    EntryField field;
  } rows[] = {
      {"no account", [](ItemEntry& e) { e.account = ""; }, 2, EntryField::kAccount},
      {"unknown account", [](ItemEntry& e) { e.account = "99999"; }, 171, EntryField::kAccount},
      {"a Kreditor on the Debitor card", [](ItemEntry& e) { e.account = "70000"; }, 171, EntryField::kAccount},
      {"no voucher", [](ItemEntry& e) { e.voucher = " "; }, 2, EntryField::kVoucher},
      {"no date", [](ItemEntry& e) { e.valueDate = "31.02.2026"; }, 6, EntryField::kValueDate},
      {"discount on a Debitor", [](ItemEntry& e) { e.discountAccount = "10000"; }, 19, EntryField::kDiscountAccount},
      {"percent of 100", [](ItemEntry& e) { e.discountPercent = "100,00"; }, 15, EntryField::kDiscountPercent},
      {"days not digits", [](ItemEntry& e) { e.discountDays = "1a"; }, 3, EntryField::kDiscountDays},
      {"payment days not digits", [](ItemEntry& e) { e.paymentDays = "-5"; }, 3, EntryField::kPaymentDays},
      {"tax rate", [](ItemEntry& e) { e.taxRate = "19%"; }, 15, EntryField::kTaxRate},
      {"no amount", [](ItemEntry& e) { e.amount = "0,00"; }, 23, EntryField::kAmount},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ItemEntry e = Entry();
    row.change(e);
    // A null pointer as the last argument saves a new item instead of changing an existing one.
    openitems::EntryRefusal r = openitems::SaveItemEntry(D, e, nullptr);
    EXPECT_EQ(r.message, row.message);
    EXPECT_EQ(r.field, row.field);
  }
  // None of the refused entries stored an item.
  EXPECT_TRUE(Items().empty());
}

// 1.190,00 on 01.03.2026: discount date 11.03., due 31.03., discount
// 23,80. A credit note of -119,00 is not dunned and allows no discount.
// Changing the amount keeps what was paid: paid 500,00 of 1.190,00, the
// amount becomes 1.309,00 and 809,00 stay outstanding.
TEST_F(ItemMaintenanceTest, NewAndChangedItemsByHand) {
  // The result converts to true when the entry is accepted; on a refusal it carries the message
  // and the field.
  ASSERT_TRUE(openitems::SaveItemEntry(D, Entry(), nullptr));
  ItemEntry credit = Entry();
  credit.voucher = "GS-1";
  credit.amount = "-119,00";
  ASSERT_TRUE(openitems::SaveItemEntry(D, credit, nullptr));
  std::vector<OpenItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  // The read order is not relied on: the two items are told apart by their voucher.
  const OpenItem& i = items[0].voucherNo == "AR-7" ? items[0] : items[1];
  const OpenItem& c = items[0].voucherNo == "AR-7" ? items[1] : items[0];
  EXPECT_EQ(i.discountDate, "110346");
  EXPECT_EQ(i.dueDate, "310346");
  // 2 % of 1.190,00 is 23,80, held in cents as 2380.
  EXPECT_EQ(i.discountAmount.cents(), 2380);
  EXPECT_EQ(i.outstanding.cents(), 119000);
  EXPECT_EQ(i.dunningLevel, 0);
  EXPECT_FALSE(i.creditNote);
  EXPECT_TRUE(c.creditNote);
  // -1 is the level of an item that is not dunned.
  EXPECT_EQ(c.dunningLevel, -1);
  EXPECT_EQ(c.discountAmount.cents(), 0);

  // Paid in part meanwhile (as a settlement leaves it).
  OpenItem paid = i;
  {
    // The paid part is written straight into the stored record, found by its id, as a settlement
    // would leave it, without going through SaveItemEntry.
    SlotKeptOpen keep(kSlotOpdebi);
    char r[layouts::open_item::kLayout.recordLength] = {}, key[layouts::open_item::kLayout.recordLength] = {};
    layouts::SetNumber(key, layouts::open_item::kId, i.id);
    bool found = false;
    // The key is the four bytes of the id field, built in a record of its own.
    ASSERT_TRUE(GetEqual(r, KeyValue(layouts::FieldBytes(key, layouts::open_item::kId), 4), found, kSlotOpdebi));
    layouts::SetRawText(r, layouts::open_item::kPaidTotal, "000000500,00");
    layouts::SetRawText(r, layouts::open_item::kOutstanding, "000000690,00");
    ASSERT_TRUE(Update(r, kSlotOpdebi));
    // paid is the copy that matches the stored state after the change.
    paid.outstanding = Money::FromCents(69000);
  }
  ItemEntry changed = Entry();
  changed.amount = "1.309,00";
  // The item as it was read before the payment is refused with 730 because it no longer matches
  // the stored record.
  EXPECT_EQ(openitems::SaveItemEntry(D, changed, &i).message, 730) << "the card shows an older state";
  // With the current state passed, the change is taken: 1.309,00 less the 500,00 paid leaves
  // 809,00, that is 80900 cents.
  ASSERT_TRUE(openitems::SaveItemEntry(D, changed, &paid));
  for (const OpenItem& now : Items())
    if (now.voucherNo == "AR-7") EXPECT_EQ(now.outstanding.cents(), 80900);
}

TEST_F(ItemMaintenanceTest, DunningMark) {
  // mahn2 and mahn3 are the settings' days for the second and third reminder; the mark shows them
  // while the item's own days are 0.
  CurrentSettings().mahn2 = 14;
  CurrentSettings().mahn3 = 21;
  ASSERT_TRUE(openitems::SaveItemEntry(D, Entry(), nullptr));
  OpenItem item = Items().front();
  openitems::DunningMarkEntry shown = openitems::DunningMarkOf(item);
  EXPECT_TRUE(shown.dun);
  EXPECT_EQ(shown.days2, "14") << "the settings' days stand for the item's 0";
  EXPECT_EQ(shown.days3, "21");
  // Each row gives the mark as typed (dun, level, days2, days3), the expected message and, when
  // that message is 0, what is stored.
  struct Row {
    const char* name;
    openitems::DunningMarkEntry entry;
    int message;
    int level, days2, days3;  // stored when accepted
  } rows[] = {
      {"level above 3", {true, "4", "14", "21"}, 173, 0, 0, 0},
      {"level not a digit", {true, "x", "14", "21"}, 3, 0, 0, 0},
      {"days not digits", {true, "1", "1 4", "21"}, 3, 0, 0, 0},
      {"level and own days", {true, "2", "7", "10"}, 0, 2, 7, 10},
      {"not dunned", {false, "", "7", "10"}, 0, -1, 7, 10},
  };
  // Accepted rows build on one another; refused rows are skipped before reading, because they
  // store nothing.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(openitems::SaveDunningMark(D, item, row.entry).message, row.message);
    if (row.message) continue;
    OpenItem now = Items().front();
    // "not dunned" stores level -1 but keeps the own days that were typed.
    EXPECT_EQ(now.dunningLevel, row.level);
    EXPECT_EQ(now.reminder2Days, row.days2);
    EXPECT_EQ(now.reminder3Days, row.days3);
  }
}

TEST_F(ItemMaintenanceTest, DeductionAccounts) {
  // The accounts are indexed; before anything is saved the Mandant offers 3736 at index 0 and 8736
  // at index 5.
  openitems::DeductionAccounts accounts = openitems::CurrentDeductionAccounts();
  EXPECT_EQ(accounts[0], "3736");
  EXPECT_EQ(accounts[5], "8736");
  struct Row {
    const char* name;
    int index;
    const char* account;
    int message;
  } rows[] = {
      {"a Debitor", 3, "10000", 19},
      {"no account", 6, "5555555", 171},
      {"too long", 7, "12345678", 171},
  };
  // Each row changes one entry; the refusal gives its message and reports that entry's index in
  // faulty.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    openitems::DeductionAccounts typed = accounts;
    typed[static_cast<std::size_t>(row.index)] = row.account;
    int faulty = -1;
    // A Debitor account gives 19, while an unknown number and one of eight digits both give 171.
    EXPECT_EQ(openitems::SaveDeductionAccounts(typed, faulty), row.message);
    EXPECT_EQ(faulty, row.index);
  }
  EXPECT_EQ(openitems::CurrentDeductionAccounts(), accounts) << "a refusal stores nothing";
  accounts[6] = "2660";
  accounts[7] = "2150";
  int faulty = -1;
  // 0 means every entry was accepted and stored.
  ASSERT_EQ(openitems::SaveDeductionAccounts(accounts, faulty), 0);
  // Index 6 lands in the Mandant settings padded to seven characters, while index 7 is read back
  // unpadded from the setting under the Mandant's "WVerlust" key.
  EXPECT_EQ(CurrentMandantSettings().wGewinn, "   2660");
  EXPECT_EQ(ReadSetting(MandantKey("WVerlust", CurrentMandant().number)), "2150");
}

// Two customers and a vendor, by hand: Meier owes 1.190,00 (discount 23,80
// until 25.03.) and 595,00, the credit note of 119,00 is subtracted; the
// vendor's 238,00 allow no discount. Today is 20.03.2026, so Meier's
// discounts are still open.
TEST_F(ItemMaintenanceTest, OpenItemListByHand) {
  ::setenv("TALVERA_TODAY", "20.03.2026", 1);
  // The day is cached, so it is reset after TALVERA_TODAY is set to let 20.03.2026 take effect.
  ResetDayToday();
  // Three documents for Meier and one vendor invoice; the credit note books 8400 against 10000,
  // the reverse of the invoices.
  ASSERT_TRUE(Booking("150346", "Rechnung", "AR-1").Line("10000", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00").Post());
  ASSERT_TRUE(Booking("180346", "Rechnung", "AR-2").Line("10000", D, "8400", S, "000000595,00", "000000500,00", 1, 2, "19,00").Post());
  ASSERT_TRUE(Booking("190346", "Gutschrift", "GS-1").Line("8400", S, "10000", D, "000000119,00", "000000100,00", 2, 2, "19,00").Post());
  ASSERT_TRUE(Booking("100346", "Wareneingang", "ER-1").Line("3400", S, "70000", K, "000000238,00", "000000200,00", 2, 2, "19,00").Post());
  struct Row {
    const char* golden;
    openitems::ListOrder order;
    int linesPerPage;
  } rows[] = {
      {"op_liste_konto", openitems::ListOrder::kAccount, 0},
      {"op_liste_skonto", openitems::ListOrder::kDiscountDate, 0},
      {"op_liste_termin", openitems::ListOrder::kDueDate, 0},
      {"op_liste_gedruckt", openitems::ListOrder::kAccount, 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    openitems::OpenItemListOptions o;
    // Both Kreditoren and Debitoren are listed, so the vendor's item appears next to Meier's.
    o.kreditoren = o.debitoren = true;
    o.order = row.order;
    o.linesPerPage = row.linesPerPage;
    // The build must return a positive count, and the report buffer it filled is then compared
    // with the row's golden file at the width of kReportOpListe.
    ASSERT_GT(openitems::BuildOpenItemList(o), 0);
    ExpectGolden(TALVERA_GOLDEN_DIR, row.golden, GoldenText(TheReportBuffer(), ReportWidth(kReportOpListe)));
  }
}

}  // namespace
}  // namespace talvera::testing
