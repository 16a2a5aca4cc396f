// The import of Sachkonten, Kreditoren or Debitoren from a dBase file of
// the old version 2.0, optionally with the addresses of its ADRESSEN.DBF.
//
// Columns read (upper or lower case): KONTONR, KUERZEL, NAME; for persons
// also BLZ and BANKKTO. ADRESSEN.DBF is matched by KONTONR and gives NAME2,
// STRASSE, PLZ, ORT and KDNR (the old customer number, kept as "Kdnr.: n"
// in the name supplement when that is free).
//
// Every problem goes as one line into <file>.ERR: "FATALER FEHLER: " stops
// the import (accounts stored before stay), "WARNUNG: " keeps the record
// (one warning per record). An account that exists already is left as it
// is. Balances of the old files are not taken over.
#pragma once

#include <functional>
#include <string>

namespace talvera::bankstatements {

enum class Version2Kind { kSachkonten, kKreditoren, kDebitoren };

struct Version2Request {
  std::string path;
  Version2Kind kind = Version2Kind::kSachkonten;
  bool addresses = false;  // only for Kreditoren and Debitoren
};

struct Version2Outcome {
  int message = 0;          // 723, 777 or 542 when the import did not run; 0 otherwise
  std::string messageArg;   // the file for 723
  long created = 0;
  long warnings = 0;
  bool fatal = false;
  std::string errorFile;    // kept only when something was written to it
};

// <path without extension>.ERR
std::string Version2ErrorFile(const std::string& path);

// Must be called with the Mandant's files open and outside a transaction.
// `progress` hears each account number before it is worked.
Version2Outcome ImportVersion2(const Version2Request& request,
                               const std::function<void(const std::string& account)>& progress = {});

}  // namespace talvera::bankstatements
