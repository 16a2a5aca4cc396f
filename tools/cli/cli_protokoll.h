// "talvi-cli protokoll": the change log of the open Mandant, one entry a
// line, filtered by what was changed, who changed it and the days.
#pragma once

#include <string>

namespace talvera::cli {

struct ProtokollCall {
  std::string what;  // --art
  std::string who;   // --wer
  std::string from;  // --von DD.MM.YYYY
  std::string to;    // --bis DD.MM.YYYY
};

// Checks the dates before the Mandant is opened: kExitOk or kExitUsage with
// `error` saying why.
int CheckProtokollCall(const ProtokollCall& call, std::string& error);
// Prints the entries that pass; an exit status.
int ListProtokoll(const ProtokollCall& call, std::string& error);

}  // namespace talvera::cli
