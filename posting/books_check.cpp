/*
 * Implements the book checks declared in the header. Each year's journal is read once into account
 * totals and per-centre monthly sums. The sums are compared with the cost-centre file, and then
 * the carry-forward, the journal chain and the stored account file's indexes are checked.
 * CheckBooks runs the year check for the previous year (when there is one) and for the current
 * year, then walks the open items of both Debitoren and Kreditoren against their account files. A
 * check that disagrees adds a finding and keeps going; false reports only that a step could not
 * run.
 */
#include "posting/books_check.h"

#include <array>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/kore.h"
#include "core/layouts/layouts.h"
#include "core/layouts/open_item.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "posting/cost_centre_amount.h"
#include "posting/invariants.h"
#include "posting/journal_chain.h"
#include "recman/maintenance.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace op = layouts::open_item;
namespace kore = layouts::kore;

// Only leading spaces are removed: "  4711 " becomes "4711 ".
std::string Trimmed(std::string s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string Euro(long long cents) {
  AmountDisplayText text = "";
  // If the amount cannot be formatted, the finding still shows the raw value, for example "12345
  // Cent".
  if (!AmountFromCents(text, cents)) return std::to_string(cents) + " Cent";
  AmountFormatQuiet(text);
  return text;
}

// The open items of one file against their accounts.
bool CheckOpenItems(int slot, int accountSlot, const char* kindName, std::vector<std::string>& findings) {
  std::vector<char> r(op::kLayout.recordLength);
  bool found = false;
  // Walks the open-item file in the order of key 0. A store error ends the walk with false;
  // findings gathered so far are kept.
  if (!GetFirstFound(r.data(), found, MakeFileId(slot, 0))) return false;
  while (found) {
    std::string account = layouts::FieldBytes(r.data(), op::kAccountNo);
    std::string voucher = Trimmed(layouts::GetText(r.data(), op::kVoucherNo));
    bool exists = false;
    // The untrimmed 8-byte account field is the key looked up in the account file.
    if (!Exists(KeyValue(account.c_str(), 8), exists, MakeFileId(accountSlot, 0))) return false;
    if (!exists)
      findings.push_back(std::string("Offener Posten ") + voucher + ": den " + kindName + " " + Trimmed(account) +
                         " gibt es nicht.");
    long long amount = 0, outstanding = 0;
    // The comparison is made only when both amounts parse, and it uses magnitudes. An invoice of
    // 100,00 with -150,00 outstanding gives a finding.
    if (AmountToCents(layouts::FieldBytes(r.data(), op::kAmount), &amount) &&
        AmountToCents(layouts::FieldBytes(r.data(), op::kOutstanding), &outstanding) &&
        std::llabs(outstanding) > std::llabs(amount))
      findings.push_back(std::string("Offener Posten ") + voucher + " des " + kindName + "s " + Trimmed(account) +
                         ": der Ausstand ist größer als der Rechnungsbetrag.");
    if (!GetNextFound(r.data(), found, MakeFileId(slot, 0))) return false;
  }
  return true;
}

}  // namespace

namespace {

void AddToCostCentreSums(const uint8_t* record, size_t length, CostCentreSums& sums) {
  posting::CostCentreAmount a;
  // Records of any other length are skipped. Both cost centres of a line receive its full amount,
  // in array index month - 1, so March goes to index 2.
  if (length == layouts::bube::kLayout.recordLength && posting::CostCentreAmountOf(record, a))
    for (const std::string& centre : {a.centre1, a.centre2})
      if (!Trimmed(centre).empty()) sums[Trimmed(centre)][a.month - 1] += a.cents;
}

}  // namespace

bool CostCentreSumsOfJournal(CostCentreSums& sums) {
  // In the order the journal is stored: the sums do not depend on it.
  return recman::ForEachStoredRecord(SlotPath(kSlotBube), [&](const uint8_t* record, size_t length) {
    AddToCostCentreSums(record, length, sums);
  }) == recman::kOk;
}

bool SumJournalOnce(JournalSums& sums) { return SumJournalOnce(SlotPath(kSlotBube), sums); }

bool SumJournalOnce(const std::string& journalPath, JournalSums& sums) {
  return recman::ForEachStoredRecord(journalPath, [&](const uint8_t* record, size_t length) {
    AddToJournalTotals(record, length, sums.totals);
    AddToCostCentreSums(record, length, sums.costCentres);
  }) == recman::kOk;
}

