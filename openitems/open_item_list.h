// The open-item list (OPLISTE, report kind 10): the items of the Kreditoren
// and/or the Debitoren in one of three orders, through the template pair
// TQOPLIOBJn / TQOPLITABn of the order. Columns as the headings of the
// message table say (3501): account, voucher, purpose, discount date, due
// date, outstanding, tax rate, the amount to pay when the discount is taken,
// the discount still available, the dunning level. A "Zwischensumme :" line
// closes every account (every group in the date orders); printed pages end
// with "Übertrag :" and the next one begins with it.
#pragma once

namespace talvera::openitems {

enum class ListOrder : int {
  kDiscountDate = 0,  // "Skontotermin/Kontonr."
  kDueDate = 1,       // "Termin/Kontonr."
  kAccount = 2,       // "Kontonr./Valuta"
};

struct OpenItemListOptions {
  bool kreditoren = false, debitoren = true;
  ListOrder order = ListOrder::kAccount;
  int linesPerPage = 0;  // 0: the screen
};

// Builds the list into the report buffer: its number of lines, 0 when the
// store failed (the buffer is empty then).
int BuildOpenItemList(const OpenItemListOptions& options);

}  // namespace talvera::openitems
