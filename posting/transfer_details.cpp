/*
 * Keeps one record per transfer order in the ueberwsp side file, indexed by the order id as a
 * 32-bit key. EnsureTransferDetailsFile creates the file. FillCounterpartyBank copies IBAN and BIC
 * from the personal account record, and StoreTransferDetails inserts or updates the record.
 * Reading and removing treat a missing file as having no record, without creating it.
 */
#include "posting/transfer_details.h"

#include <cstdint>
#include <cstring>

#include "core/layouts/create_file.h"
#include "core/layouts/personal.h"
#include "core/layouts/ueberwsp.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace S = layouts::ueberwsp;
namespace P = layouts::personal;

// Key 0 of the side file; every lookup goes through this order-id index.
constexpr FileId kByOrder = MakeFileId(kSlotUeberwSp, 0);

KeyValue OrderKey(long orderId) {
  // The key is the four bytes of the id as int32_t; the cast truncates any value outside that
  // range.
  const std::int32_t id = static_cast<std::int32_t>(orderId);
  return KeyValue(&id, sizeof id);
}

// The account number as the records keep it (right-aligned, leading blanks).
std::string RawAccount(const char* bytes) { return std::string(bytes, strnlen(bytes, 8)); }

}  // namespace

// For bank account 1200 and order 47, the id is "TALV-1200-47".
std::string EndToEndIdOf(long bankAccount, long orderId) {
  return "TALV-" + std::to_string(bankAccount) + "-" + std::to_string(orderId);
}

bool EnsureTransferDetailsFile() {
  const std::string path = SlotPath(kSlotUeberwSp);
  if (recman::FileExists(path)) return true;
  // The file is created in the directory of the slot path, that is, the path up to its last '/'.
  return layouts::CreateFile(S::kLayout, path.substr(0, path.rfind('/')), "ueberwsp");
}

bool FillCounterpartyBank(int kind, const char* account, TransferDetails& out) {
  // Every kind other than kDebitor is read from the Kreditor file.
  const int slot = kind == kDebitor ? kSlotDebi : kSlotKred;
  char record[P::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, KeyValue(account, 8), found, MakeFileId(slot, 0))) return false;
  // Kind and account are set even when no record is found, so the stored details still name the
  // counterparty, with an empty IBAN and BIC.
  out.counterKind = kind;
  out.counterAccount = RawAccount(account);
  if (!found) return true;
  out.iban = layouts::GetText(record, P::kIban);
  out.bic = layouts::GetText(record, P::kBic);
  return true;
}

bool StoreTransferDetails(const TransferDetails& d) {
  char record[S::kLayout.recordLength];
  layouts::InitRecord(S::kLayout, record);
  layouts::SetNumber(record, S::kOrderId, d.orderId);
  // Raw text keeps the account's leading blanks, which the key comparison needs.
  layouts::SetRawText(record, S::kCounterAccount, d.counterAccount.c_str());
  layouts::SetNumber(record, S::kCounterKind, d.counterKind);
  layouts::SetText(record, S::kIban, d.iban);
  layouts::SetText(record, S::kBic, d.bic);
  layouts::SetText(record, S::kEndToEndId, d.endToEndId);
  layouts::SetText(record, S::kExecutionDate, d.executionDate);
  char old[S::kLayout.recordLength];
  bool found = false;
  // An existing record of the order is replaced, never duplicated.
  if (!GetEqual(old, OrderKey(d.orderId), found, kByOrder)) return false;
  return found ? Update(record, kByOrder) : Insert(record, kByOrder);
}

bool ReadTransferDetails(long orderId, TransferDetails& out, bool& found) {
  found = false;
  if (!recman::FileExists(SlotPath(kSlotUeberwSp))) return true;
  char record[S::kLayout.recordLength];
  if (!GetEqual(record, OrderKey(orderId), found, kByOrder)) return false;
  if (!found) return true;
  out.orderId = orderId;
  out.counterAccount = RawAccount(layouts::FieldBytes(record, S::kCounterAccount));
  out.counterKind = static_cast<int>(layouts::GetNumber(record, S::kCounterKind));
  out.iban = layouts::GetText(record, S::kIban);
  out.bic = layouts::GetText(record, S::kBic);
  out.endToEndId = layouts::GetText(record, S::kEndToEndId);
  out.executionDate = layouts::GetText(record, S::kExecutionDate);
  return true;
}

bool RemoveTransferDetails(long orderId) {
  if (!recman::FileExists(SlotPath(kSlotUeberwSp))) return true;
  char record[S::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, OrderKey(orderId), found, kByOrder)) return false;
  // Delete follows the GetEqual that found the record; with no record, nothing is deleted and true
  // is returned.
  return !found || Delete(kSlotUeberwSp);
}

}  // namespace talvera
