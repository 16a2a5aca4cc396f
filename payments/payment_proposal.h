// The payment proposal: the Kreditor items to pay up to a date, each with
// the cash discount that can still be had and its last day. The user picks
// from the list; every picked item becomes a transfer of the discounted
// amount.
#pragma once

#include <string>
#include <vector>

#include "core/money.h"
#include "openitems/open_item.h"

namespace talvera::payments {

struct ProposedPayment {
  openitems::OpenItem item;
  Money discount;             // zero when the discount is gone by the payment date
  Money payment;              // outstanding − discount
  std::string discountUntil;  // DDPPYY, empty without a discount still to be had
  bool ordered = false;       // an order of an earlier proposal pays it already
  // What of the item the Kreditor's own unallocated payments and credit
  // notes already cover; `payment` is what is left of it (then without a
  // discount: part of the item is paid already).
  Money setOff;
};

// A due item that the Kreditor's unallocated payments and credit notes
// cover, in full (`left` zero: it is not proposed) or in part.
struct SetOffItem {
  openitems::OpenItem item;
  Money covered, left;
};

// The items (of one or more Kreditoren) with something outstanding that
// are due by `dueBy`, or whose discount ends by then and is still open on
// `payDate`; dates DDPPYY. In the order of their last useful day.
// A Kreditor's items with a negative balance (payments booked without
// settling an item, credit notes) are set against its items, oldest first,
// so that what is proposed for a Kreditor never exceeds what it is owed on
// balance: paying an invoice settled by a plain booking again would pay it
// twice.
std::vector<ProposedPayment> ProposePayments(const std::vector<openitems::OpenItem>& items,
                                             const std::string& dueBy, const std::string& payDate);

// The due items that setting off covers, in full or in part, for telling
// the user why they are left out or reduced; same arguments, in the order
// of `items`.
std::vector<SetOffItem> SetOffItems(const std::vector<openitems::OpenItem>& items, const std::string& dueBy,
                                    const std::string& payDate);

}  // namespace talvera::payments
