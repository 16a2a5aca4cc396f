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

namespace talvera::cli {
namespace {

namespace P = layouts::personal;

// The typed values in the place of the dialog's controls.
class TypedFields : public DialogFields {
 public:
  explicit TypedFields(std::map<int, std::string> texts) : texts_(std::move(texts)) {}
  std::string FieldText(int controlId) const override {
    auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
  }
  void SetFieldText(int controlId, std::string_view text) override { texts_[controlId] = std::string(text); }
  void EnableField(int, bool) override {}

 private:
  std::map<int, std::string> texts_;
};

}  // namespace

int SetBankDetails(const BankDetailsCall& call, std::string& error) {
  const std::string key = openitems::AccountKey(call.account);
  char record[P::kLayout.recordLength];
  AccountFile file = AccountFile::kKred;
  const char* kind = nullptr;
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
  layouts::SetRawText(record, P::kIban, iban);
  layouts::SetRawText(record, P::kBic, bic);
  if (!SaveChangedAccount(file, record)) return kExitRefused;
  std::printf("Bankverbindung des %ss %s: IBAN %s%s.\n", kind, openitems::TrimmedText(key).c_str(),
              iban.empty() ? "keine" : iban.c_str(), bic.empty() ? "" : (", BIC " + bic).c_str());
  return kExitOk;
}

}  // namespace talvera::cli
