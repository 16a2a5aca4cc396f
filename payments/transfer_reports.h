// The printed forms of the transfer orders: the list of the stored orders
// per bank account (report kind 13) and the cover sheets that go with a DTA
// file (report kind 9), which are also written as a PDF file beside it so
// that the sheet to sign is at hand wherever the file goes.
#pragma once

#include <string>
#include <vector>

#include "payments/dta_file.h"
#include "payments/transfer_order.h"

namespace talvera::payments {

// A bank account of the Mandant with its orders, as the list heads it.
struct BankOrders {
  long ledgerAccount = 0;  // Sachkonto of the bank
  std::string bankName, bankCode, accountNo;
  std::vector<TransferOrder> orders;
};

// Builds the order list into the report buffer: per bank account the
// header lines "Sachkonto:", "Kontonr.:", "BLZ:" and the column heads, each
// order in two lines (kind, payee or payer, text key, bank code, account;
// state, remittance, amount) and the bank account's sum. `date` is the display date of
// the heading. Returns the number of lines, 0 when nothing was built.
int BuildOrderListReport(const std::vector<BankOrders>& banks, const std::string& date);

// One cover sheet per logical file of a DTA file.
struct CoverSheet {
  TransferKind kind = TransferKind::kCreditTransfer;
  DtaTotals totals;
};

// The cover sheets of a DTA file's orders (credit transfers first, a kind
// without orders has none).
std::vector<CoverSheet> CoverSheetsOf(const DtaHeader& header, const std::vector<TransferOrder>& orders);

// Builds the cover sheets into the report buffer, each ending with a page
// break; returns the number of lines.
int BuildCoverSheetReport(const DtaHeader& header, const std::vector<CoverSheet>& sheets,
                          const std::string& programDate);

// Writes the cover sheets as a PDF file at `path`, one page each, under a
// temporary name that is renamed once the file is whole. False with the
// German reason in *why.
bool WriteCoverSheetPdf(const std::string& path, const DtaHeader& header, const std::vector<CoverSheet>& sheets,
                        const std::string& programDate, std::string* why);

}  // namespace talvera::payments
