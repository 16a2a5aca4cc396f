/*
 * Turns stored transfer orders into a SEPA message and into lines for the order lists.
 * SepaMessageOf takes the amount, names and purpose from each order and asks the lookup for
 * account data. Where the lookup leaves the name, end-to-end id or date empty, it falls back to
 * the order or the frame.
 */
#include "payments/sepa_orders.h"

#include "core/amount.h"
#include "posting/transfer_details.h"

namespace talvera::payments {

std::string RemittanceOf(const TransferOrder& order) {
  std::string text;
  for (const std::string& line : order.purpose) {
    // Empty lines and lines of blanks only are skipped; for example, the purpose lines "Rechnung
    // 12", "  ", "Kd 7" give "Rechnung 12 Kd 7".
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

std::string OrderListLine(const TransferOrder& o) {
  const bool transfer = o.kind == TransferKind::kCreditTransfer;
  AmountText amount;
  std::string shown = "?";
  if (o.amount.ToText(amount)) {
    AmountFormat(amount);
    shown = amount;
    // The formatted amount is padded on the left, and that padding is cut off here; a failed
    // conversion shows "?".
    shown.erase(0, shown.find_first_not_of(' '));
  }
  return std::to_string(o.id) + '\t' + (transfer ? "Überweisung" : "Lastschrift") + '\t' +
         (transfer ? o.name2 : o.name1) + '\t' + shown + '\t' + RemittanceOf(o) + '\t' +
         (o.exportId == 0 ? std::string("offen") : "exportiert " + std::to_string(o.exportId));
}

std::optional<SepaMessage> SepaMessageOf(const SepaFrame& frame, TransferKind kind,
                                         const std::vector<TransferOrder>& orders, const OrderDetailsLookup& details,
                                         std::size_t* missing) {
  SepaMessage m{frame.messageId, frame.createdAt, frame.own, frame.creditorId, {}};
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const TransferOrder& order = orders[i];
    // Orders of the other kind are left out, but the index put into *missing counts every order,
    // including those left out.
    if (order.kind != kind) continue;
    const std::optional<OrderDetails> d = details(order);
    if (!d) {
      if (missing) *missing = i;
      return std::nullopt;
    }
    SepaPayment p;
    p.counterparty = d->counterparty;
    if (p.counterparty.name.empty())
      p.counterparty.name = kind == TransferKind::kCreditTransfer ? order.name2 : order.name1;
    p.cents = order.amount.cents();
    // A stored end-to-end id is used first; without one, it is made from the order's own bank
    // account and id.
    p.endToEndId = d->endToEndId.empty() ? EndToEndIdOf(order.ownBankAccount, order.id) : d->endToEndId;
    p.remittance = RemittanceOf(order);
    p.date = d->date.empty() ? frame.date : d->date;
    p.mandate = d->mandate;
    m.payments.push_back(std::move(p));
  }
  return m;
}

}  // namespace talvera::payments
