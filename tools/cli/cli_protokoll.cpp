/*
 * Checks the typed days of a protokoll call before the Mandant opens, then reads the change log
 * through a filter built from the call and prints each entry as one tab-separated line. FilterOf
 * does not look at what ChangeLogDay returns, so the dates are expected to have passed
 * CheckProtokollCall first.
 */
#include "tools/cli/cli_protokoll.h"

#include <cstdio>

#include "core/change_log.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

ChangeLogFilter FilterOf(const ProtokollCall& call) {
  // The two day fields start empty and are filled only by ChangeLogDay from --von and --bis.
  ChangeLogFilter f{call.what, call.who, "", ""};
  ChangeLogDay(call.from, f.from);
  ChangeLogDay(call.to, f.to);
  return f;
}

}  // namespace

int CheckProtokollCall(const ProtokollCall& call, std::string& error) {
  std::string iso;
  for (const std::string* typed : {&call.from, &call.to})
    if (!ChangeLogDay(*typed, iso)) {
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
  for (const LoggedChange& stored : entries) {
    // Each stored entry is turned into its shown form, and every printed field comes from that
    // shown copy.
    const LoggedChange e = ShownChange(stored);
    std::printf("%ld\t%s\t%s\t%s\t%s\tvorher: %s\tnachher: %s\n", e.number, e.time.c_str(), e.who.c_str(),
                e.change.what.c_str(), e.change.object.c_str(), e.change.before.c_str(), e.change.after.c_str());
  }
  if (entries.empty()) std::printf("Keine Einträge im Änderungsprotokoll.\n");
  return kExitOk;
}

}  // namespace talvera::cli
