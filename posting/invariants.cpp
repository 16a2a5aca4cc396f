#include "posting/invariants.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "posting/posting_state.h"
#include "recman/maintenance.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;

using Totals = JournalTotals;

long long Cents(const char* amount) {
  long long c = 0;
  AmountToCents(amount, &c);
  return c;
}

void Add(Totals& t, const char* account, int slot, const char* amount) {
  if (account[0] == '\0') return;
  t[account][slot] += Cents(amount);
}

// One journal record's part of the totals.
void AddRecord(Totals& t, const uint8_t* record, size_t length) {
  if (length != bube::kLayout.recordLength) return;
  const char* j = reinterpret_cast<const char*>(record);
  unsigned flags = static_cast<unsigned>(layouts::GetNumber(j, bube::kFlags));
  if (bube::IsOpeningPosting(j)) {
    // An opening posting moves the opening balance of its account (and of
    // the collective account) and only the carry-forward account's period.
    if (!(flags & posting::kCollectiveRecord)) {
      int period = posting::PeriodOf(layouts::FieldBytes(j, bube::kPostingDate));
      bool onDebit = std::string(layouts::FieldBytes(j, bube::kDebitAccount)) == kCarryForwardAccount;
      Add(t, kCarryForwardAccount, (period - 1) * 2 + (onDebit ? 0 : 1),
          layouts::FieldBytes(j, onDebit ? bube::kDebitAmount : bube::kCreditAmount));
    }
  } else if (!(flags & posting::kCarryForwardRecord)) {
    bool closing = flags & posting::kClosingPosting;
    int period = posting::PeriodOf(layouts::FieldBytes(j, bube::kPostingDate));
    int debitSlot = closing ? 24 : (period - 1) * 2;
    int creditSlot = closing ? 25 : (period - 1) * 2 + 1;
    Add(t, layouts::FieldBytes(j, bube::kDebitAccount), debitSlot, layouts::FieldBytes(j, bube::kDebitAmount));
    Add(t, layouts::FieldBytes(j, bube::kCreditAccount), creditSlot, layouts::FieldBytes(j, bube::kCreditAmount));
    bool taxOnDebit = layouts::GetNumber(j, bube::kTaxSideFlags) & 0x20;
    Add(t, layouts::FieldBytes(j, bube::kTaxAccount), taxOnDebit ? debitSlot : creditSlot,
        layouts::FieldBytes(j, bube::kTaxAmount));
  }
}

// One pass over the journal in the order it is stored: the sums do not
// depend on the order, and stepping along a key costs many times more.
bool SumJournal(Totals& t) {
  return recman::ForEachStoredRecord(SlotPath(kSlotBube), [&](const uint8_t* record, size_t length) {
    AddRecord(t, record, length);
  }) == recman::kOk;
}

struct Fields {
  layouts::Field account, debit, credit, closingDebit, closingCredit, openingDebit, openingCredit;
};

// What a collective account must show as the sum of its personal accounts:
// the movement (debit minus credit) of each period, of the closing postings
// and of the opening balance. Movements, not sides: a booking from one
// Debitor to another moves both sides of the Debitoren and writes no
// collective record.
constexpr int kClosingSlot = 12, kOpeningSlot = 13;
using Movements = std::array<long long, 14>;

void AddMovements(const char* r, const Fields& f, Movements& m) {
  for (int p = 0; p < 12; ++p)
    m[p] += Cents(layouts::FieldBytes(r, f.debit.At(p))) - Cents(layouts::FieldBytes(r, f.credit.At(p)));
  m[kClosingSlot] += Cents(layouts::FieldBytes(r, f.closingDebit)) - Cents(layouts::FieldBytes(r, f.closingCredit));
  m[kOpeningSlot] += Cents(layouts::FieldBytes(r, f.openingDebit)) - Cents(layouts::FieldBytes(r, f.openingCredit));
}

