/*
 * Turns the typed fields of a hand-made open item into a stored record, either a new one or the
 * one being changed. SaveItemEntry calls Check, which reads the personal account record into a
 * caller buffer, refuses at the first bad field and otherwise fills a Checked with key-form
 * accounts, Windows-1252 voucher text, DDPPYY dates and the worked-out dates and discount.
 * WriteFields then copies these, with the account's short code and name, into the item record.
 * Check runs before the item slot is held and the transaction begun, so a refusal touches no item
 * file.
 */
#include "openitems/item_entry.h"

#include <cstring>

#include "core/account_lookup.h"
#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "openitems/item_text.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;
namespace personal = layouts::personal;

// Debitors use the debitor account file; every other kind falls to the creditor file.
int AccountSlot(int personalKind) { return personalKind == kDebitor ? kSlotDebi : kSlotKred; }

// The return value is the store's success only; whether the account exists comes back in found, so
// callers test both.
bool ReadPersonal(int personalKind, const std::string& account, char* record, bool& found) {
  int slot = AccountSlot(personalKind);
  SlotKeptOpen keep(slot);
  std::string key = AccountKey(account);
  return GetEqual(record, KeyValue(key.c_str(), 8), found, slot);
}

// A rate text "19,00" of typed input; nothing when it is none.
std::optional<std::string> TypedRate(const std::string& typed) {
  // An empty field counts as the zero rate "00,00" rather than a refusal, and text over six
  // characters is refused before parsing. AmountParse works on the buffer, and the buffer's text
  // is what is returned.
  std::string t = TrimmedText(typed);
  if (t.empty()) return std::string("00,00");
  if (t.size() > 6) return std::nullopt;
  char text[32] = {};
  std::strncpy(text, t.c_str(), sizeof text - 1);
  if (!AmountParse(text, 5, false)) return std::nullopt;
  return std::string(text);
}

// Empty means zero days; otherwise one to four digits, so 0 to 9999: "30" gives 30, while "-5" and
// "12345" are refused.
std::optional<int> TypedDays(const std::string& typed) {
  std::string t = TrimmedText(typed);
  if (t.empty()) return 0;
  if (t.size() > 4 || !IsDigitsOnly(t.c_str())) return std::nullopt;
  return std::atoi(t.c_str());
}

// Records keep dates in sorted YYPPDD form so that date keys compare in calendar order;
// DisplayDate in open_item.cpp turns them back.
void SetDate(void* r, const layouts::Field& f, const std::string& date) {
  std::string sorted = SortedDate(date);
  layouts::SetRawText(r, f, sorted.c_str());
}

// The checked values of an entry.
struct Checked {
  // The accounts are in key form, the voucher in Windows-1252, the dates DDPPYY and rate and
  // percent as rate texts.
  std::string account, voucher, valueDate, discountDate, dueDate, rate, percent, discountAccount, bank;
  int discountDays = 0, paymentDays = 0;
  Money amount, discount;
};