bool CheckCostCentres(std::vector<std::string>& problems) {
  CostCentreSums sums;
  return CostCentreSumsOfJournal(sums) && CheckCostCentres(std::move(sums), problems);
}

bool CheckCostCentres(CostCentreSums sums, std::vector<std::string>& problems) {
  char r[kore::kLayout.recordLength];
  bool found = false;
  // Every centre record is compared month by month; a centre the journal never names is expected
  // to hold zero in all twelve periods.
  bool ok = GetFirstFound(r, found, kSlotKore);
  while (ok && found) {
    std::string centre = Trimmed(layouts::FieldBytes(r, kore::kNumber));
    std::array<long long, 12> expected{};
    if (auto it = sums.find(centre); it != sums.end()) {
      expected = it->second;
      // Erasing the matched entry leaves only centres that appear in the journal but have no
      // record, and the loop after the walk reports those.
      sums.erase(it);
    }
    for (int m = 0; m < 12; ++m) {
      long long stored = 0;
      // A stored amount that does not parse stays 0 for the comparison.
      AmountToCents(layouts::FieldBytes(r, kore::kPeriodAmount.At(m)), &stored);
      if (stored != expected[m])
        problems.push_back("Kostenstelle " + centre + " Periode " + std::to_string(m + 1) + ": " + Euro(stored) +
                           " gespeichert, laut Journal " + Euro(expected[m]));
    }
    ok = GetNextFound(r, found, kSlotKore);
  }
  for (const auto& [centre, months] : sums)
    problems.push_back("Kostenstelle " + centre + " steht im Journal, fehlt aber in der Kostenstellendatei");
  // Findings stand even when the walk stopped on a store error; the result only reports that
  // error.
  return ok;
}

bool CheckTotalsAndCostCentres(std::vector<std::string>& problems) {
  JournalSums sums;
  if (!SumJournalOnce(sums)) return false;
  // The cost-centre check runs even when the totals check fails, and the totals' findings come
  // first.
  bool ok = CheckTotalsOfYear(std::move(sums.totals), problems);
  return CheckCostCentres(std::move(sums.costCentres), problems) && ok;
}

bool CheckYearBooks(const std::string& year, bool crossYear, std::vector<std::string>& findings) {
  if (!SwitchWorkingYear(year)) return false;
  std::vector<std::string> problems;
  JournalSums sums;
  const bool summed = SumJournalOnce(sums);
  // Nothing is compared when the journal could not be summed. Otherwise the cost centres are
  // checked whether or not the totals check succeeded.
  bool ok = summed && CheckTotalsOfYear(std::move(sums.totals), problems);
  // The carry-forward check runs only when the checks before it succeeded.
  if (crossYear) ok = ok && CheckCarryForward(problems);
  ok = summed && CheckCostCentres(std::move(sums.costCentres), problems) && ok;
  // The journal chain is checked in every case, since it does not depend on the sums.
  ok = CheckJournalChain(problems) && ok;
  for (const std::string& p : problems) findings.push_back("Jahr " + year + ": " + p);
  problems.clear();
  std::string file = YearDirectory(year) + "/sako.btr";
  // A non-zero status means the file could not be checked at all. Any problems the check does
  // report are prefixed with the year like the others.
  if (int status = recman::CheckFile(file, &problems); status != 0) {
    findings.push_back("Jahr " + year + ": Die Datenbank kann nicht geprüft werden (Status " +
                       std::to_string(status) + ").");
    ok = false;
  }
  for (const std::string& p : problems) findings.push_back("Jahr " + year + ": " + p);
  return ok;
}

bool CheckBooks(std::vector<std::string>& findings) {
  const MandantValues& m = CurrentMandant();
  bool ok = true;
  // An empty previous-year name means no previous year is open. CheckYearBooks switches the
  // working year, so the current year runs last and stays the working year.
  if (m.previousYear[0]) ok &= CheckYearBooks(m.previousYear, true, findings);
  ok &= CheckYearBooks(m.currentYear, true, findings);
  bool opened = OpenSlot(kSlotOpdebi) && OpenSlot(kSlotOpkred);
  // Open items are checked only when both files opened, and both are closed again in every case.
  ok &= opened && CheckOpenItems(kSlotOpdebi, kSlotDebi, "Debitor", findings) &&
        CheckOpenItems(kSlotOpkred, kSlotKred, "Kreditor", findings);
  CloseSlot(kSlotOpdebi);
  CloseSlot(kSlotOpkred);
  return ok;
}

}  // namespace talvera
