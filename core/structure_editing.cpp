/*
 * Edits one account-structure tree, either a P&L, asset or liability tree or an alternative
 * placement for the other side's accounts, with the editor chosen by a menu command. An editor
 * either loads its tree and the accounts of the matching class from a directory, or is given both
 * with an empty directory, and then every edit changes memory only. Each editing method checks the
 * request against the tree, applies it to a copy and passes the copy to Commit, which saves it and
 * takes it as the current tree only when the save held. Methods return 0 on success, else a
 * message number.
 */
#include "core/structure_editing.h"

#include <algorithm>
#include <filesystem>

#include "core/message_numbers.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {

namespace {

// One menu entry: its command number, the tree it edits, whether it places accounts in their
// alternative places, and the window caption.
struct EditorInfo {
  int command;
  StructureKind kind;
  bool alternative;
  const char* caption;
};

// InfoOf indexes this table by the StructureEditor value, and StructureEditorOfCommand casts a row
// index back to one, so the rows must keep the order of the enumerators.
const EditorInfo kEditors[] = {
    {3059, StructureKind::kProfitAndLoss, false, "GUV-AUFBAU"},
    {3060, StructureKind::kAssets, false, "BILANZ-AKTIVA-AUFBAU"},
    {3061, StructureKind::kLiabilities, false, "BILANZ-PASSIVA-AUFBAU"},
    {3064, StructureKind::kAssets, true, "AUSWEICHAUFBAU FÜR PASSIVA-KONTEN"},
    {3065, StructureKind::kLiabilities, true, "AUSWEICHAUFBAU FÜR AKTIVA-KONTEN"},
};

const EditorInfo& InfoOf(StructureEditor editor) { return kEditors[static_cast<int>(editor)]; }

// Indexed by the StructureKind value, so this order has to follow the enumerators.
const char* DefaultTitle(StructureKind kind) {
  static const char* const titles[] = {"GuV", "Aktiva", "Passiva"};
  return titles[static_cast<int>(kind)];
}

// Drops leading blanks only; a number made only of blanks gives "".
std::string Trimmed(const std::string& number) {
  std::size_t first = number.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : number.substr(first);
}

}  // namespace

bool StructureEditorOfCommand(int command, StructureEditor& editor) {
  // The bound 5 is the number of rows in kEditors.
  for (int i = 0; i < 5; ++i) {
    if (kEditors[i].command == command) {
      editor = static_cast<StructureEditor>(i);
      return true;
    }
  }
  return false;
}

StructureEditing::StructureEditing(StructureEditor editor, std::string directory)
    : editor_(editor),
      kind_(InfoOf(editor).kind),
      alternative_(InfoOf(editor).alternative),
      directory_(std::move(directory)) {}

StructureEditing::StructureEditing(StructureEditor editor, StructureTree tree,
                                   std::vector<ClassAccount> accounts)
    : StructureEditing(editor, std::string()) {
  tree_ = std::move(tree);
  accounts_ = std::move(accounts);
}

bool StructureEditing::Load() {
  // An editor built from a given tree has nothing to load.
  if (directory_.empty()) return true;
  // The alternative editor lists the accounts of the other class, those that get an alternative
  // place in this tree.
  int accountClass = alternative_ ? AlternativeLeafClass(kind_) : LeafClass(kind_);
  if (!LoadStructure(StructurePath(directory_, kind_), tree_) ||
      !ReadClassAccounts(directory_, accountClass, accounts_))
    return false;
  // A tree without a title gets the default one of its kind.
  if (tree_.title.empty()) tree_.title = DefaultTitle(kind_);
  // The alternative places belong to the other side's accounts: its tree
  // must be readable too.
  StructureTree other;
  StructureKind otherKind =
      kind_ == StructureKind::kAssets ? StructureKind::kLiabilities : StructureKind::kAssets;
  // The other tree is loaded only to check that it can be read, and is then discarded.
  return !alternative_ || LoadStructure(StructurePath(directory_, otherKind), other);
}

