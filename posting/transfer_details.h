// The SEPA data of a transfer order that its ueberw record has no room for
// (the counterparty's IBAN and BIC, its account, the end-to-end id, the
// requested date), kept in the side file ueberwsp under the order's id.
// The posting engine writes it in the transaction that stores the order,
// taking IBAN and BIC from the Debitor's or Kreditor's account record.
#pragma once

#include <string>

namespace talvera {

struct TransferDetails {
  long orderId = 0;
  std::string counterAccount;  // right-aligned account number, empty for none
  int counterKind = 0;         // kDebitor, kKreditor or 0
  std::string iban, bic;
  std::string endToEndId;
  std::string executionDate;   // YYYYMMDD, empty: the day of the export
};

// The end-to-end id an order gets: unique per Mandant, at most 35 characters.
std::string EndToEndIdOf(long bankAccount, long orderId);

// Creates the side file in the current year's directory when an older
// Mandant lacks it; call before a transaction begins.
bool EnsureTransferDetailsFile();

// IBAN and BIC of a Debitor's or Kreditor's account record (8-byte account
// key) into `out`; true also when the account has none or is not found.
bool FillCounterpartyBank(int kind, const char* account, TransferDetails& out);

// Inserts or replaces the record of out.orderId, inside the caller's
// transaction.
bool StoreTransferDetails(const TransferDetails& details);

// The record of an order; found = false when it has none (true returned).
bool ReadTransferDetails(long orderId, TransferDetails& out, bool& found);

// Removes the record of an order, if there is one.
bool RemoveTransferDetails(long orderId);

}  // namespace talvera
