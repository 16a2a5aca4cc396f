/*
 * Writes tax rate records into the steke file, which is searched by class and index through its
 * second key. Every record of a set goes through PutInDateOrder. It takes the whole class out,
 * logs the change, places the new record by date and writes the class back, renumbered.
 * WriteRateSets and InsertFirstEcRecord run this inside one StoreTransaction, commit only when
 * every step succeeded, and close the slot afterwards. Small helpers check for an EG record, count
 * the waiting batch bookings and store the import VAT account setting.
 */
#include "tax/rate_sets.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/change_log.h"
#include "core/layouts/steke.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera {
namespace {

namespace steke = layouts::steke;
constexpr FileId kByClassAndIndex = MakeFileId(kSlotSteke, 2);
using Record = std::array<char, steke::kLayout.recordLength>;

// Fields not set here keep the values InitRecord gives them. PutInDateOrder overwrites the index
// passed in; only the first EG record keeps its own.
Record MakeRecord(int rateClass, int index, const char* validFrom, const char* rate,
                  const char* output, const char* input) {
  Record r;
  layouts::InitRecord(steke::kLayout, r.data());
  layouts::SetNumber(r.data(), steke::kRateClass, rateClass);
  layouts::SetNumber(r.data(), steke::kIndex, index);
  layouts::SetRawText(r.data(), steke::kValidFrom, validFrom);
  layouts::SetRawText(r.data(), steke::kRate, rate);
  layouts::SetRawText(r.data(), steke::kOutputTaxAccount, output);
  layouts::SetRawText(r.data(), steke::kInputTaxAccount, input);
  return r;
}

// The search key is the first four bytes of an otherwise zeroed record with only the class set, so
// a greater-or-equal search lands on the class's first record.
KeyValue ClassKey(int rateClass) {
  char r[steke::kLayout.recordLength] = {};
  layouts::SetNumber(r, steke::kRateClass, rateClass);
  return KeyValue(r, 4);
}

// Takes every record of the class out of the file, newest first.
bool TakeClass(int rateClass, std::vector<Record>& out) {
  Record r;
  bool found = false;
  for (;;) {
    // Each pass finds the first remaining record of the class and deletes it. The loop ends when
    // the search reaches another class or finds nothing.
    if (!GetGreaterOrEqualFound(r.data(), ClassKey(rateClass), found, kByClassAndIndex)) return false;
    if (!found || layouts::GetNumber(r.data(), steke::kRateClass) != rateClass) return true;
    out.push_back(r);
    if (!Delete(kSlotSteke)) return false;
  }
}

// The change log's entry of a rate record new or replaced at its date; a
// set saved again unchanged is no change. The index is left out: it only
// counts the class's records.
bool LogRateChange(const Record* old, const Record& fresh) {
  char shown[11] = "";
  FormatDate(layouts::FieldBytes(fresh.data(), steke::kValidFrom), shown, true);
  ChangeEntry entry{"Steuersatz",
                    "Klasse " + std::to_string(layouts::GetNumber(fresh.data(), steke::kRateClass)) + " ab " + shown,
                    "", ""};
  // Both copies get index 0, so a change in numbering alone never shows as a difference.
  Record before = old ? *old : Record{}, after = fresh;
  layouts::SetNumber(before.data(), steke::kIndex, 0);
  layouts::SetNumber(after.data(), steke::kIndex, 0);
  if (old) DescribeRecordChange(steke::kLayout, before.data(), after.data(), entry.before, entry.after);
  else entry.after = DescribeRecordFields(steke::kLayout, after.data());
  // If an old record exists and nothing differs, no entry is written and the call still succeeds.
  if (old && entry.before.empty() && entry.after.empty()) return true;
  return LogChange(entry);
}

// Puts the new record into its class at the place of its date and
// renumbers the class: index 0 is the newest record, whatever the order in
// which the sets were entered. A record of the same date is replaced.
bool PutInDateOrder(const Record& fresh) {
  int rateClass = static_cast<int>(layouts::GetNumber(fresh.data(), steke::kRateClass));
  std::vector<Record> records;
  // The class is held only in `records` from here until it is written back. A false return leaves
  // it to the caller's transaction not to commit.
  if (!OpenSlot(kSlotSteke) || !TakeClass(rateClass, records)) return false;
  const char* date = layouts::FieldBytes(fresh.data(), steke::kValidFrom);
  auto validFrom = [](const Record& r) { return layouts::FieldBytes(r.data(), steke::kValidFrom); };
  auto replaced = std::find_if(records.begin(), records.end(),
                               [&](const Record& r) { return std::strcmp(validFrom(r), date) == 0; });
  if (!LogRateChange(replaced == records.end() ? nullptr : &*replaced, fresh)) return false;
  // Every record with the new date is removed, not only the first one found.
  std::erase_if(records, [&](const Record& r) { return std::strcmp(validFrom(r), date) == 0; });
  // The new record goes before the first record for which CompareDates(date, that record's date)
  // holds, or at the end when none does.
  auto place = std::find_if(records.begin(), records.end(),
                            [&](const Record& r) { return CompareDates(date, validFrom(r)); });
  records.insert(place, fresh);
  // Renumbering example: a class holding 2021 as index 0 and 2019 as index 1, given a new 2020
  // record, is written back as 2021 = 0, 2020 = 1 and 2019 = 2.
  int index = 0;
  for (Record& r : records) {
    layouts::SetNumber(r.data(), steke::kIndex, index++);
    if (!Insert(r.data(), kSlotSteke)) return false;
  }
  return true;
}

bool WriteReverseCharge(const RateSet& s) {
  // A set without § 13b accounts writes nothing here and counts as success.
  return !s.HasReverseCharge() || PutInDateOrder(MakeRecord(kReverseChargeRate, 0, s.validFrom, "",
                                                            s.reverseChargeOutput, s.reverseChargeInput));
}

// The && chain stops at the first class whose write fails, so the later classes are not attempted.
bool WriteSet(const RateSet& s) {
  return PutInDateOrder(MakeRecord(kStandardRate, 0, s.validFrom, s.standardRate, s.standardOutput,
                             s.standardInput)) &&
         PutInDateOrder(MakeRecord(kReducedRate, 0, s.validFrom, s.reducedRate, s.reducedOutput,
                             s.reducedInput)) &&
         PutInDateOrder(MakeRecord(kOtherRate, 0, s.validFrom, "", s.otherOutput, s.otherInput)) &&
         PutInDateOrder(MakeRecord(kEcRate, 0, s.validFrom, "", s.ecOutput, s.ecInput)) &&
         WriteReverseCharge(s);
}

}  // namespace

