/*
 * Runs the archive backup, restore and balance-rebuild commands and turns their outcomes into
 * printed lines and exit statuses. Restore hands RestoreMandantArchive a callback that logs the
 * CLI user in, through MayReplace, for the Mandant number the archive replaces. A refusal is
 * remembered in loggedIn, so the run ends with the usage status. The rebuild then runs CheckBooks
 * and succeeds only when the checks ran and found nothing.
 */
#include "tools/cli/cli_backup.h"

#include <cstdio>
#include <vector>

#include "backup/balance_reorganisation.h"
#include "backup/mandant_archive.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "posting/books_check.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

int RunArchiveBackup(const std::string& directory) {
  std::string path = WriteMandantArchive(directory, nullptr);
  if (path.empty()) return kExitRefused;
  std::printf("Gesichert: %s\n", path.c_str());
  return kExitOk;
}

namespace {

// The Mandant the archive replaces is logged into as when it is opened: a
// Mandant with users needs --benutzer and the password. One the data root
// does not know yet has no users to ask.
bool MayReplace(int number, const Access& access, CliPresenter& presenter) {
  std::vector<char> record(998);
  bool found = false;
  std::string error;
  // The master file conversion and the record read must both succeed before anything can be said
  // about the Mandant; if either fails, the restore is refused.
  if (!ConvertMasterFile() || !ReadMandantRecord(number, record.data(), found)) {
    error = "Die Mandantendatei im Datenpfad " + DataRoot() + " kann nicht gelesen werden.";
  } else if (!found) {
    return true;
  } else if (!LoadMandant(number)) {
    error = "Der Mandant " + std::to_string(number) + " kann nicht geladen werden.";
  } else if (LetCliUserIn(number, access, presenter, error)) {
    return true;
  }
  Say(error);
  return false;
}

}  // namespace

int RunArchiveRestore(const std::string& file, const Access& access, CliPresenter& presenter) {
  bool loggedIn = true;
  RestoreOutcome r = RestoreMandantArchive(file, nullptr, [&](int number) {
    // The outcome is kept outside the callback so that a refused login can be told apart from a
    // failed restore.
    loggedIn = MayReplace(number, access, presenter);
    return loggedIn;
  });
  if (!loggedIn) return kExitUsage;  // as every command a login refuses
  // Damage is printed even when the restore failed; disagreements are printed only after a restore
  // that finished.
  for (const std::string& f : r.damage) std::printf("%s\n", f.c_str());
  if (r.status != BackupOutcome::kDone) return kExitRefused;
  for (const std::string& f : r.disagreements) std::printf("%s\n", f.c_str());
  if (r.balancesStale)
    std::printf("Die Summen passen nicht zum Journal: \"talvi-cli reorganisieren --mandant %d --vorjahr\" "
                "baut sie neu auf.\n", CurrentMandant().number);
  const MandantValues& m = CurrentMandant();
  // The Vorjahr part appears only when previousYear is a non-empty string.
  std::printf("Mandant %d zurückgeholt: Geschäftsjahr %s%s%s.\n", m.number, m.currentYear,
              m.previousYear[0] ? ", Vorjahr " : "", m.previousYear);
  return kExitOk;
}

int RunBalanceRebuild(bool previousYear) {
  BalanceRebuildResult r = RebuildBalances({kRebuildAllKinds, previousYear}, nullptr);
  if (!r.ok) {
    ShowMessage(msg::kBalancesNotReorganised);
    return kExitRefused;
  }
  std::printf("Die Kontensalden wurden reorganisiert: %d Konten berichtigt.\n", r.accountsChanged);
  std::vector<std::string> findings;
  // Findings are printed whether or not the checks ran; success needs both a completed run and no
  // findings.
  bool ran = CheckBooks(findings);
  for (const std::string& f : findings) std::printf("%s\n", f.c_str());
  return ran && findings.empty() ? kExitOk : kExitRefused;
}

}  // namespace talvera::cli
