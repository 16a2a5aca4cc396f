/*
 * Turns the picked proposal items into credit-transfer orders, marks the items that earlier orders
 * already pay, and settles picked items at once. StoreProposedOrders resolves the own bank and
 * company with OrderingOf. It then stores each item with StoreOrder, order plus details, inside
 * one transaction. PurposeOf links the two sides: StoreOrder writes it as the first purpose line,
 * and MarkOrdered matches on it together with the Kreditor account. SettleProposedNow books the
 * same amounts as a batch settlement.
 */
#include "payments/proposal_orders.h"

#include <cstdio>
#include <set>
#include <utility>

#include "accounts/bank_connections.h"
#include "core/layouts/fista.h"
#include "core/layouts/personal.h"
#include "core/layouts/ueberw.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "openitems/settlement.h"
#include "payments/sepa_export.h"
#include "payments/transfer_export.h"
#include "posting/transfer_details.h"

namespace talvera::payments {
namespace {

namespace U = layouts::ueberw;
namespace P = layouts::personal;

// The first purpose line of a proposed order names the item's voucher; it
// is also what finds the order of an item again.
std::string PurposeOf(const openitems::OpenItem& item) {
  // Example: the voucher "  4711 " gives "Rechnung 4711". With the 9-character prefix, a voucher
  // past 18 characters is cut at 27 in total, the same way on both the storing and the matching
  // side.
  std::string voucher = item.voucherNo;
  voucher.erase(0, voucher.find_first_not_of(' '));
  voucher.erase(voucher.find_last_not_of(' ') + 1);
  return ("Rechnung " + voucher).substr(0, 27);
}

struct Ordering {
  std::string bankKey;  // the bank account as the records keep it
  std::string company, bankName;
};

bool OrderingOf(long bankAccount, Ordering& out, std::string* why) {
  std::vector<BankConnection> banks;
  char fista[layouts::fista::kLayout.recordLength];
  if (!ListBankConnections(banks) || !ReadCompanyRecord(fista)) {
    *why = "Bankkonten oder Firmenstammdaten können nicht gelesen werden.";
    return false;
  }
  // Bank accounts are compared by numeric value, so "  1200" matches 1200, while bankKey keeps the
  // account in its record form.
  for (const BankConnection& b : banks)
    if (std::strtol(b.account, nullptr, 10) == bankAccount) {
      out.bankKey = b.account;
      out.bankName = b.bankName;
      out.company = layouts::GetText(fista, layouts::fista::kCompanyName);
      return true;
    }
  *why = "Das Konto " + std::to_string(bankAccount) + " ist kein Bankkonto.";
  return false;
}

// One order and its details; inside the caller's transaction.
bool StoreOrder(const Ordering& own, const ProposedPayment& p, std::string* why) {
  char kred[P::kLayout.recordLength];
  bool found = false;
  // The Kreditor is looked up by the first 8 bytes of the item's account. A missing Kreditor fails
  // with a reason, while a failed read falls into the same message.
  if (!GetEqual(kred, KeyValue(p.item.account.c_str(), 8), found, MakeFileId(kSlotKred, 0)) || !found) {
    *why = "Der Kreditor " + p.item.account + " ist nicht vorhanden.";
    return false;
  }
  char r[U::kLayout.recordLength];
  layouts::InitRecord(U::kLayout, r);
  // Name1 is the own company and Name2 the Kreditor, each cut to 27 characters. The counterparty's
  // bank comes from the Kreditor's master record.
  layouts::SetRawText(r, U::kOwnBankAccount, own.bankKey);
  layouts::SetText(r, U::kName1, own.company.substr(0, 27));
  layouts::SetText(r, U::kName2, layouts::GetText(kred, P::kName).substr(0, 27));
  layouts::SetText(r, U::kCounterBankCode, layouts::GetText(kred, P::kBankCode));
  layouts::SetText(r, U::kCounterAccountNo, layouts::GetText(kred, P::kBankAccount));
  layouts::SetText(r, U::kCounterBankName, layouts::GetText(kred, P::kBankName));
  layouts::SetText(r, U::kBankName, own.bankName);
  layouts::SetRawText(r, U::kTextKey, "51000");
  // Only the leading spaces are trimmed from this copy; it serves only the error message below.
  std::string voucher = p.item.voucherNo;
  voucher.erase(0, voucher.find_first_not_of(' '));
  layouts::SetText(r, U::kPurpose.At(0), PurposeOf(p.item));
  layouts::SetNumber(r, U::kKind, U::kCreditTransfer);
  AmountText amount;
  // An amount too large for AmountText stops this order, and the caller then leaves the whole
  // batch uncommitted.
  if (!p.payment.ToText(amount)) {
    *why = "Der Betrag zu Beleg " + voucher + " ist zu groß.";
    return false;
  }
  layouts::SetRawText(r, U::kAmount, amount);
  if (!Insert(r, MakeFileId(kSlotUeberw, 0))) return false;

  TransferDetails d;
  // The id is read back from r after Insert and then used for the details and for the end-to-end
  // id.
  d.orderId = layouts::GetNumber(r, U::kId);
  d.endToEndId = EndToEndIdOf(std::strtol(own.bankKey.c_str(), nullptr, 10), d.orderId);
  return FillCounterpartyBank(kKreditor, p.item.account.c_str(), d) && StoreTransferDetails(d);
}

// Returns the record form of the matching bank account, or empty when the list cannot be read or
// nothing matches.
std::string BankKeyOf(long bankAccount) {
  std::vector<BankConnection> banks;
  if (ListBankConnections(banks))
    for (const BankConnection& b : banks)
      if (std::strtol(b.account, nullptr, 10) == bankAccount) return b.account;
  return {};
}

}  // namespace

bool MarkOrdered(std::vector<ProposedPayment>& proposal) {
  std::vector<BankConnection> banks;
  // Any read failure returns false before the marking loop, so the proposal's ordered flags are
  // left as they were.
  if (!EnsureTransferDetailsFile() || !ListBankConnections(banks)) return false;
  std::set<std::pair<std::string, std::string>> ordered;  // Kreditor, purpose
  for (const BankConnection& b : banks) {
    const auto orders = ReadOrdersOf(std::strtol(b.account, nullptr, 10));
    if (!orders) return false;
    for (const TransferOrder& o : *orders) {
      // Only credit transfers with details whose counterparty kind is Kreditor count. One match
      // from any bank account marks the item.
      if (o.kind != TransferKind::kCreditTransfer) continue;
      TransferDetails d;
      bool found = false;
      if (!ReadTransferDetails(o.id, d, found)) return false;
      if (found && d.counterKind == kKreditor) ordered.insert({d.counterAccount, o.purpose[0]});
    }
  }
  // The match is exact, so both the account text and the first purpose line must equal what
  // StoreOrder wrote.
  for (ProposedPayment& p : proposal) p.ordered = ordered.count({p.item.account, PurposeOf(p.item)}) > 0;
  return true;
}

int SettleProposedNow(long bankAccount, const std::vector<ProposedPayment>& picked, const std::string& payDate) {
  openitems::PendingPayments payments;
  const std::string bankKey = BankKeyOf(bankAccount);
  for (const ProposedPayment& p : picked) {
    openitems::Payment payment;
    payment.date = payDate;
    // Each payment is dated payDate and carries the voucher as its document number, the record
    // form of the bank account, and the proposed payment and discount.
    payment.documentNo = p.item.voucherNo;
    payment.bankAccount = bankKey;
    payment.payment = p.payment;
    payment.discount = p.discount;
    payments.Set(p.item, payment);
  }
  return openitems::SettleCard(openitems::kKreditor, payments, openitems::SettlementMode::kBatch);
}

bool StoreProposedOrders(long bankAccount, const std::vector<ProposedPayment>& picked, std::string* why) {
  Ordering own;
  // The own bank and company are resolved before the transaction begins, so a wrong account fails
  // without opening one.
  if (!OrderingOf(bankAccount, own, why)) return false;
  if (!EnsureTransferDetailsFile()) {
    *why = "Die Zusatzdatei der Überweisungen kann nicht angelegt werden.";
    return false;
  }
  SlotKeptOpen orders(kSlotUeberw), details(kSlotUeberwSp);
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  // The first failing order returns before Commit, so no order of the batch is committed.
  for (const ProposedPayment& p : picked)
    if (!StoreOrder(own, p, why)) return false;
  return transaction.Commit();
}

}  // namespace talvera::payments
