/*
 * Copies chosen parts of another Mandant's current year into the open Mandant's current year
 * directory. TakeOverData closes every file, runs TakeOver, reopens the main files and writes a
 * change-log entry. TakeOver handles the items in a fixed order (chart with rates and banks,
 * Kreditoren, Debitoren, cost centres, then the whole-file copies) and stops at the first failure,
 * leaving earlier items taken over. Account and cost-centre files are rebuilt record by record
 * with their figures reset; the others are copied whole along with their side files. CopyWithReset
 * opens files by path in the shared slots and closes all of them before it returns.
 */
#include "core/mandant/take_over.h"

#include <cstring>
#include <string>

#include "core/amount.h"
#include "core/change_log.h"
#include "core/charts/rate_dates.h"
#include "core/layouts/create_file.h"
#include "core/layouts/fista.h"
#include "core/layouts/kore.h"
#include "core/layouts/layout.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant/file_roles.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_seams.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

// Pairs one bit of the items mask with the file it copies.
struct FileItem {
  unsigned item;
  const char* file;
};
// Copied as whole files, in this order, after the Sachkonten.
constexpr FileItem kCopiedFiles[] = {
    {kTakeGuvStructure, "guvauf"},      {kTakeAssetStructure, "bilaktau"},
    {kTakeLiabilityStructure, "bilpasau"}, {kTakeBookingTexts, "butext"},
    {kTakeBookingTemplates, "buscha"},  {kTakeExchangeRates, "kurse"},
    {kTakeKreditorItems, "opkred"},     {kTakeDebitorItems, "opdebi"},
};

std::string PathIn(const std::string& dir, const char* file) { return dir + "/" + file + ".btr"; }

// Writes kZeroAmount into every element of a repeated amount field.
void Zero(void* record, const layouts::Field& field) {
  for (int i = 0; i < field.count; ++i)
    layouts::SetRawText(record, field.At(i), kZeroAmount);
}

// Fills every element of a repeated field with zero bytes over its full width.
void Clear(void* record, const layouts::Field& field) {
  for (int i = 0; i < field.count; ++i) {
    layouts::Field f = field.At(i);
    std::memset(layouts::FieldBytes(record, f), 0, f.width);
  }
}

// ---- Take-over with reset ------------------------------------------------

struct ResetFile {
  const char* file;
  int slot;
  // Gives the record length of the buffer the records are read into.
  const layouts::Layout* layout;
  // Applied to each record after it is read and before it is inserted.
  void (*reset)(void*);
  bool account;  // skipped when its number is an account of the open Mandant already
};

// The open Mandant's accounts of every kind, open by path in their slots.
bool OpenAccountFiles(const std::string& dir) {
  // All three are opened from the target directory, so the lookups see the open Mandant's own
  // accounts.
  return OpenPath(PathIn(dir, "sako"), kSlotSako) && OpenPath(PathIn(dir, "debi"), kSlotDebi) &&
         OpenPath(PathIn(dir, "kred"), kSlotKred);
}

// The key is the record's first 8 bytes. Returns true with taken set at the first file that has
// it; false only when a lookup fails. A number found in debi is checked in sako first, found in
// debi, and kred is never asked.
bool IsAccountOfAnyKind(const char* record, bool& taken) {
  taken = false;
  KeyValue key(record, 8);
  for (int slot : {kSlotSako, kSlotDebi, kSlotKred}) {
    if (!Exists(key, taken, MakeFileId(slot, 0))) return false;
    if (taken) return true;
  }
  return true;
}

bool CopyWithReset(const ResetFile& f, const std::string& from, const std::string& to) {
  if (!layouts::CreateFile(to, f.file)) return false;
  // The target's account files are opened before its new file and the source, which goes into the
  // scratch slot.
  bool ok = (!f.account || OpenAccountFiles(to)) && OpenPath(PathIn(to, f.file), f.slot) &&
            OpenPath(PathIn(from, f.file), kSlotScratch);
  if (ok) {
    StoreTransaction transaction;
    std::string record(f.layout->recordLength, '\0');
    bool found = false;
    // Every insert runs in one transaction, committed only if the whole walk succeeded.
    ok = transaction.began() && GetFirstFound(record.data(), found, MakeFileId(kSlotScratch, 0));
    while (ok && found) {
      f.reset(record.data());
      bool taken = false;
      // A record whose number is taken is skipped, not counted as a failure; files without the
      // account flag insert every record.
      ok = (!f.account || IsAccountOfAnyKind(record.data(), taken)) &&
           (taken || Insert(record.data(), MakeFileId(f.slot, 0))) &&
           GetNextFound(record.data(), found, MakeFileId(kSlotScratch, 0));
    }
    ok = ok && transaction.Commit();
  }
  // Closes every slot, the main files too; TakeOverData reopens them afterwards.
  CloseAll();
  return ok;
}

