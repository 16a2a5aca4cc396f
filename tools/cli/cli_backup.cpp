#include "tools/cli/cli_backup.h"

#include <cstdio>
#include <vector>

#include "backup/balance_reorganisation.h"
#include "backup/mandant_archive.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "posting/books_check.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

int RunArchiveBackup(const std::string& directory) {
  std::string path = WriteMandantArchive(directory, nullptr);
  if (path.empty()) return kExitRefused;
  std::printf("Gesichert: %s\n", path.c_str());
  return kExitOk;
}

int RunArchiveRestore(const std::string& file) {
  RestoreOutcome r = RestoreMandantArchive(file, nullptr);
  for (const std::string& f : r.damage) std::printf("%s\n", f.c_str());
  if (r.status != BackupOutcome::kDone) return kExitRefused;
  for (const std::string& f : r.disagreements) std::printf("%s\n", f.c_str());
  if (r.balancesStale)
    std::printf("Die Summen passen nicht zum Journal: \"talvi-cli reorganisieren --mandant %d --vorjahr\" "
                "baut sie neu auf.\n", CurrentMandant().number);
  const MandantValues& m = CurrentMandant();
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
  bool ran = CheckBooks(findings);
  for (const std::string& f : findings) std::printf("%s\n", f.c_str());
  return ran && findings.empty() ? kExitOk : kExitRefused;
}

}  // namespace talvera::cli
