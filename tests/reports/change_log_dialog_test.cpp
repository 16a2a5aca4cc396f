// The change log's window on the small Mandant's log: the filters narrow
// what the list shows, and a day that cannot be read is refused.
#include "reports/change_log_dialog.h"

#include <QComboBox>
#include <QListWidget>

#include "core/change_log.h"
#include "core/layouts/create_file.h"
#include "core/record_store.h"
#include "recman/recman.h"
#include "core/structure_editing.h"
#include "posting/batch_fixture.h"

namespace talvera::testing {
namespace {

// Read by the author source set up in SetUp each time a change is logged, so assigning it before a
// LogChange credits that entry to the new name.
std::string g_author = "anna";

class ChangeLogDialogTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // The source is installed before the fixture logs anything; TearDown clears it again so later
    // tests do not read this global.
    SetChangeAuthorSource([] { return g_author; });
    g_author = "anna";
    // Three entries in this order, two by anna and one by bernd; the tests below rely on this
    // order and on the count of three.
    ASSERT_TRUE(LogChange({"Sachkonto", "4400", "Erlöse 19 %", "Erlöse 19 % USt"}));
    ASSERT_TRUE(LogChange({"Steuersatz", "USt 2", "16,00", "19,00"}));
    g_author = "bernd";
    ASSERT_TRUE(LogChange({"Sachkonto", "8400", "", "Erlöse"}));
  }
  void TearDown() override {
    SetChangeAuthorSource(nullptr);
    BatchTest::TearDown();
  }

  // Collects the object field of each entry the dialog currently shows, in the order shown.
  static std::vector<std::string> Objects(const ChangeLogDialog& d) {
    std::vector<std::string> out;
    for (const LoggedChange& e : d.shown()) out.push_back(e.change.object);
    return out;
  }
};

TEST_F(ChangeLogDialogTest, FiltersNarrowTheListAndItShowsEveryField) {
  ChangeLogDialog dialog(nullptr);
  EXPECT_EQ(Objects(dialog), (std::vector<std::string>{"4400", "USt 2", "8400"}));
  QComboBox* kinds = dialog.Combo(protokoll::kKind);
  // Index 0 is not a kind: the "by user" case below uses it and is narrowed by user alone, while
  // indexes 1 and 2 name the two logged kinds.
  ASSERT_EQ(kinds->count(), 3);
  EXPECT_EQ(kinds->itemText(1), "Sachkonto");
  EXPECT_EQ(kinds->itemText(2), "Steuersatz");
  QListWidget* list = dialog.List(protokoll::kEntries);
  ASSERT_EQ(list->count(), 3);
  // Each list row ends with author, kind, object, old value and new value, separated by tabs.
  EXPECT_TRUE(list->item(1)->text().endsWith("\tanna\tSteuersatz\tUSt 2\t16,00\t19,00")) << list->item(1)->text().toStdString();

  struct Case {
    const char* name;
    int kind;
    const char* who;
    std::vector<std::string> objects;
  };
  // The combo index and the user field stay set from one case to the next, so each case sets both;
  // the empty user in the first case places no limit on the author. Steuersatz by bernd matches
  // nothing, so the list must empty.
  const Case cases[] = {
      {"by kind", 1, "", {"4400", "8400"}},
      {"by user", 0, "bernd", {"8400"}},
      {"by kind and user", 2, "bernd", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kinds->setCurrentIndex(c.kind);
    dialog.SetFieldText(protokoll::kWho, c.who);
    ASSERT_TRUE(dialog.ShowEntries());
    EXPECT_EQ(Objects(dialog), c.objects);
    EXPECT_EQ(list->count(), static_cast<int>(c.objects.size()));
  }
}

TEST_F(ChangeLogDialogTest, ADayThatCannotBeReadIsRefusedAndTheListStays) {
  ChangeLogDialog dialog(nullptr);
  // Cleared so that the refusal is the only message counted.
  messages_.Clear();
  // 31 February does not exist, so ShowEntries fails and the list keeps the three rows it showed
  // on opening.
  dialog.SetFieldText(protokoll::kFrom, "31.02.2026");
  EXPECT_FALSE(dialog.ShowEntries());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "Das Datum \"31.02.2026\" ist ungültig.");
  EXPECT_EQ(dialog.List(protokoll::kEntries)->count(), 3);
}

