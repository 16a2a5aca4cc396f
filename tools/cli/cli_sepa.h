// talvi-cli sepa: the waiting bank transfer orders, their export as a SEPA
// file (or a DTA file for German banks that still take one), and the
// payment proposal that makes orders of the Kreditor items due; the
// direct-debit mandates and the Mandant's creditor identifier.
#pragma once

#include <string>

namespace talvera::cli {

struct SepaCliRequest {
  std::string what;          // auftraege, export, dta, vorschlag
  std::string bank;          // general-ledger account of the bank, as typed
  std::string target;        // directory of the file
  std::string file;          // export: the file's own name instead of a new one in `target`
  bool directDebits = false; // export: the direct debits instead of the transfers
  std::string date;          // execution or collection date as typed; empty: today
  std::string dueBy;         // vorschlag: the items due by this date
  std::string dueFirst;      // export: first the orders of the Kreditor items due by this date
  // mandat: the Debitor, the mandate reference, its date of signature, the
  // B2B scheme and a one-off mandate; glaeubiger-id: the identifier.
  std::string account, reference, signedOn, creditorId;
  bool b2b = false, oneOff = false;
};

// An exit status; `error` says why nothing was done when the program's own
// messages have not.
int RunSepaCli(const SepaCliRequest& request, std::string& error);

}  // namespace talvera::cli
