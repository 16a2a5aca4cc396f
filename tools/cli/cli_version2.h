// "talvi-cli altimport": Sachkonten, Kreditoren or Debitoren from a dBase
// file of version 2.0 (bankstatements/version2_import.h).
#pragma once

#include <string>

namespace talvera::cli {

struct Version2Call {
  std::string kind;  // --art: sachkonten, kreditoren, debitoren
  std::string path;  // --datei
  bool addresses = false;
};

// Checks the call before the Mandant is opened; kExitUsage with `error`.
int CheckVersion2Call(const Version2Call& call, std::string& error);
// Imports on the open Mandant and prints what became of the records.
int RunVersion2Call(const Version2Call& call, std::string& error);

}  // namespace talvera::cli
