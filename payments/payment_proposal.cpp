#include "payments/payment_proposal.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "core/period_date.h"
#include "openitems/payment.h"

namespace talvera::payments {

namespace {

using openitems::OpenItem;

// a is not later than b.
bool NotAfter(const std::string& a, const std::string& b) { return !CompareDates(a.c_str(), b.c_str()); }

// DDPPYY as YYPPDD, which sorts.
std::string Sortable(const std::string& d) { return d.size() == 6 ? d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2) : d; }

bool Payable(const OpenItem& item) {
  return !item.creditNote && !item.outstanding.IsNegative() && !item.outstanding.IsZero();
}

// Per item, what its Kreditor's negative items cover of it: their sum is
// spent on the Kreditor's payable items in the order of their date (then
// due day), the oldest first, as a payment without a voucher most likely
// paid the oldest invoice.
std::vector<Money> CoveredAmounts(const std::vector<OpenItem>& items) {
  std::map<std::string, Money> credit;
  for (const OpenItem& item : items)
    if (item.outstanding.IsNegative()) credit[item.account] = credit[item.account] - item.outstanding;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (Payable(items[i]) && credit.count(items[i].account)) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const OpenItem &x = items[a], &y = items[b];
    return std::pair(Sortable(x.valueDate), Sortable(x.dueDate)) < std::pair(Sortable(y.valueDate), Sortable(y.dueDate));
  });
  std::vector<Money> covered(items.size());
  for (std::size_t i : order) {
    Money& left = credit[items[i].account];
    if (left.IsZero()) continue;
    covered[i] = items[i].outstanding < left ? items[i].outstanding : left;
    left = left - covered[i];
  }
  return covered;
}

// The item as proposed when due; `covered` of it is paid already.
std::optional<ProposedPayment> Proposed(const OpenItem& item, Money covered, const std::string& dueBy,
                                        const std::string& payDate) {
  const Money left = item.outstanding - covered;
  // A discount that would leave nothing to transfer (an item mostly paid
  // already) is not proposed: the user settles such a rest by hand. Nor is
  // one on an item partly paid by a booking that may have taken it.
  const Money discount = covered.IsZero() && item.discountAmount < item.outstanding
                             ? openitems::ProposedDiscount(item, payDate, item.outstanding - item.discountAmount)
                             : Money();
  const bool discountDue = !discount.IsZero() && NotAfter(item.discountDate, dueBy);
  if (!discountDue && !NotAfter(item.dueDate, dueBy)) return std::nullopt;
  ProposedPayment proposed{item, discount, left - discount, discount.IsZero() ? std::string() : item.discountDate};
  proposed.setOff = covered;
  return proposed;
}

}  // namespace

std::vector<ProposedPayment> ProposePayments(const std::vector<OpenItem>& items, const std::string& dueBy,
                                             const std::string& payDate) {
  const std::vector<Money> covered = CoveredAmounts(items);
  std::vector<ProposedPayment> proposal;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!Payable(items[i]) || covered[i] == items[i].outstanding) continue;
    if (std::optional<ProposedPayment> p = Proposed(items[i], covered[i], dueBy, payDate))
      proposal.push_back(std::move(*p));
  }
  // The payment with a discount runs out on its discount day, the others on
  // their due day.
  auto lastDay = [](const ProposedPayment& p) {
    return Sortable(p.discountUntil.empty() ? p.item.dueDate : p.discountUntil);
  };
  std::stable_sort(proposal.begin(), proposal.end(),
                   [&](const ProposedPayment& a, const ProposedPayment& b) { return lastDay(a) < lastDay(b); });
  return proposal;
}

std::vector<SetOffItem> SetOffItems(const std::vector<OpenItem>& items, const std::string& dueBy,
                                    const std::string& payDate) {
  const std::vector<Money> covered = CoveredAmounts(items);
  std::vector<SetOffItem> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (covered[i].IsZero()) continue;
    // Whether it would be due counts as if nothing covered it.
    if (!Proposed(items[i], Money(), dueBy, payDate)) continue;
    out.push_back({items[i], covered[i], items[i].outstanding - covered[i]});
  }
  return out;
}

}  // namespace talvera::payments
