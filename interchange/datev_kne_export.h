// The diskette-format export of the open Mandant: accounts, the postings
// of a date range or the request for evaluations, as one new data file and
// the control file's new entry. Every account number is checked before
// anything is written (an account over five digits refuses the whole
// export with message 142); the data file and the control file are written
// under temporary names and put in place, the control file after the data
// file is whole. Messages are shown where the problem is found.
#pragma once

#include <string>

#include "interchange/datev_kne.h"

namespace talvera::datev {

struct KneExport {
  KneIdentity identity;
  std::string directory;
  bool obe = false;              // control file KF01. instead of DV01.
  bool initialised = false;      // the user said the diskette holds a control file already
  KneKind kind = KneKind::kPostings;
  unsigned accountKinds = 0;     // accounts: 2 Sachkonten, 8 Debitoren, 4 Kreditoren
  std::string first, last;       // DDPPYY, checked by the caller (one open fiscal year)
  int abrNr = 1;
};

// True when the files are written (message 133 shown); `dataFile` gets the
// path of the new data file.
bool ExportKne(const KneExport& request, std::string& dataFile);

std::string ControlFileName(bool obe);

}  // namespace talvera::datev
