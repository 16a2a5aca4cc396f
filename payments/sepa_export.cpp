/*
 * Builds the export request that turns a bank account's unexported orders of one kind into a SEPA
 * file. Each counterparty's IBAN, BIC and date come from the stored order details, and a direct
 * debit's mandate comes from the Debitor's mandate record. SepaOwnSide fills in the Mandant's side
 * of the setup. The content callback gathers the details per order, checks the message and writes
 * the XML. The mandates' next states go into a map that the content callback shares with the
 * transaction callback, so they are stored only in the export's transaction.
 */
#include "payments/sepa_export.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <variant>
#include <vector>

#include "accounts/bank_connections.h"
#include "core/layouts/fista.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "payments/mandate_file.h"
#include "payments/sepa_xml.h"
#include "posting/transfer_details.h"

namespace talvera::payments {
namespace {

std::string Quoted(const std::string& name) { return "„" + name + "“"; }

// A credit transfer names its payee in name2, and a direct debit names its payer in name1.
std::string CounterpartyName(const TransferOrder& order) {
  return order.kind == TransferKind::kCreditTransfer ? order.name2 : order.name1;
}

// Turns a stored YYYYMMDD into YYYY-MM-DD; any other length gives an empty string, so the caller's
// fallback date is used.
std::string IsoDate(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

SepaMandate SepaMandateOf(const Mandate& m, DebitSequence sequence) {
  return SepaMandate{m.id, m.signedOn, m.scheme, sequence};
}

// The mandates as they are after the file's collections, by Debitor.
using MandateUpdates = std::map<std::string, Mandate>;

}  // namespace

bool ReadCompanyRecord(void* record) {
  // fista is keyed by the Mandant number as a 16-bit integer; the result is true only when the
  // read worked and a record was found.
  const std::int16_t key = static_cast<std::int16_t>(CurrentMandant().number);
  bool found = false;
  return GetEqual(record, KeyValue(&key, sizeof key), found, MakeFileId(kSlotFista, 0)) && found;
}

bool SepaOwnSide(long bankAccount, SepaParty& own, std::string& creditorId, std::string* why) {
  std::vector<BankConnection> banks;
  if (!ListBankConnections(banks)) {
    *why = "Die Bankkonten können nicht gelesen werden.";
    return false;
  }
  const BankConnection* bank = nullptr;
  // A connection's account number is text, so it is parsed as a decimal number before it is
  // compared with bankAccount.
  for (const BankConnection& b : banks)
    if (std::strtol(b.account, nullptr, 10) == bankAccount) bank = &b;
  if (!bank) {
    *why = "Das Konto " + std::to_string(bankAccount) + " ist kein Bankkonto.";
    return false;
  }
  if (bank->iban.empty()) {
    *why = "Für das Bankkonto " + std::to_string(bankAccount) + " ist keine IBAN hinterlegt.";
    return false;
  }
  // The buffer holds one whole fista record of the layout's length; the company name and creditor
  // id are read out of it by field.
  char fista[layouts::fista::kLayout.recordLength];
  if (!ReadCompanyRecord(fista)) {
    *why = "Die Firmenstammdaten können nicht gelesen werden.";
    return false;
  }
  own.name = layouts::GetText(fista, layouts::fista::kCompanyName);
  own.iban = bank->iban;
  own.bic = bank->bic;
  creditorId = layouts::GetText(fista, layouts::fista::kCreditorId);
  return true;
}

std::optional<OrderDetails> StoredOrderDetails(const TransferOrder& order, const std::string& requestedDate,
                                               std::string* why, MandateAfter* after) {
  TransferDetails stored;
  bool found = false;
  if (!ReadTransferDetails(order.id, stored, found)) {
    *why = "Die Zusatzdaten der Aufträge können nicht gelesen werden.";
    return std::nullopt;
  }
  if (!found || stored.iban.empty()) {
    *why = "Für den Auftrag an " + Quoted(CounterpartyName(order)) + " ist keine IBAN hinterlegt.";
    return std::nullopt;
  }
  OrderDetails d;
  d.counterparty.iban = stored.iban;
  d.counterparty.bic = stored.bic;
  d.endToEndId = stored.endToEndId;
  d.date = IsoDate(stored.executionDate);
  // A credit transfer needs no mandate, so its details end with the account data and *after stays
  // untouched.
  if (order.kind == TransferKind::kCreditTransfer) return d;

  Mandate mandate;
  // counterAccount names the Debitor whose record holds the mandate; an empty one, a failed read
  // and a missing record all give the same reason.
  if (stored.counterAccount.empty() || !ReadMandate(stored.counterAccount, mandate, found) || !found) {
    *why = "Für den Debitor " + Quoted(CounterpartyName(order)) + " ist kein Lastschriftmandat hinterlegt.";
    return std::nullopt;
  }
  // The sequence depends on the day of collection: the order's own date if one is stored, else the
  // date requested for the whole file.
  const std::string date = d.date.empty() ? requestedDate : d.date;
  const auto sequence = SequenceOf(mandate, date);
  if (const MandateRefusal* refusal = std::get_if<MandateRefusal>(&sequence)) {
    *why = Quoted(CounterpartyName(order)) + ": " + MandateRefusalText(*refusal);
    return std::nullopt;
  }
  d.mandate = SepaMandateOf(mandate, std::get<DebitSequence>(sequence));
  // Only the mandate's state after this collection is handed back; nothing is stored here, so
  // reading details never changes a mandate.
  if (after) *after = {stored.counterAccount, AfterCollection(mandate, d.mandate.sequence, date)};
  return d;
}

ExportRequest SepaExportRequest(const SepaExportSetup& setup, std::shared_ptr<std::string> why) {
  const bool transfers = setup.kind == TransferKind::kCreditTransfer;
  // The content and transaction callbacks both hold this map, and they may run after this function
  // has returned.
  auto updates = std::make_shared<MandateUpdates>();
  ExportRequest r;
  r.bankAccount = setup.bankAccount;
  r.targetDir = setup.targetDir;
  r.kindName = transfers ? "SEPA-Ueberweisungen" : "SEPA-Lastschriften";
  r.extension = ".xml";
  r.date = setup.date;
  r.select = [kind = setup.kind](const TransferOrder& o) { return o.exportId == 0 && o.kind == kind; };
  r.content = [setup, why, updates, transfers](const std::vector<TransferOrder>& orders) -> std::optional<std::string> {
    // Cleared so that a repeated call of the content callback keeps only the mandates of the
    // orders it was given.
    updates->clear();
    // The message id joins the bank account, the export day and the first order's id.
    const SepaFrame frame{"TALV-" + std::to_string(setup.bankAccount) + "-" + setup.date + "-" +
                              std::to_string(orders.front().id),
                          setup.createdAt, setup.requestedDate, setup.own, setup.creditorId};
    auto lookup = [&](const TransferOrder& order) -> std::optional<OrderDetails> {
      MandateAfter after;
      auto d = StoredOrderDetails(order, setup.requestedDate, why.get(), &after);
      // Only direct debits fill after.account, so a file of credit transfers leaves the map empty.
      if (d && !after.account.empty()) (*updates)[after.account] = after.mandate;
      return d;
    };
    const std::optional<SepaMessage> message = SepaMessageOf(frame, setup.kind, orders, lookup);
    // *why has already been set by StoredOrderDetails for the order that failed.
    if (!message) return std::nullopt;
    const std::optional<SepaFault> fault = transfers ? CheckCreditTransfers(*message) : CheckDirectDebits(*message);
    if (fault) {
      *why = SepaProblemText(fault->problem);
      // A fault in one payment gets that payment's counterparty name in front; faults in the
      // message's own data stay without a name.
      if (fault->payment)
        *why = Quoted(message->payments[*fault->payment].counterparty.name) + ": " + *why;
      return std::nullopt;
    }
    return transfers ? CreditTransferXml(*message) : DirectDebitXml(*message);
  };
  // Runs in the transaction that marks the orders as exported; the first mandate that cannot be
  // stored makes it return false, and the rest are not tried.
  r.alsoInTransaction = [updates]() {
    for (const auto& [account, mandate] : *updates)
      if (!StoreMandate(account, mandate)) return false;
    return true;
  };
  return r;
}

}  // namespace talvera::payments
