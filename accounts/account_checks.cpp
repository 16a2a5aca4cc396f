/*
 * Validates the input of the new-account and change dialogs field by field and, on success, builds
 * the account record. Each public Check function starts from a copy of the changed account's
 * record or from an initialised one. It then reads the fields through the Read helpers in dialog
 * order and stops at the first refusal, which Refuse shows with its message on the offending
 * control. The number and short-code helpers look their value up in the account files to keep it
 * unique. The read values are written into the record only after every check has passed.
 */
#include "accounts/account_checks.h"

#include <cstdlib>
#include <cstring>

#include "accounts/bank_connections.h"
#include "core/account_lookup.h"
#include "core/amount.h"
#include "core/field_readers.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"

namespace talvera {

namespace {

namespace S = layouts::sako;
namespace P = layouts::personal;
namespace K = layouts::kore;
using namespace kontoneu;

// Highest UStVA key accepted. ReadUstvaKey maps any text over four digits to one above this value,
// so that text is refused instead of going through atoi.
constexpr int kLargestUstvaKey = 100;

// Returns false, so a check can end with `return Refuse(...)`.
bool Refuse(int message, int control) {
  ShowMessage(message, control);
  return false;
}

// Strips blanks only, at both ends. A text of blanks alone becomes empty, which the required-field
// checks then refuse.
std::string Trim(std::string s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The first `n` characters of UTF-8 text.
std::string FirstCharacters(const std::string& s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four. An umlaut with lead 0xC3 counts as one character of two bytes.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  // A sequence cut off at the end of the string leaves i past size(), hence the min.
  return s.substr(0, std::min(i, s.size()));
}

std::string RightAligned(const std::string& digits) {
  char out[8];
  // Pads on the left to seven characters, the stored key form: "4400" becomes "   4400".
  std::snprintf(out, sizeof out, "%7s", digits.c_str());
  return out;
}

// Account number of a new account: required, digits, at most 7, free among
// all kinds (or, for cost centres, in `kore`).
bool ReadNewNumber(DialogFields& d, std::string& number, bool costCentre) {
  std::string text = Trim(d.FieldText(kNumber));
  if (text.empty()) return Refuse(msg::kFieldEmpty, kNumber);
  // Digits only and at most seven, so RightAligned always has room.
  if (!AllDigits(text) || text.size() > 7) return Refuse(msg::kDigitsOnly, kNumber);
  number = RightAligned(text);
  bool taken = false;
  // Cost centres are looked up by key 0 of the kore file. The other kinds go through
  // LookUpAccount, where any kind found counts as taken.
  if (costCentre) {
    char record[K::kLayout.recordLength];
    // A failed read ends the check with no message of its own here.
    if (!GetEqual(record, KeyValue(number.c_str(), 8), taken, MakeFileId(kSlotKore, 0))) return false;
  } else {
    AccountKind kind = kNoAccount;
    if (!LookUpAccount(number.c_str(), kind)) return false;
    taken = kind != kNoAccount;
  }
  return taken ? Refuse(msg::kAccountNumberTaken, kNumber) : true;
}

// Short code: required, at most 8 characters, free among all kinds (cost
// centres: in `kore`). An unchanged code of the changed account is its own.
bool ReadShortCode(DialogFields& d, const std::string& own, std::string& code, bool costCentre) {
  // Trimmed first, then cut to kLongestShortCode characters, not bytes.
  code = FirstCharacters(Trim(d.FieldText(kShortCode)), kLongestShortCode);
  if (code.empty()) return Refuse(msg::kMarkedFieldEmpty, kShortCode);
  // An unchanged code of the account being changed is not looked up, or the lookup would find the
  // account itself.
  if (code == own) return true;
  bool taken = false;
  char raw[16] = {};
  layouts::Field f = layouts::Text("code", 0, 10);
  // The code is written into a text field of a zeroed buffer, so the lookup key has the stored
  // form of a short code.
  layouts::SetText(raw, f, code);
  if (costCentre) {
    char record[K::kLayout.recordLength];
    if (!GetEqual(record, KeyValue(raw, 9), taken, MakeFileId(kSlotKore, 1))) return false;
  } else {
    AccountKind kind = kNoAccount;
    if (!LookUpShortCode(raw, kind)) return false;
    taken = kind != kNoAccount;
  }
  return taken ? Refuse(msg::kShortCodeTaken, kShortCode) : true;
}

bool ReadOpeningDate(DialogFields& d, char* date, bool& inPreviousYear) {
  if (!ReadDateField(d, kOpeningDate, date)) return false;
  int year = YearOfDate(date);
  if (year == 0) return Refuse(msg::kYearNotPostable, kOpeningDate);
  // Only a year equal to the mandant's non-empty previous year counts. The caller receives the
  // flag as `previousYearOpening`.
  inPreviousYear = year == std::atoi(CurrentMandant().previousYear) && year != 0 &&
                   CurrentMandant().previousYear[0] != 0;
  return true;
}

bool ReadName(DialogFields& d, std::string& name, std::size_t longest) {
  name = FirstCharacters(Trim(d.FieldText(kName)), longest);
  return name.empty() ? Refuse(msg::kFieldEmpty, kName) : true;
}

// An optional field of digits.
bool ReadDigits(DialogFields& d, int control, std::string& out) {
  out = Trim(d.FieldText(control));
  return out.empty() || AllDigits(out) ? true : Refuse(msg::kDigitsOnly, control);
}

// The three previous-year fields, empty counting as zero. The typed side
// belongs to the closing balance.
bool ReadPreviousYear(DialogFields& d, char (&amounts)[3][kAmountWidth + 1]) {
  const int controls[] = {kPrevDebit, kPrevCredit, kPrevBalance};
  for (int i = 0; i < 3; ++i) {
    // An empty field is stored as the zero amount instead of being refused.
    if (Trim(d.FieldText(controls[i])).empty()) {
      std::strcpy(amounts[i], kZeroAmount);
      continue;
    }
    if (!ReadSignedAmountField(d, controls[i], amounts[i], kAmountWidth)) return false;
  }
  return true;
}

// The tax key and, for the other and EC rates, the rate.
bool ReadTaxKey(DialogFields& d, const AccountChoices& c, int& taxKey, char* rate) {
  taxKey = 0;
  std::strcpy(rate, "");
  if (c.taxFree) return true;
  // A taxed account needs a selected line. Choices gives -1 when no item is selected.
  if (c.rateLine < 0 || c.rateLine >= kRateLineCount) return Refuse(msg::kChooseFromList, kRateList);
  taxKey = kRateLineClasses[c.rateLine] | (c.inputTax ? 32 : 0);
  // Only the other, EC and § 13b lines read a percentage; for all other lines `rate` stays empty.
  if (RateLineHasOwnRate(c.rateLine)) return ReadAmountField(d, kRatePercent, rate, kRateWidth);
  return true;
}

// UStVA key numbers 21..100; keys 1..20 and above 100 index nothing in the
// return's table.
bool ReadUstvaKey(DialogFields& d, int& key) {
  std::string text;
  if (!ReadDigits(d, kUstvaKey, text)) return false;
  // Empty means no key (0). More than four digits becomes 101 and is refused below. Otherwise atoi
  // is used, so "0021" reads as 21.
  key = text.empty() || text.size() > 4 ? (text.empty() ? 0 : kLargestUstvaKey + 1) : std::atoi(text.c_str());
  // For example 5 or 150 are refused, while 0 (no key) passes.
  if (key != 0 && (key <= 20 || key > kLargestUstvaKey)) return Refuse(msg::kUstvaKeyAbove20, kUstvaKey);
  return true;
}

// A cost centre of the account: empty, or one that exists.
bool ReadCostCentre(DialogFields& d, int control, std::string& out) {
  std::string text = Trim(d.FieldText(control));
  out.clear();
  if (text.empty()) return true;
  // Same form as an account number, looked up by key 0 of the kore file.
  if (!AllDigits(text) || text.size() > 7) return Refuse(msg::kDigitsOnly, control);
  out = RightAligned(text);
  char record[K::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(record, KeyValue(out.c_str(), 8), found, MakeFileId(kSlotKore, 0))) return false;
  if (found) return true;
  // The message carries the typed text, not the padded key.
  ShowMessage(msg::kCostCentreMissing, control, text);
  return false;
}

void SetPreviousYear(void* r, const char (&amounts)[3][kAmountWidth + 1], int side,
                     const layouts::Field& debit, const layouts::Field& credit,
                     const layouts::Field& balance, const layouts::Field& sideField) {
  layouts::SetRawText(r, debit, amounts[0]);
  layouts::SetRawText(r, credit, amounts[1]);
  layouts::SetRawText(r, balance, amounts[2]);
  // `side` is 0 for Soll and 1 for Haben, as AccountChoices::prevSide holds it.
  layouts::SetNumber(r, sideField, side);
}

// Once an account is posted its previous-year figures belong to the
// carry-forwards; the change dialog keeps them.
bool PreviousYearEditable(AccountBase base, const layouts::Field& unposted) {
  // A new account has no record and is editable. A stored one is editable only while its unposted
  // flag is nonzero.
  return !base.record || layouts::GetNumber(base.record, unposted) != 0;
}

bool ReadCounterAccount(DialogFields& d, std::string& out) {
  std::string text = Trim(d.FieldText(kCounterAccount));
  out.clear();
  if (text.empty()) return true;
  // The counter account must be a Sachkonto. A number of another kind, or of no account, is
  // refused with the same message.
  if (!AllDigits(text) || text.size() > 7) return Refuse(msg::kEnterGeneralAccount, kCounterAccount);
  out = RightAligned(text);
  AccountKind kind = kNoAccount;
  if (!LookUpAccount(out.c_str(), kind)) return false;
  return kind == kSachkonto ? true : Refuse(msg::kEnterGeneralAccount, kCounterAccount);
}

bool ReadBankCode(DialogFields& d, std::string& out) {
  out = Trim(d.FieldText(kBankCode));
  if (out.empty()) return true;
  // Austrian bank codes take up to eight digits; all others need exactly eight.
  if (CurrentSettings().austria)
    return AllDigits(out) && out.size() <= 8 ? true : Refuse(msg::kEnterBankCode, kBankCode);
  return AllDigits(out) && out.size() == 8 ? true : Refuse(msg::kBankCodeDigits, kBankCode);
}

// A currency only for a foreign account: an empty country is domestic too.
bool CheckCurrency(const std::string& country, const std::string& currency) {
  if (currency.empty()) return true;
  // The settings' country is trimmed for the comparison. A currency on a domestic account is
  // refused.
  bool domestic = country.empty() || country == Trim(CurrentSettings().land);
  return domestic ? Refuse(msg::kDomesticPersonalNoCurrency, kCurrency) : true;
}

// No control characters, no '?' or '*' (they would be patterns elsewhere).
bool PlainCharacters(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == '?' || c == '*') return false;
  return true;
}

}  // namespace

bool CheckQuickAccount(DialogFields& d, int file) {
  static const int slots[] = {kSlotSako, kSlotDebi, kSlotKred, kSlotKore};
  // Index 3 of `slots` is kore, matching the cost-centre branch of the number and code lookups.
  bool costCentre = file == 3;
  // No cap on the number of accounts of a kind: today's charts alone hold
  // more than a thousand Sachkonten. The count only proves the file readable.
  if (RecordCount(slots[file]) < 0) return false;
  // Checked on the raw text before trimming, ahead of the number and code checks.
  if (!PlainCharacters(d.FieldText(kNumber))) return Refuse(msg::kAlphanumericOnly, kNumber);
  if (!PlainCharacters(d.FieldText(kShortCode))) return Refuse(msg::kAlphanumericOnly, kShortCode);
  std::string number, code;
  // No own code is passed, so any code found counts as taken. The parsed number and code are
  // discarded; only the verdict matters.
  return ReadNewNumber(d, number, costCentre) && ReadShortCode(d, "", code, costCentre);
}

bool CheckSachkonto(DialogFields& d, const AccountChoices& c, AccountBase base, void* r,
                    bool& previousYearOpening) {
  std::string number, ownCode, code, name;
  if (base.record) {
    // A changed account keeps every field the dialog does not set. Its number comes from the
    // record and is never read from the dialog.
    std::memcpy(r, base.record, S::kLayout.recordLength);
    number = layouts::GetText(r, S::kAccountNo);
    ownCode = layouts::GetText(r, S::kShortCode);
  } else {
    layouts::InitRecord(S::kLayout, r);
    if (!ReadNewNumber(d, number, false)) return false;
  }
  char date[8] = {}, rate[8] = {};
  char prev[3][kAmountWidth + 1];
  int taxKey = 0, ustva = 0;
  previousYearOpening = false;
  // The order of these reads is the order in which the user sees refusals.
  if (!ReadShortCode(d, ownCode, code, false) || !ReadOpeningDate(d, date, previousYearOpening) ||
      !ReadName(d, name, 25) || !ReadTaxKey(d, c, taxKey, rate) || !ReadUstvaKey(d, ustva))
    return false;
  // Revenue counts only on a P&L account (class 8), whatever the check box says.
  bool revenue = c.accountClass == 8 && c.revenue;
  if (revenue && ustva == 0) return Refuse(msg::kRevenueNeedsUstvaKey, kUstvaKey);
  std::string centre1, centre2;
  // A revenue account is treated as a cost type, matching UpdateEnabling in the dialog.
  bool costType = c.costType || revenue;
  // Without a cost type both centres stay empty and are written empty, which clears any stored
  // centres.
  if (costType && (!ReadCostCentre(d, kCostCentre1, centre1) || !ReadCostCentre(d, kCostCentre2, centre2)))
    return false;
  // Two empty centres pass; only a non-empty centre entered twice is refused.
  if (!centre1.empty() && centre1 == centre2) return Refuse(msg::kCostCentresEqual, kCostCentre2);
  bool prevEditable = PreviousYearEditable(base, S::kUnposted);
  // The previous-year fields of a posted account are neither read nor written, so the copied
  // figures stay.
  if (prevEditable && !ReadPreviousYear(d, prev)) return false;

  layouts::SetRawText(r, S::kAccountNo, number);
  layouts::SetText(r, S::kShortCode, code);
  layouts::SetText(r, S::kName, name);
  layouts::SetRawText(r, S::kOpeningDate, date);
  layouts::SetNumber(r, S::kAccountClass, c.accountClass);
  layouts::SetNumber(r, S::kDatevFixedAsset, c.fixedAsset ? 1 : 0);
  layouts::SetNumber(r, S::kRevenueAccount, revenue ? 1 : 0);
  layouts::SetNumber(r, S::kTaxKey, taxKey);
  layouts::SetRawText(r, S::kRate, rate[0] ? rate : "");
  layouts::SetNumber(r, S::kUstvaKey, ustva);
  layouts::SetNumber(r, S::kCostType, costType ? 1 : 0);
  layouts::SetNumber(r, S::kCostBehaviour, costType ? c.costBehaviour : 0);
  layouts::SetRawText(r, S::kCostCentre1, centre1);
  layouts::SetRawText(r, S::kCostCentre2, centre2);
  if (prevEditable)
    SetPreviousYear(r, prev, c.prevSide, S::kPrevDebitTurnover, S::kPrevCreditTurnover,
                    S::kPrevClosingBalance, S::kPrevClosingSide);
  return true;
}

bool CheckPersonalAccount(DialogFields& d, const AccountChoices& c, bool debitor, AccountBase base,
                          void* r, bool& previousYearOpening) {
  std::string number, ownCode, code, name;
  if (base.record) {
    std::memcpy(r, base.record, P::kLayout.recordLength);
    number = layouts::GetText(r, P::kAccountNo);
    ownCode = layouts::GetText(r, P::kShortCode);
  } else {
    layouts::InitRecord(P::kLayout, r);
    if (!ReadNewNumber(d, number, false)) return false;
  }
  char date[8] = {}, percent[8] = {};
  char prev[3][kAmountWidth + 1];
  previousYearOpening = false;
  if (!ReadShortCode(d, ownCode, code, false) || !ReadOpeningDate(d, date, previousYearOpening) ||
      !ReadName(d, name, 25))
    return false;
  std::string bankCode, bankAccount, counter, discountDays, paymentDays;
  // Country and currency are only trimmed here; whether they agree is checked last, by
  // CheckCurrency.
  std::string country = Trim(d.FieldText(kCountry)), currency = Trim(d.FieldText(kCurrency));
  std::string iban, bic;
  if (!ReadBankCode(d, bankCode) || !ReadDigits(d, kBankAccount, bankAccount) ||
      !ReadIbanAndBic(d, kIban, kBic, iban, bic))
    return false;
  bool prevEditable = PreviousYearEditable(base, P::kUnposted);
  if (prevEditable && !ReadPreviousYear(d, prev)) return false;
  if (!ReadCounterAccount(d, counter) || !ReadDigits(d, kDiscountDays, discountDays) ||
      !ReadDigits(d, kPaymentDays, paymentDays))
    return false;
  // An empty discount percentage is stored as kZeroRate.
  if (Trim(d.FieldText(kDiscountPercent)).empty())
    std::strcpy(percent, kZeroRate);
  else if (!ReadAmountField(d, kDiscountPercent, percent, kRateWidth))
    return false;
  if (!CheckCurrency(country, currency)) return false;

  layouts::SetRawText(r, P::kAccountNo, number);
  layouts::SetText(r, P::kShortCode, code);
  layouts::SetText(r, P::kName, name);
  layouts::SetRawText(r, P::kOpeningDate, date);
  layouts::SetText(r, P::kNameExtra, d.FieldText(kSupplement));
  layouts::SetText(r, P::kStreet, d.FieldText(kStreet));
  layouts::SetText(r, P::kPostalCode, d.FieldText(kPostalCode));
  layouts::SetText(r, P::kTown, d.FieldText(kTown));
  layouts::SetText(r, P::kCountry, country);
  layouts::SetText(r, P::kCurrency, currency);
  layouts::SetText(r, P::kVatId, d.FieldText(kVatId));
  layouts::SetNumber(r, P::kContractProcessing, c.contractProcessing ? 1 : 0);
  layouts::SetNumber(r, P::kTriangularDeal, c.triangularDeal ? 1 : 0);
  layouts::SetRawText(r, P::kBankCode, bankCode);
  layouts::SetRawText(r, P::kBankAccount, bankAccount);
  layouts::SetText(r, P::kBankName, d.FieldText(kBankName));
  layouts::SetText(r, P::kPaymentReference, d.FieldText(kPaymentReference));
  layouts::SetRawText(r, P::kIban, iban);
  layouts::SetRawText(r, P::kBic, bic);
  layouts::SetRawText(r, P::kCounterAccount, counter);
  // The day fields passed ReadDigits, so atoi sees only digits or an empty string, and the empty
  // string gives 0.
  layouts::SetNumber(r, P::kDiscountDays, std::atoi(discountDays.c_str()));
  layouts::SetNumber(r, P::kPaymentDays, std::atoi(paymentDays.c_str()));
  layouts::SetRawText(r, P::kDiscountPercent, percent);
  // Debitoren only: 0 when dunned, -1 when not. A Kreditor keeps the key as copied or initialised.
  if (debitor) layouts::SetNumber(r, P::kDunningKey, c.dunning ? 0 : -1);
  if (prevEditable)
    SetPreviousYear(r, prev, c.prevSide, P::kPrevDebitTurnover, P::kPrevCreditTurnover,
                    P::kPrevClosingBalance, P::kPrevClosingSide);
  return true;
}

bool CheckCostCentre(DialogFields& d, AccountBase base, void* r) {
  std::string number, ownCode, code, name;
  if (base.record) {
    std::memcpy(r, base.record, K::kLayout.recordLength);
    number = layouts::GetText(r, K::kNumber);
    ownCode = layouts::GetText(r, K::kShortCode);
  } else {
    layouts::InitRecord(K::kLayout, r);
    // `true` makes the number and short-code checks use the kore file only.
    if (!ReadNewNumber(d, number, true)) return false;
  }
  // Cost-centre names take up to 30 characters, against 25 for the other kinds.
  if (!ReadShortCode(d, ownCode, code, true) || !ReadName(d, name, 30)) return false;
  layouts::SetRawText(r, K::kNumber, number);
  layouts::SetText(r, K::kShortCode, code);
  layouts::SetText(r, K::kName, name);
  return true;
}

}  // namespace talvera
