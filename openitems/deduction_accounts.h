// The accounts the settlement books on, as ABZUGKONTEN edits them: the six
// deduction accounts (discounts received from Kreditoren tax-free, at the
// reduced and at the standard rate, then the same for discounts granted to
// Debitoren) and the accounts of currency gains and losses. Per Mandant in
// TALVI.INI ("Ab0".."Ab5", "WGewinn", "WVerlust").
#pragma once

#include <array>
#include <string>

namespace talvera::openitems {

constexpr int kDeductionEntries = 8;
using DeductionAccounts = std::array<std::string, kDeductionEntries>;  // as typed or shown

// The open Mandant's accounts, without their aligning blanks.
DeductionAccounts CurrentDeductionAccounts();

// Checks that every entry given is a Sachkonto (message 19, else 171 for
// an account that does not exist) and stores them for the open Mandant.
// Returns 0 or the message; `faulty` is the index of the entry it names.
int SaveDeductionAccounts(const DeductionAccounts& accounts, int& faulty);

}  // namespace talvera::openitems
