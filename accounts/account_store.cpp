/*
 * Stores new and changed accounts and deletes unposted ones in the current year, and where asked
 * in the previous year. It keeps the structure trees, the change log and the listeners in step.
 * Every write runs through InTransaction, which selects the year directories, wraps the work in
 * one StoreTransaction and closes the shared scratch slot afterwards. ReadByNumber and InsertInto
 * open that slot and leave the record current there for Update and Delete. Checks that only read
 * run before the transaction, and messages and notifications come only after it has ended.
 */
#include "accounts/account_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>

#include "core/layouts/bank.h"
#include "core/layouts/buscha.h"
#include "core/layouts/kore.h"
#include "core/layouts/layout.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/layouts/steke.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/change_log.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/structure_file.h"
#include "core/structure_tree.h"
#include "core/text_helpers.h"
#include "recman/recman.h"

namespace talvera {

namespace {

namespace S = layouts::sako;
namespace P = layouts::personal;
namespace K = layouts::kore;

// Key 0 of the scratch slot shared by every function here; each opens its path there and the slot
// is closed when the work is done.
constexpr FileId kScratch = MakeFileId(kSlotScratch, 0);
constexpr int kLargestRecord = 1024;
// A save is refused below this much free space on the data drive.
constexpr long long kMinimumFreeKilobytes = 100;

// The single notice listener; Notify skips it for cost centres.
AccountNoticeListener g_listener = nullptr;

// A function-local static, so the list exists before the first listener is added.
std::vector<AccountChangeListener>& ChangeListeners() {
  static std::vector<AccountChangeListener> listeners;
  return listeners;
}

struct FileInfo {
  const char* name;
  const layouts::Layout* layout;
  const layouts::Field* number;
  const layouts::Field* shortCode;
  const layouts::Field* unposted;
  const char* logged;  // what the change log calls it
};

// Indexed by AccountFile in the enum's order; the logged names are what the change log records.
const FileInfo& InfoOf(AccountFile file) {
  static const FileInfo infos[] = {
      {"sako", &S::kLayout, &S::kAccountNo, &S::kShortCode, &S::kUnposted, "Sachkonto"},
      {"debi", &P::kLayout, &P::kAccountNo, &P::kShortCode, &P::kUnposted, "Debitor"},
      {"kred", &P::kLayout, &P::kAccountNo, &P::kShortCode, &P::kUnposted, "Kreditor"},
      {"kore", &K::kLayout, &K::kNumber, &K::kShortCode, &K::kUnposted, "Kostenstelle"},
  };
  return infos[static_cast<int>(file)];
}

std::string CurrentDirectory() { return YearDirectory(CurrentMandant().currentYear); }
std::string PreviousDirectory() {
  const char* previous = CurrentMandant().previousYear;
  // An empty previous-year name means the Mandant has no previous year, and the callers then leave
  // that year out.
  return previous[0] ? YearDirectory(previous) : std::string();
}
std::string PathOf(const std::string& dir, AccountFile file) {
  return dir + "/" + InfoOf(file).name + ".btr";
}

std::string Trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Reads the account of a number from a file opened by path; the record
// stays current in the scratch slot for an update or delete.
bool ReadByNumber(const std::string& path, const std::string& number, void* record, bool& found) {
  found = false;
  if (!OpenPath(path, kSlotScratch)) return false;
  // number goes into the 8-byte key exactly as given, with no trimming.
  return GetEqual(record, KeyValue(number.c_str(), 8), found, kScratch);
}

// Closes the slot again at once, so nothing stays open before a transaction starts.
bool Exists(const std::string& path, const std::string& number, bool& found) {
  char record[kLargestRecord];
  bool ok = ReadByNumber(path, number, record, found);
  CloseSlot(kSlotScratch);
  return ok;
}

// Operation codes are 1 new, 2 changed, 3 deleted. The change listeners are called from a copy of
// the list, so a listener that adds or removes listeners does not disturb the loop.
void Notify(int operation, AccountFile file, const void* record) {
  if (g_listener && file != AccountFile::kKore) g_listener(operation, file, record);
  std::string number = layouts::GetText(record, *InfoOf(file).number);
  for (AccountChangeListener listener : std::vector(ChangeListeners())) listener(operation, file, number);
}

// The change log's entry of an account added (before null), changed or
// removed (after null), in the caller's transaction.
bool LogAccountChange(AccountFile file, const std::string& number, const void* before, const void* after) {
  const FileInfo& info = InfoOf(file);
  ChangeEntry entry{info.logged, Trimmed(number), "", ""};
  if (before && after) DescribeRecordChange(*info.layout, before, after, entry.before, entry.after);
  else if (after) entry.after = DescribeRecordFields(*info.layout, after);
  else if (before) entry.before = DescribeRecordFields(*info.layout, before);
  // A change save that altered no described field writes no log entry and still succeeds.
  if (before && after && entry.before.empty() && entry.after.empty()) return true;  // saved unchanged
  return LogChange(entry);
}

// Every save first makes sure the data drive has room (message 28).
bool RoomToSave() {
  // For example, 99 KB free refuses the save with the message, while 100 KB is enough.
  if (FreeDiskKilobytes(DataRoot()) >= kMinimumFreeKilobytes) return true;
  ShowMessage(msg::kDiskBelow100KB);
  return false;
}

// Applies `change` to each of the year's trees and writes the ones it
// changed. Runs inside the caller's transaction.
bool ChangeTrees(const std::string& dir, const std::function<bool(StructureKind, StructureTree&)>& change) {
  for (StructureKind kind : kAllStructures) {
    StructureTree tree;
    std::string path = StructurePath(dir, kind);
    if (!LoadStructure(path, tree)) return false;
    // A tree is written back only when change reports it altered it. Any load or write failure
    // returns false, and the caller's transaction then fails.
    if (change(kind, tree) && !ReplaceStructureRecords(path, tree)) return false;
  }
  return true;
}

bool AddLooseLeaf(const std::string& dir, const std::string& number, const std::string& code,
                  int accountClass) {
  StructureKind target;
  // A class with no structure tree gets no leaf, and that is no failure.
  if (!StructureOfClass(accountClass, target)) return true;
  return ChangeTrees(dir, [&](StructureKind kind, StructureTree& tree) {
    // Only the tree of the class gets a loose leaf, and only when it holds no leaf for the number
    // yet.
    if (kind != target || tree.HasLeaf(number)) return false;
    tree.loose.push_back({number, code});
    return true;
  });
}

bool DropAccountLeaves(const std::string& dir, const std::string& number) {
  return ChangeTrees(dir, [&](StructureKind, StructureTree& tree) {
    // Every leaf of the number goes from every tree; only trees that lost one are rewritten.
    return tree.DropLeaves([&](const std::string& account, bool) { return account == number; }) > 0;
  });
}

// Inserts the account into a year; for a Sachkonto with its leaf.
bool InsertInto(const std::string& dir, AccountFile file, const void* record) {
  const FileInfo& info = InfoOf(file);
  // Insert takes a non-const record, hence the cast.
  if (!OpenPath(PathOf(dir, file), kSlotScratch) || !Insert(const_cast<void*>(record), kScratch))
    return false;
  // Only Sachkonten get a leaf; Debitoren, Kreditoren and cost centres end here.
  if (file != AccountFile::kSako) return true;
  return AddLooseLeaf(dir, layouts::GetText(record, *info.number),
                      layouts::GetText(record, *info.shortCode),
                      static_cast<int>(layouts::GetNumber(record, S::kAccountClass)));
}

// The previous year's copy: that year's own previous-year figures are not
// this year's, so they start at zero there.
void ClearPreviousYearFigures(AccountFile file, void* record) {
  // Both layouts use the same order: debit turnover, credit turnover, closing balance, closing
  // side. Cost centres have none of these and are left as they are.
  const layouts::Field* fields[4];
  if (file == AccountFile::kSako) {
    fields[0] = &S::kPrevDebitTurnover, fields[1] = &S::kPrevCreditTurnover;
    fields[2] = &S::kPrevClosingBalance, fields[3] = &S::kPrevClosingSide;
  } else if (file != AccountFile::kKore) {
    fields[0] = &P::kPrevDebitTurnover, fields[1] = &P::kPrevCreditTurnover;
    fields[2] = &P::kPrevClosingBalance, fields[3] = &P::kPrevClosingSide;
  } else {
    return;
  }
  // The three amounts get the zero amount text and the side gets the number 0.
  for (int i = 0; i < 3; ++i) layouts::SetRawText(record, *fields[i], kZeroAmount);
  layouts::SetNumber(record, *fields[3], 0);
}

// What postings own in an account record: the totals, the posting counts
// and dates, the unposted flag and, once posted, the previous-year figures.
// A change dialog's record was read before the user typed; a booking made
// meanwhile must not be overwritten by it, so these come from the record
// as stored when the change is written.
void KeepPostingFields(AccountFile file, const void* stored, void* record) {
  static const layouts::Field sako[] = {
      S::kUnposted, S::kLastPostingDate, S::kOpeningDebit, S::kOpeningCredit, S::kClosingDebit,
      S::kClosingCredit, S::kPeriodDebit, S::kPeriodCredit, S::kPostingCount, S::kFirstPostingDate};
  static const layouts::Field personal[] = {
      P::kUnposted, P::kLastPostingDate, P::kOpeningDebit, P::kOpeningCredit, P::kClosingDebit,
      P::kClosingCredit, P::kPeriodDebit, P::kPeriodCredit, P::kPostingCount};
  static const layouts::Field kore[] = {K::kUnposted, K::kPeriodAmount};
  static const layouts::Field sakoPrevious[] = {S::kPrevDebitTurnover, S::kPrevCreditTurnover,
                                                S::kPrevClosingBalance, S::kPrevClosingSide};
  static const layouts::Field personalPrevious[] = {P::kPrevDebitTurnover, P::kPrevCreditTurnover,
                                                    P::kPrevClosingBalance, P::kPrevClosingSide};
  auto keep = [&](std::span<const layouts::Field> fields) {
    for (const layouts::Field& f : fields)
      std::memcpy(layouts::FieldBytes(record, f), layouts::FieldBytes(stored, f), f.Span());
  };
  // The unposted flag is read from the stored record: 0 means posted.
  bool posted = layouts::GetNumber(stored, *InfoOf(file).unposted) == 0;
  switch (file) {
    case AccountFile::kSako:
      keep(sako);
      // For an unposted account, the previous-year figures typed in the dialog are saved; once
      // posted, the stored ones win.
      if (posted) keep(sakoPrevious);
      break;
    case AccountFile::kDebi:
    case AccountFile::kKred:
      keep(personal);
      if (posted) keep(personalPrevious);
      break;
    case AccountFile::kKore:
      keep(kore);
      break;
  }
}

template <typename Work>
bool InTransaction(const std::vector<std::string>& directories, Work work) {
  // Directories are selected before the transaction begins; an empty one (no previous year) is
  // skipped.
  for (const std::string& dir : directories)
    if (!dir.empty()) recman::UseDirectory(dir);
  bool ok = false;
  {
    StoreTransaction transaction;
    // work runs only if the transaction began, and Commit only if work succeeded. The transaction
    // object ends at the closing brace, before the slot is closed.
    ok = transaction.began() && work() && transaction.Commit();
  }
  // The slot is closed whatever happened, since ReadByNumber and InsertInto leave it open.
  CloseSlot(kSlotScratch);
  return ok;
}

// ---- References -----------------------------------------------------------

// Calls `visit` with every record of a file of the current year; a file
// the Mandant does not have names nothing.
bool EachRecord(const std::string& name, const std::function<void(const char*)>& visit) {
  std::string path = CurrentDirectory() + "/" + name + ".btr";
  // A missing file is no failure and visits nothing.
  if (!recman::FileExists(path)) return true;
  if (!OpenPath(path, kSlotScratch)) return false;
  char record[kLargestRecord];
  bool found = false;
  bool ok = GetFirstFound(record, found, kScratch);
  while (ok && found) {
    visit(record);
    ok = GetNextFound(record, found, kScratch);
  }
  CloseSlot(kSlotScratch);
  return ok;
}

void SettingReferences(const std::string& number, std::vector<std::string>& out) {
  const MandantValues& m = CurrentMandant();
  const MandantSettings& s = CurrentMandantSettings();
  auto same = [&](const std::string& account) {
    // An empty setting never matches, and leading blanks are ignored on both sides.
    return !Trimmed(account).empty() && Trimmed(account) == Trimmed(number);
  };
  if (same(m.receivablesAccount)) out.push_back("Sammelkonto der Debitoren");
  if (same(m.payablesAccount)) out.push_back("Sammelkonto der Kreditoren");
  if (same(m.carryForwardAccount)) out.push_back("Gewinn-/Verlustvortrag");
  if (same(m.cashBasisAccount)) out.push_back("Konto der Istversteuerung");
  if (same(s.eust)) out.push_back("EUSt-Konto");
  if (same(s.wGewinn) || same(s.wVerlust)) out.push_back("Kursdifferenzen");
  // Any number of matches among the ab accounts adds the text once.
  for (const std::string& ab : s.ab) {
    if (same(ab)) {
      out.push_back("Skonto-/Abzugskonto der Einstellungen");
      break;
    }
  }
}

}  // namespace

const char* AccountFileName(AccountFile file) { return InfoOf(file).name; }

void SetAccountNoticeListener(AccountNoticeListener listener) { g_listener = listener; }

void AddAccountChangeListener(AccountChangeListener listener) {
  std::vector<AccountChangeListener>& all = ChangeListeners();
  // Adding the same listener twice keeps one entry; removing it drops all of its entries.
  if (std::find(all.begin(), all.end(), listener) == all.end()) all.push_back(listener);
}

void RemoveAccountChangeListener(AccountChangeListener listener) {
  std::vector<AccountChangeListener>& all = ChangeListeners();
  all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

bool SaveNewAccount(AccountFile file, const void* record, bool copyToPreviousYear) {
  if (!RoomToSave()) return false;
  std::string number = layouts::GetText(record, *InfoOf(file).number);
  std::string previous = copyToPreviousYear ? PreviousDirectory() : std::string();
  bool existsThere = false;
  // The previous year is checked only when asked and when there is one. A failed check stops the
  // save before anything is written.
  if (!previous.empty() && !Exists(PathOf(previous, file), number, existsThere)) return false;
  // An account already in the previous year is not copied there; the user is told after the save.
  bool copy = !previous.empty() && !existsThere;

  char copied[kLargestRecord];
  // The copy comes from the caller's record before the transaction, with the previous-year figures
  // cleared for the older year.
  std::memcpy(copied, record, InfoOf(file).layout->recordLength);
  ClearPreviousYearFigures(file, copied);
  // Current year first, then the previous year, then the log entry, all in one transaction. Any
  // false step means Commit is not reached.
  bool ok = InTransaction({CurrentDirectory(), previous}, [&] {
    return InsertInto(CurrentDirectory(), file, record) && (!copy || InsertInto(previous, file, copied)) &&
           LogAccountChange(file, number, nullptr, record);
  });
  if (!ok) {
    ShowMessage(msg::kDetailsNotStored);
    return false;
  }
  // Listeners hear of the account only after the commit.
  Notify(1, file, record);
  if (!previous.empty() && existsThere) ShowMessage(msg::kAccountExistsInPreviousYear);
  return true;
}

bool SaveChangedAccount(AccountFile file, const void* record) {
  if (!RoomToSave()) return false;
  const FileInfo& info = InfoOf(file);
  std::string number = layouts::GetText(record, *info.number);
  std::string dir = CurrentDirectory();
  bool ok = InTransaction({dir}, [&] {
    char old[kLargestRecord];
    bool found = false;
    // The stored record is read inside the transaction, so a posting made while the dialog was
    // open is in old.
    if (!ReadByNumber(PathOf(dir, file), number, old, found) || !found) return false;
    char merged[kLargestRecord];
    std::memcpy(merged, record, info.layout->recordLength);
    // Everything else comes from the dialog's record and the posting fields from old; the merged
    // record is what is written and logged.
    KeepPostingFields(file, old, merged);
    if (!Update(merged, kScratch) || !LogAccountChange(file, number, old, merged)) return false;
    if (file != AccountFile::kSako) return true;
    int oldClass = static_cast<int>(layouts::GetNumber(old, S::kAccountClass));
    int newClass = static_cast<int>(layouts::GetNumber(record, S::kAccountClass));
    std::string code = layouts::GetText(record, S::kShortCode);
    // A changed class drops every leaf of the number and adds a loose leaf in the new class's
    // tree. A new class without a tree leaves the account with no leaf.
    if (oldClass != newClass &&
        (!DropAccountLeaves(dir, number) || !AddLooseLeaf(dir, number, code, newClass)))
      return false;
    // A changed short code is written into every leaf of the number in all trees; after a class
    // change, the new loose leaf already carries it.
    if (code != layouts::GetText(old, S::kShortCode) &&
        !ChangeTrees(dir, [&](StructureKind, StructureTree& tree) { return tree.SetShortCode(number, code) > 0; }))
      return false;
    return true;
  });
  if (!ok) {
    ShowMessage(msg::kDetailsNotStored);
    return false;
  }
  Notify(2, file, record);
  return true;
}

bool AccountReferences(AccountFile file, const std::string& number, std::vector<std::string>& out) {
  out.clear();
  std::string code;
  {
    char record[kLargestRecord];
    bool found = false;
    // The short code lets references by code count too; for an account not found, only the number
    // is matched.
    bool ok = ReadByNumber(PathOf(CurrentDirectory(), file), number, record, found);
    CloseSlot(kSlotScratch);
    if (!ok) return false;
    if (found) code = Trimmed(layouts::GetText(record, *InfoOf(file).shortCode));
  }
  if (file == AccountFile::kKore) return true;  // nothing names a cost centre by number alone
  auto named = [&](const std::string& text) {
    std::string t = Trimmed(text);
    // A text matches by trimmed number or trimmed short code; an empty text or an empty code never
    // matches.
    return !t.empty() && (t == Trimmed(number) || (!code.empty() && t == code));
  };
  bool rates = false, banks = false, templates = false;
  // Stops at the first file that fails to read; each flag only ever turns true.
  bool ok = EachRecord("steke", [&](const char* r) {
    rates = rates || named(layouts::GetText(r, layouts::steke::kOutputTaxAccount)) ||
            named(layouts::GetText(r, layouts::steke::kInputTaxAccount));
  }) && EachRecord("bank", [&](const char* r) {
    banks = banks || named(layouts::GetText(r, layouts::bank::kAccountNo));
  }) && EachRecord("buscha", [&](const char* r) {
    templates = templates || named(layouts::GetText(r, layouts::buscha::kDebitAccount)) ||
                named(layouts::GetText(r, layouts::buscha::kCreditAccount));
  });
  if (!ok) return false;
  // The reasons come in a fixed order: tax rate, the Mandant settings (Sachkonten only), bank
  // connection, posting template.
  if (rates) out.push_back("Steuersatz");
  if (file == AccountFile::kSako) SettingReferences(number, out);
  if (banks) out.push_back("Bankverbindung");
  if (templates) out.push_back("Buchungsvorlage");
  return true;
}

bool CheckDeletable(AccountFile file, const std::string& number) {
  char record[kLargestRecord];
  bool found = false;
  bool ok = ReadByNumber(PathOf(CurrentDirectory(), file), number, record, found);
  CloseSlot(kSlotScratch);
  // A read failure and a missing account give the same message.
  if (!ok || !found) {
    ShowMessage(msg::kAccountNotDeleted);
    return false;
  }
  // An unposted value of 0 means the account has postings, which bars deletion.
  if (layouts::GetNumber(record, *InfoOf(file).unposted) == 0) {
    ShowMessage(msg::kAccountPostedMeanwhile, 0, Trimmed(number));
    return false;
  }
  std::vector<std::string> references;
  if (!AccountReferences(file, number, references)) return false;
  if (!references.empty()) {
    std::string list;
    // The reasons are joined with commas after the trimmed number, e.g. "1400 (Steuersatz,
    // Bankverbindung)".
    for (const std::string& r : references) list += (list.empty() ? "" : ", ") + r;
    ShowMessage(msg::kAccountStillUsed, 0, Trimmed(number) + " (" + list + ")");
    return false;
  }
  return true;
}

bool DeleteAccount(AccountFile file, const std::string& number) {
  const FileInfo& info = InfoOf(file);
  std::string current = CurrentDirectory(), previous = PreviousDirectory();
  // Check first, by reading only.
  if (!CheckDeletable(file, number)) return false;
  char record[kLargestRecord];
  bool found = false;
  bool postedMeanwhile = false;
  bool ok = InTransaction({current, previous}, [&] {
    // Read again under the lock: a posting may have come in between.
    if (!ReadByNumber(PathOf(current, file), number, record, found) || !found) return false;
    if (layouts::GetNumber(record, *info.unposted) == 0) {
      postedMeanwhile = true;
      // The flag tells this refusal apart from a store failure for the message after the
      // transaction.
      return false;
    }
    // Delete works on the record ReadByNumber left current in the scratch slot, and the log gets
    // the record as it was.
    if (!Delete(kSlotScratch) || !LogAccountChange(file, number, record, nullptr)) return false;
    if (file == AccountFile::kSako && !DropAccountLeaves(current, number)) return false;
    if (previous.empty()) return true;
    char old[kLargestRecord];
    bool there = false;
    if (!ReadByNumber(PathOf(previous, file), number, old, there)) return false;
    // A previous-year account that is absent or posted stays, and that is no failure.
    if (!there || layouts::GetNumber(old, *info.unposted) == 0) return true;
    // Reading the previous year through the slot made that year's record current for this Delete.
    return Delete(kSlotScratch) && (file != AccountFile::kSako || DropAccountLeaves(previous, number));
  });
  if (!ok) {
    if (postedMeanwhile)
      ShowMessage(msg::kAccountPostedMeanwhile, 0, Trimmed(number));
    else
      ShowMessage(msg::kAccountNotDeleted);
    return false;
  }
  // record still holds the deleted account as it was read under the lock.
  Notify(3, file, record);
  return true;
}

bool ListDeletable(AccountFile file, std::vector<std::string>& numbers) {
  numbers.clear();
  const FileInfo& info = InfoOf(file);
  // The scratch slot uses key 0, so the numbers come out in the order of that key.
  if (!OpenPath(PathOf(CurrentDirectory(), file), kSlotScratch)) return false;
  char record[kLargestRecord];
  bool found = false;
  bool ok = GetFirstFound(record, found, kScratch);
  while (ok && found) {
    // A non-zero unposted value means no postings yet.
    if (layouts::GetNumber(record, *info.unposted) != 0)
      numbers.push_back(layouts::GetText(record, *info.number));
    ok = GetNextFound(record, found, kScratch);
  }
  CloseSlot(kSlotScratch);
  return ok;
}

bool DeleteAll(AccountFile file, const std::vector<std::string>& numbers, int& deleted) {
  deleted = 0;
  // Each account gets its own transaction. Accounts deleted before a failure stay deleted, and
  // deleted tells how many went.
  for (const std::string& number : numbers) {
    if (!DeleteAccount(file, number)) return false;
    ++deleted;
  }
  return true;
}

}  // namespace talvera
