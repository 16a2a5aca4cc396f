// QIFIMPORT and BUCHUEBER driven by their control ids on the small posting
// Mandant, with the questions answered by the message recorder.
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QCheckBox>
#include <QPushButton>

#include <cstring>
#include <fstream>

#include "bankstatements/bank_statement_dialogs.h"
#include "bankstatements/version2_dialog.h"
#include "dbase_fixture.h"
#include "core/message_numbers.h"
#include "core/message_recorder.h"
#include "core/settings.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using bankstatements::IncomingBooking;
using bankstatements::TakeOverList;

// Three bookings dated 1 to 3 March 2026 with amounts of 10,00, 20,00 and 30,00, so each index can
// be told apart by its date and amount.
std::vector<IncomingBooking> ThreeBookings() {
  std::vector<IncomingBooking> b(3);
  for (int i = 0; i < 3; ++i) {
    b[i].bookingDate = "2026-03-0" + std::to_string(i + 1);
    b[i].amount = Money::FromCents(1000 * (i + 1));
  }
  return b;
}

// Each test runs on the posting Mandant from PostingTest; the recorder collects the numbers of the
// messages shown and supplies the replies placed in its answers list.
class BankStatementDialogs : public PostingTest {
 protected:
  MessageRecorder messages_;
};

TEST_F(BankStatementDialogs, TakeOverAsksBeforeEditingAgainAndBeforeEndingEarly) {
  std::vector<std::size_t> handed;
  // The second TakeOverList argument marks the first booking as already taken over, so the list
  // opens on index 1; the callback records each index it is handed and returns true so the booking
  // counts as taken over.
  BookingTakeOverDialog dialog(nullptr, TakeOverList(ThreeBookings(), {true}), 0,
                        [&](std::size_t index, const IncomingBooking&, int batch) {
                          EXPECT_EQ(batch, 0) << "direct";
                          handed.push_back(index);
                          return true;
                        });
  EXPECT_EQ(dialog.list().position(), 1u) << "the first booking waiting is shown";
  // Back to the first, taken over by an earlier run: 912, and No leaves it.
  qobject_cast<QPushButton*>(dialog.Control(buchueber::kPrevious))->click();
  messages_.answers = {kIdNo};
  EXPECT_FALSE(dialog.TakeOverCurrent());
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kAskTakeOverAgain});
  EXPECT_TRUE(handed.empty());
  messages_.Clear();
  messages_.answers = {kIdYes};
  // Yes hands index 0 to the callback, then the list moves on to the first booking still waiting,
  // index 1, rather than staying on the one just taken.
  EXPECT_TRUE(dialog.TakeOverCurrent());
  EXPECT_EQ(handed, std::vector<std::size_t>{0});
  EXPECT_EQ(dialog.list().position(), 1u) << "on to the next one waiting";

  // Ending while the third waits: 916, and No keeps the dialog open.
  EXPECT_TRUE(dialog.TakeOverCurrent());
  messages_.Clear();
  messages_.answers = {kIdNo};
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{msg::kAskEndTakeOver});
  // No to the end question leaves the result unaccepted, so the dialog stays open and index 2 can
  // still be taken over.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Taking index 2 empties the waiting list, so the next accept asks nothing and closes the
  // dialog.
  EXPECT_TRUE(dialog.TakeOverCurrent());
  messages_.Clear();
  dialog.accept();
  EXPECT_TRUE(messages_.Numbers().empty()) << "nothing waits";
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(handed, (std::vector<std::size_t>{0, 1, 2}));
}

// Without a second TakeOverList argument no booking starts out taken; a callback returning false
// stands for an entry that was not completed, so nothing is counted and the booking keeps waiting.
TEST_F(BankStatementDialogs, TakeOverThatTheEntryDidNotCompleteLeavesTheBookingWaiting) {
  BookingTakeOverDialog dialog(nullptr, TakeOverList(ThreeBookings()), 0,
                        [](std::size_t, const IncomingBooking&, int) { return false; });
  EXPECT_FALSE(dialog.TakeOverCurrent());
  EXPECT_EQ(dialog.list().takenCount(), 0u);
  EXPECT_TRUE(dialog.list().Waiting());
}

