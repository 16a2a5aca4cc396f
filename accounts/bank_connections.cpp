/*
 * Reads, checks, stores and deletes the bank connections of Sachkonten. Each connection is one
 * bank file record under the account number, and its IBAN and BIC sit in a side file under the
 * same number. SaveBank runs the dialog checks in ReadInput, in the order the user meets them, and
 * then WriteConnection. WriteConnection opens both slots and, inside one StoreTransaction, writes
 * the bank record, moves or removes the side record and commits, logging every added, changed or
 * removed record first. ListBankConnections reads the bank records in key order and then adds IBAN
 * and BIC from the side file when it exists.
 */
#include "accounts/bank_connections.h"

#include <cstring>

#include "accounts/bank_iban.h"
#include "core/account_lookup.h"
#include "core/layouts/bank.h"
#include "core/layouts/bankiban.h"
#include "core/layouts/create_file.h"
#include "core/layouts/ueberw.h"
#include "core/message.h"
#include "core/change_log.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace B = layouts::bank;
namespace I = layouts::bankiban;
using namespace bankenverw;

// Key 0 of both files is the account number, and every lookup below passes it as an 8-byte
// KeyValue.
constexpr FileId kBankByAccount = MakeFileId(kSlotBank, 0);
constexpr FileId kSideByAccount = MakeFileId(kSlotBankIban, 0);

// Shows the message (focusing the control) and fails.
bool Refuse(int message, int control = 0) {
  ShowMessage(message, control);
  return false;
}

// Only blanks are stripped, and an all-blank text gives empty. For example, "  12 " has first = 2
// and last = 3, which gives substr(2, 2) = "12".
std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SideFileExists() { return recman::FileExists(SlotPath(kSlotBankIban)); }

// The side file appears with the first IBAN or BIC of a year directory that
// was made before it existed; it is created before any transaction begins.
bool EnsureSideFile() {
  // The file is created in the slot path's directory, which is the part before the last '/'.
  if (SideFileExists()) return true;
  std::string path = SlotPath(kSlotBankIban);
  return layouts::CreateFile(I::kLayout, path.substr(0, path.rfind('/')), "bankiban");
}

// When the read fails or no side record exists, iban and bic keep their previous values.
void ReadSide(BankConnection& bank) {
  char record[I::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, KeyValue(bank.account, 8), found, kSideByAccount) || !found) return;
  bank.iban = layouts::GetText(record, I::kIban);
  bank.bic = layouts::GetText(record, I::kBic);
}

// The account number is copied bounded by its array size. The stored import batch number is
// narrowed to int.
BankConnection ConnectionOf(const char* record) {
  BankConnection b;
  CopyLimited(b.account, layouts::FieldBytes(record, B::kAccountNo), sizeof b.account);
  b.bankCode = layouts::GetText(record, B::kBankCode);
  b.bankAccount = layouts::GetText(record, B::kBankAccount);
  b.bankName = layouts::GetText(record, B::kBankName);
  b.importBatch = static_cast<int>(layouts::GetNumber(record, B::kImportBatch));
  return b;
}

// ---- Checks, in the order the user meets them ----------------------------

bool ReadAccountNumber(DialogFields& d, AccountNo out) {
  // For example, "  4711 " is trimmed to "4711" and then padded left to kAccountNoWidth before use
  // as a key. More than kAccountNoWidth characters, or any non-digit, is refused.
  std::string text = Trimmed(d.FieldText(kAccount));
  if (text.empty()) return Refuse(msg::kFieldEmpty, kAccount);
  if (text.size() > kAccountNoWidth || !IsDigitsOnly(text.c_str()))
    return Refuse(msg::kDigitsOnly, kAccount);
  CopyLimited(out, text.c_str(), sizeof(AccountNo));
  PadLeft(out, kAccountNoWidth);
  return true;
}

