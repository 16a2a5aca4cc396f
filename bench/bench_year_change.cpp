// The year change of a large Mandant: 1,000,000 bookings in the journal of
// the closing year, 10,000 Debitoren with balances and an open item each,
// against a plain SQLite copy of the same files (the closing year's
// records.db) in the same run. The books are written record by record
// through the record store, without the posting engine, to be made in
// reasonable time; the year change reads only the closing figures, so the
// journal matters for the size of the files it works beside.
//
//   build/bin/bench-year-change [bookings] [debitoren]
//
// Prints "FIGURE year_change_ms <ms>", "FIGURE sqlite_copy_ms <ms>" and
// "FIGURE year_change_per_copy <ratio>".
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/layouts/bube.h"
#include "core/layouts/fista.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/mandant/load_mandant.h"
#include "core/message.h"
#include "core/record_store.h"
#include "core/tax_rates.h"
#include "small_mandant_root.h"
#include "yearend/year_change.h"

namespace {

using namespace talvera;
using Clock = std::chrono::steady_clock;

bool WriteMaster() {
  namespace F = layouts::fista;
  if (!layouts::CreateFile(DataRoot(), "fista")) return false;
  std::vector<char> m(F::kLayout.recordLength);
  layouts::InitRecord(F::kLayout, m.data());
  layouts::SetNumber(m.data(), F::kMandantNo, 1);
  layouts::SetText(m.data(), F::kCompanyName, "Grossbuch AG");
  layouts::SetText(m.data(), F::kCurrentYear, "2026");
  layouts::SetText(m.data(), F::kPreviousYear, "2025");
  layouts::SetRawText(m.data(), F::kReceivablesAccount, "   1400");
  layouts::SetRawText(m.data(), F::kPayablesAccount, "   1600");
  layouts::SetRawText(m.data(), F::kCarryForwardAccount, "   0860");
  layouts::SetNumber(m.data(), F::kDataVersion, F::kDataVersionCurrent);
  layouts::SetNumber(m.data(), F::kFiscalStartMonth, 1);
  bool ok = Insert(m.data(), MakeFileId(kSlotFista, 0));
  CloseSlot(kSlotFista);
  return ok && LoadMandant(1);
}

// Journal records of 2026: customer invoices on revenue, spread over every
// day of the twelve periods.
bool WriteJournal(long bookings) {
  namespace b = layouts::bube;
  std::vector<char> r(b::kLayout.recordLength);
  StoreTransaction t;
  for (long i = 0; i < bookings; ++i) {
    int period = static_cast<int>(i % 12) + 1, day = static_cast<int>((i / 12) % 28) + 1;
    long running = i / (12 * 28);
    char key[11], date[7], debitor[8];
    std::snprintf(date, sizeof date, "%02d%02d46", day, period);
    std::snprintf(key, sizeof key, "46%02d%02d%04ld", period, day, running);
    std::snprintf(debitor, sizeof debitor, "%7ld", 100000 + i % 10000);
    layouts::InitRecord(b::kLayout, r.data());
    layouts::SetRawText(r.data(), b::kPostingKey, key);
    layouts::SetRawText(r.data(), b::kPostingDate, date);
    layouts::SetRawText(r.data(), b::kDebitAccount, debitor);
    layouts::SetRawText(r.data(), b::kCreditAccount, "   8400");
    layouts::SetRawText(r.data(), b::kDebitAmount, "000000100,00");
    layouts::SetRawText(r.data(), b::kCreditAmount, "000000100,00");
    layouts::SetText(r.data(), b::kText, "Rechnung");
    if (!Insert(r.data(), kSlotBube)) return false;
  }
  return t.Commit();
}

// Debitoren with an opening balance and a balance of the year, and one open
// item each (the open items move into the new year).
bool WriteDebitoren(long count) {
  namespace p = layouts::personal;
  namespace o = layouts::open_item;
  std::vector<char> r(p::kLayout.recordLength), item(o::kLayout.recordLength);
  StoreTransaction t;
  for (long i = 0; i < count; ++i) {
    char number[8], code[12];
    std::snprintf(number, sizeof number, "%7ld", 100000 + i);
    std::snprintf(code, sizeof code, "D%ld", i);
    layouts::InitRecord(p::kLayout, r.data());
    layouts::SetRawText(r.data(), p::kAccountNo, number);
    layouts::SetText(r.data(), p::kShortCode, code);
    layouts::SetText(r.data(), p::kName, "Kunde");
    layouts::SetRawText(r.data(), p::kOpeningDebit, "000000050,00");
    layouts::SetRawText(r.data(), p::kPeriodDebit.At(0), "000010000,00");
    layouts::SetRawText(r.data(), p::kPeriodCredit.At(1), "000009000,00");
    if (!Insert(r.data(), kSlotDebi)) return false;
    layouts::InitRecord(o::kLayout, item.data());
    layouts::SetRawText(item.data(), o::kAccountNo, number);
    layouts::SetRawText(item.data(), o::kVoucherNo, code);
    if (!Insert(item.data(), kSlotOpdebi)) return false;
  }
  return t.Commit();
}

// A plain copy of one records.db by SQLite's backup, the floor a change of
// the same files can be compared with.
double SqliteCopyMs(const std::string& from, const std::string& to) {
  sqlite3 *source = nullptr, *target = nullptr;
  auto start = Clock::now();
  sqlite3_open(from.c_str(), &source);
  sqlite3_open(to.c_str(), &target);
  sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
  if (b) {
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
  }
  sqlite3_close(target);
  sqlite3_close(source);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  long bookings = argc > 1 ? std::atol(argv[1]) : 1000000;
  long debitoren = argc > 2 ? std::atol(argv[2]) : 10000;
  SmallMandantRoot root;
  if (!root.Make("bench-year-change") || !WriteMaster()) return 1;
  InstallRateLoading();
  if (!OpenMainFiles() || !WriteJournal(bookings) || !WriteDebitoren(debitoren)) return 1;
  CloseAll();
  std::printf("%ld bookings, %ld Debitoren written\n", bookings, debitoren);

  const std::string oldDb = YearDirectory("2026") + "/records.db";
  double copyMs = SqliteCopyMs(oldDb, DataRoot() + "/copy-of-2026.db");

  if (!OpenMainFiles()) return 1;
  auto start = Clock::now();
  YearChangeResult result = ChangeYear(nullptr);
  double changeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (result != YearChangeResult::kDone) {
    std::fprintf(stderr, "the year change did not go through\n");
    return 1;
  }
  std::printf("FIGURE year_change_ms %.1f\n", changeMs);
  std::printf("FIGURE sqlite_copy_ms %.1f\n", copyMs);
  std::printf("FIGURE year_change_per_copy %.2f\n", copyMs > 0 ? changeMs / copyMs : 0.0);
  CloseAll();
  recman::Shutdown();
  return 0;
}
