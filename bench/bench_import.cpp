// bench-import: the text import of Sachkonten on a small SKR 03 Mandant,
// with and without the notifier of dependent applications running.
//
// 10,000 new accounts (9000000 and up, without a class: the small Mandant
// has no statement structures to hang them in) are imported from a text file, each
// line in its own transaction with its progress, as the import dialog does;
// once with no listener, once with every new account sent to zivaout (one
// 940-byte notice each, waiting for its answer), on a fresh Mandant each.
//
//   bench-import [accounts]
//
// Prints "FIGURE <name> <value>" lines: seconds and milliseconds per account.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "accounts/account_store.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/tax_rates.h"
#include "core/today.h"
#include "interchange/datimp.h"
#include "recman/recman.h"
#include "shell/notices.h"
#include "shell/notifier.h"
#include "support/small_mandant.h"
#include "temp_directory.h"

namespace {

using namespace talvera;
using Clock = std::chrono::steady_clock;

void Figure(const char* name, double value) { std::printf("FIGURE %s %.4f\n", name, value); }

bool OpenMandant(const std::string& root) {
  SetDataRoot(root);
  testing::SetSmallMandantValues("2026", "2025");
  if (!testing::BuildSmallMandantYear(TALVERA_CHARTS, "2026")) return false;
  InstallRateLoading();
  CloseAll();
  recman::Shutdown();
  return OpenMainFiles();
}

// Seconds for importing `count` accounts; -1 when the import failed.
double ImportAccounts(int count, bool notify) {
  std::string dir = TempDirectory("bench-import");
  if (dir.empty()) return -1;
  ::setenv("TALVERA_WINDIR", dir.c_str(), 1);
  if (!OpenMandant(dir)) return -1;
  std::string path = dir + "/sachkonten.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i)
      out << (9000000 + i) << ";K" << i << ";Importkonto " << i << ";;;0\r\n";
  }
  if (notify) {
    StartNotifier(std::string(TALVERA_BIN_DIR) + "/zivaout");
    SetAccountNoticeListener([](int operation, AccountFile file, const void* record) {
      if (file == AccountFile::kSako) NotifySachkonto(operation, record, 1);
    });
  }
  interchange::ImportRequest r;
  r.kind = interchange::ImportKind::kSachkonten;
  r.path = path;
  Clock::time_point start = Clock::now();
  ImportOutcome o = interchange::ImportTextFile(r);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (notify) {
    StopNotifier();
    SetAccountNoticeListener(nullptr);
  }
  CloseAll();
  recman::Shutdown();
  // Every account reached the dependent applications' log.
  long notices = 0;
  std::ifstream log(dir + "/notices.log");
  for (std::string line; std::getline(log, line);) ++notices;
  if (notify && notices != count) {
    std::fprintf(stderr, "bench-import: %ld Meldungen statt %d\n", notices, count);
    o.message = 0;
  }
  std::filesystem::remove_all(dir);
  return o.message == 406 && o.stored == count ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  ::setenv("TALVERA_TODAY", "09.12.2026", 1);
  ResetDayToday();
  MessageRecorder messages;
  double plain = ImportAccounts(count, false);
  double notified = ImportAccounts(count, true);
  if (plain < 0 || notified < 0) {
    std::fprintf(stderr, "bench-import: der Import ist gescheitert\n");
    return 1;
  }
  Figure("import_accounts_seconds", plain);
  Figure("import_accounts_ms_per_account", 1000 * plain / count);
  Figure("import_accounts_notified_seconds", notified);
  Figure("import_accounts_notified_ms_per_account", 1000 * notified / count);
  Figure("notifier_share", (notified - plain) / notified);
  return 0;
}
