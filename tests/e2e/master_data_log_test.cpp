// Every change of master data and parameters lands in the change log: each
// row changes one kind through the code path its dialog or talvi-cli
// command takes and finds the entry with who, when, what, old and new.
#include <cstring>
#include <functional>

#include "accounts/account_store.h"
#include "accounts/bank_connections.h"
#include "core/change_log.h"
#include "core/layouts/create_file.h"
#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/structure_editing.h"
#include "core/structure_reconcile.h"
#include "core/structure_tree.h"
#include "interchange/datev_settings.h"
#include "posting/posting_fixture.h"
#include "support/fake_dialog.h"
#include "tax/rate_sets.h"
#include "users/user_file.h"

namespace talvera::testing {
namespace {

// Installed as the change author source in SetUp, so every entry written during these tests
// carries this name as its "who".
std::string Auditor() { return "Prüferin"; }

// Builds a blank record of the layout's full length, then sets the number raw so its leading
// spaces stay ("   4711" keeps seven characters), and the short code as text.
std::vector<char> NewRecord(const layouts::Layout& layout, const layouts::Field& number, const char* no,
                            const layouts::Field& code, const char* shortCode) {
  std::vector<char> r(layout.recordLength);
  layouts::InitRecord(layout, r.data());
  layouts::SetRawText(r.data(), number, no);
  layouts::SetText(r.data(), code, shortCode);
  return r;
}

bool NewSachkonto() {
  namespace S = layouts::sako;
  std::vector<char> r = NewRecord(S::kLayout, S::kAccountNo, "   4711", S::kShortCode, "Neu");
  layouts::SetNumber(r.data(), S::kAccountClass, 8);
  return SaveNewAccount(AccountFile::kSako, r.data(), false);
}

// Reads account 1200 from the fixture's books by an 8-byte key; a failed read or a missing record
// fails the row before anything is saved.
bool ChangedSachkonto() {
  namespace S = layouts::sako;
  std::vector<char> r(S::kLayout.recordLength);
  bool found = false;
  if (!GetEqual(r.data(), KeyValue("   1200", 8), found, kSlotSako) || !found) return false;
  // A new short code gives the logged change a before and an after that differ.
  layouts::SetText(r.data(), S::kShortCode, "Hausbank");
  return SaveChangedAccount(AccountFile::kSako, r.data());
}

bool NewDebitor() {
  namespace P = layouts::personal;
  return SaveNewAccount(AccountFile::kDebi,
                        NewRecord(P::kLayout, P::kAccountNo, "  10001", P::kShortCode, "Schulze").data(), false);
}

bool NewCostCentre() {
  namespace K = layouts::kore;
  return SaveNewAccount(AccountFile::kKore,
                        NewRecord(K::kLayout, K::kNumber, "    300", K::kShortCode, "Lager").data(), false);
}

// Writes a single rate set; its row names no object, so only the kind "Steuersatz" is checked.
bool NewRates() {
  RateSet s;
  std::strcpy(s.validFrom, "010726");
  std::strcpy(s.standardRate, "17,00");
  std::strcpy(s.reducedRate, "05,00");
  std::strcpy(s.standardOutput, "   1776");
  std::strcpy(s.standardInput, "   1576");
  std::strcpy(s.reducedOutput, "   1771");
  std::strcpy(s.reducedInput, "   1571");
  return WriteRateSets({s});
}

// The bank goes through the same save as the dialog, with its fields filled in a fake dialog as a
// user types them.
bool NewBank() {
  FakeDialog d;
  d.text[bankenverw::kAccount] = "1200";
  d.text[bankenverw::kBankCode] = "37040044";
  d.text[bankenverw::kBankAccount] = "532013000";
  d.text[bankenverw::kBankName] = "Commerzbank";
  d.text[bankenverw::kIban] = "DE89370400440532013000";
  BankConnection saved;
  return SaveBank(d, false, {}, 0, saved);
}

bool NewStructureGroup() {
  StructureEditing editing(StructureEditor::kProfitAndLoss, YearDirectory(WorkingYear()));
  // NewGroup runs only on a loaded editor, and a return of 0 counts as success.
  return editing.Load() && editing.NewGroup(StructureTree::kHeader, "Erlöse", 1, 0) == 0;
}

// The assets tree is empty: every asset account gets a loose leaf.
bool Reorganisation() { return ReorganiseStructures() == msg::kReorganised; }

bool UserAndRights() {
  // The user file as the user administration opens it (by path: the small
  // Mandant has no master record to find it by).
  UserRecord u{0, "Berta", 1u, "geheim"};
  if (!OpenPath(YearDirectory(CurrentMandant().currentYear) + "/user.btr", kSlotUser) || !InsertUser(u)) return false;
  // The second save changes only the rights, from 1 to 3; ChangedRightsShowOldAndNewValue reads
  // that update as the second "Benutzer" entry.
  u.rights = 3u;
  bool ok = UpdateUser(u);
  // The file is closed whether or not the update succeeded, so the next test finds it closed.
  CloseUserFile();
  return ok;
}

bool DatevIdentity() {
  std::string error;
  return datev::SaveDatevIdentity({"1234567", "10001", "5"}, error);
}

// One kind of master data change: how to make it, and the log kind and object its entry must name.
struct Row {
  const char* name;
  const char* what;                  // the kind the log names
  const char* object;                // which one, empty: not checked
  std::function<bool()> change;
};

class MasterDataLogTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // Structure and user files for both years are created only where missing, so a fixture that
    // already has them keeps its data.
    for (const char* year : {"2025", "2026"})
      for (const char* file : {"guvauf", "bilaktau", "bilpasau", "user"})
        ASSERT_TRUE(recman::FileExists(YearDirectory(year) + "/" + file + ".btr") ||
                    layouts::CreateFile(YearDirectory(year), file))
            << year << " " << file;
    SetChangeAuthorSource(Auditor);
  }
  void TearDown() override {
    // Clears the author source so later fixtures do not log under this name.
    SetChangeAuthorSource(nullptr);
    PostingTest::TearDown();
  }
};