// A bank record of its own for an account not yet in the list is refused,
// as is an account that is missing or a customer's or vendor's.
bool CheckAccount(const char* account, bool newToList) {
  char record[B::kLayout.recordLength];
  bool found = false;
  // Only a number new to the list is checked for an existing bank record, so a change that keeps
  // its own account does not refuse itself.
  if (newToList) {
    if (!GetEqual(record, KeyValue(account, 8), found, kBankByAccount)) return false;
    if (found) return Refuse(msg::kAccountHasBank, kAccount);
  }
  AccountKind kind = kNoAccount;
  // A false return means the lookup failed; no message is shown then.
  if (!LookUpAccount(account, kind)) return false;
  if (kind == kNoAccount) return Refuse(msg::kNoSuchAccount, kAccount);
  if (kind != kSachkonto) return Refuse(msg::kPersonalAccountNumber, kAccount);
  return true;
}

bool CheckBankCode(const std::string& code) {
  // In Austria a bank code of digits of any length passes. Elsewhere it must be exactly 8 digits.
  if (CurrentSettings().austria) {
    if (!IsDigitsOnly(code.c_str())) return Refuse(msg::kEnterBankCode, kBankCode);
    return true;
  }
  if (code.size() != 8 || !IsDigitsOnly(code.c_str())) return Refuse(msg::kBankCodeDigits, kBankCode);
  return true;
}

bool CheckIbanField(const std::string& iban, int control) {
  if (iban.empty()) return true;
  // An empty IBAN is accepted as none. Each fault shows its own message, and a length fault adds
  // the country code with IbanLengthOf's expected length.
  switch (CheckIban(iban)) {
    case IbanFault::kNone: return true;
    case IbanFault::kCharacters: ShowMessage(msg::kIbanCharacters, control); return false;
    case IbanFault::kCountry: ShowMessage(msg::kIbanCountry, control, iban.substr(0, 2)); return false;
    case IbanFault::kLength: {
      std::string country = iban.substr(0, 2);
      ShowMessage(msg::kIbanLength, control, country + ": " + std::to_string(IbanLengthOf(country)));
      return false;
    }
    case IbanFault::kCheckDigits: ShowMessage(msg::kIbanCheckDigits, control); return false;
  }
  // Reached only for a fault value the switch does not name.
  return false;
}

bool ReadInput(DialogFields& d, bool change, const std::string& selected, BankConnection& b) {
  // The disk space check comes before any field is read, so a full disk stops the save before the
  // first dialog message.
  if (!EnoughSpaceToStore() || !ReadAccountNumber(d, b.account)) return false;
  if (change && selected.empty()) return Refuse(msg::kNothingMarkedToChange);
  // selected is compared with the padded number, so a change that moves the connection to another
  // account is checked like a new one.
  bool newToList = !change || selected != b.account;
  if (!CheckAccount(b.account, newToList)) return false;
  b.bankCode = Trimmed(d.FieldText(kBankCode));
  if (!CheckBankCode(b.bankCode)) return false;
  b.bankAccount = Trimmed(d.FieldText(kBankAccount));
  if (!IsDigitsOnly(b.bankAccount.c_str())) return Refuse(msg::kDigitsOnly, kBankAccount);
  if (!ReadIbanAndBic(d, kIban, kBic, b.iban, b.bic)) return false;
  b.bankName = Trimmed(d.FieldText(kBankName));
  // A missing bank name is a question to the user, and declining it stops the save.
  if (b.bankName.empty() && !ShowMessage(msg::kAskBankWithoutName, kBankName)) return false;
  return true;
}

// ---- Writing ---------------------------------------------------------------

void FillBankRecord(const BankConnection& b, char* record) {
  // InitRecord first, so fields not set here get the layout's initial content.
  layouts::InitRecord(B::kLayout, record);
  layouts::SetRawText(record, B::kAccountNo, b.account);
  layouts::SetRawText(record, B::kBankCode, b.bankCode);
  layouts::SetRawText(record, B::kBankAccount, b.bankAccount);
  layouts::SetText(record, B::kBankName, b.bankName);
  layouts::SetNumber(record, B::kImportBatch, b.importBatch);
}

