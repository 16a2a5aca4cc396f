// A bank transfer order as the program handles it between the ueberw record
// and the files for the bank. Texts are UTF-8, as read from the record; the
// amount is whole cents.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/money.h"

namespace talvera::payments {

enum class TransferKind { kDirectDebit = 0, kCreditTransfer = 1 };

struct TransferOrder {
  long ownBankAccount = 0;    // general-ledger account of the Mandant's bank
  std::string name1;          // ordering party of a credit transfer, payer of a debit
  std::string counterBankCode;
  std::string counterAccountNo;
  std::string name2;          // payee of a credit transfer, collecting party of a debit
  std::string textKey;        // five characters, e.g. "51000"
  std::array<std::string, 3> purpose;
  TransferKind kind = TransferKind::kCreditTransfer;
  Money amount;
  long id = 0;
  std::string bankName;
  std::string counterBankName;
  long exportId = 0;          // 0 while not exported
};

// The "Überweisungsart" of the order dialog.
enum class TransferType {
  kAbbuchung,        // "Abbuchungsauftrag"
  kEinzug,           // "Einzugsermächtigung"
  kPosVerfuegung,    // "POS-Verfügung"
  kGutschrift,       // "Gutschrift"
  kLohnGutschrift,   // "Lohn-Gutschrift"
  kVermoegensw,      // "Vermögensw. Leist."
};

TransferKind KindOf(TransferType type);

// The five-character text key. `abroad` is "Auslandsüberweisung" (no effect
// on capital-forming payments); `percent` the field "%" (digits, "00" when
// empty) and `year` the field "Jahr" of capital-forming payments.
std::string TextKeyOf(TransferType type, bool abroad, std::string_view percent, int year);

// What the order dialog has when OK is pressed.
struct OrderEntry {
  TransferType type = TransferType::kGutschrift;
  std::string name1, bankCode1, account1, bankName1;
  std::string name2, bankCode2, account2, bankName2;
  std::array<std::string, 3> purpose;
  std::string percent;
};

// Which field of the entry is wrong and the message that says why.
enum class EntryField {
  kName1, kBankCode1, kAccount1, kName2, kBankCode2, kAccount2, kBankName1, kBankName2,
  kPurpose1, kPercent,
};
struct EntryFault {
  EntryField field;
  int message;
  bool operator==(const EntryFault&) const = default;
};

// The checks on OK in the order of the dialog's fields. In Austrian mode a
// bank code is any number of digits.
std::optional<EntryFault> CheckOrderEntry(const OrderEntry& entry, bool austrian);

// The ueberw record of a checked entry: kind and text key from its type,
// `ownBankKey` the bank account as the records keep it (right-aligned),
// texts cut to their fields. False when the amount does not fit.
bool WriteOrderRecord(const OrderEntry& entry, bool abroad, int year, const std::string& ownBankKey, Money amount,
                      char* record);

}  // namespace talvera::payments
