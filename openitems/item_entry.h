// Creating and changing an open item by hand (OPNEU): the typed fields are
// checked, the dates and the discount worked out from the payment terms,
// and the item written. A new item with a negative amount is a credit note
// and is not dunned.
#pragma once

#include <string>

#include "openitems/open_item.h"

namespace talvera::openitems {

// The fields as typed (UTF-8).
struct ItemEntry {
  std::string account, bank, voucher, valueDate, purpose;
  std::string discountAccount, discountPercent, discountDays, paymentDays;
  std::string taxRate, amount;
};

// Which field a refusal names.
enum class EntryField {
  kNone, kAccount, kVoucher, kValueDate, kDiscountAccount, kDiscountPercent, kDiscountDays, kPaymentDays,
  kTaxRate, kAmount,
};

struct EntryRefusal {
  int message = 0;  // 0: accepted
  EntryField field = EntryField::kNone;
  explicit operator bool() const { return message == 0; }
};

// An account's payment terms (offered by message 907 when the account changes).
struct PaymentTerms {
  std::string discountPercent = "0,00";
  int discountDays = 0, paymentDays = 0;
};
// found = false for an account that is not of the kind (171).
bool ReadPaymentTerms(int personalKind, const std::string& account, PaymentTerms& out, bool& found);

// What the entry works out: discount date, due date and discount amount
// (DDPPYY dates, shown amounts); empty where the input is not yet valid.
struct EntryFigures {
  std::string discountDate, dueDate, discount;
};
EntryFigures FiguresOf(const ItemEntry& entry);

// Checks and writes the item: new when `changing` is null, else the item
// as the card showed it, which must still be unchanged in the file (730).
EntryRefusal SaveItemEntry(int personalKind, const ItemEntry& entry, const OpenItem* changing);

}  // namespace talvera::openitems