TEST_F(MasterDataLogTest, EveryKindOfMasterDataChangeIsLoggedWithWhoWhenWhatBeforeAndAfter) {
  const Row rows[] = {
      {"new_sachkonto", "Sachkonto", "4711", NewSachkonto},
      {"changed_sachkonto", "Sachkonto", "1200", ChangedSachkonto},
      {"new_debitor", "Debitor", "10001", NewDebitor},
      {"new_cost_centre", "Kostenstelle", "300", NewCostCentre},
      {"tax_rates_and_accounts", "Steuersatz", "", NewRates},
      {"import_vat_account", "Einstellung", "Einfuhrumsatzsteuerkonto",
       [] { return SaveImportVatAccount("   1433"); }},
      {"bank", "Bank", "1200", NewBank},
      {"structure_editor", "GUV-AUFBAU", "Erlöse", NewStructureGroup},
      {"structure_reorganisation", "BILANZ-AKTIVA-AUFBAU", "Reorganisation 2026", Reorganisation},
      {"user_and_rights", "Benutzer", "Berta", UserAndRights},
      {"datev_identity", "Einstellung", "DATEV-Beraternummer", DatevIdentity},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<LoggedChange> before, after;
    // The unfiltered log taken before the change gives the highest entry number that already
    // existed.
    ASSERT_TRUE(ReadChangeLog({}, before));
    ASSERT_TRUE(row.change());
    // Only entries of the row's kind are read back, so entries of other kinds written by the same
    // change are ignored.
    ASSERT_TRUE(ReadChangeLog({.what = row.what}, after));
    std::vector<LoggedChange> fresh;
    for (const LoggedChange& e : after)
      if (e.number > (before.empty() ? 0 : before.back().number)) fresh.push_back(e);
    ASSERT_FALSE(fresh.empty()) << "no entry of kind " << row.what;
    // An empty object starts as found, so the row passes without any entry naming it.
    bool named = row.object[0] == '\0';
    for (const LoggedChange& e : fresh) {
      EXPECT_EQ(e.who, "Prüferin");
      EXPECT_EQ(e.time.size(), 19u) << e.time;
      // An entry with both sides empty would record nothing changed.
      EXPECT_FALSE(e.change.before.empty() && e.change.after.empty());
      named |= e.change.object == row.object;
      // What the window and the export show names no field technically.
      LoggedChange shown = ShownChange(e);
      // The shown text must name fields by label, so no underscore may appear on either side.
      EXPECT_EQ((shown.change.before + shown.change.after).find('_'), std::string::npos)
          << shown.change.before << " / " << shown.change.after;
    }
    EXPECT_TRUE(named) << "no entry for " << row.object;
  }
}

// The user's second save changed only the rights: the entry says so, old
// against new, by the field's German label.
TEST_F(MasterDataLogTest, ChangedRightsShowOldAndNewValue) {
  ASSERT_TRUE(UserAndRights());
  std::vector<LoggedChange> log;
  ASSERT_TRUE(ReadChangeLog({.what = "Benutzer"}, log));
  // Exactly two entries: the insert of the user, then the update of the rights.
  ASSERT_EQ(log.size(), 2u);
  LoggedChange shown = ShownChange(log[1]);
  EXPECT_EQ(shown.change.before, "Rechte: 1");
  EXPECT_EQ(shown.change.after, "Rechte: 3");
}

}  // namespace
}  // namespace talvera::testing