// Compares the stored totals of every account of a file with the journal's
// sums; `sums`, when given, receives the movements of all its accounts.
bool CompareFile(int slot, const Fields& f, int recordLength, Totals& t, std::vector<std::string>& problems,
                 Movements* sums = nullptr) {
  std::vector<char> r(recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, MakeFileId(slot, 0));
  while (ok && found) {
    if (sums) AddMovements(r.data(), f, *sums);
    std::string account = layouts::FieldBytes(r.data(), f.account);
    std::array<long long, 26> expected{};
    if (auto it = t.find(account); it != t.end()) {
      expected = it->second;
      t.erase(it);
    }
    for (int p = 0; p < 12; ++p) {
      long long debit = Cents(layouts::FieldBytes(r.data(), f.debit.At(p)));
      long long credit = Cents(layouts::FieldBytes(r.data(), f.credit.At(p)));
      if (debit != expected[p * 2] || credit != expected[p * 2 + 1])
        problems.push_back("Konto " + account + " Periode " + std::to_string(p + 1) +
                           ": Summen passen nicht zum Journal");
    }
    if (Cents(layouts::FieldBytes(r.data(), f.closingDebit)) != expected[24] ||
        Cents(layouts::FieldBytes(r.data(), f.closingCredit)) != expected[25])
      problems.push_back("Konto " + account + ": Abschlussbuchungen passen nicht zum Journal");
    ok = GetNextFound(r.data(), found, MakeFileId(slot, 0));
  }
  return ok;
}

// The fields the carry-forward keeps of an account layout.
struct CarriedFields {
  layouts::Field account, openingDebit, openingCredit, debit, credit, closingDebit, closingCredit,
      prevDebit, prevCredit, prevBalance, prevSide;
};

// What the previous year's account says the current year must hold as its
// previous-year figures: the year's turnovers, and its balance with the
// opening balance (debit positive).
struct YearFigures {
  long long debit = 0, credit = 0, balance = 0;
};

YearFigures FiguresOfYear(const char* r, const CarriedFields& f) {
  YearFigures y;
  y.debit = Cents(layouts::FieldBytes(r, f.closingDebit));
  y.credit = Cents(layouts::FieldBytes(r, f.closingCredit));
  for (int p = 0; p < 12; ++p) {
    y.debit += Cents(layouts::FieldBytes(r, f.debit.At(p)));
    y.credit += Cents(layouts::FieldBytes(r, f.credit.At(p)));
  }
  y.balance = Cents(layouts::FieldBytes(r, f.openingDebit)) + y.debit -
              Cents(layouts::FieldBytes(r, f.openingCredit)) - y.credit;
  return y;
}

// Compares one file of the previous year with the same file of the working
// (current) year. The carry-forward account takes the results of P&L
// postings into its balance, so only its turnovers are compared.
bool CompareYears(int slot, const CarriedFields& f, int recordLength, std::vector<std::string>& problems) {
  std::string path = YearDirectory(CurrentMandant().previousYear) + "/" + SlotFileName(slot) + ".btr";
  if (!recman::FileExists(path)) return true;  // no previous year on disk to compare with
  if (!OpenPath(path, kSlotScratch)) return false;
  std::vector<char> old(recordLength), now(recordLength);
  std::string resultAccount = CurrentMandant().carryForwardAccount;
  bool found = false;
  bool ok = GetFirstFound(old.data(), found, kSlotScratch);
  while (ok && found) {
    std::string account = layouts::FieldBytes(old.data(), f.account);
    bool inCurrent = false;
    ok = GetEqual(now.data(), KeyValue(account.c_str(), kAccountNoWidth + 1), inCurrent, MakeFileId(slot, 0));
    if (ok && inCurrent) {
      YearFigures y = FiguresOfYear(old.data(), f);
      long long magnitude = Cents(layouts::FieldBytes(now.data(), f.prevBalance));
      long long balance = layouts::GetNumber(now.data(), f.prevSide) == 0 ? magnitude : -magnitude;
      if (Cents(layouts::FieldBytes(now.data(), f.prevDebit)) != y.debit ||
          Cents(layouts::FieldBytes(now.data(), f.prevCredit)) != y.credit)
        problems.push_back("Konto " + account + ": Vorjahresumsätze passen nicht zum Vorjahr");
      if (account != resultAccount && balance != y.balance)
        problems.push_back("Konto " + account + ": Vorjahressaldo passt nicht zum Vorjahr");
    }
    if (ok) ok = GetNextFound(old.data(), found, kSlotScratch);
  }
  CloseSlot(kSlotScratch);
  return ok;
}

// A movement as the lists show it: "1.190,00 Soll", "100,00 Haben", "0,00".
std::string MovementText(long long cents) {
  AmountDisplayText text = "";
  if (!AmountFromCents(text, cents < 0 ? -cents : cents)) return std::to_string(cents) + " Cent";
  AmountFormatQuiet(text);
  return std::string(text) + (cents > 0 ? " Soll" : cents < 0 ? " Haben" : "");
}