bool HasEcRecord(bool& has) {
  Record r;
  bool found = false;
  // On a failed search `has` is false as well; only the return value tells a failure apart from a
  // missing record.
  bool ok = GetGreaterOrEqualFound(r.data(), ClassKey(kEcRate), found, kByClassAndIndex);
  has = ok && found && layouts::GetNumber(r.data(), steke::kRateClass) == kEcRate;
  // The slot is closed here, so later writes open it again through OpenSlot.
  CloseSlot(kSlotSteke);
  return ok;
}

bool InsertFirstEcRecord(const RateSet& set) {
  // The class has no record yet, so this record is inserted directly with the fixed kFirstEcIndex
  // and not renumbered.
  Record r = MakeRecord(kEcRate, kFirstEcIndex, set.validFrom, "", set.ecOutput, set.ecInput);
  bool written = false;
  {
    StoreTransaction transaction;
    // Each step runs only if the steps before it succeeded, and Commit comes last.
    written = transaction.began() && LogRateChange(nullptr, r) && Insert(r.data(), kSlotSteke) &&
              WriteReverseCharge(set) && transaction.Commit();
  }
  CloseSlot(kSlotSteke);
  if (!written) ShowMessage(msg::kTaxRateNotCreated);
  return written;
}

bool WriteRateSets(const std::vector<RateSet>& sets) {
  bool written = false;
  {
    StoreTransaction transaction;
    if (transaction.began()) {
      bool ok = true;
      // Once a set fails, `ok` stays false and the remaining sets are skipped.
      for (const RateSet& set : sets) ok = ok && WriteSet(set);
      written = ok && transaction.Commit();
    }
  }
  CloseSlot(kSlotSteke);
  if (!written) {
    ShowMessage(msg::kTaxRateNotCreated);
    return false;
  }
  // The rates in force are reloaded only after a successful commit.
  LoadRatesForToday();
  return true;
}

bool BatchBookingsWaiting(bool& waiting) {
  // A negative count means the count failed: `waiting` is then false and the call returns false.
  long count = RecordCount(kSlotBat);
  waiting = count > 0;
  return count >= 0;
}

bool SaveImportVatAccount(const std::string& account) {
  const std::string before = CurrentMandantSettings().eust;
  // The INI entry is written first, then the in-memory setting. The change is logged only while
  // the main files are open; otherwise the call returns true without logging.
  WriteSetting(keys::kEust + MandantSuffix(), account);
  CurrentMandantSettings().eust = account;
  constexpr char kName[] = "Einfuhrumsatzsteuerkonto";
  return !MainFilesOpen() || LogChangedSettings({{kName, before}}, {{kName, account}});
}

}  // namespace talvera
