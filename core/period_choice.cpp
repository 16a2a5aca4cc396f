/*
 * Holds one memory of the last dialog choices for the whole process, kept in a function-local
 * static. Each Initial function reads its part of that memory and falls back to the program date,
 * the caller's value or the settings. Each Remember function overwrites its own part.
 * RememberReferenceDate also sets the fiscal year, and ForgetPeriodChoice replaces the whole
 * memory with a default one.
 */
#include "core/period_choice.h"

#include <cstdlib>
#include <optional>

#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/settings.h"
#include "core/today.h"

namespace talvera {
namespace {

struct Memory {
  std::optional<PeriodChoice> period;
  std::string referenceDate;
  std::string fiscalYear;
  std::optional<ListOrder> listOrder;  // by number or by short code
  bool byGroup = false;                // "Gruppe", which only some lists offer
  bool journalByDocumentDate = false;
};

Memory& Remembered() {
  static Memory memory;
  return memory;
}

int FiscalStartMonth() {
  int start = CurrentMandant().fiscalStartMonth;
  // A start month outside 1..12 is taken as January, that is, a calendar fiscal year.
  return start >= 1 && start <= 12 ? start : 1;
}

}  // namespace

PeriodChoice InitialPeriodChoice() {
  if (Remembered().period) return *Remembered().period;
  const Today& today = DayToday();
  PeriodChoice choice;
  // The radio of today's calendar month: in March today.m is 3, which gives kFirstMonth + 2.
  choice.radio = periodids::kFirstMonth + today.m - 1;
  choice.year = std::to_string(today.y);
  return choice;
}

void RememberPeriodChoice(const PeriodChoice& choice) { Remembered().period = choice; }

std::string InitialReferenceDate() {
  const std::string& date = Remembered().referenceDate;
  return date.empty() ? std::string(DayToday().text) : date;
}

void RememberReferenceDate(const char* periodDate) {
  char text[16] = "";
  FormatDate(periodDate, text, true);
  Remembered().referenceDate = text;
  RememberFiscalYear(periodDate);
}

std::string InitialFiscalYear(const std::string& otherwise) {
  const std::string& year = Remembered().fiscalYear;
  return year.empty() ? otherwise : year;
}

void RememberFiscalYear(const char* periodDate) {
  // Digits 4 and 5 of DDPPYY are the year index: "150345" gives 45 and so the text "2025".
  int index = (periodDate[4] - '0') * 10 + (periodDate[5] - '0');
  Remembered().fiscalYear = std::to_string(1980 + index);
}

ListOrder InitialListOrder(bool withGroup) {
  const Memory& m = Remembered();
  if (withGroup && m.byGroup) return ListOrder::kGroup;
  if (m.listOrder) return *m.listOrder;
  return CurrentSettings().sortKnr ? ListOrder::kNumber : ListOrder::kShortCode;
}

void RememberListOrder(ListOrder order) {
  Memory& m = Remembered();
  // Choosing Gruppe leaves listOrder untouched, so a list without Gruppe still gets the last order
  // by number or by short code.
  m.byGroup = order == ListOrder::kGroup;
  if (!m.byGroup) m.listOrder = order;
}

bool InitialJournalByDocumentDate() { return Remembered().journalByDocumentDate; }
void RememberJournalByDocumentDate(bool byDocumentDate) { Remembered().journalByDocumentDate = byDocumentDate; }

void ForgetPeriodChoice() { Remembered() = Memory{}; }

int CalendarMonthOfRadio(int radio) {
  int month = radio - periodids::kFirstMonth + 1;
  return month >= 1 && month <= 12 ? month : 0;
}

std::string YearForChoice(int radio, bool setzeJahr) {
  if (!setzeJahr || radio == periodids::kTagesgenau) return {};
  int start = std::atoi(CurrentMandant().currentYear);
  // atoi gives 0 for an empty or non-numeric year text, and then the field stays as it is.
  if (start == 0) return {};
  int month = CalendarMonthOfRadio(radio);
  // With fiscal start 7 and current year "2025", the January radio gives month 1 < 7 and so
  // "2026". July gives "2025", and so does a quarter radio, whose month is 0.
  return std::to_string(month != 0 && month < FiscalStartMonth() ? start + 1 : start);
}

}  // namespace talvera
