/*
 * Checks a typed date of at most ten characters and festschreibt the open Mandant's books up to
 * it, then returns the date in its shown form; a refusal is reported through ShowRefusal, so
 * `error` stays empty then.
 */
#include "tools/cli/cli_festschreiben.h"

#include <cstring>

#include "core/period_date.h"
#include "posting/booking_controls.h"
#include "posting/festschreibung.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

int FestschreibenBis(const std::string& typed, std::string& shown, std::string& error) {
  char date[32] = {};
  std::strncpy(date, typed.c_str(), 10);
  if (typed.empty() || typed.size() > 10 || ParseDate(date) != kDateOk) {
    error = "Ungültiges Datum \"" + typed + "\".";
    return kExitRefused;
  }
  CheckResult result = Festschreiben(date);
  if (!result) {
    ShowRefusal(result);
    return kExitRefused;
  }
  char text[11] = "";
  FormatDate(date, text, true);
  shown = text;
  return kExitOk;
}

}  // namespace talvera::cli