// Fields are checked in screen order and the first failure wins, naming its field. account
// receives the personal record, which WriteFields and SaveItemEntry read later. A default
// EntryRefusal means accepted.
EntryRefusal Check(int personalKind, const ItemEntry& e, Checked& c, char* account) {
  bool found = false;
  if (TrimmedText(e.account).empty()) return {msg::kMarkedFieldEmpty, EntryField::kAccount};
  if (!ReadPersonal(personalKind, e.account, account, found) || !found)
    return {msg::kInvalidAccountNumber, EntryField::kAccount};
  c.account = AccountKey(e.account);
  c.voucher = Utf8ToCp1252(TrimmedText(e.voucher));
  if (c.voucher.empty()) return {msg::kMarkedFieldEmpty, EntryField::kVoucher};
  std::optional<std::string> value = TypedDate(e.valueDate);
  if (!value) return {msg::kBadDay, EntryField::kValueDate};
  c.valueDate = *value;
  // An empty discount account stays empty; a typed one must be found and be a Sachkonto.
  c.discountAccount = TrimmedText(e.discountAccount).empty() ? std::string() : AccountKey(e.discountAccount);
  if (!c.discountAccount.empty()) {
    AccountKind kind = kNoAccount;
    if (!LookUpAccount(c.discountAccount.c_str(), kind) || kind != kSachkonto)
      return {msg::kPersonalAccountNumber, EntryField::kDiscountAccount};
  }
  c.bank = TrimmedText(e.bank).empty() ? std::string() : AccountKey(e.bank);
  std::optional<std::string> percent = TypedRate(e.discountPercent);
  if (!percent) return {msg::kBadPercentage, EntryField::kDiscountPercent};
  c.percent = *percent;
  // Both day fields are parsed before either is judged, so a bad discount-days field is named
  // ahead of a bad payment-days field.
  std::optional<int> discountDays = TypedDays(e.discountDays), paymentDays = TypedDays(e.paymentDays);
  if (!discountDays) return {msg::kDigitsOnly, EntryField::kDiscountDays};
  if (!paymentDays) return {msg::kDigitsOnly, EntryField::kPaymentDays};
  c.discountDays = *discountDays;
  c.paymentDays = *paymentDays;
  std::optional<std::string> rate = TypedRate(e.taxRate);
  if (!rate) return {msg::kBadPercentage, EntryField::kTaxRate};
  c.rate = *rate;
  // A negative amount is allowed here, making a credit note, but zero is refused.
  std::optional<Money> amount = TypedMoney(e.amount, true);
  if (!amount || amount->IsZero()) return {msg::kAmountFormat, EntryField::kAmount};
  c.amount = *amount;
  char discountDate[16] = {}, dueDate[16] = {};
  // A date that AddDays cannot form is blamed on the value date, the only date typed.
  if (!AddDays(c.valueDate.c_str(), c.discountDays, discountDate) ||
      !AddDays(c.valueDate.c_str(), c.paymentDays, dueDate))
    return {msg::kBadDay, EntryField::kValueDate};
  c.discountDate = discountDate;
  c.dueDate = dueDate;
  // A credit note allows no discount.
  AmountText amountText, discount;
  // Discount is worked out only for a non-negative amount with discount days above zero. An amount
  // of -50,00, or a term of 0 days at 02,00, leaves the discount zero, as does a percentage result
  // that is no amount text.
  if (!c.amount.IsNegative() && c.discountDays > 0 && c.amount.ToText(amountText) &&
      AmountPercentOf(discount, amountText, c.percent.c_str()))
    c.discount = Money::FromText(discount).value_or(Money());
  return {};
}

// Fills every field the entry decides, but not the id, outstanding, remainder, credit-note or
// dunning fields, which SaveItemEntry sets. The voucher is cut to nine bytes and the purpose to
// 35. False only when an amount cannot be written as text, and the record is then partly written.
bool WriteFields(void* r, const Checked& c, const char* account, const std::string& purpose) {
  layouts::SetRawText(r, op::kAccountNo, c.account.c_str());
  layouts::SetRawText(r, op::kShortCode, layouts::FieldBytes(account, personal::kShortCode));
  layouts::SetRawText(r, op::kAccountName, layouts::FieldBytes(account, personal::kName));
  layouts::SetRawText(r, op::kVoucherNo, c.voucher.substr(0, 9).c_str());
  layouts::SetRawText(r, op::kPurpose, Utf8ToCp1252(TrimmedText(purpose)).substr(0, 35).c_str());
  SetDate(r, op::kValueDate, c.valueDate);
  SetDate(r, op::kDueDate, c.dueDate);
  SetDate(r, op::kDiscountDate, c.discountDate);
  layouts::SetRawText(r, op::kTaxRate, c.rate.c_str());
  layouts::SetRawText(r, op::kDiscountAccount, c.discountAccount.c_str());
  layouts::SetRawText(r, op::kBankAccount, c.bank.c_str());
  layouts::SetRawText(r, op::kDiscountPercent, c.percent.c_str());
  layouts::SetNumber(r, op::kDiscountDays, c.discountDays);
  layouts::SetNumber(r, op::kPaymentDays, c.paymentDays);
  AmountText t;
  if (!c.amount.ToText(t)) return false;
  layouts::SetRawText(r, op::kAmount, t);
  if (!c.discount.ToText(t)) return false;
  layouts::SetRawText(r, op::kDiscountAmount, t);
  return true;
}

// The buffer must be record-sized because the id is written at its layout offset; the key is that
// field's four bytes.
KeyValue IdKey(long id, char* buffer) {
  layouts::SetNumber(buffer, op::kId, id);
  return KeyValue(layouts::FieldBytes(buffer, op::kId), 4);
}

}  // namespace

// An account that is not found gives true with found false and out untouched. A found account with
// an empty percent field gets "00,00".
bool ReadPaymentTerms(int personalKind, const std::string& account, PaymentTerms& out, bool& found) {
  char r[personal::kLayout.recordLength];
  if (!ReadPersonal(personalKind, account, r, found) || !found) return !found;
  const char* percent = layouts::FieldBytes(r, personal::kDiscountPercent);
  out.discountPercent = percent[0] ? percent : "00,00";
  out.discountDays = static_cast<int>(layouts::GetNumber(r, personal::kDiscountDays));
  out.paymentDays = static_cast<int>(layouts::GetNumber(r, personal::kPaymentDays));
  return true;
}