// Settings outside the record files land in the log with their old and new
// value, only those that changed, and show under their own kind.
TEST_F(ChangeLogDialogTest, ChangedSettingsAreLoggedWithOldAndNewValue) {
  const SettingValues before = {{"Buchungssperre bis", ""}, {"Belegnummer erhöhen", "ja"}, {"Kostenrechnung aktivieren", "nein"}};
  // Equal old and new settings log nothing; with the second call, only the two values that differ
  // reach the log.
  ASSERT_TRUE(LogChangedSettings(before, before));
  ASSERT_TRUE(LogChangedSettings(before, {{"Buchungssperre bis", "31.03.2026"},
                                          {"Belegnummer erhöhen", "ja"},
                                          {"Kostenrechnung aktivieren", "ja"}}));
  std::vector<LoggedChange> logged;
  // Filtering on the kind "Einstellung" leaves out the fixture's three entries.
  ASSERT_TRUE(ReadChangeLog({"Einstellung", "", "", ""}, logged));
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].change.object, "Buchungssperre bis");
  EXPECT_EQ(logged[0].change.before, "");
  EXPECT_EQ(logged[0].change.after, "31.03.2026");
  EXPECT_EQ(logged[1].change.object, "Kostenrechnung aktivieren");
  EXPECT_EQ(logged[1].change.before, "nein");
  EXPECT_EQ(logged[1].change.after, "ja");
}

// An edit of the working year's balance-sheet tree is stored together with
// its log entry.
TEST_F(ChangeLogDialogTest, StructureEditsOfTheOpenBooksAreLogged) {
  const std::string dir = YearDirectory("2026");
  ASSERT_TRUE(layouts::CreateFile(dir, "bilaktau"));
  StructureTree tree;
  tree.title = "Aktiva";
  int a = tree.AppendGroup(StructureTree::kHeader, "Anlagevermögen", 1, 0);
  ASSERT_TRUE(SaveStructure(StructurePath(dir, StructureKind::kAssets), tree));

  StructureEditing editing(StructureEditor::kAssets, dir);
  ASSERT_TRUE(editing.Load());
  // Each edit returns 0 and adds one entry after the fixture's three, so the attribute change
  // lands at index 3 and the deletion at index 4 with an empty new value.
  ASSERT_EQ(editing.ChangeAttributes(a, 16), 0);
  ASSERT_EQ(editing.DeleteGroup(a), 0);

  std::vector<LoggedChange> logged;
  ASSERT_TRUE(ReadChangeLog({}, logged));
  ASSERT_EQ(logged.size(), 5u);  // the three of the fixture first
  EXPECT_EQ(logged[3].change.what, editing.Caption());
  EXPECT_EQ(logged[3].change.object, "Anlagevermögen");
  EXPECT_EQ(logged[3].change.before, "Attribute 0");
  EXPECT_EQ(logged[3].change.after, "Attribute 16");
  EXPECT_EQ(logged[4].change.object, "Anlagevermögen");
  EXPECT_EQ(logged[4].change.after, "");
  StructureTree stored;
  ASSERT_TRUE(LoadStructure(StructurePath(dir, StructureKind::kAssets), stored));
  // The deletion was written to the file too, not only logged.
  EXPECT_TRUE(stored.empty());
}

// The log's file is made with its first entry, inside the transaction of
// that change; a change taken back must leave the log usable for the next.
class ChangeLogFirstEntryTest : public BatchTest {};

TEST_F(ChangeLogFirstEntryTest, FirstEntryTakenBackLeavesTheLogUsable) {
  // The log file does not exist until the first entry is written.
  ASSERT_FALSE(recman::FileExists(SlotPath(kSlotProtokol)));
  {
    // The block ends without a commit, and the read below expects only the later entry, so this
    // one is taken back along with the log's creation.
    StoreTransaction transaction;
    ASSERT_TRUE(transaction.began());
    ASSERT_TRUE(LogChange({"Sachkonto", "4400", "", "verworfen"}));
  }
  // This later entry must find the log usable even though the first attempt to create it was taken
  // back.
  ASSERT_TRUE(LogChange({"Sachkonto", "8400", "", "Erlöse"}));
  std::vector<LoggedChange> entries;
  ASSERT_TRUE(ReadChangeLog({}, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].change.object, "8400");
}

}  // namespace
}  // namespace talvera::testing
