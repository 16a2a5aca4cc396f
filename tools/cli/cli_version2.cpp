/*
 * Imports Sachkonten, Kreditoren or Debitoren from an old dBase file for the command line.
 * CheckVersion2Call validates the options before the Mandant is opened. RunVersion2Call then
 * imports on the open Mandant and reports counts or a message. RunVersion2Call relies on that
 * check having passed, because it ignores whether the kind was recognised.
 */
#include "tools/cli/cli_version2.h"

#include <cstdio>

#include "bankstatements/version2_import.h"
#include "core/message.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using bankstatements::Version2Kind;

// Only the exact lowercase words match; the comma expression assigns the kind and yields true, and
// on no match `kind` is left untouched.
bool KindOf(const std::string& typed, Version2Kind& kind) {
  if (typed == "sachkonten") return kind = Version2Kind::kSachkonten, true;
  if (typed == "kreditoren") return kind = Version2Kind::kKreditoren, true;
  if (typed == "debitoren") return kind = Version2Kind::kDebitoren, true;
  return false;
}

// The message's text with its file put in.
std::string Filled(int number, const std::string& argument) {
  // Uses the numbered message's text, or a fixed text when it has none; only the first "%s" is
  // replaced, e.g. "Datei %s fehlt" becomes "Datei x.dbf fehlt".
  std::string text = MessageText(number).value_or("Der Import ist fehlgeschlagen.");
  if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace

// The checks run in order: kind, then path, then --adressen, which is refused only together with
// sachkonten.
int CheckVersion2Call(const Version2Call& call, std::string& error) {
  Version2Kind kind;
  if (!KindOf(call.kind, kind))
    return error = "Geben Sie mit --art sachkonten, kreditoren oder debitoren an, was eingelesen wird.", kExitUsage;
  if (call.path.empty()) return error = "Geben Sie die dBase-Datei mit --datei DATEI an.", kExitUsage;
  if (call.addresses && kind == Version2Kind::kSachkonten)
    return error = "--adressen gilt nur für Kreditoren und Debitoren.", kExitUsage;
  return kExitOk;
}

int RunVersion2Call(const Version2Call& call, std::string& error) {
  // The request starts as kSachkonten and KindOf overwrites it for a known kind.
  bankstatements::Version2Request request{call.path, Version2Kind::kSachkonten, call.addresses};
  KindOf(call.kind, request.kind);
  bankstatements::Version2Outcome o = bankstatements::ImportVersion2(request);
  // A message from the import wins: nothing is printed and the call is refused.
  if (o.message) return error = Filled(o.message, o.messageArg), kExitRefused;
  // The counts are printed even for a fatal import, which is then still refused below.
  std::printf("%ld Konten angelegt, %ld Warnungen.\n", o.created, o.warnings);
  if (!o.errorFile.empty()) std::printf("Fehler und Warnungen stehen in %s.\n", o.errorFile.c_str());
  if (o.fatal) return error = "Der Import wurde wegen eines schweren Fehlers abgebrochen.", kExitRefused;
  return kExitOk;
}

}  // namespace talvera::cli
