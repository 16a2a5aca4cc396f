#include "interchange/datev_journal.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>
#include <string_view>
#include <utility>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/record_store.h"
#include "core/tax_rates.h"

namespace talvera::datev {

namespace {

namespace bube = layouts::bube;
namespace sako = layouts::sako;
using bube::kCarryForwardRecord;
using bube::kCollectiveRecord;
using bube::kFirstOfBooking;
using bube::kReclassification;

std::string_view Bytes(const char* record, const layouts::Field& f) {
  return {layouts::FieldBytes(record, f), static_cast<std::size_t>(f.width)};
}

long long Cents(const char* record, const layouts::Field& f) {
  long long cents = 0;
  AmountToCents(layouts::FieldBytes(record, f), &cents);
  return cents;
}

// An account number as one integer: its digits and how many there are
// (a leading zero makes another account). Account fields are seven wide,
// far below the 15 digits the key holds.
std::uint64_t AccountKey(std::string_view digits) {
  if (digits.size() > 15) return ~std::uint64_t{0};
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value << 4 | digits.size();
}

// What the export needs to know of the accounts: the tax key of every
// Sachkonto, and which numbers are Debitoren or Kreditoren. Looked up twice
// per row, so by integer keys rather than by strings.
struct AccountFacts {
  struct Facts {
    int taxKey = 0;  // of a Sachkonto; 0 none
    bool personal = false;
  };
  std::unordered_map<std::uint64_t, Facts> accounts;
  std::set<std::pair<std::uint64_t, std::uint64_t>> reverseChargePairs;  // input, output account

  bool Read(std::string& error) {
    std::vector<char> r(sako::kLayout.recordLength);
    bool found = false;
    bool ok = GetFirstFound(r.data(), found, kSlotSako);
    for (; ok && found; ok = GetNextFound(r.data(), found, kSlotSako))
      Add(Bytes(r.data(), sako::kAccountNo)).taxKey = static_cast<int>(layouts::GetNumber(r.data(), sako::kTaxKey));
    std::vector<char> p(layouts::personal::kLayout.recordLength);
    for (int slot : {kSlotDebi, kSlotKred}) {
      if (!ok) break;
      ok = GetFirstFound(p.data(), found, slot);
      for (; ok && found; ok = GetNextFound(p.data(), found, slot))
        Add(Bytes(p.data(), layouts::personal::kAccountNo)).personal = true;
    }
    for (int rateClass : {kEcRate, kReverseChargeRate}) {
      std::vector<RateRecord> records;
      if (!ok || !ListRateRecords(rateClass, records)) {
        ok = false;
        break;
      }
      for (const RateRecord& rr : records)
        reverseChargePairs.insert(
            {AccountKey(AccountDigits(rr.inputTaxAccount)), AccountKey(AccountDigits(rr.outputTaxAccount))});
    }
    if (!ok) error = "Die Konten können nicht gelesen werden.";
    return ok;
  }

  Facts Of(const std::string& account) const {
    auto it = accounts.find(AccountKey(account));
    return it == accounts.end() ? Facts{} : it->second;
  }

 private:
  Facts& Add(std::string_view field) { return accounts[AccountKey(AccountDigits(field))]; }
};

// The reverse-charge record the engine writes after an EG or § 13b
// purchase: a reclassification from the input-tax to the output-tax
// account of a rate record of those classes, without a tax account.
bool IsReverseChargeRecord(const char* r, unsigned flags, const AccountFacts& facts) {
  if (flags != kReclassification || layouts::FieldBytes(r, bube::kTaxAccount)[0] != '\0') return false;
  return facts.reverseChargePairs.count({AccountKey(AccountDigits(Bytes(r, bube::kDebitAccount))),
                                         AccountKey(AccountDigits(Bytes(r, bube::kCreditAccount)))}) > 0;
}

// The account that carries the net amount: the side the tax-side flags
// name, else a side with a tax key.
const std::string& NetAccount(const char* r, const std::string& debit, const std::string& credit, int debitKey,
                              int creditKey) {
  static const std::string kNone;
  unsigned taxSide = static_cast<unsigned>(layouts::GetNumber(r, bube::kTaxSideFlags));
  if (taxSide & 0x20) return debit;
  if (taxSide & 0x10) return credit;
  if (debitKey != 0) return debit;
  if (creditKey != 0) return credit;
  return kNone;
}

std::string DateText(const CalendarDay& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day, d.month, d.year);
  return text;
}

}  // namespace

std::string RowName(const PostingRow& row) {
  return "Beleg " + (row.voucher.empty() ? std::string("(ohne Nummer)") : row.voucher) + " vom " + DateText(row.date);
}

bool ReadPostingRows(const char* first, const char* last, std::vector<PostingRow>& rows, std::string& error) {
  rows.clear();
  return ForEachPostingRow(
      first, last,
      [&rows](const PostingRow& row, std::string&) {
        rows.push_back(row);
        return true;
      },
      error);
}

