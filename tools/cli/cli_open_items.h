// "talvi-cli op liste" and "talvi-cli op zahlung": the open items of the
// Mandant, and a payment settled at once through the settlement of the
// open-item card.
#pragma once

#include <string>

namespace talvera::cli {

// Prints the open items (kinds: 8 Debitoren, 4 Kreditoren, 0 both) due on
// or before `dueUntil` as typed (empty: all). An exit status.
int ListOpenItemsCli(int kind, const std::string& dueUntil, std::string& error);

struct CliPayment {
  std::string account, voucher, amount, discount, date, bank;  // as typed
};
// Settles the one open item of the account with the voucher number by the
// payment, posted at once. An exit status; `error` says why nothing was
// settled when the program's own messages have not.
int PayOpenItemCli(const CliPayment& payment, std::string& error);

}  // namespace talvera::cli