// The same derivations as Check, but each figure stands alone and stays empty when its own inputs
// are not valid. The discount needs only a non-negative amount and a percent text, and no account
// is read.
EntryFigures FiguresOf(const ItemEntry& e) {
  EntryFigures f;
  std::optional<std::string> value = TypedDate(e.valueDate);
  std::optional<int> discountDays = TypedDays(e.discountDays), paymentDays = TypedDays(e.paymentDays);
  char d[16] = {};
  if (value && discountDays && AddDays(value->c_str(), *discountDays, d)) f.discountDate = d;
  if (value && paymentDays && AddDays(value->c_str(), *paymentDays, d)) f.dueDate = d;
  std::optional<Money> amount = TypedMoney(e.amount, true);
  std::optional<std::string> percent = TypedRate(e.discountPercent);
  AmountText a, discount;
  if (amount && percent && !amount->IsNegative() && amount->ToText(a) &&
      AmountPercentOf(discount, a, percent->c_str()))
    f.discount = ShownMoney(Money::FromText(discount).value_or(Money()));
  return f;
}

// Check's refusal is returned as is. A transaction that cannot begin, a changed or vanished item
// and a failed update all report that the item changed meanwhile. Any return before Commit leaves
// the transaction uncommitted.
EntryRefusal SaveItemEntry(int personalKind, const ItemEntry& entry, const OpenItem* changing) {
  Checked c;
  char account[personal::kLayout.recordLength];
  EntryRefusal refusal = Check(personalKind, entry, c, account);
  // operator bool is true for acceptance, so this returns only a real refusal.
  if (!refusal) return refusal;
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  char r[op::kLayout.recordLength];
  bool found = false;
  StoreTransaction transaction;
  if (!transaction.began()) return {msg::kOpenItemChangedMeanwhile};
  if (changing) {
    char key[op::kLayout.recordLength] = {};
    OpenItem now;
    // The item is reread by id and refused when its amount or outstanding amount no longer equals
    // the card's copy.
    if (!GetEqual(r, IdKey(changing->id, key), found, slot) || !found || !ItemFromRecord(r, now) ||
        now.outstanding != changing->outstanding || now.amount != changing->amount)
      return {msg::kOpenItemChangedMeanwhile};
    // What was paid stays paid: the outstanding amount follows the new amount.
    Money outstanding = c.amount - now.paidTotal;
    // Example: amount 119,00 with 50,00 paid, changed to 100,00, leaves 50,00 outstanding and as
    // remainder. The credit-note and dunning fields keep their stored values.
    AmountText t;
    if (!WriteFields(r, c, account, entry.purpose) || !outstanding.ToText(t)) return {msg::kAmountFormat, EntryField::kAmount};
    layouts::SetRawText(r, op::kOutstanding, t);
    layouts::SetRawText(r, op::kRemainder, t);
    if (!Update(r, slot)) return {msg::kOpenItemChangedMeanwhile};
  } else {
    if (!GetLastFound(r, found, slot)) return {msg::kOpenItemsNotStored};
    // The new id is one past the id of the record GetLastFound returns; an empty file starts at 1.
    long number = found ? layouts::GetNumber(r, op::kId) + 1 : 1;
    layouts::InitRecord(op::kLayout, r);
    layouts::SetNumber(r, op::kId, number);
    AmountText t;
    if (!WriteFields(r, c, account, entry.purpose) || !c.amount.ToText(t)) return {msg::kAmountFormat, EntryField::kAmount};
    layouts::SetRawText(r, op::kOutstanding, t);
    layouts::SetRawText(r, op::kRemainder, t);
    bool credit = c.amount.IsNegative();
    layouts::SetNumber(r, op::kCreditNote, credit ? 1 : 0);
    // Level 0 lets the item be dunned. -1 keeps it out of dunning and is given to a credit note or
    // to an account whose dunning key is -1.
    bool dunnable = !credit && layouts::GetNumber(account, personal::kDunningKey) != -1;
    layouts::SetNumber(r, op::kDunningLevel, dunnable ? 0 : -1);
    if (!Insert(r, slot)) return {msg::kOpenItemsNotStored};
  }
  if (!transaction.Commit()) return {msg::kOpenItemsNotStored};
  return {};
}

}  // namespace talvera::openitems
