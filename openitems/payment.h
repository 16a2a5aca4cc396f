// Payments of an unfinished settlement. They live in memory only, in the
// card that takes them: the item records are written in the settlement's
// transaction and nowhere else, so a crash or a second workstation never
// finds payments that were not posted.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/money.h"
#include "openitems/open_item.h"

namespace talvera::openitems {

struct Payment {
  std::string date;        // DDPPYY
  std::string documentNo;
  std::string bankAccount; // general-ledger account the money moves through
  Money payment, discount; // signed as the item: negative for a credit note
  // A currency item's payment: what the money received or paid is worth at
  // home at the rate of the payment date. Its difference to `payment` (the
  // part of the item settled, at the item's rate) is a currency gain or loss.
  // The settlement fills it for a currency item (ValueAtPaymentDate).
  std::optional<Money> homeValue;
  // The same for the discount: what it is worth at home on the payment
  // date, which the discount account is charged with.
  std::optional<Money> discountHomeValue;
};

// outstanding − payment − discount.
Money Remainder(const OpenItem& item, const Payment& payment);

// The discount the item allows for a payment on `date`: its discount amount
// while the date is not after the discount date, limited so that payment +
// discount does not exceed the outstanding amount; zero otherwise.
Money ProposedDiscount(const OpenItem& item, const std::string& date, Money payment);

// A currency item's payment valued at the rate of its date: the foreign
// part of the item it settles (the item's own rate, foreign amount to home
// amount) converted anew gives `homeValue`, and the discount's foreign part
// `discountHomeValue`. Other items are left alone. The
// settlement calls it itself, so every caller gets the same figure. False
// after a shown message (no rate of that date, or no conversion).
bool ValueAtPaymentDate(const OpenItem& item, Payment& payment);

// A payment is acceptable when it and its discount have the item's sign and
// together do not exceed the outstanding amount. Returns the German text
// that says why not, empty when it is acceptable.
std::string CheckPayment(const OpenItem& item, const Payment& payment);

// An item with the payment entered on it.
struct SettledItem {
  OpenItem item;
  Payment payment;
};

// The payments entered on one card, by item id.
class PendingPayments {
 public:
  void Set(const OpenItem& item, const Payment& payment) { payments_[item.id] = {item, payment}; }
  void Remove(long itemId) { payments_.erase(itemId); }
  const Payment* Find(long itemId) const {
    auto it = payments_.find(itemId);
    return it == payments_.end() ? nullptr : &it->second.payment;
  }
  bool empty() const { return payments_.empty(); }
  int size() const { return static_cast<int>(payments_.size()); }
  void Clear() { payments_.clear(); }
  // The sum of all payments ("OP-Summe").
  Money Total() const;
  // The settlement's runs: one per account, in the order of the item
  // file's first key (account, value date, voucher number).
  std::vector<std::vector<SettledItem>> Runs() const;

 private:
  std::map<long, SettledItem> payments_;
};

}  // namespace talvera::openitems
