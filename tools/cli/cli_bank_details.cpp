/*
 * Holds two commands on bank data. SetBankDetails writes a Debitor's or Kreditor's IBAN and BIC
 * into its personal-account record. RunBanksCall lists, creates, changes or deletes the Mandant's
 * own bank connections. Both pass the typed values through TypedFields, so ReadIbanAndBic and
 * SaveBank apply their own checks; when those refuse, the functions return kExitRefused without
 * setting error. Typed accounts are turned into key form by openitems::AccountKey before any
 * lookup or comparison.
 */
#include "tools/cli/cli_bank_details.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "accounts/account_checks.h"
#include "accounts/account_store.h"
#include "accounts/bank_connections.h"
#include "core/dialog_fields.h"
#include "core/layouts/layout.h"
#include "core/layouts/personal.h"
#include "core/record_store.h"
#include "openitems/item_text.h"
#include "tools/cli/cli_session.h"
#include "tools/cli/cli_typed_fields.h"

namespace talvera::cli {
namespace {

namespace P = layouts::personal;

}  // namespace

int SetBankDetails(const BankDetailsCall& call, std::string& error) {
  const std::string key = openitems::AccountKey(call.account);
  char record[P::kLayout.recordLength];
  AccountFile file = AccountFile::kKred;
  const char* kind = nullptr;
  // Looks in the Debitor file first, then the Kreditor file. The first one holding the key decides
  // which file is saved and which word is printed, and a read failure in either stops the run.
  for (auto [slot, f, name] : {std::tuple{kSlotDebi, AccountFile::kDebi, "Debitor"},
                               std::tuple{kSlotKred, AccountFile::kKred, "Kreditor"}}) {
    bool found = false;
    if (!GetEqual(record, KeyValue(key.c_str(), 8), found, MakeFileId(slot, 0))) {
      error = "Die Personenkonten können nicht gelesen werden.";
      return kExitRefused;
    }
    if (found) {
      file = f;
      kind = name;
      break;
    }
  }
  if (!kind) {
    error = "Das Konto " + openitems::TrimmedText(key) + " ist weder Debitor noch Kreditor.";
    return kExitRefused;
  }
  TypedFields fields({{kontoneu::kIban, call.iban}, {kontoneu::kBic, call.bic}});
  std::string iban, bic;
  if (!ReadIbanAndBic(fields, kontoneu::kIban, kontoneu::kBic, iban, bic)) return kExitRefused;
  // The record read above is changed in place and saved whole, so its other fields keep their
  // stored values.
  layouts::SetRawText(record, P::kIban, iban);
  layouts::SetRawText(record, P::kBic, bic);
  if (!SaveChangedAccount(file, record)) return kExitRefused;
  // An empty IBAN prints as "keine", and an empty BIC leaves out the BIC part; kind gets an "s",
  // as in "Debitors".
  std::printf("Bankverbindung des %ss %s: IBAN %s%s.\n", kind, openitems::TrimmedText(key).c_str(),
              iban.empty() ? "keine" : iban.c_str(), bic.empty() ? "" : (", BIC " + bic).c_str());
  return kExitOk;
}

}  // namespace talvera::cli