// Sako, kred and debi skip numbers already used in any of the three account files; kore takes
// every record.
const ResetFile kSakoReset{"sako", kSlotSako, &layouts::sako::kLayout, ResetSachkonto, true};
const ResetFile kKredReset{"kred", kSlotKred, &layouts::personal::kLayout, ResetPersonalAccount, true};
const ResetFile kDebiReset{"debi", kSlotDebi, &layouts::personal::kLayout, ResetPersonalAccount, true};
const ResetFile kKoreReset{"kore", kSlotKore, &layouts::kore::kLayout, ResetCostCentre, false};

// ---- Sachkonten ------------------------------------------------------------

// Rate dates count fiscal periods: copied between Mandanten whose years
// start in different months they are re-based, or every rate would change
// on another calendar day.
bool RebaseCopiedRates(const std::string& path, int fromMonth, int toMonth) {
  return charts::RebaseRateDatesBetween(path, fromMonth, toMonth);
}

// A side file extends the records of its companion (IBAN and BIC the bank
// records): it goes with them, and the target's own one must not stay
// behind attached to the source's records.
bool TakeOverSideFiles(const char* companion, const std::string& from, const std::string& to) {
  // Every table row whose companion is this file is handled, so a file with several side files
  // takes them all.
  for (const MandantFile& f : MandantFiles()) {
    if (std::strcmp(f.companion, companion) != 0) continue;
    // A side file present in the source is copied; one absent there is deleted from the target if
    // it exists, so the target never keeps its own one.
    bool ok = recman::FileExists(PathIn(from, f.name))
                  ? recman::CopyFile(PathIn(from, f.name), PathIn(to, f.name)) == recman::kOk
                  : !recman::FileExists(PathIn(to, f.name)) ||
                        recman::DeleteFile(PathIn(to, f.name)) == recman::kOk;
    if (!ok) return false;
  }
  return true;
}

bool TakeOverChart(int source, const char* sourceRecord, const std::string& from,
                   const std::string& to) {
  MandantValues& m = CurrentMandant();
  if (!CopyWithReset(kSakoReset, from, to)) return false;
  // Steke and bank are copied whole after sako, each followed by its side files.
  for (const char* file : {"steke", "bank"})
    if (recman::CopyFile(PathIn(from, file), PathIn(to, file)) != recman::kOk ||
        !TakeOverSideFiles(file, from, to))
      return false;
  // A source start month below 1 is treated as 1 before re-basing.
  int sourceMonth = static_cast<int>(layouts::GetNumber(sourceRecord, F::kFiscalStartMonth));
  if (!RebaseCopiedRates(PathIn(to, "steke"), sourceMonth < 1 ? 1 : sourceMonth,
                         m.fiscalStartMonth))
    return false;
  // The three collective accounts are copied byte for byte from the source record into the open
  // Mandant's record.
  bool ok = ChangeMandantRecord(m.number, [&](void* record) {
    for (const layouts::Field& f :
         {F::kReceivablesAccount, F::kPayablesAccount, F::kCarryForwardAccount})
      std::memcpy(layouts::FieldBytes(record, f), layouts::FieldBytes(sourceRecord, f), f.width);
    return true;
  });
  if (!ok) return false;
  for (const char* key : {keys::kEust, keys::kWGewinn, keys::kWVerlust})
    CopyMandantSetting(key, source, m.number);
  // The six keys are kAb followed by a digit 0 to 5.
  for (int i = 0; i < 6; ++i)
    CopyMandantSetting(std::string(keys::kAb) + std::to_string(i), source, m.number);
  // Reloading puts the copied collective accounts and settings into the current Mandant values.
  return LoadMandant(m.number);
}

bool TakeOver(int source, unsigned items) {
  char sourceRecord[F::kLayout.recordLength];
  bool found = false;
  // A missing source record fails without a message here; TakeOverData then reports the take-over
  // as incomplete.
  if (!ReadMandantRecord(source, sourceRecord, found) || !found) return false;
  std::string from = MandantYearDirectory(layouts::GetText(sourceRecord, F::kCurrentYear), source);
  std::string to = YearDirectory(CurrentMandant().currentYear);
  // A source that resolves to the target directory is refused, since the copies would read and
  // write the same files.
  if (from == to) return false;
  if ((items & kTakeSachkonten) && !TakeOverChart(source, sourceRecord, from, to)) return false;
  if ((items & kTakeKreditoren) && !CopyWithReset(kKredReset, from, to)) return false;
  if ((items & kTakeDebitoren) && !CopyWithReset(kDebiReset, from, to)) return false;
  if ((items & kTakeCostCentres) && !CopyWithReset(kKoreReset, from, to)) return false;
  // Whole files are copied in kCopiedFiles order, only those whose bit is set.
  for (const FileItem& f : kCopiedFiles)
    if ((items & f.item) && (recman::CopyFile(PathIn(from, f.file), PathIn(to, f.file)) != recman::kOk ||
                             !TakeOverSideFiles(f.file, from, to)))
      return false;
  return true;
}

}  // namespace

