// What the transfer entry after a confirmed bank posting opens with: the
// Mandant as ordering party (or payee of a debit) with the bank account's
// name, the counterparty's name and bank from its account record, the
// booking's amount and a purpose line.
#pragma once

#include <string>

#include "core/money.h"
#include "payments/transfer_order.h"
#include "posting/payment_followups.h"

namespace talvera::payments {

struct TransferPreset {
  std::string ownBankKey;  // right-aligned, as the records keep it
  Money amount;
  OrderEntry entry;
  int year = 0;
  bool abroad = false;          // "Auslandsüberweisung" preset
  bool amountEditable = false;  // a stored order's amount may be changed
};

// Reads the company, bank and counterparty records; what cannot be read
// stays empty for the user to type.
TransferPreset PresetOf(const TransferRequest& request);

}  // namespace talvera::payments
