// talvi-cli import: a text file of Sachkonten, Debitoren, Kreditoren, cost
// centres, vouchers or batch postings into the books, over the screen's
// import (interchange/datimp.h).
#pragma once

#include <string>

namespace talvera::cli {

struct ImportCall {
  std::string kind;       // --art
  std::string path;       // --datei
  std::string separator;  // --trenner: one character, "tab", or a code 1..255
  std::string charset;    // --zeichensatz: utf8, ansi, oem
  std::string batch;      // --stapel: the batch of "stapel" lines
  bool dryRun = false;
};

// Checks the call (kExitUsage with `error` when it is wrong); with the
// Mandant open, imports and prints what became of the lines.
int CheckImportCall(const ImportCall& call, std::string& error);
int RunImportCall(const ImportCall& call, std::string& error);

}  // namespace talvera::cli