namespace talvera::cli {
namespace {

// The batch --stapel names, by number or name ("direkt" or 0: posted
// straight into the books); -1 with `error` when there is no such batch.
int BatchNamed(const std::string& text, const std::vector<BatchHeader>& batches, std::string& error) {
  // An empty text, "0", "direkt" or kPostDirectly all give batch 0. Otherwise the first batch
  // whose name or number text equals the input wins, so "3" matches batch number 3.
  std::string wanted = openitems::TrimmedText(text);
  if (wanted.empty() || wanted == "0" || wanted == "direkt" || wanted == kPostDirectly) return 0;
  for (const BatchHeader& b : batches)
    if (wanted == b.name || wanted == std::to_string(b.number)) return b.number;
  error = "Einen Buchungsstapel \"" + wanted + "\" gibt es nicht.";
  return -1;
}

// Compares exactly, so account must already be in AccountKey form.
const BankConnection* Stored(const std::vector<BankConnection>& banks, const std::string& account) {
  for (const BankConnection& b : banks)
    if (account == b.account) return &b;
  return nullptr;
}

void PrintBanks(const std::vector<BankConnection>& banks, const std::vector<BatchHeader>& batches) {
  for (const BankConnection& b : banks) {
    std::string line = BankLine(b, ImportBatchName(b.importBatch, batches));
    std::string account = openitems::TrimmedText(b.account);
    // The part of BankLine's text before its first tab is replaced by the trimmed account; the
    // rest is printed as it is.
    std::printf("%s%s\n", account.c_str(), line.substr(line.find('\t')).c_str());
  }
}

}  // namespace

int RunBanksCall(const BanksCall& call, std::string& error) {
  const std::string& action = call.action;
  // The action and --konto are checked before any file is read, so a wrong call returns kExitUsage
  // without touching data.
  if (action != "liste" && action != "anlegen" && action != "aendern" && action != "loeschen") {
    error = "Geben Sie liste, anlegen, aendern oder loeschen an.";
    return kExitUsage;
  }
  if (action != "liste" && call.account.empty()) {
    error = "Geben Sie --konto an.";
    return kExitUsage;
  }
  std::vector<BankConnection> banks;
  std::vector<BatchHeader> batches;
  if (!ListBankConnections(banks) || !ListBatches(batches)) {
    error = "Die Bankverbindungen können nicht gelesen werden.";
    return kExitRefused;
  }
  if (action == "liste") {
    PrintBanks(banks, batches);
    return kExitOk;
  }
  // The account as the administration's list holds it (right-aligned).
  const std::string selected = openitems::AccountKey(call.account);
  const BankConnection* old = Stored(banks, selected);
  // A change or a delete needs an existing connection; anlegen goes ahead either way.
  if (action != "anlegen" && !old) {
    error = "Das Konto " + openitems::TrimmedText(selected) + " hat keine Bankverbindung.";
    return kExitRefused;
  }
  if (action == "loeschen") {
    if (!DeleteBank(selected)) return kExitRefused;
    std::printf("Bankverbindung des Kontos %s gelöscht.\n", openitems::TrimmedText(selected).c_str());
    return kExitOk;
  }
  // A change starts from the stored values, as the selected line fills the
  // administration's fields.
  BankConnection start = old && action == "aendern" ? *old : BankConnection{};
  // A given value, even an empty string, replaces the kept one; only nullopt keeps it.
  auto given = [](const std::optional<std::string>& value, const std::string& kept) { return value ? *value : kept; };
  int batch = start.importBatch;
  // The batch is looked up only when --stapel is given; otherwise the start value's importBatch is
  // kept.
  if (call.batch && (batch = BatchNamed(*call.batch, batches, error)) < 0) return kExitRefused;
  // The account field takes newAccount when given, otherwise call.account as typed, not the padded
  // key.
  TypedFields fields({{bankenverw::kAccount, given(call.newAccount, call.account)},
                      {bankenverw::kBankCode, given(call.bankCode, start.bankCode)},
                      {bankenverw::kBankAccount, given(call.bankAccount, start.bankAccount)},
                      {bankenverw::kBankName, given(call.bankName, start.bankName)},
                      {bankenverw::kIban, given(call.iban, start.iban)},
                      {bankenverw::kBic, given(call.bic, start.bic)}});
  BankConnection saved;
  // On a change the padded key tells SaveBank which stored connection to replace; a new connection
  // passes an empty key.
  if (!SaveBank(fields, action == "aendern", action == "aendern" ? selected : std::string(), batch, saved))
    return kExitRefused;
  PrintBanks({saved}, batches);
  return kExitOk;
}

}  // namespace talvera::cli
