#include "tools/cli/cli_protokoll.h"

#include <cstdio>
#include <cstring>

#include "core/change_log.h"
#include "core/period_date.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

// "15.03.2026" -> "2026-03-15", the form the log keeps; empty stays empty.
bool IsoDay(const std::string& typed, std::string& iso) {
  iso.clear();
  if (typed.empty()) return true;
  char date[32] = {};
  if (typed.size() > 10) return false;
  std::strncpy(date, typed.c_str(), 10);
  if (ParseDate(date) != kDateOk) return false;
  char text[11] = "";
  FormatDate(date, text, true);  // DD.MM.YYYY
  iso = std::string(text + 6, 4) + "-" + std::string(text + 3, 2) + "-" + std::string(text, 2);
  return true;
}

ChangeLogFilter FilterOf(const ProtokollCall& call) {
  ChangeLogFilter f{call.what, call.who, "", ""};
  IsoDay(call.from, f.from);
  IsoDay(call.to, f.to);
  return f;
}

}  // namespace

int CheckProtokollCall(const ProtokollCall& call, std::string& error) {
  std::string iso;
  for (const std::string* typed : {&call.from, &call.to})
    if (!IsoDay(*typed, iso)) {
      error = "Ungültiges Datum \"" + *typed + "\".";
      return kExitUsage;
    }
  return kExitOk;
}

int ListProtokoll(const ProtokollCall& call, std::string& error) {
  std::vector<LoggedChange> entries;
  if (!ReadChangeLog(FilterOf(call), entries)) {
    error = "Das Änderungsprotokoll kann nicht gelesen werden.";
    return kExitRefused;
  }
  for (const LoggedChange& e : entries)
    std::printf("%ld\t%s\t%s\t%s\t%s\tvorher: %s\tnachher: %s\n", e.number, e.time.c_str(), e.who.c_str(),
                e.change.what.c_str(), e.change.object.c_str(), e.change.before.c_str(), e.change.after.c_str());
  if (entries.empty()) std::printf("Keine Einträge im Änderungsprotokoll.\n");
  return kExitOk;
}

}  // namespace talvera::cli
