#include "openitems/payment.h"

#include <cstring>
#include <cstdlib>

#include <algorithm>
#include "accounts/currency_rates.h"
#include "core/amount.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"

namespace talvera::openitems {
namespace {

// DDPPYY -> YYPPDD for comparing.
std::string SortKey(const std::string& date) {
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
  if (item.discountAmount.IsZero() || SortKey(date) > SortKey(item.discountDate)) return Money();
  Money room = Abs(item.outstanding) - Abs(payment);
  if (room.IsNegative()) return Money();
  Money discount = std::min(Abs(item.discountAmount), room);
  return item.outstanding.IsNegative() ? -discount : discount;
}

bool ValueAtPaymentDate(const OpenItem& item, Payment& payment) {
  if (item.currency.find_first_not_of(' ') == std::string::npos) return true;
  long long foreignCents = 0;
  AmountText foreign, home;
  // An item without a home amount has no rate of its own to compare with.
  if (item.amount.IsZero() ||
      !ScaleCents(payment.payment.cents(), item.foreignAmount.cents(), item.amount.cents(), &foreignCents) ||
      !Money::FromCents(foreignCents).ToText(foreign)) {
    ShowMessage(msg::kAmountNotConverted);
    return false;
  }
  RateEntry rate;
  if (!RequireRate(item.currency.c_str(), payment.date.c_str(), rate) || !ConvertAmount(rate, foreign, home))
    return false;
  std::optional<Money> value = Money::FromText(home);
  if (!value) return false;
  payment.homeValue = *value;
  return true;
}

std::string CheckPayment(const OpenItem& item, const Payment& payment) {
  if (payment.date.empty()) return "Bitte geben Sie das Zahlungsdatum an.";
  if (payment.bankAccount.empty()) return "Bitte geben Sie das Bankkonto der Zahlung an.";
  bool negative = item.outstanding.IsNegative();
  for (Money m : {payment.payment, payment.discount})
    if (!m.IsZero() && m.IsNegative() != negative)
      return "Zahlung und Skonto müssen das Vorzeichen des offenen Postens haben.";
  if (Abs(payment.payment) + Abs(payment.discount) > Abs(item.outstanding))
    return "Zahlung und Skonto zusammen dürfen den Ausstand nicht übersteigen.";
  return {};
}

Money PendingPayments::Total() const {
  Money sum;
  for (const auto& [id, p] : payments_) sum = sum + p.payment;
  return sum;
}

}  // namespace talvera::openitems
