/*
 * Runs the books' consistency check and handles the journal hash chain of each open year. Both
 * chain functions switch the working year to the previous year and then to the current one, and
 * end on the current year. StartJournalChains skips years that already have a chain.
 */
#include "tools/cli/consistency.h"

#include "core/mandant_values.h"
#include "core/record_store.h"
#include "posting/books_check.h"
#include "posting/journal_chain.h"

namespace talvera::cli {

// Forwards to the posting check, which has the same name in the outer namespace.
bool CheckBooks(std::vector<std::string>& findings) { return talvera::CheckBooks(findings); }

namespace {

// The previous year comes before the current one; a year whose text is empty is skipped.
std::vector<std::string> OpenYears() {
  const MandantValues& m = CurrentMandant();
  std::vector<std::string> years;
  for (const char* year : {m.previousYear, m.currentYear})
    if (year[0]) years.push_back(year);
  return years;
}

}  // namespace

bool JournalChainNotes(std::vector<std::string>& notes) {
  for (const std::string& year : OpenYears()) {
    if (!SwitchWorkingYear(year)) return false;
    if (!JournalChainStarted())
      notes.push_back("Hinweis: Jahr " + year +
                      ": Das Journal hat noch keine Hash-Kette (Buchungen von vor ihrer Einführung); "
                      "\"talvi-cli pruefen --kette-anlegen\" legt sie für den heutigen Stand an.");
  }
  // Ends on the current year, so that later steps work on it.
  return SwitchWorkingYear(CurrentMandant().currentYear);
}

bool StartJournalChains(std::vector<std::string>& started) {
  for (const std::string& year : OpenYears()) {
    if (!SwitchWorkingYear(year)) return false;
    // A year that already has a chain is skipped, so a repeated call starts nothing.
    if (JournalChainStarted()) continue;
    if (!StartJournalChain()) return false;
    started.push_back(year);
  }
  return SwitchWorkingYear(CurrentMandant().currentYear);
}

}  // namespace talvera::cli
