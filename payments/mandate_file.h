// The direct-debit mandates of the Debitoren, one per account, in the side
// file mandat of the current year's directory.
#pragma once

#include <string>

#include "payments/mandate.h"

namespace talvera::payments {

// Creates the file when an older Mandant lacks it; before a transaction.
bool EnsureMandateFile();

// The mandate of a Debitor (account as the records keep it, right-aligned);
// found = false when it has none (true returned).
bool ReadMandate(const std::string& account, Mandate& out, bool& found);

// Inserts or replaces the mandate of a Debitor, inside the caller's
// transaction when there is one.
bool StoreMandate(const std::string& account, const Mandate& mandate);

// Saves the mandate the user typed for a Debitor: the Debitor must exist
// and the reference be 1 to 35 characters of the SEPA set (the bank
// compares it with the signed mandate, so nothing of it may be dropped on
// export). The same reference keeps its sequence state and last collection;
// a new reference starts unused. False with the German reason in *why.
bool SaveMandate(const std::string& account, Mandate typed, std::string* why);

// How the sequence state reads in German: "unbenutzt", "benutzt, zuletzt
// am TT.MM.JJJJ", "beendet".
std::string MandateStateText(const Mandate& mandate);

// Removes the mandate of a Debitor, if it has one.
bool RemoveMandate(const std::string& account);

}  // namespace talvera::payments
