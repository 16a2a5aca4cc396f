/*
 * Looks up tax rate records (class, index, valid-from date, rate, output and input tax account)
 * and answers questions about which rate or account applies on a date. Every lookup either walks
 * an in-memory copy that Kept() fills once for a run keeping master data, or falls back to walking
 * the record store through one of two keys. ForClass is the shared walk over one class in index
 * order, and the date lookups build on it. RatesInForce and LoadRatesForToday fill the shared
 * CurrentRatesInForce value that other code reads.
 */
#include "core/tax_rates.h"

#include <cstring>
#include <string>

#include "core/layouts/steke.h"
#include "core/master_data_kept.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"

namespace talvera {
namespace {

namespace steke = layouts::steke;
// Key 2 orders the records by class, then index; key 1 is walked only by RateRecordForRate, in its
// own order.
constexpr FileId kByClassAndIndex = MakeFileId(kSlotSteke, 2);
constexpr FileId kByIndex = MakeFileId(kSlotSteke, 1);

// CopyLimited bounds each text field by the size of its destination in RateRecord.
RateRecord FromBytes(const char* r) {
  RateRecord out;
  out.rateClass = static_cast<int>(layouts::GetNumber(r, steke::kRateClass));
  out.index = static_cast<int>(layouts::GetNumber(r, steke::kIndex));
  CopyLimited(out.validFrom, layouts::FieldBytes(r, steke::kValidFrom), sizeof out.validFrom);
  CopyLimited(out.rate, layouts::FieldBytes(r, steke::kRate), sizeof out.rate);
  CopyLimited(out.outputTaxAccount, layouts::FieldBytes(r, steke::kOutputTaxAccount),
              sizeof out.outputTaxAccount);
  CopyLimited(out.inputTaxAccount, layouts::FieldBytes(r, steke::kInputTaxAccount),
              sizeof out.inputTaxAccount);
  return out;
}

bool ValidAt(const RateRecord& r, const char* date) { return !CompareDates(r.validFrom, date); }

// Compares the rates as cent amounts, so two texts written differently but worth the same count as
// equal; false when either does not parse.
bool SameRate(const char* a, const char* b) {
  long long x = 0, y = 0;
  return AmountToCents(a, &x) && AmountToCents(b, &y) && x == y;
}

// The rate records as a run that keeps master data has read them once: in
// the order of class and index, and in the order of the index key.
struct KeptRates {
  std::vector<RateRecord> byClass, byIndex;
  bool read = false;
  void clear() { *this = KeptRates{}; }
};

// Appends to `out`. An empty store is no failure: the loop just ends with `found` false. The slot
// is closed whatever happened.
bool ReadAll(FileId file, std::vector<RateRecord>& out) {
  char r[steke::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, file);
  while (ok && found) {
    out.push_back(FromBytes(r));
    ok = GetNextFound(r, found, file);
  }
  CloseSlot(kSlotSteke);
  return ok;
}

// Null without a run that keeps master data, or when the store failed.
const KeptRates* Kept() {
  static KeptRates rates;
  static unsigned filledFor = 0;
  KeptRates* kept = KeptFor(rates, filledFor);
  if (!kept || kept->read) return kept;
  if (!ReadAll(kByClassAndIndex, kept->byClass) || !ReadAll(kByIndex, kept->byIndex)) {
    kept->clear();
    return nullptr;
  }
  kept->read = true;
  return kept;
}

// Walks the records of one class from index 0 upwards until `visit` says stop.
template <typename Visit>
bool ForClass(int rateClass, Visit visit) {
  // The in-memory walk cannot fail, so it always returns true.
  if (const KeptRates* kept = Kept()) {
    for (const RateRecord& r : kept->byClass)
      if (r.rateClass == rateClass && !visit(r)) break;
    return true;
  }
  // A zeroed buffer with only the class set positions the store at that class's lowest index. The
  // walk stops at the first record of another class.
  char r[steke::kLayout.recordLength] = {};
  layouts::SetNumber(r, steke::kRateClass, rateClass);
  bool found = false;
  bool ok = GetGreaterOrEqualFound(r, KeyValue(r, 4), found, kByClassAndIndex);
  while (ok && found && layouts::GetNumber(r, steke::kRateClass) == rateClass) {
    if (!visit(FromBytes(r))) break;
    ok = GetNextFound(r, found, kByClassAndIndex);
  }
  CloseSlot(kSlotSteke);
  return ok;
}

std::string WithoutLeadingBlanks(const char* s) {
  while (*s == ' ') ++s;
  return s;
}

}  // namespace

RatesInForceValue& CurrentRatesInForce() {
  static RatesInForceValue value;
  return value;
}

// A class byte with the kEcRate bit maps to kEcRate; otherwise only its low five bits count.
int RateClassOf(int classByte) { return (classByte & kEcRate) ? kEcRate : (classByte & 31); }

// Finds the first record of the class, in index order, for which ValidAt holds. Returns true with
// `found` false when there is none.
bool RateRecordAt(int classByte, const char* date, RateRecord& out, bool& found) {
  found = false;
  return ForClass(RateClassOf(classByte), [&](const RateRecord& r) {
    if (!ValidAt(r, date)) return true;
    out = r;
    found = true;
    return false;
  });
}

// Finds an exact class and index match, from the copy when there is one, else by one equal-key
// read.
bool RateRecordByIndex(int rateClass, int index, RateRecord& out, bool& found) {
  if (const KeptRates* kept = Kept()) {
    found = false;
    for (const RateRecord& r : kept->byClass) {
      if (r.rateClass != rateClass || r.index != index) continue;
      out = r;
      found = true;
      break;
    }
    return true;
  }
  char r[steke::kLayout.recordLength] = {};
  layouts::SetNumber(r, steke::kRateClass, rateClass);
  layouts::SetNumber(r, steke::kIndex, index);
  if (!GetEqual(r, KeyValue(r, 4), found, kByClassAndIndex)) return false;
  if (found) out = FromBytes(r);
  return true;
}

// Remembers the first valid record as a fallback and stops at the first valid one whose rate is
// empty or equal to `rate`. So `found` can be true with no rate match: `out` then holds that first
// valid record.
bool ReverseChargeRecordAt(int rateClass, const char* rate, const char* date, RateRecord& out, bool& found) {
  found = false;
  bool matched = false;
  return ForClass(rateClass, [&](const RateRecord& r) {
    if (!ValidAt(r, date)) return true;
    if (!found) out = r;
    found = true;
    if (r.rate[0] == '\0' || SameRate(r.rate, rate)) {
      out = r;
      matched = true;
    }
    return !matched;
  });
}

// When a valid record is named by `index`, the search runs at that record's valid-from date
// instead of the document date. A negative index skips that step.
bool ReverseChargeRecordNamed(int rateClass, const char* rate, int index, const char* documentDate,
                              RateRecord& out, bool& found) {
  RateRecord named;
  bool isNamed = false;
  if (index >= 0 && !RateRecordByIndex(rateClass, index, named, isNamed)) return false;
  const char* date = isNamed && ValidAt(named, documentDate) ? named.validFrom : documentDate;
  PeriodDate at;
  CopyLimited(at, date, sizeof at);
  return ReverseChargeRecordAt(rateClass, rate, at, out, found);
}

// The reduced rate is cleared first, so it stays empty when no reduced record shares the standard
// record's index. Without a standard record the shared value is left as it was.
bool RatesInForce(const char* date) {
  RateRecord standard;
  bool found = false;
  if (!RateRecordAt(kStandardRate, date, standard, found) || !found) return false;
  RatesInForceValue& value = CurrentRatesInForce();
  CopyLimited(value.standard, standard.rate, sizeof value.standard);
  value.standardIndex = standard.index;
  value.reduced[0] = '\0';
  return ForClass(kReducedRate, [&](const RateRecord& r) {
    if (r.index != standard.index) return true;
    CopyLimited(value.reduced, r.rate, sizeof value.reduced);
    return false;
  });
}

// Fails only when today's date does not parse.
bool LoadRatesForToday() {
  char today[16];
  CopyLimited(today, DayToday().text, sizeof today);
  if (ParseDate(today) != kDateOk) return false;
  // A Mandant without rate records yet still opens; the rates stay empty.
  if (!RatesInForce(today)) CurrentRatesInForce() = RatesInForceValue{};
  return true;
}

void InstallRateLoading() { AddRateLoader(LoadRatesForToday); }

// Walks the records in key 1 order and takes the first valid one whose rate text matches exactly.
// The first valid kOtherRate record is the fallback when nothing matches, and the message is shown
// only when there is neither.
bool RateRecordForRate(const char* rate, const char* date, RateRecord& out) {
  bool haveFirst = false;
  RateRecord first;
  bool matched = false;
  // False to stop.
  auto visit = [&](const RateRecord& record) {
    if (!ValidAt(record, date)) return true;
    if (!haveFirst && record.rateClass == kOtherRate) {
      first = record;
      haveFirst = true;
    }
    if (std::strcmp(record.rate, rate) != 0) return true;
    out = record;
    // Adds 64 to the class when the match lies past the first kOtherRate record's index.
    if (haveFirst && record.index > first.index) out.rateClass += 64;
    matched = true;
    return false;
  };
  bool ok = true;
  if (const KeptRates* kept = Kept()) {
    for (const RateRecord& r : kept->byIndex)
      if (!visit(r)) break;
  } else {
    char r[steke::kLayout.recordLength];
    bool found = false;
    ok = GetFirstFound(r, found, kByIndex);
    while (ok && found && visit(FromBytes(r))) ok = GetNextFound(r, found, kByIndex);
    CloseSlot(kSlotSteke);
  }
  if (!ok) return false;
  if (!matched && haveFirst) {
    out = first;
    matched = true;
  }
  if (!matched) ShowMessage(msg::kTaxAccountUnknown);
  return matched;
}

// Accounts are compared with leading blanks ignored. The EUSt account in the Mandant settings
// counts before any rate record is read.
bool IsTaxAccount(const char* account, const char* date) {
  std::string wanted = WithoutLeadingBlanks(account);
  if (wanted.empty()) return false;
  if (wanted == WithoutLeadingBlanks(CurrentMandantSettings().eust.c_str())) return true;
  auto names = [&](const RateRecord& r) {
    return wanted == WithoutLeadingBlanks(r.outputTaxAccount) || wanted == WithoutLeadingBlanks(r.inputTaxAccount);
  };
  for (int rateClass : kClassesWithRecords) {
    bool named = false;
    if (rateClass == kEcRate || rateClass == kReverseChargeRate) {
      // A charge may take the pair of its rate from an older record.
      if (!ForClass(rateClass, [&](const RateRecord& r) {
            named = ValidAt(r, date) && names(r);
            return !named;
          }))
        return false;
    } else {
      RateRecord r;
      bool found = false;
      if (!RateRecordAt(rateClass, date, r, found)) return false;
      // For the other classes only the record RateRecordAt picks at `date` counts.
      named = found && names(r);
    }
    if (named) return true;
  }
  return false;
}

bool ListRateRecords(int rateClass, std::vector<RateRecord>& out) {
  out.clear();
  return ForClass(rateClass, [&](const RateRecord& r) {
    out.push_back(r);
    return true;
  });
}

// Returns an empty string for a class with no name.
const char* RateClassNameOf(int rateClass) {
  for (const RateClassName& c : kRateClassNames)
    if (c.rateClass == rateClass) return c.name;
  return "";
}

// The date is formatted into an 11-byte buffer before it goes into the message.
void ReportMissingReverseChargeRate(const char* date) {
  char shown[11];
  FormatDate(date, shown, true);
  ShowMessage(msg::kNoReverseChargeRate, 0, std::string_view(shown));
}

}  // namespace talvera
