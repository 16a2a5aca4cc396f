/*
 * Runs the year change of the open Mandant for the command line. It first builds a preview, which
 * is printed only with --dry-run, and names any unposted batches. A refusal of the change ends the
 * run, as does a dry run. Otherwise it calls ChangeYear and prints the new current and previous
 * years. SelectArchivedYear separately opens an archived year so that an evaluation can run on it.
 */
#include "tools/cli/cli_year_change.h"

#include <cstdio>

#include "core/amount.h"
#include "core/mandant_values.h"
#include "core/period_date.h"
#include "tools/cli/cli_session.h"
#include "yearend/archive.h"
#include "yearend/year_change.h"
#include "yearend/year_preview.h"

namespace talvera::cli {
namespace {

// Formats the absolute value, since PrintPreview states profit or loss in words; if the conversion
// fails, the raw cents are shown, e.g. "-1500 Cent".
std::string Euro(long long cents) {
  char amount[13] = "", shown[24] = "";
  if (!AmountFromCents(amount, cents < 0 ? -cents : cents)) return std::to_string(cents) + " Cent";
  std::snprintf(shown, sizeof shown, "%s", amount);
  AmountFormatQuiet(shown);
  return shown;
}

// Gives "a, b, c", or "keine" when the list is empty.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text.empty() ? "keine" : text;
}

void PrintPreview(const YearChangePreview& p) {
  std::printf("Jahreswechsel von %s auf %s (Verzeichnis %s)\n", FiscalYearLabel(p.oldYear.c_str()).c_str(),
              FiscalYearLabel(p.newYear.c_str()).c_str(), p.newDirectory.c_str());
  std::printf("Sachkonten: %ld, davon %ld Saldovortragsbuchungen am ersten Tag des neuen Jahres\n", p.accounts,
              p.carryForwardPostings);
  std::printf("Personenkonten: %ld, davon %ld mit Eröffnungssaldo\n", p.personalAccounts, p.personalOpenings);
  std::printf("Kostenstellen: %ld\n", p.costCentres);
  // A zero result prints the amount with no profit or loss label.
  std::printf("Ergebnis auf das Gewinn-/Verlustvortragskonto: %s %s\n", Euro(p.resultCents).c_str(),
              p.resultCents > 0 ? "Gewinn (Haben)" : p.resultCents < 0 ? "Verlust (Soll)" : "");
  std::printf("Kopiert: %s\n", Joined(p.copiedFiles).c_str());
  std::printf("Verschoben: %s\n", Joined(p.movedFiles).c_str());
  if (!p.archivedYear.empty())
    std::printf("Archiviert wird: %s\n", FiscalYearLabel(p.archivedYear.c_str()).c_str());
}

}  // namespace

int RunYearChange(bool dryRun) {
  YearChangePreview p;
  // When the preview cannot be built, the run stops before anything is printed or changed.
  if (!PreviewYearChange(p)) {
    Say("Die Daten des Mandanten können nicht gelesen werden.");
    return kExitRefused;
  }
  if (dryRun) PrintPreview(p);
  // Nobody can answer the question of the dialog: the batches are named.
  if (!p.pending.empty()) Say("Hinweis: noch nicht verbucht (bleibt im Vorjahr bebuchbar):\n" + PendingBatchLines(p.pending));
  // The refusal is checked after the preview is printed, so a dry run still shows what would be
  // carried.
  if (p.refusal != 0) {
    ShowYearChangeRefusal(p);
    if (dryRun) std::printf("Der Jahreswechsel würde abgewiesen.\n");
    return kExitRefused;
  }
  if (dryRun) {
    std::printf("Der Jahreswechsel ist möglich; nichts geändert (--dry-run).\n");
    return kExitOk;
  }
  // Every result other than kDone is a refusal.
  switch (ChangeYear(nullptr)) {
    case YearChangeResult::kDone:
      std::printf("Jahreswechsel durchgeführt: aktuelles Geschäftsjahr %s, Vorjahr %s.\n",
                  FiscalYearLabel(CurrentMandant().currentYear).c_str(),
                  FiscalYearLabel(CurrentMandant().previousYear).c_str());
      return kExitOk;
    case YearChangeResult::kReopenFailed:
      return kExitRefused;
    default:
      return kExitRefused;
  }
}

// An empty year, or one not among the archived years, leaves the working year as it is and returns
// true; only an archived year that fails to open returns false.
bool SelectArchivedYear(const std::string& year, std::string& error) {
  if (year.empty()) return true;
  for (const std::string& archived : ArchivedYears()) {
    if (archived != year) continue;
    if (OpenArchiveYear(archived)) return true;
    error = "Das archivierte Geschäftsjahr " + year + " kann nicht geöffnet werden.";
    return false;
  }
  return true;
}

}  // namespace talvera::cli
