// A single order printed onto the bank's paper slip: the fields of a SEPA
// transfer or direct-debit slip at their places, in tenths of a millimetre
// from the slip's top left. Printers feed slips with some play; the user
// shifts the whole layout under "Form.einst." (the form offsets).
#pragma once

#include <string>

#include "core/form_buffer.h"
#include "payments/transfer_order.h"

namespace talvera::payments {

// The counterparty's account as the slip takes it: IBAN and BIC when the
// order's details have them, else bank code and account number.
struct FormAccount {
  std::string iban, bic;
};

// Lays the order out as one slip at the end of `buffer`, ended by a page
// break; texts are cut to their boxes.
void LayOutTransferForm(const TransferOrder& order, const FormAccount& counterparty, FormBuffer& buffer);

}  // namespace talvera::payments
