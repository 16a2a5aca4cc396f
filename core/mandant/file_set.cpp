/*
 * Builds a new Mandant's year directory from the file-role table, and for the basic chart gives
 * changed special accounts their new numbers. CreateFileSet first makes every empty-origin file,
 * then copies every chart-origin file from the data root's template for the chart letter, re-bases
 * steke's rate dates, and only then applies the special accounts, which need sako, steke and the
 * structure files to exist. ApplySpecialAccount runs three renumbering steps (sako, a structure
 * file, steke) inside one store transaction. Each step opens its file by path in the one scratch
 * slot and closes it before returning, so the steps can only run one after another.
 */
#include "core/mandant/file_set.h"

#include <cstring>

#include "core/charts/chart_catalog.h"
#include "core/charts/rate_dates.h"
#include "core/layouts/create_file.h"
#include "core/layouts/layout.h"
#include "core/layouts/sako.h"
#include "core/layouts/steke.h"
#include "core/layouts/structure.h"
#include "core/mandant/file_roles.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {
namespace {

std::string PathIn(const std::string& dir, const std::string& file) {
  return dir + "/" + file + ".btr";
}

// Key 0 of the scratch slot; the second argument of MakeFileId picks the key, so
// MakeFileId(kSlotScratch, 1) below reads the same file by key 1.
const FileId kScratch = MakeFileId(kSlotScratch, 0);

// sako: the account with the default number. A number or short code some
// other account has already would give the chart a duplicate.
bool RenumberAccount(const std::string& dir, const charts::SpecialAccount& from,
                     const SpecialAccountValue& to) {
  namespace S = layouts::sako;
  if (!OpenPath(PathIn(dir, "sako"), kSlotScratch)) return false;
  char other[S::kLayout.recordLength];
  bool taken = false, codeTaken = false;
  // A lookup is skipped when the new value equals the default; otherwise key 0 searches the new
  // number and key 1 the new short code, each setting its own flag. `other` only receives the
  // record found and is never written.
  bool ok = (std::strcmp(from.number, to.number) == 0 ||
             GetEqual(other, KeyValue(to.number, 8), taken, kScratch)) &&
            (std::strcmp(from.shortCode, to.shortCode) == 0 ||
             GetEqual(other, KeyValue(to.shortCode, 10), codeTaken, MakeFileId(kSlotScratch, 1)));
  // The record to change is read by its old number; when no account has it, found stays false and
  // the step fails, so the transaction is never committed.
  char record[S::kLayout.recordLength];
  bool found = false;
  ok = ok && !taken && !codeTaken && GetEqual(record, KeyValue(from.number, 8), found, kScratch) &&
       found;
  if (ok) {
    layouts::SetRawText(record, S::kAccountNo, to.number);
    layouts::SetRawText(record, S::kShortCode, to.shortCode);
    ok = Update(record, kScratch);
  }
  // Closed on success and on failure alike, so the next step can open its own file in the same
  // slot.
  CloseSlot(kSlotScratch);
  return ok;
}

// The structure file: the leaf of the account (key 1 is its number), when
// the tree holds it at all.
bool RenumberLeaf(const std::string& dir, int row, const charts::SpecialAccount& from,
                  const SpecialAccountValue& to) {
  namespace T = layouts::structure;
  // Rows 0, 2, 3 and 9 are looked up in bilaktau, every other row in bilpasau.
  bool assets = row == 0 || row == 2 || row == 3 || row == 9;
  if (!OpenPath(PathIn(dir, assets ? "bilaktau" : "bilpasau"), kSlotScratch)) return false;
  char record[T::kLayout.recordLength];
  bool found = false;
  // Not finding the old number is no failure: ok stays true and the file is left as it is.
  bool ok = GetEqual(record, KeyValue(from.number, 8), found, MakeFileId(kSlotScratch, 1));
  if (ok && found) {
    // The label takes the new number as 8 raw bytes, while the short code goes through SetRawText.
    std::memcpy(layouts::FieldBytes(record, T::kLabel), to.number, 8);
    layouts::SetRawText(record, T::kShortCode, to.shortCode);
    ok = Update(record, MakeFileId(kSlotScratch, 1));
  }
  CloseSlot(kSlotScratch);
  return ok;
}

// steke: every rate record that books to the account.
bool RenumberRateAccounts(const std::string& dir, const charts::SpecialAccount& from,
                          const SpecialAccountValue& to) {
  namespace K = layouts::steke;
  if (!OpenPath(PathIn(dir, "steke"), kSlotScratch)) return false;
  char record[K::kLayout.recordLength];
  bool found = false;
  // Walks every record in key-0 order; at the end of the file found turns false while ok stays
  // true.
  bool ok = GetFirstFound(record, found, kScratch);
  while (ok && found) {
    bool changed = false;
    // Both tax-account fields are checked, so one record booking to the account on both sides has
    // both renamed.
    for (const layouts::Field& f : {K::kOutputTaxAccount, K::kInputTaxAccount}) {
      if (layouts::GetText(record, f) == from.number) {
        layouts::SetRawText(record, f, to.number);
        changed = true;
      }
    }
    // Only a changed record is written; a failed update or read ends the loop with ok false.
    ok = (!changed || Update(record, kScratch)) && GetNextFound(record, found, kScratch);
  }
  CloseSlot(kSlotScratch);
  return ok;
}

// Only rows present in both the set and the defaults are compared, and a row equal to its default
// in number and short code is skipped. Each changed row commits in its own transaction, so when a
// later row fails the rows before it stay applied.
bool ApplyChangedSpecialAccounts(const std::string& directory, const SpecialAccountSet& special) {
  auto defaults = charts::BasicChartSpecialAccounts();
  for (std::size_t row = 0; row < special.size() && row < defaults.size(); ++row) {
    const SpecialAccountValue& v = special[row];
    if (std::strcmp(v.number, defaults[row].number) == 0 &&
        std::strcmp(v.shortCode, defaults[row].shortCode) == 0)
      continue;
    if (!ApplySpecialAccount(static_cast<int>(row), directory, v)) {
      ShowMessage(msg::kRecordsNotModified);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ApplySpecialAccount(int row, const std::string& directory, const SpecialAccountValue& value) {
  auto defaults = charts::BasicChartSpecialAccounts();
  // A row outside the defaults is refused without a message.
  if (row < 0 || row >= static_cast<int>(defaults.size())) return false;
  const charts::SpecialAccount& from = defaults[row];
  recman::UseDirectory(directory);
  bool ok = false;
  {
    StoreTransaction transaction;
    // Chained with &&, so the first failing step skips the remaining steps and the commit.
    ok = transaction.began() && RenumberAccount(directory, from, value) &&
         RenumberLeaf(directory, row, from, value) &&
         RenumberRateAccounts(directory, from, value) && transaction.Commit();
  }
  CloseSlot(kSlotScratch);  // stayed open while the transaction ran
  return ok;
}

bool CreateFileSet(char chart, const std::string& directory, int startMonth,
                   const SpecialAccountSet& special) {
  // In the table's order: a failure leaves the files before it behind for the next try.
  for (const MandantFile& f : MandantFiles())
    if (f.origin == FileOrigin::kEmpty && !layouts::CreateFile(directory, f.name)) return false;
  // The template is named by the file name plus ".bt" and the chart letter: file f with chart 'G'
  // is read from <data root>/f.btG.
  for (const MandantFile& f : MandantFiles()) {
    if (f.origin != FileOrigin::kChart) continue;
    std::string from = DataRoot() + "/" + f.name + ".bt" + chart;
    if (recman::CopyFile(from, PathIn(directory, f.name)) != recman::kOk) return false;
  }
  // Runs for every chart, after both loops, so steke must by then have been made or copied by one
  // of them.
  if (!charts::RebaseRateDates(PathIn(directory, "steke"), startMonth)) return false;
  // Charts other than the basic one return true here without looking at `special`.
  return chart != kBasicChart || ApplyChangedSpecialAccounts(directory, special);
}

}  // namespace talvera
