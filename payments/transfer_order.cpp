/*
 * Maps the order dialog's transfer types to a kind and a text key, checks a dialog entry and
 * writes it into an ueberw record. CheckOrderEntry returns the first fault in field order.
 * WriteOrderRecord takes a checked entry and places the counterparty's and the own bank's data by
 * the kind KindOf gives.
 */
#include "payments/transfer_order.h"

#include <algorithm>

#include "core/amount.h"
#include "core/layouts/ueberw.h"
#include "core/message_numbers.h"

namespace talvera::payments {

namespace {

// Both helpers are true for an empty text: an empty account is caught as blank, and an empty
// percent passes as digits.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Outside Austrian mode a code needs exactly eight digits, so "1234567" fails with
// kBankCodeDigits; in Austrian mode any nonempty run of digits passes.
std::optional<EntryFault> CheckBankCode(std::string_view code, EntryField field, bool austrian) {
  if (austrian) {
    if (code.empty() || !AllDigits(code)) return EntryFault{field, msg::kEnterBankCode};
    return std::nullopt;
  }
  if (code.size() != 8 || !AllDigits(code)) return EntryFault{field, msg::kBankCodeDigits};
  return std::nullopt;
}

std::optional<EntryFault> CheckAccount(std::string_view account, EntryField field) {
  // Blank is tested first, so an empty or all-space account gets kMarkedFieldEmpty, not
  // kDigitsOnly.
  if (Blank(account)) return EntryFault{field, msg::kMarkedFieldEmpty};
  if (!AllDigits(account)) return EntryFault{field, msg::kDigitsOnly};
  return std::nullopt;
}

std::optional<EntryFault> Required(std::string_view text, EntryField field) {
  if (Blank(text)) return EntryFault{field, msg::kMarkedFieldEmpty};
  return std::nullopt;
}

}  // namespace

// Only the three debit types are direct debits; every other type falls to the credit-transfer
// default.
TransferKind KindOf(TransferType type) {
  switch (type) {
    case TransferType::kAbbuchung:
    case TransferType::kEinzug:
    case TransferType::kPosVerfuegung:
      return TransferKind::kDirectDebit;
    default:
      return TransferKind::kCreditTransfer;
  }
}

std::string TextKeyOf(TransferType type, bool abroad, std::string_view percent, int year) {
  switch (type) {
    case TransferType::kAbbuchung: return abroad ? "04888" : "04000";
    case TransferType::kEinzug: return abroad ? "05888" : "05000";
    case TransferType::kPosVerfuegung: return abroad ? "05005" : "05006";
    case TransferType::kGutschrift: return abroad ? "51888" : "51000";
    case TransferType::kLohnGutschrift: return abroad ? "53888" : "53000";
    case TransferType::kVermoegensw: break;
  }
  // Worked case: percent "5" and year 87 give "54", "05" and "7", so "54057". A three-digit
  // percent is cut to two digits, and the modulo keeps the digit nonnegative, so -3 gives 7.
  std::string pp = percent.empty() ? std::string("00") : std::string(percent);
  if (pp.size() == 1) pp.insert(pp.begin(), '0');
  pp.resize(2);
  const int lastDigit = ((year % 10) + 10) % 10;
  return "54" + pp + static_cast<char>('0' + lastDigit);
}

std::optional<EntryFault> CheckOrderEntry(const OrderEntry& e, bool austrian) {
  // The first failing check is returned, so the dialog reports one field at a time.
  if (auto f = Required(e.name1, EntryField::kName1)) return f;
  if (KindOf(e.type) == TransferKind::kCreditTransfer) {
    if (auto f = Required(e.name2, EntryField::kName2)) return f;
    if (auto f = CheckBankCode(e.bankCode2, EntryField::kBankCode2, austrian)) return f;
    if (auto f = CheckAccount(e.account2, EntryField::kAccount2)) return f;
    if (auto f = Required(e.bankName1, EntryField::kBankName1)) return f;
    if (auto f = Required(e.bankName2, EntryField::kBankName2)) return f;
  } else {
    // A debit checks the payer's bank code and account instead and needs no second name.
    if (auto f = CheckBankCode(e.bankCode1, EntryField::kBankCode1, austrian)) return f;
    if (auto f = CheckAccount(e.account1, EntryField::kAccount1)) return f;
  }
  if (auto f = Required(e.purpose[0], EntryField::kPurpose1)) return f;
  if (e.type == TransferType::kVermoegensw && !AllDigits(e.percent))
    return EntryFault{EntryField::kPercent, msg::kDigitsOnly};
  return std::nullopt;
}

bool WriteOrderRecord(const OrderEntry& e, bool abroad, int year, const std::string& ownBankKey, Money amount,
                      char* r) {
  namespace U = layouts::ueberw;
  AmountText text;
  // The amount is converted before the record is initialised, so on failure the record is left
  // untouched.
  if (!amount.ToText(text)) return false;
  const bool transfer = KindOf(e.type) == TransferKind::kCreditTransfer;
  layouts::InitRecord(U::kLayout, r);
  layouts::SetRawText(r, U::kOwnBankAccount, ownBankKey);
  layouts::SetText(r, U::kName1, e.name1);
  layouts::SetText(r, U::kName2, e.name2);
  // The counterparty's bank: the payee's of a transfer, the payer's of a debit.
  layouts::SetText(r, U::kCounterBankCode, transfer ? e.bankCode2 : e.bankCode1);
  layouts::SetText(r, U::kCounterAccountNo, transfer ? e.account2 : e.account1);
  // kBankName takes the Mandant's bank: side 1 of a transfer, side 2 of a debit, the same sides
  // PresetOf fills.
  layouts::SetText(r, U::kBankName, transfer ? e.bankName1 : e.bankName2);
  layouts::SetText(r, U::kCounterBankName, transfer ? e.bankName2 : e.bankName1);
  layouts::SetRawText(r, U::kTextKey, TextKeyOf(e.type, abroad, e.percent, year));
  for (int i = 0; i < 3; ++i) layouts::SetText(r, U::kPurpose.At(i), e.purpose[i]);
  layouts::SetNumber(r, U::kKind, transfer ? U::kCreditTransfer : U::kDirectDebit);
  layouts::SetRawText(r, U::kAmount, text);
  return true;
}

}  // namespace talvera::payments
