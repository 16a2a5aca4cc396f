/*
 * Rebuilds the stored balances of accounts and cost centres from the journal, then makes the
 * current year's carried figures agree with what the previous year hands on. RebuildBalances holds
 * the Mandant in use alone and rebuilds the working year, and the previous year too when asked.
 * Whenever previous-year figures were rebuilt it repairs the current year's carried figures, and
 * it always switches back to the working year it found. Each pass first collects the keys of a
 * file, then reads, changes and writes each record in its own transaction, so records done before
 * a failure stay committed. accountsChanged counts only records that really changed.
 */
#include "backup/balance_reorganisation.h"

#include <cstring>
#include <optional>
#include <vector>

#include "core/amount.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "posting/books_check.h"
#include "posting/carry_forward.h"
#include "posting/invariants.h"
#include "posting/posting_state.h"

namespace talvera {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;
namespace kore = layouts::kore;

// The fields of an account layout that hold totals and carried figures.
struct AccountFields {
  int slot, kind, recordLength;
  layouts::Field account, periodDebit, periodCredit, closingDebit, closingCredit, openingDebit, openingCredit,
      prevDebit, prevCredit, prevBalance, prevSide;
};

// Sachkonten use the sako layout. Every other kind gets the personal layout, in the Kreditor slot
// for kKreditor and the Debitor slot otherwise, so it is called only with the three account kinds.
AccountFields FieldsOfKind(int kind) {
  if (kind == kSachkonto)
    return {kSlotSako,           kSachkonto,          sako::kLayout.recordLength, sako::kAccountNo,
            sako::kPeriodDebit,  sako::kPeriodCredit, sako::kClosingDebit,        sako::kClosingCredit,
            sako::kOpeningDebit, sako::kOpeningCredit, sako::kPrevDebitTurnover,  sako::kPrevCreditTurnover,
            sako::kPrevClosingBalance, sako::kPrevClosingSide};
  namespace p = personal;
  return {kind == kKreditor ? kSlotKred : kSlotDebi, kind, p::kLayout.recordLength, p::kAccountNo,
          p::kPeriodDebit,  p::kPeriodCredit,  p::kClosingDebit,  p::kClosingCredit,
          p::kOpeningDebit, p::kOpeningCredit, p::kPrevDebitTurnover, p::kPrevCreditTurnover,
          p::kPrevClosingBalance, p::kPrevClosingSide};
}

// Drops leading blanks only, so "  4711" gives "4711".
std::string Trimmed(const char* text) {
  std::string s(text);
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

long long Cents(const char* amount) {
  long long c = 0;
  AmountToCents(amount, &c);
  return c;
}

// Writes cents back as an amount into the field's bytes; false when AmountFromCents refuses the
// value, and the callers then stop the rebuild.
bool SetCents(void* record, layouts::Field f, long long cents) {
  return AmountFromCents(layouts::FieldBytes(record, f), cents);
}

// The key values of every record of a file, read before anything is
// written, so that updates never move the reading position.
bool KeysOf(int slot, layouts::Field key, int recordLength, std::vector<std::string>& keys) {
  // Records are read through MakeFileId(slot, 0), and each key is copied as key.width raw bytes. A
  // read error ends the loop and is returned; reaching the end only clears found.
  std::vector<char> r(recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, MakeFileId(slot, 0));
  while (ok && found) {
    keys.emplace_back(layouts::FieldBytes(r.data(), key), key.width);
    ok = GetNextFound(r.data(), found, MakeFileId(slot, 0));
  }
  return ok;
}

// Reads one record by its key in a transaction of its own, lets `rebuild`
// set its figures and writes it back when a byte changed.
template <typename Rebuild>
bool RebuildRecord(int slot, const std::string& key, int recordLength, Rebuild rebuild, int& changed) {
  // The transaction is committed only at the end, so every early return leaves it uncommitted.
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  std::vector<char> r(recordLength);
  bool found = false;
  if (!GetEqual(r.data(), KeyValue(key.data(), static_cast<int>(key.size())), found, MakeFileId(slot, 0)))
    return false;
  if (!found) return true;  // deleted meanwhile: nothing to rebuild
  std::vector<char> before = r;
  if (!rebuild(r.data())) return false;
  // Because the whole record is compared first, an account whose figures already agree is neither
  // written nor counted in changed.
  if (r != before) {
    if (!Update(r.data(), MakeFileId(slot, 0))) return false;
    ++changed;
  }
  return transaction.Commit();
}

const char* KindPlural(int kind) {
  switch (kind) {
    case kSachkonto: return "Sachkonten";
    case kKreditor: return "Kreditoren";
    case kDebitor: return "Debitoren";
    // Cost centres pass kind 0 and get this default.
    default: return "Kostenstellen";
  }
}

void ShowKindStep(ProgressObserver* progress, int kind, bool previous) {
  ProgressStep(progress, std::string(previous ? "Die Vorjahres-Salden der " : "Die Salden der ") + KindPlural(kind));
}

bool RebuildAccounts(int kind, const JournalTotals& sums, bool previous, ProgressObserver* progress,
                     int& changed) {
  AccountFields f = FieldsOfKind(kind);
  SlotKeptOpen open(f.slot);
  std::vector<std::string> keys;
  if (!open.ok() || !KeysOf(f.slot, f.account, f.recordLength, keys)) return false;
  ShowKindStep(progress, kind, previous);
  for (const std::string& key : keys) {
    ProgressCounter(progress, 0, Trimmed(key.c_str()));
    // Holds twelve pairs of period debit and credit, then the closing debit at 24 and the closing
    // credit at 25; the third period uses expected[4] and expected[5]. An account without journal
    // totals keeps all zeros, so its figures are cleared.
    std::array<long long, 26> expected{};
    // The key is looked up up to its first NUL byte and not trimmed, unlike the progress text.
    if (auto it = sums.find(std::string(key.c_str())); it != sums.end()) expected = it->second;
    auto rebuild = [&](char* r) {
      bool ok = true;
      // Once an amount is refused, ok stops all further writes to the record.
      for (int p = 0; p < 12; ++p)
        ok = ok && SetCents(r, f.periodDebit.At(p), expected[p * 2]) &&
             SetCents(r, f.periodCredit.At(p), expected[p * 2 + 1]);
      return ok && SetCents(r, f.closingDebit, expected[24]) && SetCents(r, f.closingCredit, expected[25]);
    };
    if (!RebuildRecord(f.slot, key, f.recordLength, rebuild, changed)) return false;
  }
  return true;
}

bool RebuildCostCentres(bool previous, ProgressObserver* progress, int& changed) {
  SlotKeptOpen open(kSlotKore);
  CostCentreSums sums;
  std::vector<std::string> keys;
  // Cost-centre sums come from the journal here, apart from the account totals that RebuildYear
  // gathers.
  if (!open.ok() || !CostCentreSumsOfJournal(sums) ||
      !KeysOf(kSlotKore, kore::kNumber, kore::kLayout.recordLength, keys))
    return false;
  ShowKindStep(progress, 0, previous);
  for (const std::string& key : keys) {
    std::string centre = Trimmed(key.c_str());
    ProgressCounter(progress, 0, centre);
    std::array<long long, 12> expected{};
    // Cost centres are looked up by their trimmed number.
    if (auto it = sums.find(centre); it != sums.end()) expected = it->second;
    auto rebuild = [&](char* r) {
      for (int m = 0; m < 12; ++m)
        if (!SetCents(r, kore::kPeriodAmount.At(m), expected[m])) return false;
      return true;
    };
    if (!RebuildRecord(kSlotKore, key, kore::kLayout.recordLength, rebuild, changed)) return false;
  }
  return true;
}

bool RebuildYear(const std::string& year, unsigned kinds, bool previous, ProgressObserver* progress,
                 int& changed) {
  // The year is switched before the journal is summed, so the totals and the rewritten records
  // belong to the same year.
  if (!SwitchWorkingYear(year)) return false;
  JournalTotals sums;
  // The journal is summed once per year, and only when an account kind is asked for; cost centres
  // sum it themselves.
  if ((kinds & (kRebuildSachkonten | kRebuildKreditoren | kRebuildDebitoren)) && !SumJournalTotals(sums))
    return false;
  // The journal slot stays open across all kinds of this year and closes when journal leaves
  // scope.
  SlotKeptOpen journal(kSlotBube);
  if (!journal.ok()) return false;
  const std::pair<unsigned, int> order[] = {
      {kRebuildSachkonten, kSachkonto}, {kRebuildKreditoren, kKreditor}, {kRebuildDebitoren, kDebitor}};
  // Kinds run in the order Sachkonten, Kreditoren, Debitoren, then cost centres. The first failure
  // stops the rest, and records changed before it stay committed.
  for (auto [bit, kind] : order)
    if ((kinds & bit) && !RebuildAccounts(kind, sums, previous, progress, changed)) return false;
  return !(kinds & kRebuildCostCentres) || RebuildCostCentres(previous, progress, changed);
}

// ---- The carried figures of the current year --------------------------------

// What an account of the previous year hands on: its turnovers and its
// balance with the opening balance (debit positive).
struct Handed {
  long long debit = 0, credit = 0, balance = 0;
};

// Debit is the closing-column debit plus the twelve period debits, credit likewise, and balance is
// opening debit minus opening credit plus debit minus credit. Example: opening debit 1000.00,
// period debits 500.00 and credits 200.00, with empty closing columns, hand on 500.00, 200.00 and
// 1300.00.
Handed HandedOn(const char* r, const AccountFields& f) {
  Handed h;
  h.debit = Cents(layouts::FieldBytes(r, f.closingDebit));
  h.credit = Cents(layouts::FieldBytes(r, f.closingCredit));
  for (int p = 0; p < 12; ++p) {
    h.debit += Cents(layouts::FieldBytes(r, f.periodDebit.At(p)));
    h.credit += Cents(layouts::FieldBytes(r, f.periodCredit.At(p)));
  }
  h.balance = Cents(layouts::FieldBytes(r, f.openingDebit)) + h.debit - Cents(layouts::FieldBytes(r, f.openingCredit)) -
              h.credit;
  return h;
}

bool HandedOnByAccount(const AccountFields& f, std::vector<std::pair<std::string, Handed>>& out) {
  // The previous year's account file is read by its path through the scratch slot, without
  // switching the working year.
  std::string path = YearDirectory(CurrentMandant().previousYear) + "/" + SlotFileName(f.slot) + ".btr";
  if (!OpenPath(path, kSlotScratch)) return false;
  std::vector<char> r(f.recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotScratch);
  while (ok && found) {
    out.emplace_back(layouts::FieldBytes(r.data(), f.account), HandedOn(r.data(), f));
    ok = GetNextFound(r.data(), found, kSlotScratch);
  }
  // The scratch slot is closed after a read error as well; a failed open returns before anything
  // was opened.
  CloseSlot(kSlotScratch);
  return ok;
}

// Moves the carried figures of one account by a difference, the way a
// posting into the previous year moves them.
bool Carry(const std::string& account, int kind, int side, long long cents, bool balanceSide, bool turnover,
           bool result) {
  if (cents == 0) return true;
  // A negative difference stays on its side: the turnover of that side shrinks.
  AmountText amount;
  if (!AmountFromCents(amount, cents)) return false;
  if (!UpdateCarryForward(account.c_str(), kind, side, amount, balanceSide, true, turnover, nullptr)) return false;
  return !result || CarryResultForward(side, amount);
}

bool RepairCarriedAccount(const AccountFields& f, const std::string& account, const Handed& h, int& changed) {
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  std::vector<char> r(f.recordLength);
  bool found = false;
  if (!GetEqual(r.data(), KeyValue(account.c_str(), kAccountNoWidth + 1), found, MakeFileId(f.slot, 0)))
    return false;
  if (!found) return true;
  // The carried balance is stored as a magnitude and a side; side 0 makes it positive, as debit,
  // and any other side negative.
  long long magnitude = Cents(layouts::FieldBytes(r.data(), f.prevBalance));
  long long balance = layouts::GetNumber(r.data(), f.prevSide) == 0 ? magnitude : -magnitude;
  // The turnover differences are what the previous year hands on minus what the current year
  // carries.
  long long debit = h.debit - Cents(layouts::FieldBytes(r.data(), f.prevDebit));
  long long credit = h.credit - Cents(layouts::FieldBytes(r.data(), f.prevCredit));
  bool resultAccount = account == CurrentMandant().carryForwardAccount;
  // The carry-forward account takes the results of P&L accounts into its
  // balance: only its turnovers are its own.
  long long rest = resultAccount ? 0 : h.balance - (balance + debit - credit);
  // rest is the balance difference left once the turnover differences are counted into the carried
  // balance. Example: handed 500.00, 200.00 and 1300.00 against carried 400.00, 200.00 and a
  // 1200.00 debit balance gives debit 100.00, credit 0 and rest 1300.00 − (1200.00 + 100.00) = 0.
  // An account that already agrees is left without a write and is not counted.
  if (debit == 0 && credit == 0 && rest == 0) return true;
  // Only Sachkonten read their account class: classes 2 and 4 carry on the balance side, and class
  // 8 also moves the carried result. Personal accounts always carry on the balance side and never
  // into the result.
  int type = f.kind == kSachkonto ? static_cast<int>(layouts::GetNumber(r.data(), sako::kAccountClass)) : 0;
  bool balanceSide = f.kind != kSachkonto || type == 2 || type == 4;
  bool result = f.kind == kSachkonto && type == 8;
  // The debit and credit differences go to sides 0 and 1 as turnover, and the rest goes to side 0
  // as balance only, never into the result. All three steps run in one transaction, and the
  // account counts once in changed.
  if (!Carry(account, f.kind, 0, debit, balanceSide, true, result) ||
      !Carry(account, f.kind, 1, credit, balanceSide, true, result) ||
      !Carry(account, f.kind, 0, rest, balanceSide, false, false))
    return false;
  ++changed;
  return transaction.Commit();
}

bool RepairCarriedFigures(unsigned kinds, int& changed) {
  const MandantValues& m = CurrentMandant();
  // Carried figures live in the current year, so that year is switched to whatever year was
  // working; RebuildBalances switches back afterwards.
  if (!SwitchWorkingYear(m.currentYear)) return false;
  SlotKeptOpen journal(kSlotBube);
  // The Sachkonten slot is held open for every kind, not only for Sachkonten.
  SlotKeptOpen accounts(kSlotSako);
  if (!journal.ok() || !accounts.ok()) return false;
  const std::pair<unsigned, int> order[] = {
      {kRebuildSachkonten, kSachkonto}, {kRebuildKreditoren, kKreditor}, {kRebuildDebitoren, kDebitor}};
  // Only the three account kinds are repaired here; a cost-centre bit is ignored.
  for (auto [bit, kind] : order) {
    if (!(kinds & bit)) continue;
    AccountFields f = FieldsOfKind(kind);
    SlotKeptOpen file(f.slot);
    std::vector<std::pair<std::string, Handed>> handed;
    // All figures a kind hands on are read from the previous year before the first account of the
    // current year is changed.
    if (!file.ok() || !HandedOnByAccount(f, handed)) return false;
    for (const auto& [account, h] : handed)
      if (!RepairCarriedAccount(f, account, h, changed)) return false;
  }
  return true;
}

}  // namespace

BalanceRebuildResult RebuildBalances(const BalanceRebuild& request, ProgressObserver* progress) {
  BalanceRebuildResult result;
  const MandantValues& m = CurrentMandant();
  const std::string working = WorkingYear();
  std::optional<MandantAlone> alone;
  // A Mandant in use is held alone for the whole run. If that fails, nothing runs and the result
  // is returned as it was made.
  if (int number = MandantInUse()) {
    alone.emplace(number);
    if (!alone->ok()) return result;
  }
  bool hasPrevious = m.previousYear[0] != '\0';
  // The previous year is rebuilt as well only when asked, when it exists and when the working year
  // is the current one. When the previous year is working, it is rebuilt alone as the working
  // year.
  bool previousToo = request.previousYear && hasPrevious && working == m.currentYear;
  // Carried figures are repaired whenever previous-year figures were rebuilt. The current year
  // alone, without the box, repairs nothing.
  bool previousRebuilt = previousToo || (hasPrevious && working == m.previousYear);
  ProgressStarted(progress, 0);
  // Each step runs only when the ones before it succeeded.
  bool ok = RebuildYear(working, request.kinds, false, progress, result.accountsChanged) &&
            (!previousToo || RebuildYear(m.previousYear, request.kinds, true, progress, result.accountsChanged)) &&
            (!previousRebuilt || RepairCarriedFigures(request.kinds, result.accountsChanged));
  // The switch back runs even after a failure, and its own failure makes the whole result fail.
  bool back = SwitchWorkingYear(working);
  result.ok = ok && back;
  return result;
}

}  // namespace talvera
