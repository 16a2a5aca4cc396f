/*
 * Reads a Mandant's master record and fills the process-wide Mandant values from it. LoadMandant
 * reads the Mandant's settings, then its record, and on success hands the record to
 * TakeMandantValues. That function copies the record's fields, keeps the whole record, sets the
 * Mandant number and fiscal years, and only then derives the month names and year bounds, which
 * depend on the start month and current year set before them.
 */
#include "core/mandant/load_mandant.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/layouts/scramble.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

const char* const kMonthNames[12] = {"Januar", "Februar", "März",      "April",
                                     "Mai",    "Juni",    "Juli",      "August",
                                     "September", "Oktober", "November", "Dezember"};

// snprintf cuts text that does not fit to N-1 characters and always ends the buffer with '\0'.
template <std::size_t N>
void Put(char (&out)[N], const std::string& text) {
  std::snprintf(out, N, "%s", text.c_str());
}

void RotateMonthNames(MandantValues& m) {
  // Slot i gets the calendar month i months after the start: with fiscalStartMonth 7, slot 0 is
  // index 6 (Juli) and slot 6 is (6+6)%12 = 0 (Januar).
  for (int i = 0; i < 12; ++i)
    Put(m.monthNames[i], kMonthNames[(m.fiscalStartMonth - 1 + i) % 12]);
}

// The first day of the current fiscal year is always day 1 of period 1; the
// day before depends on the length of the previous year's last period.
void ComputeYearBounds(MandantValues& m) {
  // Both are cleared first, so a missing or implausible year leaves them empty.
  m.firstDay[0] = m.dayBefore[0] = '\0';
  // A year that is not a number gives 0 and takes the early return below.
  int year = std::atoi(m.currentYear);
  if (year < 1980) return;
  // The year is passed as an offset from 1980, so 1996 becomes 16.
  MakePeriodDate(m.firstDay, 1, 1, year - 1980);
  std::memcpy(m.dayBefore, m.firstDay, sizeof m.dayBefore);
  // If PreviousDay cannot step back, dayBefore is left empty rather than holding the first day.
  if (!PreviousDay(m.dayBefore)) m.dayBefore[0] = '\0';
}

}  // namespace

void TakeMandantValues(int number, const void* record) {
  MandantValues& m = CurrentMandant();
  m.number = number;
  int month = static_cast<int>(layouts::GetNumber(record, F::kFiscalStartMonth));
  // A month outside 1..12, such as 0 or 13, falls back to 1.
  m.fiscalStartMonth = month >= 1 && month <= 12 ? month : 1;
  // Only the value 1 selects cash basis; any other value gives the other basis.
  m.cashBasis = layouts::GetNumber(record, F::kTaxationBasis) == 1;
  Put(m.cashBasisAccount, layouts::GetText(record, F::kVatNotDueAccount));
  m.passwordOn = layouts::GetNumber(record, F::kPasswordOn) == 1;
  Put(m.accessPassword, layouts::GetPassword(record, F::kAccessPassword));
  Put(m.evaluationPassword, layouts::GetPassword(record, F::kEvaluationPassword));
  Put(m.companyName, layouts::GetText(record, F::kCompanyName));
  std::string taxNumber = layouts::GetText(record, F::kTaxNumberShort);
  // The short tax number wins; the long one is used only when the short one is empty.
  Put(m.taxNumber, taxNumber.empty() ? layouts::GetText(record, F::kTaxNumberLong) : taxNumber);
  Put(m.taxOffice, layouts::GetText(record, F::kTaxOffice));
  Put(m.vatId, layouts::GetText(record, F::kVatId));
  Put(m.receivablesAccount, layouts::GetText(record, F::kReceivablesAccount));
  Put(m.payablesAccount, layouts::GetText(record, F::kPayablesAccount));
  Put(m.carryForwardAccount, layouts::GetText(record, F::kCarryForwardAccount));
  // Copies sizeof masterRecord bytes, so the record passed in must be at least that long.
  std::memcpy(m.masterRecord, record, sizeof m.masterRecord);
  SetMandantNumber(number);
  // Also sets the years in the Mandant values and makes the current year the working year.
  SetFiscalYears(layouts::GetText(record, F::kCurrentYear),
                 layouts::GetText(record, F::kPreviousYear));
  // Called after SetFiscalYears, because ComputeYearBounds reads the currentYear that call stores.
  RotateMonthNames(m);
  ComputeYearBounds(m);
}

bool LoadMandant(int number) {
  // The settings are read before the record, so they change even when the record then turns out to
  // be missing.
  ReadMandantSettings(number);
  char record[F::kLayout.recordLength] = {};
  bool found = false;
  bool ok = ReadMandantRecord(number, record, found);
  // A store failure and a missing record show the same message.
  if (!ok || !found) {
    ShowMessage(msg::kMandantNotInitialised);
    return false;
  }
  TakeMandantValues(number, record);
  return true;
}

}  // namespace talvera