// Zeroes every turnover and balance field, sets the 12 posting counts to 0, clears both posting
// dates, marks the record new and resets the previous closing side.
void ResetSachkonto(void* record) {
  namespace S = layouts::sako;
  for (const layouts::Field& f : {S::kPrevDebitTurnover, S::kPrevCreditTurnover,
                                  S::kPrevClosingBalance, S::kOpeningDebit, S::kOpeningCredit,
                                  S::kClosingDebit, S::kClosingCredit, S::kPeriodDebit,
                                  S::kPeriodCredit})
    Zero(record, f);
  for (int i = 0; i < 12; ++i) layouts::SetNumber(record, S::kPostingCount.At(i), 0);
  Clear(record, S::kFirstPostingDate);
  Clear(record, S::kLastPostingDate);
  layouts::SetNumber(record, S::kNewRecordMark, 1);
  layouts::SetNumber(record, S::kPrevClosingSide, 0);
}

// Like ResetSachkonto, except that only the last posting date exists to clear.
void ResetPersonalAccount(void* record) {
  namespace P = layouts::personal;
  for (const layouts::Field& f : {P::kPrevDebitTurnover, P::kPrevCreditTurnover,
                                  P::kPrevClosingBalance, P::kOpeningDebit, P::kOpeningCredit,
                                  P::kClosingDebit, P::kClosingCredit, P::kPeriodDebit,
                                  P::kPeriodCredit})
    Zero(record, f);
  for (int i = 0; i < 12; ++i) layouts::SetNumber(record, P::kPostingCount.At(i), 0);
  Clear(record, P::kLastPostingDate);
  layouts::SetNumber(record, P::kNewRecordMark, 1);
  layouts::SetNumber(record, P::kPrevClosingSide, 0);
}

// Only the period amounts are zeroed; the rest of the cost-centre record is kept.
void ResetCostCentre(void* record) { Zero(record, layouts::kore::kPeriodAmount); }

namespace {

// The change log's entry of a take-over: which items came from where. The
// files are copied whole, outside any transaction, so the entry follows
// them, and says so when the take-over stopped halfway.
bool LogTakeOver(int source, unsigned items, bool complete) {
  // The log lists the items in this order, whatever order the bits were set in.
  static const struct {
    unsigned item;
    const char* name;
  } kNames[] = {
      {kTakeSachkonten, "Sachkonten mit Steuersätzen und Banken"},
      {kTakeGuvStructure, "GuV-Aufbau"},
      {kTakeAssetStructure, "Aktiva-Aufbau"},
      {kTakeLiabilityStructure, "Passiva-Aufbau"},
      {kTakeKreditoren, "Kreditoren"},
      {kTakeDebitoren, "Debitoren"},
      {kTakeCostCentres, "Kostenstellen"},
      {kTakeBookingTexts, "Buchungstexte"},
      {kTakeBookingTemplates, "Buchungsvorlagen"},
      {kTakeExchangeRates, "Devisenkurse"},
      {kTakeKreditorItems, "Offene Posten Kreditoren"},
      {kTakeDebitorItems, "Offene Posten Debitoren"},
  };
  std::string taken;
  for (const auto& n : kNames)
    if (items & n.item) taken += (taken.empty() ? "" : ", ") + std::string(n.name);
  if (!complete) taken += " (unvollständig)";
  // A separate transaction, run only after the main files are open again.
  StoreTransaction transaction;
  return transaction.began() &&
         LogChange({"Datenübernahme", "aus Mandant " + std::to_string(source), "", taken}) &&
         transaction.Commit();
}

}  // namespace

bool TakeOverData(int source, unsigned items) {
  if (items == 0) {
    ShowMessage(msg::kChooseFirst);
    return false;
  }
  unsigned structures = kTakeGuvStructure | kTakeAssetStructure | kTakeLiabilityStructure;
  // Structures without the chart only produce a notice; the take-over still runs.
  if ((items & structures) && !(items & kTakeSachkonten)) ShowMessage(msg::kTakeOverStructureOnly);
  bool ok;
  {
    NoticeScope notice("TQCOPY", "Die Daten werden nun übernommen...");
    CloseAll();
    ok = TakeOver(source, items);
    CloseAll();
    bool opened = OpenMainFiles();
    // The entry is written for an incomplete take-over too; a failed entry only shows a box and
    // leaves ok as it is.
    if (opened && !LogTakeOver(source, items, ok))
      ShowTextBox("Die Daten sind übernommen, aber das Änderungsprotokoll konnte die Übernahme nicht aufnehmen.",
                  "Datenübernahme", BoxStyle::kExclamationOk);
    // Main files that cannot be reopened make the result false even when every item was copied.
    ok = opened && ok;
  }
  ShowMessage(ok ? msg::kDataTakenOver : msg::kTakeOverIncomplete);
  return ok;
}

}  // namespace talvera
