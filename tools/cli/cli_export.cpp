/*
 * Turns the options of talvi-cli export into an interchange export request and runs the screen's
 * export with it. Request checks and fills the request in one pass. CheckExportCall uses it to
 * validate a call before any Mandant is open, and RunExportCall repeats the same checks before it
 * parses the dates and writes the file. A wrong option gives kExitUsage; an export the program
 * refuses gives kExitRefused with the program's message.
 */
#include "tools/cli/cli_export.h"

#include <cstdio>
#include <cstring>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "interchange/datexp.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using interchange::ExportKind;
using interchange::ExportRequest;

// The kind is resolved first because the check of --von, --bis and --vortraege below needs r.kind.
// An empty separator falls back to ';' and an empty charset to UTF-8.
bool Request(const ExportCall& call, ExportRequest& r, std::string& error) {
  if (!interchange::ExportKindOfName(call.kind, r.kind))
    return error = (call.kind.empty() ? std::string("Geben Sie die Datenart mit --art an.")
                                      : "Unbekannte Datenart \"" + call.kind + "\".") +
                   " Möglich: sachkonten, debitoren, kreditoren, kostenstellen, buchungen, guv, aktiva, passiva.",
           false;
  if (call.path.empty()) return error = "Geben Sie die Exportdatei mit --datei an.", false;
  if (call.separator.empty() || call.separator == ";") r.file.separator = ';';
  else if (call.separator == "tab") r.file.separator = '\t';
  else return error = "Als Trennzeichen gibt es \";\" und \"tab\".", false;
  if (call.charset.empty() || call.charset == "utf8") r.file.codePage = CodePage::kUtf8;
  else if (call.charset == "ansi") r.file.codePage = CodePage::kWindows1252;
  else if (call.charset == "oem") r.file.codePage = kOemCodePage;
  else return error = "Unbekannter Zeichensatz \"" + call.charset + "\" (utf8, ansi, oem).", false;
  if ((!call.from.empty() || !call.to.empty() || call.carryForward) && r.kind != ExportKind::kBuchungen)
    return error = "--von, --bis und --vortraege gibt es nur für Buchungen.", false;
  // Both or neither, so RunExportCall tests only call.from to decide whether both dates are
  // parsed.
  if (call.from.empty() != call.to.empty()) return error = "Geben Sie --von und --bis zusammen an.", false;
  r.path = call.path;
  r.year = call.year;
  r.file.blankAfterSeparator = call.blank;
  r.file.replace = call.replace;
  r.withCarryForward = call.carryForward;
  return true;
}

// Rejects empty text and anything over 16 characters; otherwise `out` gets the buffer as ParseDate
// leaves it.
bool DateOf(const std::string& typed, std::string& out) {
  char date[24] = "";
  std::snprintf(date, sizeof date, "%s", typed.c_str());
  if (typed.empty() || typed.size() > 16 || ParseDate(date) != kDateOk) return false;
  out = date;
  return true;
}

}  // namespace

int CheckExportCall(const ExportCall& call, std::string& error) {
  ExportRequest r;
  return Request(call, r, error) ? kExitOk : kExitUsage;
}

int RunExportCall(const ExportCall& call, std::string& error) {
  ExportRequest r;
  if (!Request(call, r, error)) return kExitUsage;
  if (!call.from.empty() && (!DateOf(call.from, r.from) || !DateOf(call.to, r.to)))
    return error = "Ungültiges Datum bei --von oder --bis (TT.MM.JJJJ).", kExitUsage;
  long lines = 0;
  int message = interchange::ExportTextFile(r, &lines);
  std::string text = MessageText(message).value_or("");
  if (message != msg::kDataExported) {
    error = text;
    // Only a file that could not be created gets the path appended, plus a hint about --ersetzen
    // when replacing was not asked for.
    if (message == msg::kExportFileNotCreated)
      error += " (" + call.path + (r.file.replace ? "" : "; eine vorhandene Datei ersetzt erst --ersetzen") + ")";
    return kExitRefused;
  }
  std::printf("%s %ld Zeilen in %s.\n", text.c_str(), lines, call.path.c_str());
  return kExitOk;
}

}  // namespace talvera::cli