std::string Trimmed(const char* account) {
  std::string s(account);
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// The collective account (a Sachkonto) against the sum of the Debitoren or
// Kreditoren of the working year. No collective account named: nothing to
// compare; one missing among the Sachkonten counts as an account without
// movements.
bool CompareCollective(const char* collective, const char* kindPlural, const Fields& f, const Movements& personal,
                       std::vector<std::string>& problems) {
  if (Trimmed(collective).empty()) return true;
  std::vector<char> r(layouts::sako::kLayout.recordLength);
  bool found = false;
  if (!GetEqual(r.data(), KeyValue(collective, kAccountNoWidth + 1), found, MakeFileId(kSlotSako, 0))) return false;
  Movements own{};
  if (found) AddMovements(r.data(), f, own);
  for (int i = 0; i < static_cast<int>(own.size()); ++i) {
    if (own[i] == personal[i]) continue;
    std::string what = i == kOpeningSlot   ? "Eröffnungsbilanz"
                       : i == kClosingSlot ? "Abschlussbuchungen"
                                           : "Periode " + std::to_string(i + 1);
    problems.push_back("Sammelkonto " + Trimmed(collective) + ", " + what + " des Jahres " + WorkingYear() +
                       ": Sammelkonto " + MovementText(own[i]) + ", Summe der " + kindPlural + " " +
                       MovementText(personal[i]));
  }
  return true;
}

}  // namespace

bool CheckCarryForward(std::vector<std::string>& problems) {
  const MandantValues& m = CurrentMandant();
  if (m.previousYear[0] == '\0' || WorkingYear() != m.currentYear) return true;
  namespace s = layouts::sako;
  namespace p = layouts::personal;
  CarriedFields sako{s::kAccountNo,        s::kOpeningDebit,       s::kOpeningCredit,
                     s::kPeriodDebit,      s::kPeriodCredit,       s::kClosingDebit,
                     s::kClosingCredit,    s::kPrevDebitTurnover,  s::kPrevCreditTurnover,
                     s::kPrevClosingBalance, s::kPrevClosingSide};
  CarriedFields personal{p::kAccountNo,        p::kOpeningDebit,       p::kOpeningCredit,
                         p::kPeriodDebit,      p::kPeriodCredit,       p::kClosingDebit,
                         p::kClosingCredit,    p::kPrevDebitTurnover,  p::kPrevCreditTurnover,
                         p::kPrevClosingBalance, p::kPrevClosingSide};
  return CompareYears(kSlotSako, sako, s::kLayout.recordLength, problems) &&
         CompareYears(kSlotDebi, personal, p::kLayout.recordLength, problems) &&
         CompareYears(kSlotKred, personal, p::kLayout.recordLength, problems);
}

bool SumJournalTotals(JournalTotals& totals) { return SumJournal(totals); }

void AddToJournalTotals(const uint8_t* record, size_t length, JournalTotals& totals) {
  AddRecord(totals, record, length);
}

bool CheckTotalsAgainstJournal(std::vector<std::string>& problems) {
  return CheckTotalsOfYear(problems) && CheckCarryForward(problems);
}

bool CheckTotalsOfYear(std::vector<std::string>& problems) {
  problems.clear();
  Totals t;
  return SumJournal(t) && CheckTotalsOfYear(std::move(t), problems);
}

bool CheckTotalsOfYear(JournalTotals t, std::vector<std::string>& problems) {
  namespace s = layouts::sako;
  namespace p = layouts::personal;
  Fields sako{s::kAccountNo,    s::kPeriodDebit,  s::kPeriodCredit, s::kClosingDebit,
              s::kClosingCredit, s::kOpeningDebit, s::kOpeningCredit};
  Fields personal{p::kAccountNo,    p::kPeriodDebit,  p::kPeriodCredit, p::kClosingDebit,
                  p::kClosingCredit, p::kOpeningDebit, p::kOpeningCredit};
  Movements debitors{}, creditors{};
  if (!CompareFile(kSlotSako, sako, s::kLayout.recordLength, t, problems) ||
      !CompareFile(kSlotDebi, personal, p::kLayout.recordLength, t, problems, &debitors) ||
      !CompareFile(kSlotKred, personal, p::kLayout.recordLength, t, problems, &creditors))
    return false;
  for (const auto& [account, totals] : t)
    problems.push_back("Konto " + account + " steht im Journal, fehlt aber in den Kontendateien");
  const MandantValues& m = CurrentMandant();
  if (!CompareCollective(m.receivablesAccount, "Debitoren", sako, debitors, problems) ||
      !CompareCollective(m.payablesAccount, "Kreditoren", sako, creditors, problems))
    return false;
  return true;
}

}  // namespace talvera