const char* StructureEditing::Caption() const { return InfoOf(editor_).caption; }

// Groups are measured by their own level, leaves by the depth of their parent. A leaf is shown
// only when accounts are wanted and it is of this editor's kind, normal or alternative. The result
// follows depth-first order.
std::vector<int> StructureEditing::Shown(int depth, bool withAccounts) const {
  auto wanted = alternative_ ? StructureEntry::kAlternativeLeaf : StructureEntry::kLeaf;
  std::vector<int> shown;
  for (int h : tree_.DepthFirst()) {
    const StructureEntry& e = tree_.at(h);
    if (e.IsGroup() ? e.level <= depth
                    : withAccounts && e.kind == wanted && tree_.DepthOf(e.parent) <= depth)
      shown.push_back(h);
  }
  return shown;
}

// The pointers point into accounts_ and stay valid only while that list is left unchanged.
std::vector<const ClassAccount*> StructureEditing::Unassigned() const {
  std::vector<const ClassAccount*> out;
  for (const ClassAccount& a : accounts_)
    if (tree_.FindLeaf(a.number, alternative_) < 0) out.push_back(&a);
  return out;
}

const ClassAccount* StructureEditing::Account(const std::string& number) const {
  auto it = std::find_if(accounts_.begin(), accounts_.end(),
                         [&](const ClassAccount& a) { return a.number == number; });
  return it == accounts_.end() ? nullptr : &*it;
}

std::string StructureEditing::EntryText(int handle) const {
  const StructureEntry& e = tree_.at(handle);
  if (e.IsGroup()) return e.text;
  const ClassAccount* a = Account(e.text);
  // When the account is no longer in the list, the leaf's short code stands in for its name.
  return Trimmed(e.text) + " " + (a ? a->name : e.shortCode);
}

namespace {

// Whether the change log of the open books lies in `directory`: the trees of
// the working year are logged; a tree edited elsewhere (a template) is not.
bool LogLivesIn(const std::string& directory) {
  // With the main files closed there is no change log.
  if (!MainFilesOpen()) return false;
  std::string log = SlotPath(kSlotProtokol);
  std::error_code ec;
  // equivalent matches two spellings of one directory; any error, such as a missing path, leaves
  // ec set and gives false.
  return std::filesystem::equivalent(log.substr(0, log.rfind('/')), directory, ec);
}

}  // namespace

std::string StructureEditing::AttributesText(int attributes) { return "Attribute " + std::to_string(attributes); }

int StructureEditing::Commit(StructureTree changed, int failure, const ChangeEntry& change) {
  if (directory_.empty()) {
    tree_ = std::move(changed);
    return 0;
  }
  const std::string path = StructurePath(directory_, kind_);
  bool saved = false;
  if (LogLivesIn(directory_)) {
    recman::UseDirectory(directory_);
    StoreTransaction transaction;
    // The steps stop at the first one that fails, so the transaction commits only when the tree
    // was saved and the change was logged.
    saved = transaction.began() && SaveStructure(path, changed) && LogChange(change) && transaction.Commit();
  } else {
    saved = SaveStructure(path, changed);
  }
  if (saved) {
    tree_ = std::move(changed);
    return 0;
  }
  // The tree is read back from disk so that memory matches the file after a failed save; the
  // result of this load is not checked.
  LoadStructure(path, tree_);
  return failure;
}

int StructureEditing::DropAccount(const std::string& account, int target) {
  // A refusal is returned as its own message number.
  if (int refused = tree_.RefusedAccountDrop(target)) return refused;
  const ClassAccount* a = Account(account);
  StructureTree changed = tree_;
  // An account not in the class list fails the same way as a leaf that cannot be added.
  if (!a || changed.AddLeaf(target, a->number, a->shortCode, alternative_) < 0)
    return msg::kAccountNotAssigned;
  return Commit(std::move(changed), msg::kAccountNotAssigned,
                {Caption(), "Konto " + Trimmed(a->number), "", "in " + EntryText(target)});
}

