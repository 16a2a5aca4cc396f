/*
 * Money rules for a payment against one open item: what remains, the discount to propose, the
 * value of a currency payment at its own date, and whether the amounts are acceptable.
 * PendingPayments keeps at most one payment per item id. Runs groups those payments per account
 * for the settlement. Dates arrive as DDPPYY and are turned into sort keys before any comparison.
 */
#include "openitems/payment.h"

#include <cstring>
#include <cstdlib>

#include <algorithm>
#include <tuple>
#include "accounts/currency_rates.h"
#include "core/amount.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"

namespace talvera::openitems {
namespace {

// DDPPYY -> YYPPDD for comparing.
std::string SortKey(const std::string& date) {
  // The buffer is zeroed and the copy is limited to 15 characters, so d stays terminated before
  // ToSortDate rewrites it in place.
  char d[16] = {};
  std::strncpy(d, date.c_str(), sizeof d - 1);
  ToSortDate(d);
  return d;
}

Money Abs(Money m) { return m.IsNegative() ? -m : m; }

}  // namespace

Money Remainder(const OpenItem& item, const Payment& payment) {
  return item.outstanding - payment.payment - payment.discount;
}

Money ProposedDiscount(const OpenItem& item, const std::string& date, Money payment) {
  // Dates are compared as sort keys so that string order is date order. A payment dated after the
  // discount date, or an item with no discount amount, gets none.
  if (item.discountAmount.IsZero() || SortKey(date) > SortKey(item.discountDate)) return Money();
  // For example, outstanding 100 and payment 95 leave room 5, so a discount amount of 3 gives 3. A
  // payment of 99 gives 1, and a payment of 101 gives zero.
  Money room = Abs(item.outstanding) - Abs(payment);
  if (room.IsNegative()) return Money();
  Money discount = std::min(Abs(item.discountAmount), room);
  // The discount is computed on magnitudes and then given the item's sign, negative for a credit
  // note.
  return item.outstanding.IsNegative() ? -discount : discount;
}

bool ValueAtPaymentDate(const OpenItem& item, Payment& payment) {
  // A blank currency marks a home item, whose payment stays unvalued.
  if (item.currency.find_first_not_of(' ') == std::string::npos) return true;
  RateEntry rate;
  bool rateRead = false;
  // A part of the item at home (its own rate) → its foreign amount → its
  // value at the rate of the payment date.
  auto value = [&](Money part, std::optional<Money>& out) {
    long long foreignCents = 0;
    AmountText foreign, home;
    // An item without a home amount has no rate of its own to compare with.
    if (item.amount.IsZero() ||
        !ScaleCents(part.cents(), item.foreignAmount.cents(), item.amount.cents(), &foreignCents) ||
        !Money::FromCents(foreignCents).ToText(foreign)) {
      ShowMessage(msg::kAmountNotConverted);
      return false;
    }
    // The rate is read once per call and reused for the discount.
    if (!rateRead && !RequireRate(item.currency.c_str(), payment.date.c_str(), rate)) return false;
    rateRead = true;
    if (!ConvertAmount(rate, foreign, home)) return false;
    std::optional<Money> converted = Money::FromText(home);
    if (!converted) return false;
    out = *converted;
    return true;
  };
  if (!value(payment.payment, payment.homeValue)) return false;
  // The discount is valued only when it is non-zero.
  return payment.discount.IsZero() || value(payment.discount, payment.discountHomeValue);
}

std::string CheckPayment(const OpenItem& item, const Payment& payment) {
  if (payment.date.empty()) return "Bitte geben Sie das Zahlungsdatum an.";
  if (payment.bankAccount.empty()) return "Bitte geben Sie das Bankkonto der Zahlung an.";
  bool negative = item.outstanding.IsNegative();
  // Zero amounts pass the sign check; only non-zero ones must match the item's sign.
  for (Money m : {payment.payment, payment.discount})
    if (!m.IsZero() && m.IsNegative() != negative)
      return "Zahlung und Skonto müssen das Vorzeichen des offenen Postens haben.";
  // Comparing magnitudes lets credit notes pass too. For example, outstanding −50 accepts −40 with
  // −10, but rejects −45 with −10.
  if (Abs(payment.payment) + Abs(payment.discount) > Abs(item.outstanding))
    return "Zahlung und Skonto zusammen dürfen den Ausstand nicht übersteigen.";
  return {};
}

Money PendingPayments::Total() const {
  Money sum;
  for (const auto& [id, s] : payments_) sum = sum + s.payment.payment;
  return sum;
}

std::vector<std::vector<SettledItem>> PendingPayments::Runs() const {
  std::vector<const SettledItem*> ordered;
  for (const auto& [id, s] : payments_) ordered.push_back(&s);
  // The sort is stable, so items with an equal key keep the map's id order.
  std::stable_sort(ordered.begin(), ordered.end(), [&](const SettledItem* a, const SettledItem* b) {
    return std::make_tuple(a->item.account, SortKey(a->item.valueDate), a->item.voucherNo) <
           std::make_tuple(b->item.account, SortKey(b->item.valueDate), b->item.voucherNo);
  });
  std::vector<std::vector<SettledItem>> runs;
  for (const SettledItem* s : ordered) {
    // Because sorting puts account first, every account forms exactly one contiguous run.
    if (runs.empty() || runs.back().front().item.account != s->item.account) runs.emplace_back();
    runs.back().push_back(*s);
  }
  return runs;
}

}  // namespace talvera::openitems
