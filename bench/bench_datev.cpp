// bench-datev: the EXTF booking batch of a large year against a plain
// SQLite scan of the same journal.
//
// A fiscal year (2026) with `records` journal records (default 1,000,000)
// over 2,000 Sachkonten, a third of them taxed on accounts with a tax key,
// is written once by a child process. Then the whole year is exported as
// talvi-cli datev does (read, checked, formatted, written and put in place)
// and the same records are read by one plain SQLite query over the record
// manager's table, decoding the fields the export reads. Best of three
// runs each.
//
//   bench-datev [records]
//
// Prints "FIGURE <name> <value>" lines; datev_extf_ratio is the export's
// time over the plain scan's, the *_cpu_* figures the same in processor
// time (on a shared machine the wall times swing with the others' load).
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/create_file.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "interchange/datev_extf_export.h"
#include "recman/recman.h"
#include "temp_directory.h"

namespace {

using namespace talvera;
using Clock = std::chrono::steady_clock;
namespace bube = layouts::bube;
namespace sako = layouts::sako;

constexpr int kAccounts = 2000;
constexpr int kYearIndex = 46;  // 2026

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall and processor seconds of one timed part; negative when it failed.
struct Times {
  double wall = -1, cpu = -1;
};

// Times `part` (which returns false when it failed).
template <typename Part>
Times Timed(Part part) {
  auto start = Clock::now();
  double cpu = CpuNow();
  if (!part()) return {};
  return {Seconds(start), CpuNow() - cpu};
}

// The best of the runs so far, wall and processor time each on its own.
void KeepBest(Times& best, const Times& run) {
  if (run.wall < 0) return;
  if (best.wall < 0 || run.wall < best.wall) best.wall = run.wall;
  if (best.cpu < 0 || run.cpu < best.cpu) best.cpu = run.cpu;
}
void Figure(const char* name, double value) { std::printf("FIGURE %s %.4f\n", name, value); }

void UseMandant(const std::string& root) {
  SetDataRoot(root);
  SetMandantNumber(1);
  SetFiscalYears("2026", "");
  MandantValues& m = CurrentMandant();
  m = MandantValues{};
  std::strcpy(m.currentYear, "2026");
  MakePeriodDate(m.firstDay, 1, 1, kYearIndex);
}

std::string AccountNumber(int i) {
  char n[8];
  std::snprintf(n, sizeof n, "%7d", 1000 + i);
  return n;
}

// Every fourth account takes input tax at the standard rate.
bool Taxed(int account) { return account % 4 == 0; }

bool WriteYear(const std::string& root, long records) {
  UseMandant(root);
  std::string dir = YearDirectory("2026");
  std::filesystem::create_directories(dir);
  for (const char* file : {"sako", "bube", "kred", "debi", "kore", "steke"})
    if (!layouts::CreateFile(dir, file)) return false;
  if (!Transaction(kBegin)) return false;
  std::vector<char> a(sako::kLayout.recordLength);
  for (int k = 0; k < kAccounts; ++k) {
    layouts::InitRecord(sako::kLayout, a.data());
    layouts::SetRawText(a.data(), sako::kAccountNo, AccountNumber(k));
    layouts::SetText(a.data(), sako::kName, "Konto " + std::to_string(1000 + k));
    if (Taxed(k)) layouts::SetNumber(a.data(), sako::kTaxKey, 2 + 32);
    if (!Insert(a.data(), MakeFileId(kSlotSako, 0))) return false;
  }
  std::vector<char> r(bube::kLayout.recordLength);
  int lastDay = -1, running = 0;
  for (long i = 0; i < records; ++i) {
    int dayOfYear = static_cast<int>(i * 365 / records);
    int period = 1, day = dayOfYear;
    while (period < 12 && day >= DaysInPeriod(period, kYearIndex)) day -= DaysInPeriod(period++, kYearIndex);
    running = dayOfYear == lastDay ? running + 1 : 0;
    lastDay = dayOfYear;
    char date[7], key[32], gross[13], net[13], tax[13];
    MakePeriodDate(date, day + 1, period, kYearIndex);
    std::snprintf(key, sizeof key, "%02d%02d%02d%04d", kYearIndex, period, day + 1, running);
    int d = static_cast<int>((i * 7919) % kAccounts), c = static_cast<int>((i * 104729 + 1) % kAccounts);
    if (i % 3 == 0) d = d / 4 * 4;  // a taxed purchase
    if (c == d || Taxed(c)) c = (c | 1) % kAccounts;
    long long cents = 119 + (i * 37) % 100000;
    bool taxed = Taxed(d);
    long long netCents = taxed ? (cents * 100 + 59) / 119 : cents;
    AmountFromCents(gross, cents);
    AmountFromCents(net, netCents);
    AmountFromCents(tax, cents - netCents);
    layouts::InitRecord(bube::kLayout, r.data());
    layouts::SetRawText(r.data(), bube::kPostingKey, key);
    layouts::SetRawText(r.data(), bube::kPostingDate, date);
    layouts::SetRawText(r.data(), bube::kVoucherDate, date);
    layouts::SetRawText(r.data(), bube::kVoucherNo, "B" + std::to_string(i % 1000000));
    layouts::SetRawText(r.data(), bube::kDebitAccount, AccountNumber(d));
    layouts::SetRawText(r.data(), bube::kCreditAccount, AccountNumber(c));
    layouts::SetRawText(r.data(), bube::kDebitAmount, taxed ? net : gross);
    layouts::SetRawText(r.data(), bube::kCreditAmount, gross);
    layouts::SetRawText(r.data(), bube::kText, "Buchung");
    layouts::SetNumber(r.data(), bube::kFlags, 0x40);
    if (taxed) {
      layouts::SetRawText(r.data(), bube::kTaxAmount, tax);
      layouts::SetRawText(r.data(), bube::kTaxAccount, "   1576");
      layouts::SetNumber(r.data(), bube::kTaxClass, 2 + 32);
      layouts::SetNumber(r.data(), bube::kTaxSideFlags, 0x22);
    }
    if (!Insert(r.data(), MakeFileId(kSlotBube, 0))) return false;
    if ((i + 1) % 100000 == 0 && !(Transaction(kEnd) && Transaction(kBegin))) return false;
  }
  bool ok = Transaction(kEnd);
  CloseAll();
  recman::Shutdown();
  return ok;
}

bool WriteInChild(const std::string& root, long records) {
  pid_t child = fork();
  if (child == 0) _exit(WriteYear(root, records) ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Times Export(const std::string& target, int& rows) {
  datev::ExtfRequest request{"01.01.2026", "31.12.2026", target, false};
  datev::ExtfResult result;
  std::string error;
  Times t = Timed([&] { return datev::ExportExtf(request, result, error); });
  if (t.wall < 0) std::fprintf(stderr, "bench-datev: %s\n", error.c_str());
  rows = result.rows;
  return t;
}

// The batch read, checked and formatted in memory: the export without
// writing and syncing its file.
Times BuildBatch() {
  datev::ExtfRequest request{"01.01.2026", "31.12.2026", "/tmp", false};
  std::string bytes, error;
  int rows = 0;
  return Timed([&] { return datev::BuildExtfBatch(request, bytes, rows, error); });
}

// The records through the record manager and nothing else: the floor of
// any export that reads the journal through it.
Times RecmanScan() {
  std::vector<char> r(bube::kLayout.recordLength);
  return Timed([&] {
    bool found = false;
    long long sum = 0;
    bool ok = GetFirstFound(r.data(), found, MakeFileId(kSlotBube, 0));
    for (; ok && found; ok = GetNextFound(r.data(), found, MakeFileId(kSlotBube, 0))) sum += r[20];
    return ok && sum != 0;
  });
}

// The same records by one plain SQLite query, decoding what the export reads.
Times PlainScan(const std::string& dbPath, long& count) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {};
  sqlite3_stmt* name = nullptr;
  sqlite3_prepare_v2(db, "SELECT tbl FROM recman_catalogue WHERE name LIKE 'bube.%'", -1, &name, nullptr);
  std::string table = sqlite3_step(name) == SQLITE_ROW ? "r" + std::to_string(sqlite3_column_int(name, 0)) : "";
  sqlite3_finalize(name);
  sqlite3_stmt* scan = nullptr;
  std::string sql = "SELECT data FROM " + table + " ORDER BY k0";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &scan, nullptr) != SQLITE_OK) return {};
  long long sum = 0;
  Times t = Timed([&] {
    count = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      const char* r = static_cast<const char*>(sqlite3_column_blob(scan, 0));
      long long gross = 0, tax = 0;
      AmountToCents(layouts::FieldBytes(r, bube::kCreditAmount), &gross);
      AmountToCents(layouts::FieldBytes(r, bube::kTaxAmount), &tax);
      char debit[8], credit[8], voucher[10];
      std::memcpy(debit, layouts::FieldBytes(r, bube::kDebitAccount), sizeof debit);
      std::memcpy(credit, layouts::FieldBytes(r, bube::kCreditAccount), sizeof credit);
      std::memcpy(voucher, layouts::FieldBytes(r, bube::kVoucherNo), sizeof voucher);
      sum += gross + tax + debit[6] + credit[6] + voucher[1];
      ++count;
    }
    return true;
  });
  sqlite3_finalize(scan);
  sqlite3_close(db);
  if (sum == 0) std::fprintf(stderr, "bench-datev: nothing read\n");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string root = TempDirectory("bench-datev");
  if (root.empty() || !WriteInChild(root, records)) {
    std::fprintf(stderr, "bench-datev: the year cannot be written\n");
    return 1;
  }
  // The adviser's numbers, as the Mandant keeps them.
  std::string settings = root + "/settings";
  std::filesystem::create_directories(settings);
  std::ofstream(settings + "/TALVI.INI") << "[TALVI]\nDatevBerater=1234567\nDatevMandant=10001\n";
  ::setenv("TALVERA_WINDIR", settings.c_str(), 1);
  ReadSettings();
  MessageRecorder messages;
  UseMandant(root);
  if (!OpenMainFiles()) return 1;
  std::string target = root + "/export";
  std::filesystem::create_directories(target);
  Times exported, plain, built, recmanRead;
  int rows = 0;
  long count = 0;
  for (int run = 0; run < 3; ++run) {
    Times e = Export(target, rows);
    if (e.wall < 0) return 1;
    KeepBest(exported, e);
    KeepBest(plain, PlainScan(YearDirectory("2026") + "/records.db", count));
    KeepBest(built, BuildBatch());
    KeepBest(recmanRead, RecmanScan());
  }
  CloseAll();
  recman::Shutdown();
  auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1; };
  Figure("datev_extf_rows", rows);
  Figure("datev_plain_scan_records", static_cast<double>(count));
  Figure("datev_extf_seconds", exported.wall);
  Figure("datev_plain_scan_seconds", plain.wall);
  Figure("datev_build_in_memory_seconds", built.wall);
  Figure("datev_recman_scan_seconds", recmanRead.wall);
  Figure("datev_extf_ratio", ratio(exported.wall, plain.wall));
  Figure("datev_build_in_memory_ratio", ratio(built.wall, plain.wall));
  Figure("datev_recman_scan_ratio", ratio(recmanRead.wall, plain.wall));
  Figure("datev_extf_cpu_seconds", exported.cpu);
  Figure("datev_plain_scan_cpu_seconds", plain.cpu);
  Figure("datev_build_in_memory_cpu_seconds", built.cpu);
  Figure("datev_recman_scan_cpu_seconds", recmanRead.cpu);
  Figure("datev_extf_cpu_ratio", ratio(exported.cpu, plain.cpu));
  Figure("datev_build_in_memory_cpu_ratio", ratio(built.cpu, plain.cpu));
  Figure("datev_recman_scan_cpu_ratio", ratio(recmanRead.cpu, plain.cpu));
  std::filesystem::remove_all(root);
  return 0;
}
