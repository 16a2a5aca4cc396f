/*
 * Finds the personal accounts whose ledger balance differs from the sum of their open items, and
 * repairs one account by inserting a single item worth the difference. FindItemDifferences sums
 * the items per account, then walks the account slot in key order and compares each account with
 * its sum. ReconcileAccount wraps InsertReconcilingItem in a store transaction. That function
 * takes the account's name, short code and terms from its record, and numbers the item one past
 * the last item found.
 */
#include "openitems/reconcile.h"

#include <map>

#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "openitems/open_item.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;
namespace personal = layouts::personal;

Money AmountOf(const void* record, const layouts::Field& f) {
  std::optional<Money> m = Money::FromText(layouts::FieldBytes(record, f));
  // An amount that does not parse counts as zero.
  return m ? *m : Money();
}

// Debit minus credit over the opening balance and the twelve periods.
Money DebitBalance(const void* account) {
  // The opening balance plus all twelve periods, debit minus credit.
  Money b = AmountOf(account, personal::kOpeningDebit) - AmountOf(account, personal::kOpeningCredit);
  for (int p = 0; p < 12; ++p)
    b = b + AmountOf(account, personal::kPeriodDebit.At(p)) - AmountOf(account, personal::kPeriodCredit.At(p));
  return b;
}

int AccountSlot(int personalKind) { return personalKind == kDebitor ? kSlotDebi : kSlotKred; }

bool SetDate(void* r, const layouts::Field& f, const std::string& date) {
  char d[16] = {};
  CopyLimited(d, date.c_str(), sizeof d);
  ToSortDate(d);
  layouts::SetRawText(r, f, d);
  return true;
}

bool InsertReconcilingItem(int personalKind, const ItemDifference& d, const std::string& today) {
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  char account[personal::kLayout.recordLength];
  bool found = false;
  // An unknown account ends here without a message of its own; ReconcileAccount shows one.
  if (!GetEqual(account, KeyValue(d.account.c_str(), 8), found, AccountSlot(personalKind)) || !found) return false;
  char r[op::kLayout.recordLength];
  if (!GetLastFound(r, found, slot)) return false;
  // A file without items starts at id 1.
  long number = found ? layouts::GetNumber(r, op::kId) + 1 : 1;
  Money difference = d.difference();
  // A negative difference becomes a credit note.
  bool credit = difference.IsNegative();
  layouts::InitRecord(op::kLayout, r);
  layouts::SetNumber(r, op::kId, number);
  layouts::SetRawText(r, op::kAccountNo, d.account.c_str());
  layouts::SetRawText(r, op::kShortCode, layouts::FieldBytes(account, personal::kShortCode));
  // The voucher number is the account number without its leading blanks.
  std::string voucher = d.account.substr(d.account.find_first_not_of(' '));
  layouts::SetRawText(r, op::kVoucherNo, voucher.c_str());
  layouts::SetRawText(r, op::kAccountName, layouts::FieldBytes(account, personal::kName));
  layouts::SetText(r, op::kPurpose, "OP-Abgleich");
  layouts::SetNumber(r, op::kCreditNote, credit ? 1 : 0);
  // A credit note gets zero days, so its due and discount dates are both today.
  int discountDays = credit ? 0 : static_cast<int>(layouts::GetNumber(account, personal::kDiscountDays));
  int paymentDays = credit ? 0 : static_cast<int>(layouts::GetNumber(account, personal::kPaymentDays));
  // For example, an account with 10 payment days gets 14, while one with 30 keeps 30.
  if (!credit && paymentDays < 14) paymentDays = 14;
  char due[16] = {}, discount[16] = {};
  if (!AddDays(today.c_str(), paymentDays, due) || !AddDays(today.c_str(), discountDays, discount)) return false;
  SetDate(r, op::kValueDate, today);
  SetDate(r, op::kDueDate, due);
  SetDate(r, op::kDiscountDate, discount);
  AmountText amount;
  if (!difference.ToText(amount)) return false;
  // Amount, outstanding and remainder all carry the same signed difference.
  for (const layouts::Field& f : {op::kAmount, op::kOutstanding, op::kRemainder}) layouts::SetRawText(r, f, amount);
  layouts::SetRawText(r, op::kTaxRate, "00,00");
  // The discount account comes from the mandant settings, at index 2 for Kreditoren and 5 for
  // Debitoren.
  const std::string& deduction = CurrentMandantSettings().ab[personalKind == kKreditor ? 2 : 5];
  layouts::SetRawText(r, op::kDiscountAccount, deduction.c_str());
  const char* percent = layouts::FieldBytes(account, personal::kDiscountPercent);
  // A blank percent on the account is stored as "00,00".
  layouts::SetRawText(r, op::kDiscountPercent, credit || !percent[0] ? "00,00" : percent);
  layouts::SetNumber(r, op::kDiscountDays, discountDays);
  layouts::SetNumber(r, op::kPaymentDays, paymentDays);
  // A discount amount is set only with a percent and positive discount days. If the calculation
  // fails, the field keeps its initialised value.
  if (!credit && percent[0] && discountDays > 0) {
    AmountText discountAmount;
    if (AmountPercentOf(discountAmount, amount, percent)) layouts::SetRawText(r, op::kDiscountAmount, discountAmount);
  }
  // The item is dunnable (level 0) unless it is a credit note or the account's dunning key is −1;
  // otherwise its level is −1.
  bool dunnable = !credit && layouts::GetNumber(account, personal::kDunningKey) != -1;
  layouts::SetNumber(r, op::kDunningLevel, dunnable ? 0 : -1);
  return Insert(r, slot);
}

}  // namespace

bool FindItemDifferences(int personalKind, std::vector<ItemDifference>& out) {
  std::vector<OpenItem> items;
  if (!ReadOpenItems(personalKind, {}, items)) return false;
  std::map<std::string, Money> sums;
  // operator[] starts each new account at a default Money.
  for (const OpenItem& i : items) sums[i.account] = sums[i.account] + i.outstanding;
  int slot = AccountSlot(personalKind);
  SlotKeptOpen keep(slot);
  char r[personal::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, slot);
  while (ok && found) {
    ItemDifference d;
    d.account = layouts::FieldBytes(r, personal::kAccountNo);
    d.name = layouts::FieldBytes(r, personal::kName);
    Money debit = DebitBalance(r);
    // A Kreditor's debit balance is negated, so its credit balance comes out positive, like its
    // items.
    d.balance = personalKind == kDebitor ? debit : -debit;
    // An account without items gets a default outstanding, so its whole balance counts as the
    // difference.
    d.outstanding = sums[d.account];
    if (d.difference() != Money()) out.push_back(d);
    ok = GetNextFound(r, found, slot);
  }
  // On a failed read this returns false, and out keeps the accounts found so far.
  return ok;
}

bool ReconcileAccount(int personalKind, const ItemDifference& difference, const std::string& today) {
  // A zero difference inserts nothing and opens no transaction.
  if (difference.difference().IsZero()) return true;
  StoreTransaction transaction;
  // A failure at any step, including the commit, shows the same message and leaves the transaction
  // uncommitted.
  if (!transaction.began() || !InsertReconcilingItem(personalKind, difference, today) || !transaction.Commit()) {
    ShowMessage(msg::kItemsNotReconciled);
    return false;
  }
  return true;
}

}  // namespace talvera::openitems
