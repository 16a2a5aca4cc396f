// The stored transfer orders of one bank account as a SEPA message: the
// order gives amount, names and purpose; what its record cannot hold (the
// counterparty's IBAN and BIC, a mandate) comes from `details`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "payments/sepa_xml.h"
#include "payments/transfer_order.h"

namespace talvera::payments {

// The account data of an order's counterparty and, for a direct debit, its
// mandate; nothing when it is not known.
struct OrderDetails {
  SepaParty counterparty;  // name may be empty: the order's name is taken
  SepaMandate mandate;
  std::string endToEndId;  // empty: made from the bank account and order id
  std::string date;        // YYYY-MM-DD, empty: the frame's date
};
using OrderDetailsLookup = std::function<std::optional<OrderDetails>(const TransferOrder&)>;

struct SepaFrame {
  std::string messageId;
  std::string createdAt;   // YYYY-MM-DDThh:mm:ss
  std::string date;        // requested execution or collection date, YYYY-MM-DD
  SepaParty own;
  std::string creditorId;  // direct debits
};

// The orders of `kind` among `orders`; the index of the first order without
// details in *missing (and nothing returned) when one lacks them.
std::optional<SepaMessage> SepaMessageOf(const SepaFrame& frame, TransferKind kind,
                                         const std::vector<TransferOrder>& orders, const OrderDetailsLookup& details,
                                         std::size_t* missing = nullptr);

// The remittance text of an order: its purpose lines, one blank between.
std::string RemittanceOf(const TransferOrder& order);

// The columns of an order in the lists of stored orders, tab-separated:
// number, kind, payee or payer, amount, remittance text, export state.
inline constexpr const char* kOrderListHeader = "Nr\tArt\tEmpfänger/Zahler\tBetrag\tVerwendungszweck\tExport";
std::string OrderListLine(const TransferOrder& order);

}  // namespace talvera::payments
