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
};

// The items (of one or more Kreditoren) with something outstanding that
// are due by `dueBy`, or whose discount ends by then and is still open on
// `payDate`; dates DDPPYY. In the order of their last useful day.
std::vector<ProposedPayment> ProposePayments(const std::vector<openitems::OpenItem>& items,
                                             const std::string& dueBy, const std::string& payDate);

}  // namespace talvera::payments
