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

// Removes the mandate of a Debitor, if it has one.
bool RemoveMandate(const std::string& account);

}  // namespace talvera::payments