TEST_F(BankStatementDialogs, QifImportRefusesWhatIsMissingAndReadsTheFile) {
  BankConnection bank;
  // The account is right-aligned in seven characters; the setting key checked at the end carries
  // it trimmed, as QIFDatei_1200.
  std::strcpy(bank.account, "   1200");
  bank.bankName = "Sparkasse";
  std::string dir = data_.path();
  // One file with an !Account header where !Type is expected, and one with two bank entries
  // written as month/day/two-digit year and amounts with a thousands comma.
  std::ofstream(dir + "/falsch.qif") << "!Account\nNBank\n^\n";
  std::ofstream(dir + "/maerz.qif") << "!Type:Bank\nD3/15/96\nT-1,234.56\nPMiete\n^\nD3/16/96\nT100.00\nPKunde\n^\n";
  struct Row {
    const char* name;
    int bankRow;
    const char* path;
    const char* file;
    std::vector<int> messages;
    bool accepted;
  };
  // Each failing row lacks one thing in turn: a list row, the path, a valid header, an existing
  // file; only the last row succeeds. The text DIR is replaced by the test directory below.
  const Row rows[] = {
      {"no bank account chosen", -1, "", "maerz.qif", {msg::kChooseFromList}, false},
      {"no path", 0, "", "maerz.qif", {msg::kMarkedFieldEmpty}, false},
      {"another header than !Type", 0, "DIR", "falsch.qif", {msg::kQifBadFormat}, false},
      {"a file not there", 0, "DIR", "fehlt.qif", {msg::kFileNotOpened}, false},
      {"the month, its extension added", 0, "DIR", "maerz", {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh dialog per row, so nothing entered in one row carries over to the next.
    QifImportDialog dialog(nullptr, {bank}, false);
    dialog.List(qifimport::kBankList)->setCurrentRow(row.bankRow);
    dialog.Edit(qifimport::kPath)->setText(QString::fromStdString(row.path == std::string("DIR") ? dir : row.path));
    dialog.Edit(qifimport::kFile)->setText(row.file);
    messages_.Clear();
    dialog.accept();
    EXPECT_EQ(messages_.Numbers(), row.messages);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
    if (!row.accepted) continue;
    ASSERT_EQ(dialog.bookings().size(), 2u);
    // D3/15/96 becomes 1996-03-15, and T-1,234.56 becomes -123456 cents once the thousands comma
    // is dropped.
    EXPECT_EQ(dialog.bookings()[0].bookingDate, "1996-03-15");
    EXPECT_EQ(dialog.bookings()[0].amount.cents(), -123456);
    // The accepted import stores the directory and the file name, with .qif added to the typed
    // maerz, under a key for the chosen bank account.
    EXPECT_EQ(ReadSetting("QIFPfad"), dir);
    EXPECT_EQ(ReadSetting("QIFDatei_1200"), "maerz.qif");
  }
}

TEST_F(BankStatementDialogs, Version2ImportRefusesWhatIsMissingAndOffersTheErrorFile) {
  // The SAKO.DBF holds account 1200, which the posting Mandant already has, so the import produces
  // a warning rather than refusing the file.
  std::string existing = data_.path() + "/SAKO.DBF";  // 1200 exists: a warning
  WriteDbase(existing, {{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}}, {{"1200", "Bank", "Bank"}}});
  struct Row {
    const char* name;
    std::string file;
    std::vector<int> messages;
    bool accepted;
  };
  const Row rows[] = {
      {"no file", "", {msg::kMarkedFieldEmpty}, false},
      {"a file not there", data_.path() + "/FEHLT.DBF", {msg::kFileNotOpened}, false},
      {"warnings offer their file, No leaves it", existing, {msg::kAskShowImportErrors}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Version2ImportDialog dialog(nullptr);
    dialog.Edit(skimp::kFile)->setText(QString::fromStdString(row.file));
    messages_.Clear();
    // No declines the offer to show the error file and the dialog is still accepted; the first two
    // rows fail before any question, so the answer goes unused there.
    messages_.answers = {kIdNo};
    dialog.accept();
    EXPECT_EQ(messages_.Numbers(), row.messages);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
  }
}

// The address check is only enabled while Debitoren is chosen; going back to Sachkonten disables
// it again and clears a check made under Debitoren.
TEST(Version2ImportDialogLook, AddressesOnlyForPersonAccounts) {
  Version2ImportDialog dialog(nullptr);
  dialog.Check(skimp::kAddresses)->setChecked(true);
  EXPECT_FALSE(dialog.Check(skimp::kAddresses)->isEnabled()) << "Sachkonten chosen at first";
  dialog.Radio(skimp::kDebitoren)->setChecked(true);
  EXPECT_TRUE(dialog.Check(skimp::kAddresses)->isEnabled());
  dialog.Check(skimp::kAddresses)->setChecked(true);
  dialog.Radio(skimp::kSachkonten)->setChecked(true);
  EXPECT_FALSE(dialog.Checked(skimp::kAddresses));
}

}  // namespace
}  // namespace talvera::testing
