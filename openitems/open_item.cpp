/*
 * Maps item-file records to OpenItem values and performs the item-file operations the card needs:
 * listing by account, deleting, storing a dunning mark and clearing leftover settlement fields.
 * Each operation picks the debitor or creditor item file by personal kind and holds that slot
 * through a SlotKeptOpen while it runs. Dates stored in sort form are turned back to DDPPYY on
 * reading.
 */
#include "openitems/open_item.h"

#include <cstring>

#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/text_helpers.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;

// The copy is limited to 16 bytes, and FromSortDate turns YYPPDD back into DDPPYY.
std::string DisplayDate(const void* record, const layouts::Field& f) {
  char d[16] = {};
  CopyLimited(d, layouts::FieldBytes(record, f), sizeof d);
  FromSortDate(d);
  return d;
}

// On a field that is no amount text, out is left unchanged.
bool ReadMoney(const void* record, const layouts::Field& f, Money& out) {
  std::optional<Money> m = Money::FromText(layouts::FieldBytes(record, f));
  if (!m) return false;
  out = *m;
  return true;
}

}  // namespace

int OpenItemSlot(int personalKind) { return personalKind == kDebitor ? kSlotOpdebi : kSlotOpkred; }

// Every field is filled before the amounts are checked, so on false out is partly filled. The
// foreign amount is read only when the currency field is not empty; the four home amounts must all
// parse.
bool ItemFromRecord(const void* r, OpenItem& out) {
  out.id = layouts::GetNumber(r, op::kId);
  out.account = layouts::FieldBytes(r, op::kAccountNo);
  out.voucherNo = layouts::FieldBytes(r, op::kVoucherNo);
  out.valueDate = DisplayDate(r, op::kValueDate);
  out.dueDate = DisplayDate(r, op::kDueDate);
  out.accountName = layouts::FieldBytes(r, op::kAccountName);
  out.purpose = layouts::FieldBytes(r, op::kPurpose);
  out.discountDate = DisplayDate(r, op::kDiscountDate);
  out.taxRate = layouts::FieldBytes(r, op::kTaxRate);
  out.discountAccount = layouts::FieldBytes(r, op::kDiscountAccount);
  out.discountPercent = layouts::FieldBytes(r, op::kDiscountPercent);
  out.discountDays = static_cast<int>(layouts::GetNumber(r, op::kDiscountDays));
  out.paymentDays = static_cast<int>(layouts::GetNumber(r, op::kPaymentDays));
  out.bankAccount = layouts::FieldBytes(r, op::kBankAccount);
  out.currency = layouts::FieldBytes(r, op::kCurrency);
  out.creditNote = layouts::GetNumber(r, op::kCreditNote) != 0;
  out.dunningLevel = static_cast<int>(layouts::GetNumber(r, op::kDunningLevel));
  out.reminder2Days = static_cast<int>(layouts::GetNumber(r, op::kReminder2Days));
  out.reminder3Days = static_cast<int>(layouts::GetNumber(r, op::kReminder3Days));
  if (!out.currency.empty() && !ReadMoney(r, op::kCurrencyAmount, out.foreignAmount)) return false;
  return ReadMoney(r, op::kAmount, out.amount) && ReadMoney(r, op::kOutstanding, out.outstanding) &&
         ReadMoney(r, op::kDiscountAmount, out.discountAmount) && ReadMoney(r, op::kPaidTotal, out.paidTotal);
}

// Appends to out without clearing it. With an account, the read starts at the first key at or
// above it and stops at the first record of another account. Raw field bytes are compared, so the
// account must be in key form. A record whose amounts do not parse also gives false.
bool ReadOpenItems(int personalKind, const std::string& account, std::vector<OpenItem>& out) {
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  FileId byAccount = MakeFileId(slot, 1);
  char r[op::kLayout.recordLength];
  bool found = false;
  bool ok = account.empty() ? GetFirstFound(r, found, byAccount)
                            : GetGreaterOrEqualFound(r, KeyValue(account.c_str(), 8), found, byAccount);
  while (ok && found) {
    if (!account.empty() && account != layouts::FieldBytes(r, op::kAccountNo)) break;
    OpenItem item;
    if (!ItemFromRecord(r, item)) return false;
    out.push_back(item);
    ok = GetNextFound(r, found, byAccount);
  }
  return ok;
}

namespace {

KeyValue IdKey(long id, char* buffer) {
  layouts::SetNumber(buffer, op::kId, id);
  return KeyValue(layouts::FieldBytes(buffer, op::kId), 4);
}

}  // namespace

bool DeleteOpenItem(int personalKind, long id) {
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  char r[op::kLayout.recordLength] = {};
  char key[op::kLayout.recordLength] = {};
  bool found = false;
  // Delete removes the record GetEqual has just read, so the read by id must come first and find
  // it.
  return GetEqual(r, IdKey(id, key), found, slot) && found && Delete(slot);
}

bool StoreDunningMark(int personalKind, long id, int level, int reminder2Days, int reminder3Days) {
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  char r[op::kLayout.recordLength] = {};
  char key[op::kLayout.recordLength] = {};
  bool found = false;
  // Only the three dunning fields change; the rest is written back as just read.
  if (!GetEqual(r, IdKey(id, key), found, slot) || !found) return false;
  layouts::SetNumber(r, op::kDunningLevel, level);
  layouts::SetNumber(r, op::kReminder2Days, reminder2Days);
  layouts::SetNumber(r, op::kReminder3Days, reminder3Days);
  return Update(r, slot);
}

// All records are swept in one transaction. A record is rewritten when it is selected, holds a
// nonzero payment, or has a payment field that is no amount text. A failed update returns before
// Commit, and true needs both a complete pass and the commit.
bool ClearStaleSettlementFields(int personalKind) {
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  char r[op::kLayout.recordLength];
  bool found = false;
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  bool ok = GetFirstFound(r, found, slot);
  while (ok && found) {
    std::optional<Money> payment = Money::FromText(layouts::FieldBytes(r, op::kPayment));
    if (layouts::GetNumber(r, op::kSelected) != 0 || !payment || !payment->IsZero()) {
      layouts::SetNumber(r, op::kSelected, 0);
      layouts::SetRawText(r, op::kPayment, kZeroAmount);
      if (!Update(r, slot)) return false;
    }
    ok = GetNextFound(r, found, slot);
  }
  return ok && transaction.Commit();
}

}  // namespace talvera::openitems