// The change log's entry of a bank record or its IBAN record added
// (before null), changed or removed (after null); unchanged is no change.
bool LogBankChange(const layouts::Layout& layout, const char* account, const void* before, const void* after) {
  // The log's object is the account number with its leading blanks removed.
  ChangeEntry entry{"Bank", account, "", ""};
  while (!entry.object.empty() && entry.object.front() == ' ') entry.object.erase(0, 1);
  if (before && after) DescribeRecordChange(layout, before, after, entry.before, entry.after);
  else if (after) entry.after = DescribeRecordFields(layout, after);
  else if (before) entry.before = DescribeRecordFields(layout, before);
  // An entry with nothing before and nothing after counts as success and is not written.
  if (entry.before.empty() && entry.after.empty()) return true;
  return LogChange(entry);
}

// Removes the IBAN record of an account, when there is one.
bool DeleteSide(const char* account) {
  char record[I::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, KeyValue(account, 8), found, kSideByAccount)) return false;
  // Delete acts on the record GetEqual just positioned, so the lookup must come first. No record
  // counts as success.
  return !found || Delete(kSlotBankIban);
}

// Writes the IBAN record of a bank account; none when IBAN and BIC are empty.
bool WriteSide(const BankConnection& b) {
  char record[I::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, KeyValue(b.account, 8), found, kSideByAccount)) return false;
  // Empty IBAN and BIC mean no side record, so any existing one is removed.
  if (b.iban.empty() && b.bic.empty()) return !found || Delete(kSlotBankIban);
  layouts::InitRecord(I::kLayout, record);
  layouts::SetRawText(record, I::kAccountNo, b.account);
  layouts::SetRawText(record, I::kIban, b.iban);
  layouts::SetRawText(record, I::kBic, b.bic);
  char before[I::kLayout.recordLength];
  // The lookup filled record, and InitRecord then overwrote it, so the old record is read again
  // into before for the log and for Update's position.
  if (found && !GetEqual(before, KeyValue(b.account, 8), found, kSideByAccount)) return false;
  if (!LogBankChange(I::kLayout, b.account, found ? before : nullptr, record)) return false;
  return found ? Update(record, kSideByAccount) : Insert(record, kSideByAccount);
}

// The bank record: a new one, the old one updated, or the old one replaced
// by one under the new account.
bool WriteBank(const BankConnection& b, bool change, const char* oldAccount) {
  // A new connection is logged and inserted. A changed one needs the old record to exist; it is
  // updated in place under the same account, or deleted and inserted again under the new one.
  char record[B::kLayout.recordLength];
  FillBankRecord(b, record);
  if (!change) return LogBankChange(B::kLayout, b.account, nullptr, record) && Insert(record, kBankByAccount);
  char old[B::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(old, KeyValue(oldAccount, 8), found, kBankByAccount) || !found) return false;
  if (!LogBankChange(B::kLayout, b.account, old, record)) return false;
  if (std::strcmp(oldAccount, b.account) == 0) return Update(record, kBankByAccount);
  return Delete(kSlotBank) && Insert(record, kBankByAccount);
}

bool WriteConnection(const BankConnection& b, bool change, const char* oldAccount) {
  // The side file is created only when an IBAN or BIC is to be stored. sideExists is read
  // afterwards, so a file created here is also opened and written.
  bool withSide = !b.iban.empty() || !b.bic.empty();
  if (withSide && !EnsureSideFile()) return false;
  bool sideExists = SideFileExists();
  // Open before the transaction, so that positions hold for update and delete.
  if (!OpenSlot(kSlotBank) || (sideExists && !OpenSlot(kSlotBankIban))) return false;
  bool ok = false;
  {
    StoreTransaction transaction;
    // The old account's side record is removed only when a change moved the connection to another
    // account. WriteSide then writes or removes the record under the new number. The first failing
    // step ends the chain, and Commit is not called.
    ok = transaction.began() && WriteBank(b, change, oldAccount) &&
         (!sideExists || !change || std::strcmp(oldAccount, b.account) == 0 || DeleteSide(oldAccount)) &&
         (!sideExists || WriteSide(b)) && transaction.Commit();
  }
  CloseSlot(kSlotBank);
  CloseSlot(kSlotBankIban);
  return ok;
}

}  // namespace

