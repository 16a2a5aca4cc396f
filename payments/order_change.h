// Changing a stored transfer order: the order dialog is preset from the
// stored order, and what it gives back replaces the order together with the
// SEPA details beside it, in one transaction.
#pragma once

#include <string>

#include "payments/transfer_entry.h"
#include "payments/transfer_order.h"

namespace talvera::payments {

// The order dialog's preset for a stored order: type, foreign flag and
// percentage from its text key, each side's names and bank from the record;
// the amount may be changed.
TransferPreset PresetOfOrder(const TransferOrder& order, const std::string& ownBankKey, int programYear);

// The IBAN a German (8-digit bank code, account up to 10 digits) or, in
// Austrian mode, an Austrian account (5-digit bank code, up to 11 digits)
// has; empty for anything else.
std::string IbanOfAccount(const std::string& bankCode, const std::string& account, bool austrian);

// Replaces the stored order `id` by `record` (as WriteOrderRecord makes it),
// keeping its id, bank account and export mark. When the counterparty's
// bank code or account changed, the IBAN of the details is the one the new
// account makes (none when it makes none, so that the export names the
// order rather than pay the old account) and the BIC is dropped. False with
// the German reason in *why; then nothing changed.
bool ChangeOrder(long id, const char* record, bool austrian, std::string* why);

}  // namespace talvera::payments
