// "talvi-cli bankverbindung": a Debitor's or Kreditor's IBAN and BIC, as
// the account's change dialog takes them: the same checks and messages,
// the change stored with its entry in the change log.
#pragma once

#include <optional>
#include <string>

namespace talvera::cli {

struct BankDetailsCall {
  std::string account, iban, bic;  // as typed; an empty BIC clears it
};

// An exit status: 1 with the dialog's message shown (IBAN, BIC) or the
// reason in `error`; then nothing was written.
int SetBankDetails(const BankDetailsCall& call, std::string& error);

}  // namespace talvera::cli

namespace talvera::cli {

// "talvi-cli banken": the Mandant's own bank accounts, as the bank
// administration keeps them. `action` is liste, anlegen, aendern or
// loeschen; a value not given (nullopt) keeps the stored one on a change.
struct BanksCall {
  std::string action;
  std::string account;                  // --konto: the bank account (a Sachkonto)
  std::optional<std::string> newAccount, bankCode, bankAccount, bankName, iban, bic, batch;
};

// An exit status: 2 with `error` for a wrong call, 1 with the
// administration's message shown or the reason in `error` (nothing
// written), 0 with the list or the line saved on standard output.
int RunBanksCall(const BanksCall& call, std::string& error);

}  // namespace talvera::cli
