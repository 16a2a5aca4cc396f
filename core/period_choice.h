// The choices the evaluation dialogs share: the period radios with their
// year field, the reference date ("per :") and the sort orders, and the one
// memory of the last choice of each. Every evaluation dialog starts from the
// memory and writes back what the user chose once the input passed its
// checks, so that a list reopened, printed after the screen, or another
// evaluation of the same month comes out for the same period, date and
// order. The memory lasts while the program runs; a newly opened Mandant
// starts afresh.
#pragma once

#include <string>

namespace talvera {

// The period radios: twelve calendar months, four fiscal quarters, the
// whole year and "Tagesgenau" with two dates, and the year field.
namespace periodids {
enum : int {
  kTagesgenau = 169,
  kFirstMonth = 170,    // "Januar"; 181 "Dezember"
  kFirstQuarter = 182,  // "1. Quartal"; 185 "4. Quartal"
  kGesamtjahr = 186,
  kYear = 161,          // "Jahr :"
  kFirstDate = 167,     // "&vom :" of "Tagesgenau"
  kLastDate = 168,      // "bis &zum :"
};
}

// A period choice: the radio, the text of the year field and, for
// "Tagesgenau", the two dates (DD.MM.YYYY).
struct PeriodChoice {
  int radio = periodids::kFirstMonth;
  std::string year;
  std::string firstDate, lastDate;
};

// The period last chosen in any evaluation dialog; without one, the month
// and year of the program date.
PeriodChoice InitialPeriodChoice();
void RememberPeriodChoice(const PeriodChoice& choice);

// The reference date last chosen ("31.03.2026"); without one, the program
// date. `RememberReferenceDate` takes the checked date (DDPPYY).
std::string InitialReferenceDate();
void RememberReferenceDate(const char* periodDate);

// The fiscal year (its starting year, "2025") of the period, the date or
// the year last chosen; `otherwise` before any. Dialogs that ask a fiscal
// year alone start from it. `RememberFiscalYear` takes any checked day of
// that year (DDPPYY); remembering a reference date remembers its year.
std::string InitialFiscalYear(const std::string& otherwise);
void RememberFiscalYear(const char* periodDate);

// The account lists' order. "Gruppe" comes back where it is offered;
// elsewhere, and without any choice yet, the order by number or by short
// code last chosen, else the one the setting "SortKnr" names.
enum class ListOrder { kNumber, kShortCode, kGroup };
ListOrder InitialListOrder(bool withGroup);
void RememberListOrder(ListOrder order);

// The journal's order: by posting date unless the document date was chosen.
bool InitialJournalByDocumentDate();
void RememberJournalByDocumentDate(bool byDocumentDate);

// Forgets every remembered choice.
void ForgetPeriodChoice();

// The calendar month of a month radio (1..12); 0 for the other radios.
int CalendarMonthOfRadio(int radio);

// "SetzeJahr": with the option on, choosing a calendar month before the
// fiscal-year start month sets the year field to the year after the current
// fiscal year's starting year, any other choice to that starting year.
// Returns the year text to show, or empty when the field stays as it is.
std::string YearForChoice(int radio, bool setzeJahr);

}  // namespace talvera
