#include "openitems/payment.h"

#include <cstring>
#include <cstdlib>

#include <algorithm>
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
