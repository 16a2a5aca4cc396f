// talvi-cli export: accounts, cost centres, bookings or a statement
// structure of a fiscal year into a text file, over the screen's export
// (interchange/datexp.h); the file reads back with talvi-cli import.
#pragma once

#include <string>

namespace talvera::cli {

struct ExportCall {
  std::string kind;       // --art
  std::string path;       // --datei
  std::string year;       // --jahr
  std::string from, to;   // --von, --bis (bookings)
  std::string separator;  // --trenner: ";" or "tab"
  std::string charset;    // --zeichensatz: utf8, ansi, oem
  bool blank = false;     // --leerzeichen
  bool carryForward = false;  // --vortraege
  bool replace = false;   // --ersetzen
};

int CheckExportCall(const ExportCall& call, std::string& error);
// With the Mandant open: writes the file and says how many lines.
int RunExportCall(const ExportCall& call, std::string& error);

}  // namespace talvera::cli
