// "talvi-cli kontoauszug": a bank statement file (camt.053, MT940 or QIF)
// read, its balances held against the books and every booking shown with
// what the matching proposes; with --buchen the bookings are taken over.
#pragma once

#include <string>

namespace talvera::cli {

struct BankStatementCall {
  std::string file, bank, clearing;  // as typed
  bool post = false;
  bool despiteDifference = false;
};

// Checks the call before the Mandant is opened; kExitUsage with `error`.
int CheckBankStatementCall(const BankStatementCall& call, std::string& error);
// Runs it on the open Mandant. An exit status; `error` says why when the
// program's own messages have not.
int RunBankStatementCall(const BankStatementCall& call, std::string& error);

}  // namespace talvera::cli
