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
// (one warning per record). A new account is created in the current
// fiscal year together with its balances (version2_balances.h) in one
// transaction; an account that exists already is left as it is, and a
// difference between its figures and the imported ones is the record's
// warning.
#pragma once

#include <string>

#include "core/progress.h"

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
  bool stopped = false;     // the user stopped it; accounts stored before stay
  std::string errorFile;    // kept only when something was written to it
};

// <path without extension>.ERR
std::string Version2ErrorFile(const std::string& path);

// Must be called with the Mandant's files open and outside a transaction.
// `progress` (may be null) hears the number of records, each account
// number (counter 0) before it is worked and each record done; stopped
// there, the import ends after the record in hand.
Version2Outcome ImportVersion2(const Version2Request& request, ProgressObserver* progress = nullptr);

}  // namespace talvera::bankstatements
