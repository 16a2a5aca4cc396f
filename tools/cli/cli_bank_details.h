// "talvi-cli bankverbindung": a Debitor's or Kreditor's IBAN and BIC, as
// the account's change dialog takes them: the same checks and messages,
// the change stored with its entry in the change log.
#pragma once

#include <string>

namespace talvera::cli {

struct BankDetailsCall {
  std::string account, iban, bic;  // as typed; an empty BIC clears it
};

// An exit status: 1 with the dialog's message shown (IBAN, BIC) or the
// reason in `error`; then nothing was written.
int SetBankDetails(const BankDetailsCall& call, std::string& error);

}  // namespace talvera::cli