int StructureEditing::TakeOut(int entry) {
  if (int refused = tree_.RefusedTakeOut(entry)) return refused;
  StructureTree changed = tree_;
  if (!changed.RemoveLeaf(entry)) return msg::kAccountNotTakenOut;
  return Commit(std::move(changed), msg::kAccountNotTakenOut, {Caption(), EntryText(entry), "im Aufbau", ""});
}

int StructureEditing::MoveEntry(int entry, int target) {
  StructureTree changed = tree_;
  // The header entry is never moved as a leaf; it goes to the group path below.
  if (tree_.IsLeaf(entry) && entry != StructureTree::kHeader) {
    if (int refused = tree_.RefusedAccountDrop(target)) return refused;
    if (!changed.MoveLeaf(entry, target)) return msg::kAccountNotMoved;
    return Commit(std::move(changed), msg::kAccountNotMoved,
                  {Caption(), EntryText(entry), "", "verschoben nach " + EntryText(target)});
  }
  if (int refused = tree_.RefusedGroupMove(entry, target)) return refused;
  // Moving a group onto itself succeeds with no change, but only after the refusal check.
  if (entry == target) return 0;
  if (!changed.MoveGroup(entry, target)) return msg::kGroupNotMoved;
  return Commit(std::move(changed), msg::kGroupNotMoved,
                {Caption(), EntryText(entry), "", "verschoben nach " + EntryText(target)});
}

int StructureEditing::NewGroup(int selection, const std::string& name, int level, int attributes,
                               int* created) {
  StructureTree changed = tree_;
  int group = changed.InsertGroup(selection, name, level, attributes);
  if (group < 0) return msg::kGroupNotCreated;
  int result = Commit(std::move(changed), msg::kGroupNotCreated,
                      {Caption(), name, "", "neue Gruppe, Ebene " + std::to_string(level) + ", " +
                                                AttributesText(attributes)});
  // `created` may be null; otherwise it gets the new group's handle only when the commit held, and
  // -1 otherwise.
  if (created) *created = result == 0 ? group : -1;
  return result;
}

int StructureEditing::ChangeGroup(int group, const std::string& name, int attributes) {
  // The header and any entry that is not a group are refused.
  if (group == StructureTree::kHeader || !tree_.IsGroup(group)) return msg::kChooseFromList;
  StructureTree changed = tree_;
  changed.ChangeGroup(group, name, attributes);
  // `old` refers into tree_; it is read while the arguments are built, before Commit replaces the
  // tree.
  const StructureEntry& old = tree_.at(group);
  return Commit(std::move(changed), msg::kGroupNotChanged,
                {Caption(), old.text, old.text + ", " + AttributesText(old.attributes),
                 name + ", " + AttributesText(attributes)});
}

int StructureEditing::ChangeAttributes(int group, int attributes) {
  if (group == StructureTree::kHeader || !tree_.IsGroup(group)) return msg::kChooseFromList;
  StructureTree changed = tree_;
  // The name stays as it is; only the attributes change.
  changed.ChangeGroup(group, tree_.at(group).text, attributes);
  return Commit(std::move(changed), msg::kAttributesNotChanged,
                {Caption(), tree_.at(group).text, AttributesText(tree_.at(group).attributes),
                 AttributesText(attributes)});
}

int StructureEditing::DeleteGroup(int group) {
  if (group == StructureTree::kHeader || !tree_.IsGroup(group)) return msg::kChooseFromList;
  StructureTree changed = tree_;
  changed.DeleteGroup(group);
  // A failed save is reported as kRecordNotDeleted.
  return Commit(std::move(changed), msg::kRecordNotDeleted, {Caption(), EntryText(group), "Gruppe", ""});
}

}  // namespace talvera
