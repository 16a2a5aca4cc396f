/*
 * Brings the three structure trees of a year directory in line with its Sachkonten. Each tree is
 * read, and a leaf is dropped when its account is gone or has the wrong class. Accounts of the
 * tree's class that hang nowhere get loose leaves. All three trees and their change-log entries
 * are then written in one store transaction. ReorganiseStructures wraps this for the open Mandant:
 * it closes all files, reconciles up to two years, and opens the main files again.
 */
#include "core/structure_reconcile.h"

#include <cstring>
#include <map>

#include "core/change_log.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/structure_file.h"
#include "core/structure_tree.h"
#include "recman/recman.h"

namespace talvera {

namespace {

// kLogged and trees[] are indexed in step with this order, so all three must keep the same
// sequence.
constexpr StructureKind kReconcileOrder[] = {StructureKind::kAssets, StructureKind::kLiabilities,
                                             StructureKind::kProfitAndLoss};

// What the change log calls each tree, as the structure editors do.
constexpr const char* kLogged[] = {"BILANZ-AKTIVA-AUFBAU", "BILANZ-PASSIVA-AUFBAU", "GUV-AUFBAU"};

std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Appends a trimmed account number to a comma-separated list: "   1200" and then "  1300" give
// "1200, 1300".
void Listed(std::string& list, const std::string& number) { list += (list.empty() ? "" : ", ") + Trimmed(number); }

// Takes the leaves out that do not fit and adds the missing ones; `change`
// names the accounts taken out (before) and put in loose (after).
void Reconcile(StructureKind kind, const std::map<std::string, const ClassAccount*>& accounts,
               StructureTree& tree, ChangeEntry& change) {
  // A leaf is dropped when its account no longer exists, when the tree allows no class for that
  // leaf kind (alternative leaves in the P&L tree, where AlternativeLeafClass is 0), or when the
  // account's class differs. Loose leaves are judged as normal leaves. Example: in the assets tree
  // an alternative leaf of a class-4 account stays, and one of a class-2 account goes.
  tree.DropLeaves([&](const std::string& number, bool alternative) {
    auto it = accounts.find(number);
    int wanted = alternative ? AlternativeLeafClass(kind) : LeafClass(kind);
    bool drop = it == accounts.end() || wanted == 0 || it->second->accountClass != wanted;
    if (drop) Listed(change.before, number);
    return drop;
  });
  // Runs after the drop, so a dropped leaf never counts as present. The map runs in number-text
  // order, so new loose leaves are appended in that order; only normal leaves are added.
  for (const auto& [number, account] : accounts)
    if (account->accountClass == LeafClass(kind) && !tree.HasLeaf(number)) {
      tree.loose.push_back({number, account->shortCode});
      Listed(change.after, number);
    }
  // The prefixes go only onto non-empty lists, so an unchanged tree keeps both fields empty and
  // gets no log entry.
  if (!change.before.empty()) change.before = "Konten " + change.before;
  if (!change.after.empty()) change.after = "lose Konten " + change.after;
}

}  // namespace

bool ReconcileStructure(const std::string& directory, bool logged) {
  std::vector<ClassAccount> list;
  if (!ReadClassAccounts(directory, 0, list)) return false;
  std::map<std::string, const ClassAccount*> accounts;
  for (const ClassAccount& a : list) accounts[a.number] = &a;

  StructureTree trees[3];
  std::vector<ChangeEntry> changes;
  // The year in the log text is the first four characters after the last '/' of the directory.
  const std::string year = directory.substr(directory.rfind('/') + 1, 4);
  for (int i = 0; i < 3; ++i) {
    StructureKind kind = kReconcileOrder[i];
    // A tree that cannot be read stops the run before anything is written.
    if (!LoadStructure(StructurePath(directory, kind), trees[i])) return false;
    ChangeEntry change{kLogged[i], "Reorganisation " + year, "", ""};
    Reconcile(kind, accounts, trees[i], change);
    if (logged && (!change.before.empty() || !change.after.empty())) changes.push_back(change);
  }
  recman::UseDirectory(directory);
  bool ok = false;
  {
    // Each step runs only while everything before it succeeded. Commit is reached only when the
    // transaction began, all three trees were replaced and every log entry was written.
    StoreTransaction transaction;
    ok = transaction.began();
    for (int i = 0; ok && i < 3; ++i)
      ok = ReplaceStructureRecords(StructurePath(directory, kReconcileOrder[i]), trees[i]);
    for (std::size_t i = 0; ok && i < changes.size(); ++i) ok = LogChange(changes[i]);
    ok = ok && transaction.Commit();
  }
  CloseSlot(kSlotScratch);
  return ok;
}

int ReorganiseStructures() {
  const MandantValues& m = CurrentMandant();
  // The shown year is always reconciled. The second year is the current one when an older year is
  // shown, otherwise the previous year when its name is not empty.
  std::vector<std::string> years{WorkingYear()};
  if (WorkingYear() != m.currentYear)
    years.push_back(m.currentYear);
  else if (m.previousYear[0])
    years.push_back(m.previousYear);

  CloseAll();
  bool reconciled = true;
  for (const std::string& year : years)
    if (!year.empty() && !ReconcileStructure(YearDirectory(year), true)) reconciled = false;
  // The main files are opened again even when a year failed. A failed reopen returns its own
  // message in place of the reconcile result.
  if (!OpenMainFiles()) return msg::kReorganisationFailed;
  return reconciled ? msg::kReorganised : msg::kStructureInconsistent;
}

}  // namespace talvera
