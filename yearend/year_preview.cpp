/*
 * Reads the open Mandant's current year without writing to it: Sachkonten, Kreditoren and
 * Debitoren, pending batches, cost centres, the files to copy or move, and the disk space. From
 * these it fills a YearChangePreview. The checks then run in a fixed order, and Refuse keeps only
 * the first message, so a refusal found while reading the Sachkonten outranks every later one.
 * False comes back only when a read failed.
 */
#include "yearend/year_preview.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/layouts/bat.h"
#include "core/layouts/bube.h"
#include "core/layouts/sako.h"
#include "core/layouts/stapel.h"
#include "core/mandant/file_roles.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "recman/recman.h"
#include "yearend/closing_figures.h"

namespace talvera {
namespace {

using namespace yearend;

// Period dates count years from 1980 in two digits.
constexpr int kLastYear = 2079;

// For example, directory "/d/2026" and name "sako" give "/d/2026/sako.btr".
std::string FilePath(const std::string& directory, const char* name) {
  return directory + "/" + name + ".btr";
}

// Record count times record length: what a file takes, roughly.
long long FileKilobytes(const std::string& path) {
  // A missing or unopenable file counts as 0. The scratch slot is closed again before returning.
  if (!recman::FileExists(path) || !OpenPath(path, kSlotScratch)) return 0;
  long long bytes = static_cast<long long>(RecordCount(kSlotScratch)) * RecordLength(kSlotScratch);
  CloseSlot(kSlotScratch);
  // For example, 1500 records of 512 bytes give 768000 bytes, which is 750 KB; the integer
  // division rounds down.
  return bytes > 0 ? bytes / 1024 : 0;
}

// Sachkonten: the balance-sheet accounts with a balance get a carry-forward
// posting, the P&L accounts give the result. The carry-forward counter
// account carries nothing; the P&L carry-forward account must be balanced.
bool PreviewSachkonten(const std::string& oldDir, YearChangePreview& out) {
  std::vector<std::vector<char>> records;
  if (!ReadAllRecords(FilePath(oldDir, "sako"), records)) return false;
  const std::string resultAccount = CurrentMandant().carryForwardAccount;
  for (const std::vector<char>& r : records) {
    std::string account = layouts::FieldBytes(r.data(), layouts::sako::kAccountNo);
    long type = layouts::GetNumber(r.data(), layouts::sako::kAccountClass);
    ClosingFigures y = FiguresOf(r.data(), SachkontoFields());
    ++out.accounts;
    // The result account is tested before the zero-balance skip. A balance on it refuses the
    // change, but only when no refusal is set yet, and its own balance never counts as a posting.
    if (account == resultAccount) {
      if (y.balance != 0 && out.refusal == 0) {
        out.refusal = msg::kCarryForwardAccountOpen;
        out.refusalArgument = Trimmed(account);
      }
      continue;
    }
    if (y.balance == 0 || account == kCarryForwardAccount) continue;
    if (type == 2 || type == 4) ++out.carryForwardPostings;
    // The year's result is minus the sum of the class 8 balances: balances of +500 and -800 give
    // 300.
    if (type == 8) out.resultCents -= y.balance;
  }
  // A nonzero result needs one more posting onto the carry-forward account.
  if (out.resultCents != 0) ++out.carryForwardPostings;
  return true;
}

bool PreviewPersonal(const std::string& oldDir, const char* file, YearChangePreview& out) {
  std::vector<std::vector<char>> records;
  if (!ReadAllRecords(FilePath(oldDir, file), records)) return false;
  for (const std::vector<char>& r : records) {
    ++out.personalAccounts;
    // Every record counts as an account; only those with a balance get an opening.
    if (FiguresOf(r.data(), PersonalFields()).balance != 0) ++out.personalOpenings;
  }
  return true;
}

// The batches that still hold bookings, and the recovery records of
// bookings left pending; read from bat and stapel of the current year.
bool ReadPendingBatches(const std::string& oldDir, std::vector<PendingBatch>& out) {
  out.clear();
  std::map<int, long> counts;
  std::string bat = FilePath(oldDir, "bat");
  // Without a bat file there is nothing pending. A bat file that does not open is a failure.
  if (recman::FileExists(bat)) {
    if (!OpenPath(bat, kSlotScratch)) return false;
    std::vector<char> r(layouts::bat::kLayout.recordLength);
    bool found = false;
    bool ok = GetFirstFound(r.data(), found, kSlotScratch);
    while (ok && found) {
      ++counts[static_cast<int>(layouts::GetNumber(r.data(), layouts::bat::kBatchNo))];
      ok = GetNextFound(r.data(), found, kSlotScratch);
    }
    // The slot is closed before ok is checked, so it is freed on a read error as well.
    CloseSlot(kSlotScratch);
    if (!ok) return false;
  }
  std::map<int, std::string> names;
  std::string stapel = FilePath(oldDir, "stapel");
  // Stapel is read only when there are batches to name. A batch number that appears twice keeps
  // its last name.
  if (!counts.empty() && recman::FileExists(stapel)) {
    std::vector<std::vector<char>> batches;
    if (!ReadAllRecords(stapel, batches)) return false;
    for (const std::vector<char>& b : batches)
      names[static_cast<int>(layouts::GetNumber(b.data(), layouts::stapel::kBatchNo))] =
          layouts::GetText(b.data(), layouts::stapel::kName);
  }
  // The map is ordered by number, so recovery records with negative numbers come first.
  for (const auto& [number, bookings] : counts) {
    PendingBatch p;
    p.number = number;
    p.bookings = bookings;
    if (number < 0) p.name = "In einem Buchungsdialog bestätigt, noch nicht verbucht";
    else if (names.count(number)) p.name = "Stapel " + std::to_string(number) + " \"" + names[number] + "\"";
    else p.name = "Stapel " + std::to_string(number);
    out.push_back(p);
  }
  return true;
}

// The files that are copied or moved, as the table of file roles says;
// the files built anew from the closing figures are neither.
void PreviewFiles(const std::string& oldDir, YearChangePreview& out) {
  for (const MandantFile& f : MandantFiles()) {
    // Files built anew from the closing figures are skipped. Year files are copied, and any other
    // role is moved.
    if (f.carriedForward || !recman::FileExists(FilePath(oldDir, f.name))) continue;
    (f.role == FileRole::kYearFile ? out.copiedFiles : out.movedFiles).push_back(f.name);
  }
}

// The new year's files take what their records take; the moved files
// stand in the old directory's journal as well until the commit.
void PreviewSpace(const std::string& oldDir, YearChangePreview& out) {
  long long kilobytes = 0;
  for (const MandantFile& f : MandantFiles())
    if (std::string(f.name) != "bube") kilobytes += FileKilobytes(FilePath(oldDir, f.name));
  kilobytes += out.carryForwardPostings * layouts::bube::kLayout.recordLength / 1024;
  // For example, 3000 KB of files plus 100 postings of 256 bytes (25 KB) give 2000 + 2 × 3025 =
  // 8050 KB.
  out.neededKilobytes = kYearChangeMinimumKilobytes + 2 * kilobytes;
  out.freeKilobytes = FreeDiskKilobytes(DataRoot());
}

bool NewDirectoryHoldsData(const std::string& dir) {
  std::error_code ec;
  // The error_code form never throws; an unreadable path counts as absent, and an existing
  // directory whose listing is empty does not refuse.
  return std::filesystem::exists(dir, ec) && !recman::ListFiles(dir).empty();
}

void Refuse(YearChangePreview& out, int message, std::string argument = {}) {
  // An earlier refusal is never overwritten.
  if (out.refusal != 0) return;
  out.refusal = message;
  out.refusalArgument = std::move(argument);
}

}  // namespace

bool PreviewYearChange(YearChangePreview& out) {
  out = YearChangePreview{};
  const MandantValues& m = CurrentMandant();
  int year = std::atoi(m.currentYear);
  out.oldYear = m.currentYear;
  out.newYear = std::to_string(year + 1);
  out.archivedYear = m.previousYear;
  out.newDirectory = YearDirectory(out.newYear);
  const std::string oldDir = YearDirectory(out.oldYear);
  // On a read failure the preview is left partly filled and the store has already reported the
  // error.
  if (!PreviewSachkonten(oldDir, out) || !PreviewPersonal(oldDir, "kred", out) ||
      !PreviewPersonal(oldDir, "debi", out) || !ReadPendingBatches(oldDir, out.pending))
    return false;
  std::vector<std::vector<char>> centres;
  if (recman::FileExists(FilePath(oldDir, "kore"))) {
    if (!ReadAllRecords(FilePath(oldDir, "kore"), centres)) return false;
    out.costCentres = static_cast<long>(centres.size());
  }
  PreviewFiles(oldDir, out);
  PreviewSpace(oldDir, out);
  // 2079 is the last year a period date holds, so a current year of 2079 is refused.
  if (year + 1 > kLastYear) Refuse(out, msg::kBadYear);
  if (out.carryForwardPostings > kCarryForwardDayLimit)
    Refuse(out, msg::kCarryForwardDayFull, std::to_string(out.carryForwardPostings));
  if (NewDirectoryHoldsData(out.newDirectory)) Refuse(out, msg::kDirectoryHoldsData, out.newDirectory);
  // Under 2000 KB free the change is refused with message 12, whatever it needs; otherwise message
  // 11 refuses it when free space falls short of the need.
  if (out.freeKilobytes < kYearChangeMinimumKilobytes) Refuse(out, msg::kYearChangeNeedsTwoMegabytes);
  else if (out.freeKilobytes < out.neededKilobytes) Refuse(out, msg::kDiskTooFull);
  return true;
}

void ShowYearChangeRefusal(const YearChangePreview& p) {
  // Only three refusals fill a placeholder; the full-day refusal takes the posting count as a
  // number.
  if (p.refusal == msg::kCarryForwardAccountOpen)
    ShowMessage(p.refusal, 0, std::string_view(p.refusalArgument));
  else if (p.refusal == msg::kCarryForwardDayFull)
    ShowMessage(p.refusal, 0, static_cast<long long>(p.carryForwardPostings));
  else if (p.refusal == msg::kDirectoryHoldsData)
    ShowMessage(p.refusal, 0, std::string_view(p.refusalArgument));
  else if (p.refusal != 0)
    ShowMessage(p.refusal);
}

std::string PendingBatchLines(const std::vector<PendingBatch>& pending) {
  std::string lines;
  for (const PendingBatch& p : pending) {
    // Lines are joined by newlines with none at the end; one booking reads "Buchung", so a line
    // looks like Stapel 3 "Mai": 12 Buchungen.
    if (!lines.empty()) lines += "\n";
    lines += p.name + ": " + std::to_string(p.bookings) + (p.bookings == 1 ? " Buchung" : " Buchungen");
  }
  return lines;
}

}  // namespace talvera
