#include "posting/festschreibung.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/change_log.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera {
namespace {

bool IsDate(const char* d) {
  if (!d || std::strlen(d) != 6) return false;
  for (int i = 0; i < 6; ++i)
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool IsLastDayOfMonth(const char* d) {
  int period = TwoDigits(d + 2);
  return period >= 1 && period <= 12 && TwoDigits(d) == DaysInPeriod(period, TwoDigits(d + 4));
}

constexpr char kLoggedAs[] = "Festschreibung";

std::string Shown(const char* date) {
  char shown[11] = "";
  FormatDate(date, shown, true);
  return shown;
}

void TakeLater(std::string& known, const std::string& date) {
  if (IsDate(date.c_str()) && (!IsDate(known.c_str()) || CompareDates(date.c_str(), known.c_str()))) known = date;
}

// The latest day the change log names as festgeschrieben. The log is in the
// record store and takes its entry in the transaction of each
// Festschreibung; TALVI.INI is a text file that an editor, a copy from
// another workstation or a restored old one could take the date out of,
// which would open the books again.
std::string LoggedFestschreibung() {
  std::vector<LoggedChange> entries;
  std::string latest;
  if (!ReadChangeLogOfKind(kLoggedAs, entries)) return latest;
  for (const LoggedChange& e : entries) {
    char date[32] = {};
    std::strncpy(date, e.change.after.c_str(), 10);
    if (ParseDate(date) == kDateOk) TakeLater(latest, date);
  }
  return latest;
}

}  // namespace

namespace {
int g_readOnceDepth = 0;
bool g_readInScope = false;
}  // namespace

FestschreibungReadOnce::FestschreibungReadOnce() {
  if (g_readOnceDepth++ == 0) g_readInScope = false;
}
FestschreibungReadOnce::~FestschreibungReadOnce() { --g_readOnceDepth; }

const char* FestschreibungDate() {
  // Another workstation may have festgeschrieben since this Mandant was
  // opened: the stored date is read again. It only moves forward, so the
  // latest of those known counts (a file that cannot be read just now does
  // not reopen anything).
  std::string& known = CurrentMandantSettings().festschreibung;
  if (g_readOnceDepth > 0) {
    if (g_readInScope) return known.c_str();
    g_readInScope = true;
  }
  TakeLater(known, ReadSetting(MandantKey(keys::kFestschreibung, CurrentMandant().number)));
  TakeLater(known, LoggedFestschreibung());
  return known.c_str();
}

bool IsFestgeschrieben(const char* date) {
  const char* last = FestschreibungDate();
  // A posting date that cannot be read is left to the engine's own checks,
  // which refuse it with their own message.
  if (!IsDate(last) || !IsDate(date)) return false;
  return !CompareDates(date, last);
}

CheckResult CheckFestschreibung(const char* postingDate, std::string_view bookingName) {
  if (!IsFestgeschrieben(postingDate)) return CheckResult::Pass();
  return CheckResult::Refuse(msg::kFestgeschriebenBookingRefused, 0, std::string(bookingName));
}

CheckResult CheckFestschreibungOfTotals(const char* postingDate) {
  if (!IsFestgeschrieben(postingDate)) return CheckResult::Pass();
  return CheckResult::Refuse(msg::kFestgeschriebenTotalsRefused, 0, Shown(FestschreibungDate()));
}

CheckResult Festschreiben(const char* lastDay) {
  if (!IsDate(lastDay) || !IsLastDayOfMonth(lastDay))
    return CheckResult::Refuse(msg::kFestschreibungMonthEnd, 0);
  const char* stored = FestschreibungDate();
  if (IsDate(stored)) {
    if (std::strcmp(stored, lastDay) == 0) return CheckResult::Pass();
    if (CompareDates(stored, lastDay))
      return CheckResult::Refuse(msg::kFestschreibungIrrevocable, 0, Shown(stored));
  }
  // The entry in the change log is written first and committed only once
  // the date is stored, so that no Festschreibung stands without its entry;
  // a commit that fails puts the stored date back.
  const std::string before = IsDate(stored) ? stored : "";
  const std::string key = MandantKey(keys::kFestschreibung, CurrentMandant().number);
  StoreTransaction transaction;
  bool logged = transaction.began() &&
                LogChange({kLoggedAs, "Bücher", before.empty() ? "" : Shown(before.c_str()), Shown(lastDay)});
  if (!logged || !WriteSetting(key, lastDay)) return CheckResult::Refuse(msg::kFestschreibungNotStored, 0, Shown(lastDay));
  if (!transaction.Commit()) {
    WriteSetting(key, before);
    return CheckResult::Refuse(msg::kFestschreibungNotStored, 0, Shown(lastDay));
  }
  CurrentMandantSettings().festschreibung = lastDay;
  return CheckResult::Pass();
}

std::string LastDayOfPreviousMonth(const std::string& today) {
  int day = 0, month = 0, year = 0;
  if (std::sscanf(today.c_str(), "%d.%d.%d", &day, &month, &year) != 3 || month < 1 || month > 12 || year < 1 ||
      year > 9999)
    return {};
  if (--month == 0) {
    month = 12;
    --year;
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1] + (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", last, month, year);
  return text;
}

}  // namespace talvera
