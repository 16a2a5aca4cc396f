#include "payments/payment_proposal.h"

#include <algorithm>

#include "core/period_date.h"
#include "openitems/payment.h"

namespace talvera::payments {

namespace {

// a is not later than b.
bool NotAfter(const std::string& a, const std::string& b) { return !CompareDates(a.c_str(), b.c_str()); }

}  // namespace

std::vector<ProposedPayment> ProposePayments(const std::vector<openitems::OpenItem>& items,
                                             const std::string& dueBy, const std::string& payDate) {
  std::vector<ProposedPayment> proposal;
  for (const openitems::OpenItem& item : items) {
    if (item.creditNote || item.outstanding.IsNegative() || item.outstanding.IsZero()) continue;
    // A discount that would leave nothing to transfer (an item mostly paid
    // already) is not proposed: the user settles such a rest by hand.
    const Money discount = item.discountAmount < item.outstanding
                               ? openitems::ProposedDiscount(item, payDate, item.outstanding - item.discountAmount)
                               : Money();
    const bool discountDue = !discount.IsZero() && NotAfter(item.discountDate, dueBy);
    if (!discountDue && !NotAfter(item.dueDate, dueBy)) continue;
    ProposedPayment p{item, discount, item.outstanding - discount,
                      discount.IsZero() ? std::string() : item.discountDate};
    proposal.push_back(std::move(p));
  }
  // The payment with a discount runs out on its discount day, the others on
  // their due day.
  auto lastDay = [](const ProposedPayment& p) {
    std::string d = p.discountUntil.empty() ? p.item.dueDate : p.discountUntil;
    if (d.size() == 6) d = d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2);
    return d;
  };
  std::stable_sort(proposal.begin(), proposal.end(),
                   [&](const ProposedPayment& a, const ProposedPayment& b) { return lastDay(a) < lastDay(b); });
  return proposal;
}

}  // namespace talvera::payments