// Bank records come in key order. When the open or a read fails, the result is false and out keeps
// the records read so far. A side file that cannot be opened leaves IBAN and BIC empty, and the
// result stays true.
bool ListBankConnections(std::vector<BankConnection>& out) {
  out.clear();
  char record[B::kLayout.recordLength];
  bool found = false;
  bool ok = OpenSlot(kSlotBank) && GetFirstFound(record, found, kBankByAccount);
  while (ok && found) {
    out.push_back(ConnectionOf(record));
    ok = GetNextFound(record, found, kBankByAccount);
  }
  CloseSlot(kSlotBank);
  if (ok && SideFileExists() && OpenSlot(kSlotBankIban)) {
    for (BankConnection& b : out) ReadSide(b);
    CloseSlot(kSlotBankIban);
  }
  return ok;
}

// One tab-separated line per connection, with the IBAN in paper form.
std::string BankLine(const BankConnection& b, const std::string& batchName) {
  return std::string(b.account) + "\t" + b.bankCode + "\t" + b.bankAccount + "\t" + b.bankName +
         "\t" + batchName + "\t" + IbanPaperForm(b.iban) + "\t" + b.bic;
}

// Batch 0 gives kPostDirectly. A number matching no header gives the number itself as text, for
// example 7 gives "7".
std::string ImportBatchName(int number, const std::vector<BatchHeader>& batches) {
  if (number == 0) return kPostDirectly;
  for (const BatchHeader& b : batches)
    if (b.number == number) return b.name;
  return std::to_string(number);
}

bool EnoughSpaceToStore() {
  std::string path = SlotPath(kSlotBank);
  // At least 100 KB must be free in the bank file's directory.
  if (FreeDiskKilobytes(path.substr(0, path.rfind('/'))) >= 100) return true;
  ShowMessage(msg::kDiskBelow100KB);
  return false;
}

bool SaveBank(DialogFields& d, bool change, const std::string& selected, int importBatch,
              BankConnection& saved) {
  BankConnection b;
  // oldAccount stays empty for a new connection; on a change it is the selected number the record
  // was read under.
  AccountNo oldAccount = "";
  CopyLimited(oldAccount, selected.c_str(), sizeof oldAccount);
  if (!ReadInput(d, change, selected, b)) return false;
  b.importBatch = importBatch;
  if (!WriteConnection(b, change, oldAccount)) {
    ShowMessage(msg::kDetailsNotStored);
    return false;
  }
  saved = b;
  return true;
}

bool ReadIbanAndBic(DialogFields& d, int ibanControl, int bicControl, std::string& iban, std::string& bic) {
  // IBAN and BIC are brought to electronic form before checking. Either may be empty.
  iban = IbanElectronic(d.FieldText(ibanControl));
  if (!CheckIbanField(iban, ibanControl)) return false;
  bic = BicElectronic(d.FieldText(bicControl));
  if (!bic.empty() && !IsValidBic(bic)) return Refuse(msg::kBicFormat, bicControl);
  return true;
}

bool DeleteBank(const std::string& selected) {
  if (selected.empty()) return Refuse(msg::kChooseFromList);
  AccountNo account = "";
  CopyLimited(account, selected.c_str(), sizeof account);
  bool waiting = false;
  // While transfers wait under this account, the connection cannot be deleted. A failed lookup
  // returns false without a message.
  if (!Exists(KeyValue(account, 8), waiting, MakeFileId(kSlotUeberw, 0))) return false;
  if (waiting) return Refuse(msg::kTransfersWaiting);
  bool sideExists = SideFileExists();
  if (!OpenSlot(kSlotBank) || (sideExists && !OpenSlot(kSlotBankIban))) return false;
  bool ok = false;
  {
    StoreTransaction transaction;
    char record[B::kLayout.recordLength];
    bool found = false;
    // The bank record must be found; it is logged, deleted at its position, and then any side
    // record is removed, all in one transaction.
    ok = transaction.began() && GetEqual(record, KeyValue(account, 8), found, kBankByAccount) &&
         found && LogBankChange(B::kLayout, account, record, nullptr) && Delete(kSlotBank) &&
         (!sideExists || DeleteSide(account)) && transaction.Commit();
  }
  CloseSlot(kSlotBank);
  CloseSlot(kSlotBankIban);
  if (!ok) ShowMessage(msg::kRecordNotDeleted);
  return ok;
}

}  // namespace talvera
