// The bank administration without its screen: the Mandant's bank accounts
// (bank) with their IBAN and BIC (bankiban), listing, saving and deleting.
#pragma once

#include <string>
#include <vector>

#include "core/dialog_fields.h"
#include "core/text_helpers.h"
#include "posting/batch_headers.h"

namespace talvera {

// Control ids of the bank administration (BANKENVERW).
namespace bankenverw {
enum : int {
  kAccount = 101, kBankCode, kBankAccount, kBankName, kImportBatch, kList, kIban, kBic,
  kCreate = 111, kDelete, kChange, kBatches, kFinish,
};
}

// One bank account of the Mandant. Texts are UTF-8.
struct BankConnection {
  AccountNo account = "";   // right-aligned general-ledger account
  std::string bankCode;     // BLZ
  std::string bankAccount;  // account number at the bank
  std::string bankName;
  int importBatch = 0;      // batch of imported postings, 0: post directly
  std::string iban;         // electronic form, empty when none
  std::string bic;
};

// Every bank record in account order with its IBAN and BIC; false when the
// store failed (it has reported the status).
bool ListBankConnections(std::vector<BankConnection>& out);

// The import batch's choice for postings straight into the books.
inline constexpr char kPostDirectly[] = "<direkt verbuchen>";

// The name of import batch `number` as the administration shows it: the
// direct choice for 0, the batch's name, else the bare number.
std::string ImportBatchName(int number, const std::vector<BatchHeader>& batches);

// The list line: account, bank code, bank account, bank name, batch name,
// IBAN (paper form) and BIC, separated by tabs.
std::string BankLine(const BankConnection& bank, const std::string& batchName);

// At least 100 KB free where the current year's files are (message 28).
bool EnoughSpaceToStore();

// "&Anlegen" (change false) and "Än&dern" (change true; `selected` is the
// account of the selected list line, empty when none is). Reads and checks
// the controls, asks when the bank name is missing, then writes the bank
// record and its IBAN record in one transaction. False with the message
// shown (103 when the writing failed) and the books unchanged.
bool SaveBank(DialogFields& dialog, bool change, const std::string& selected, int importBatch,
              BankConnection& saved);

// Reads the IBAN and BIC controls of a dialog into their electronic forms
// and checks them (either may be empty); false with the message shown at
// the control (the IBAN's country, length, check digits; the BIC's form).
bool ReadIbanAndBic(DialogFields& dialog, int ibanControl, int bicControl, std::string& iban, std::string& bic);

// "&Löschen" for the account of the selected line (empty: message 1).
// Refused while transfers of that bank account wait (106); 104 when the
// records cannot be deleted.
bool DeleteBank(const std::string& selected);

}  // namespace talvera
