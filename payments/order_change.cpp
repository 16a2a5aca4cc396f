/*
 * Changes a stored transfer order and derives German or Austrian IBANs from a bank code and
 * account. PresetOfOrder maps an order's text key and sides back into the dialog's entry.
 * ChangeOrder then writes the dialog's record over the stored one, in a single transaction with
 * the SEPA details. When the counterparty's bank code or account differs after the copy, the
 * details get an IBAN from IbanOfAccount and lose their BIC.
 */
#include "payments/order_change.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "accounts/bank_iban.h"
#include "core/layouts/ueberw.h"
#include "core/record_store.h"
#include "posting/transfer_details.h"

namespace talvera::payments {
namespace {

namespace U = layouts::ueberw;

// An empty string is not digits, so an empty bank code or account makes IbanOfAccount return
// empty.
bool Digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The order of the tests matters: "05006" and "05005" are checked before the "05" prefix, which
// would otherwise take them as kEinzug.
TransferType TypeOfKey(const std::string& key, TransferKind kind) {
  const std::string head = key.substr(0, 2);
  if (head == "53") return TransferType::kLohnGutschrift;
  if (head == "54") return TransferType::kVermoegensw;
  if (head == "04") return TransferType::kAbbuchung;
  if (key == "05006" || key == "05005") return TransferType::kPosVerfuegung;
  if (head == "05") return TransferType::kEinzug;
  // An unknown key keeps the order's kind.
  return kind == TransferKind::kCreditTransfer ? TransferType::kGutschrift : TransferType::kEinzug;
}

}  // namespace

TransferPreset PresetOfOrder(const TransferOrder& o, const std::string& ownBankKey, int programYear) {
  TransferPreset p;
  p.ownBankKey = ownBankKey;
  p.amount = o.amount;
  p.year = programYear;
  p.amountEditable = true;
  OrderEntry& e = p.entry;
  e.type = TypeOfKey(o.textKey, o.kind);
  if (e.type == TransferType::kVermoegensw) {
    if (o.textKey.size() == 5) {
      // For a five-character key the percentage is its third and fourth characters.
      e.percent = o.textKey.substr(2, 2);
      // The key keeps the year's last digit: the latest year up to the
      // program's that ends in it.
      const int digit = o.textKey[4] - '0';
      // Example: programYear 2024 and digit 1 give (4 - 1 + 10) % 10 = 3, so year 2021; digit 4
      // gives 2024 and digit 7 gives 2017. A non-digit character leaves the program year.
      if (digit >= 0 && digit <= 9) p.year = programYear - ((programYear % 10 - digit + 10) % 10);
    }
  } else {
    // Abroad only for a five-character key whose last three characters are "888", or for the key
    // "05005" itself.
    p.abroad = o.textKey.size() == 5 && (o.textKey.substr(2) == "888" || o.textKey == "05005");
  }
  e.name1 = o.name1;
  e.name2 = o.name2;
  e.purpose = o.purpose;
  // The counterparty's bank is the payee's of a transfer, the payer's of a debit.
  const bool transfer = KindOf(e.type) == TransferKind::kCreditTransfer;
  (transfer ? e.bankCode2 : e.bankCode1) = o.counterBankCode;
  (transfer ? e.account2 : e.account1) = o.counterAccountNo;
  (transfer ? e.bankName2 : e.bankName1) = o.counterBankName;
  (transfer ? e.bankName1 : e.bankName2) = o.bankName;
  return p;
}

std::string IbanOfAccount(const std::string& bankCode, const std::string& account, bool austrian) {
  // The BBAN is the bank code plus the account, zero-padded on the left: German 8 + 10 = 18
  // digits, Austrian 5 + 11 = 16.
  const std::size_t codeWidth = austrian ? 5 : 8, accountWidth = austrian ? 11 : 10;
  if (!Digits(bankCode) || bankCode.size() != codeWidth || !Digits(account) || account.size() > accountWidth)
    return {};
  // Example: "12345678" and "1234" give "12345678" + "000000" + "1234" = "123456780000001234".
  const std::string bban = bankCode + std::string(accountWidth - account.size(), '0') + account;
  const std::string country = austrian ? "AT" : "DE";
  // The check digits are the one pair that makes the IBAN valid.
  for (int check = 2; check <= 98; ++check) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", check);
    const std::string iban = country + digits + bban;
    if (CheckIban(iban) == IbanFault::kNone) return iban;
  }
  return {};
}

bool ChangeOrder(long id, const char* changed, bool austrian, std::string* why) {
  // The order is looked up by its 4-byte id in the file's key number 1.
  const FileId byId = MakeFileId(kSlotUeberw, 1);
  // The details file must exist before the transaction begins, because it is created outside it.
  if (!EnsureTransferDetailsFile()) {
    *why = "Die Zusatzdatei der Überweisungen kann nicht angelegt werden.";
    return false;
  }
  SlotKeptOpen orders(kSlotUeberw), details(kSlotUeberwSp);
  StoreTransaction transaction;
  // Every early return below comes before Commit, so the transaction is never committed on those
  // paths.
  if (!transaction.began()) return false;
  char record[U::kLayout.recordLength];
  const std::int32_t key = static_cast<std::int32_t>(id);
  bool found = false;
  if (!GetEqual(record, KeyValue(&key, 4), found, byId)) return false;
  if (!found) {
    *why = "Die Überweisung wurde inzwischen gelöscht.";
    return false;
  }
  // The old bank code and account are read before the copy, so that the comparison below can tell
  // a changed counterparty.
  const std::string oldCode = layouts::GetText(record, U::kCounterBankCode);
  const std::string oldAccount = layouts::GetText(record, U::kCounterAccountNo);
  // Everything the dialog shows comes from `changed`; what it does not show
  // stays as stored.
  for (const layouts::Field& f : {U::kName1, U::kCounterBankCode, U::kCounterAccountNo, U::kName2, U::kTextKey,
                                  U::kPurpose, U::kKind, U::kAmount, U::kBankName, U::kCounterBankName})
    std::memcpy(record + f.offset, changed + f.offset, static_cast<std::size_t>(f.Span()));
  if (!Update(record, byId)) return false;

  const std::string newCode = layouts::GetText(record, U::kCounterBankCode);
  const std::string newAccount = layouts::GetText(record, U::kCounterAccountNo);
  if (newCode != oldCode || newAccount != oldAccount) {
    TransferDetails d;
    bool have = false;
    if (!ReadTransferDetails(id, d, have)) return false;
    if (!have) {
      d.orderId = id;
      // New details take their end-to-end id from the own bank account stored in the record and
      // the order id.
      d.endToEndId = EndToEndIdOf(std::strtol(layouts::FieldBytes(record, U::kOwnBankAccount), nullptr, 10), id);
    }
    // An empty IBAN is stored as it is when the new account makes none.
    d.iban = IbanOfAccount(newCode, newAccount, austrian);
    d.bic.clear();
    if (!StoreTransferDetails(d)) return false;
  }
  return transaction.Commit();
}

}  // namespace talvera::payments
