// The export of a bank account's stored orders as a SEPA file: the
// counterparties' IBAN and BIC come from each order's details (see
// posting/transfer_details.h), a direct debit's mandate from its Debitor's
// mandate record. The mandates' sequence state moves on in the transaction
// that marks the orders as exported, so a file that was never written
// leaves every mandate as it was.
#pragma once

#include <memory>
#include <string>

#include "payments/mandate.h"
#include "payments/sepa_orders.h"
#include "payments/transfer_export.h"

namespace talvera::payments {

struct SepaExportSetup {
  long bankAccount = 0;
  TransferKind kind = TransferKind::kCreditTransfer;
  std::string targetDir;
  std::string date;       // YYYYMMDD, the day of the export
  std::string createdAt;  // YYYY-MM-DDThh:mm:ss
  std::string requestedDate;  // YYYY-MM-DD, execution or collection date
  SepaParty own;
  std::string creditorId;
};

// The company master record of the open Mandant (fista holds every
// Mandant's); false when it cannot be read.
bool ReadCompanyRecord(void* record);

// The Mandant's side of a SEPA file for a bank account: the company name and
// the account's IBAN and BIC, and the creditor identifier; false with the
// German reason in *why when something is missing or cannot be read.
bool SepaOwnSide(long bankAccount, SepaParty& own, std::string& creditorId, std::string* why);

// The request for ExportOrders: the unexported orders of the kind. When the
// file cannot be made (an order without IBAN or mandate, a fault the bank
// would reject) the request's content yields nothing and *why (which must
// outlive the export) gets the German reason.
ExportRequest SepaExportRequest(const SepaExportSetup& setup, std::shared_ptr<std::string> why);

// The details of a stored order for a SEPA file: nothing, with the reason in
// *why, when the order has no IBAN or a direct debit no usable mandate. For
// a direct debit *after (when given) gets the Debitor and its mandate as it
// is once the collection is in a file.
struct MandateAfter {
  std::string account;
  Mandate mandate;
};
std::optional<OrderDetails> StoredOrderDetails(const TransferOrder& order, const std::string& requestedDate,
                                               std::string* why, MandateAfter* after = nullptr);

}  // namespace talvera::payments
