// "talvi-cli op mahnlauf": the dunning run of the open-item card for a
// day, as a script runs it: the letters as text files in a directory (or
// the serial-letter file beside the data root), a line per letter on the
// standard output, the levels raised once the letters are in place.
#pragma once

#include <string>
#include <vector>

#include "openitems/dunning_letters.h"

namespace talvera::cli {

struct DunningCall {
  std::string date;    // as typed, the day of the run
  std::string target;  // a directory; empty: the serial-letter file
  bool dryRun = false;
};

// Plain text of one letter: sender, recipient, date, subject, the level's
// text, the items, fee and total, the bank to pay to.
std::string DunningLetterText(const openitems::DunningLetter& letter, const openitems::LetterSender& sender,
                              const std::string& shownDate);

// The file a letter is written to: Mahnung-<Konto>-<YYYY-MM-DD>.txt.
std::string DunningLetterFileName(const openitems::DunningLetter& letter, const std::string& shownDate);

// An exit status; `error` says why nothing was written or raised.
int RunDunningCall(const DunningCall& call, std::string& error);

}  // namespace talvera::cli
