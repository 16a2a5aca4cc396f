/*
 * Turns the options of talvi-cli import into an interchange import request and runs the screen's
 * import with it. Request does every check of the options, so CheckImportCall and RunImportCall
 * share them. RunImportCall also makes sure a named batch exists, then imports and prints the
 * counts of lines read, stored and rejected, with the paths of the error and rest files. Only a
 * complete import without rejected lines exits with kExitOk.
 */
#include "tools/cli/cli_import.h"

#include <cstdio>
#include <cstdlib>

#include "core/message.h"
#include "core/message_numbers.h"
#include "interchange/datimp.h"
#include "posting/batch_headers.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using interchange::ImportKind;
using interchange::ImportRequest;

// Tried in this order: empty or ";", then "tab", then any single character as itself, then a
// decimal code. So "5" is the character '5', and only codes of two or more digits reach strtol and
// SeparatorCodeAllowed; trailing text such as "12a" fails the end check.
bool SeparatorOf(const std::string& text, unsigned char& out) {
  if (text.empty() || text == ";") return out = ';', true;
  if (text == "tab" || text == "\t") return out = '\t', true;
  if (text.size() == 1) return out = static_cast<unsigned char>(text[0]), true;
  char* end = nullptr;
  long code = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || !interchange::SeparatorCodeAllowed(code)) return false;
  out = static_cast<unsigned char>(code);
  return true;
}

bool CharsetOf(const std::string& text, CodePage& out) {
  if (text.empty() || text == "utf8" || text == "utf-8") return out = CodePage::kUtf8, true;
  if (text == "ansi") return out = CodePage::kWindows1252, true;
  if (text == "oem") return out = kOemCodePage, true;
  return false;
}

bool Request(const ImportCall& call, ImportRequest& r, std::string& error) {
  if (!interchange::ImportKindOfName(call.kind, r.kind)) {
    error = call.kind.empty() ? "Geben Sie die Datenart mit --art an."
                              : "Unbekannte Datenart \"" + call.kind +
                                    "\" (sachkonten, debitoren, kreditoren, kostenstellen, buchungen, stapel).";
    return false;
  }
  if (call.path.empty()) return error = "Geben Sie die Importdatei mit --datei an.", false;
  if (!SeparatorOf(call.separator, r.separator))
    return error = MessageText(msg::kBadSeparatorCode).value_or("Ungültiges Trennzeichen."), false;
  if (!CharsetOf(call.charset, r.codePage))
    return error = "Unbekannter Zeichensatz \"" + call.charset + "\" (utf8, ansi, oem).", false;
  // A stapel import needs --stapel as a whole number of at least 1 ("0", "-3" or "2x" fail); any
  // other kind must leave it empty.
  if (r.kind == ImportKind::kStapel) {
    char* end = nullptr;
    long batch = std::strtol(call.batch.c_str(), &end, 10);
    if (call.batch.empty() || !end || *end != '\0' || batch < 1)
      return error = "Geben Sie für Stapelbuchungen den Stapel mit --stapel NR an.", false;
    r.batch = static_cast<int>(batch);
  } else if (!call.batch.empty()) {
    return error = "--stapel gibt es nur für die Datenart stapel.", false;
  }
  r.path = call.path;
  r.checkOnly = call.dryRun;
  return true;
}

}  // namespace

int CheckImportCall(const ImportCall& call, std::string& error) {
  ImportRequest r;
  return Request(call, r, error) ? kExitOk : kExitUsage;
}

int RunImportCall(const ImportCall& call, std::string& error) {
  ImportRequest r;
  if (!Request(call, r, error)) return kExitUsage;
  // The batch header is read before ImportTextFile runs, so a batch number that does not exist
  // stops the call as a usage error before any line is read.
  if (r.kind == ImportKind::kStapel) {
    BatchHeader header;
    bool found = false;
    if (!ReadBatchHeader(r.batch, header, found)) return kExitRefused;
    if (!found) return error = "Den Stapel " + call.batch + " gibt es nicht.", kExitUsage;
  }
  ImportOutcome o = interchange::ImportTextFile(r);
  if (o.resumed) Say("Ein unterbrochener Import dieser Datei wurde fortgesetzt.");
  std::printf("%ld Zeilen gelesen, %ld übernommen, %ld fehlerhaft%s.\n", o.lines, o.stored, o.rejected,
              call.dryRun ? " (--dry-run: nichts übernommen)" : "");
  if (o.rejected) std::printf("Die fehlerhaften Zeilen stehen in %s.\n", o.errorPath.c_str());
  if (!o.restPath.empty()) std::printf("Die nicht bearbeiteten Zeilen stehen wieder in %s.\n", o.restPath.c_str());
  std::string text = MessageText(o.message).value_or("");
  // Anything short of a complete run without rejected lines becomes kExitRefused with the
  // message's text as `error`, after the counts have been printed.
  if (o.end == ImportOutcome::kComplete && o.rejected == 0) {
    std::printf("%s\n", text.c_str());
    return kExitOk;
  }
  error = text;
  return kExitRefused;
}

}  // namespace talvera::cli