bool ForEachPostingRow(const char* first, const char* last,
                       const std::function<bool(const PostingRow&, std::string& error)>& visit, std::string& error) {
  AccountFacts facts;
  if (!facts.Read(error)) return false;

  char from[11], to[7];
  std::memcpy(from, first, 6);
  std::memcpy(to, last, 6);
  from[6] = to[6] = '\0';
  ToSortDate(from);
  ToSortDate(to);
  std::memcpy(from + 6, "0000", 5);

  std::vector<char> buffer(bube::kLayout.recordLength);
  char* r = buffer.data();
  bool found = false;
  const FileId byKey = MakeFileId(kSlotBube, 0);
  bool ok = GetGreaterOrEqualFound(r, KeyValue(from, 10), found, byKey);
  bool automaticCharge = false;  // the booking's purchase stands on an automatic EG or § 13b account
  char lastDate[7] = "";
  CalendarDay lastDay;
  PostingRow row;  // one buffer for every row: its strings keep their capacity
  for (; ok && found; ok = GetNextFound(r, found, byKey)) {
    if (std::strncmp(layouts::FieldBytes(r, bube::kPostingKey), to, 6) > 0) break;
    unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
    if (flags & kFirstOfBooking) automaticCharge = false;
    if (flags & kCollectiveRecord) continue;
    if ((flags & kCarryForwardRecord) && !bube::IsOpeningPosting(r)) continue;

    // The row's strings are assigned in place, keeping their buffers; what
    // is set only on some rows is cleared here.
    row.rateClass = 0;
    row.inputTax = row.lifted = false;
    AssignAccountDigits(row.account, Bytes(r, bube::kDebitAccount));
    AssignAccountDigits(row.contraAccount, Bytes(r, bube::kCreditAccount));
    // Many postings share a day: its calendar day is worked out once.
    const char* postingDate = layouts::FieldBytes(r, bube::kPostingDate);
    if (std::strncmp(postingDate, lastDate, 6) != 0) {
      std::memcpy(lastDate, postingDate, 6);
      lastDay = CalendarDayOf(lastDate);
    }
    row.date = lastDay;
    row.voucher.assign(TrimmedView(Bytes(r, bube::kVoucherNo)));
    row.text.assign(TrimmedView(Bytes(r, bube::kText)));
    row.costCentre1.assign(TrimmedView(Bytes(r, bube::kCostCentre1)));
    row.costCentre2.assign(TrimmedView(Bytes(r, bube::kCostCentre2)));
    if (row.account.empty() || row.contraAccount.empty()) {
      error = RowName(row) + ": Konto \"" + Trimmed(Bytes(r, bube::kDebitAccount)) + "\" oder Gegenkonto \"" +
              Trimmed(Bytes(r, bube::kCreditAccount)) + "\" ist keine Kontonummer aus Ziffern.";
      return false;
    }
    if (IsReverseChargeRecord(r, flags, facts) && automaticCharge) continue;

    unsigned taxSide = static_cast<unsigned>(layouts::GetNumber(r, bube::kTaxSideFlags));
    row.cents = Cents(r, (taxSide & 0x20) ? bube::kCreditAmount : bube::kDebitAmount);
    if (row.cents == 0) continue;
    AccountFacts::Facts debit = facts.Of(row.account), credit = facts.Of(row.contraAccount);
    row.accountPersonal = debit.personal;
    row.contraPersonal = credit.personal;

    const std::string& net = NetAccount(r, row.account, row.contraAccount, debit.taxKey, credit.taxKey);
    int accountKey = &net == &row.account ? debit.taxKey : &net == &row.contraAccount ? credit.taxKey : 0;
    int accountClass = RateClassOf(accountKey);
    row.automatic = accountKey != 0;
    if (accountClass == kEcRate || accountClass == kReverseChargeRate) automaticCharge = true;

    int classByte = static_cast<int>(layouts::GetNumber(r, bube::kTaxClass));
    bool taxed = classByte != 0 && Cents(r, bube::kTaxAmount) != 0;
    if (taxed) {
      row.rateClass = RateClassOf(classByte);
      row.inputTax = (classByte & kInputTaxBit) != 0;
      // An automatic account computes the tax of its own rate: a posting
      // with another rate on it cannot be handed on as it stands.
      if (row.automatic && (accountClass != row.rateClass || ((accountKey & kInputTaxBit) != 0) != row.inputTax)) {
        error = RowName(row) + ": Das Konto " + net +
                " hat einen Steuerschlüssel (Automatikkonto), die Buchung aber einen anderen Steuersatz. "
                "Ein Automatikkonto nimmt keinen abweichenden BU-Schlüssel an; stornieren Sie die Buchung und "
                "buchen Sie sie auf ein Konto ohne Steuerschlüssel.";
        return false;
      }
    } else if (row.automatic && (accountClass == kStandardRate || accountClass == kReducedRate ||
                                 accountClass == kOtherRate)) {
      row.lifted = true;
    }
    if (!visit(row, error)) return false;
  }
  if (!ok) {
    error = "Das Journal kann nicht gelesen werden.";
    return false;
  }
  return true;
}

}  // namespace talvera::datev
