/*
 * Exercises ExportOrders against a record store that is set up for each test. Orders go in as
 * ueberw records through AddOrder. An ExportRequest, made by Dta or built by hand, says which
 * orders to take, how to render them and where to write. The tests then read back the file and the
 * stored orders. The rules checked are these: each export gets a new file named after the account,
 * date and running number. Orders are marked with an export id instead of deleted, and no order is
 * found marked without its file. A stop, a refusal or a failed write leaves the orders unmarked.
 * RemoveExportedBefore later clears the marked ones. The last test kills a child process at
 * growing limits to show that the marking is all or nothing.
 */
#include "payments/transfer_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/layouts/create_file.h"
#include "core/layouts/layout.h"
#include "core/layouts/ueberw.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "payments/dta_file.h"
#include "payments/sepa_orders.h"
#include "recman/recman.h"
#include "support/child_run.h"
#include "support/temp_dir.h"

namespace talvera::payments {
namespace {

namespace U = layouts::ueberw;

class TransferExportTest : public ::testing::Test {
 protected:
  // Points the store at the temporary directory and creates the year's files before any order is
  // inserted.
  void SetUp() override {
    SetDataRoot(data_.path());
    SetMandantNumber(1);
    SetFiscalYears("2026", "");
    const std::string dir = YearDirectory("2026");
    std::filesystem::create_directories(dir);
    // The books open with their main files; the export needs only ueberw.
    for (const char* file : {"sako", "bube", "kred", "debi", "kore", "ueberw"})
      ASSERT_TRUE(layouts::CreateFile(dir, file)) << file;
    std::filesystem::create_directories(target_);
  }
  void TearDown() override {
    // Aborts before closing, so a test that stops halfway does not leave its transaction for
    // CloseAll.
    Transaction(kAbort);
    CloseAll();
    recman::Shutdown();
  }

  // Builds one ueberw record from an initialised blank. The bank account is passed right-aligned,
  // as in "   1200", and the amount is text with a decimal comma, as in "000000100,00".
  void AddOrder(const char* bankAccount, U::TransferKind kind, const char* amount, const char* payee) {
    std::vector<char> r(U::kLayout.recordLength);
    layouts::InitRecord(U::kLayout, r.data());
    layouts::SetRawText(r.data(), U::kOwnBankAccount, bankAccount);
    layouts::SetText(r.data(), U::kName1, "Muster GmbH");
    layouts::SetText(r.data(), U::kName2, payee);
    layouts::SetRawText(r.data(), U::kCounterBankCode, "10020030");
    layouts::SetRawText(r.data(), U::kCounterAccountNo, "12345");
    layouts::SetRawText(r.data(), U::kTextKey, "51000");
    layouts::SetText(r.data(), U::kPurpose.At(0), "Rechnung");
    layouts::SetNumber(r.data(), U::kKind, kind);
    layouts::SetRawText(r.data(), U::kAmount, amount);
    ASSERT_TRUE(Insert(r.data(), kSlotUeberw));
  }

  // The date "20261213" passed here becomes part of each file name, as in DTAUS-1200-20261213-1.
  ExportRequest Dta(long bankAccount, bool austrian = false) {
    const DtaHeader header{.bankCode = "37050198", .accountNo = "4711", .sender = "Muster", .dateDdMmYy = "131226"};
    return DtaExportRequest(bankAccount, header, target_, "20261213", austrian);
  }

  // Counts the orders whose export id is still 0, that is, not yet exported.
  std::size_t Unexported(long bankAccount) {
    std::size_t n = 0;
    for (const TransferOrder& o : ReadOrdersOf(bankAccount).value()) n += o.exportId == 0;
    return n;
  }

  testing::TempDir data_;
  // The initialiser uses data_, so data_ must stay declared above this member.
  std::string target_ = data_ / "ziel";
  MessageRecorder messages_;
};

TEST_F(TransferExportTest, TwoBankAccountsIntoOneDirectoryLoseNothing) {
  // Formerly every export went to one fixed name and its orders were deleted:
  // the second export overwrote the first file whose orders were gone.
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  AddOrder("   1200", U::kDirectDebit, "000000020,00", "Kunde A");
  AddOrder("   1210", U::kCreditTransfer, "000000300,00", "Lieferant B");

  const ExportResult a = ExportOrders(Dta(1200));
  const ExportResult b = ExportOrders(Dta(1210));
  ASSERT_EQ(a.outcome, ExportOutcome::kDone);
  ASSERT_EQ(b.outcome, ExportOutcome::kDone);
  EXPECT_EQ(a.path, target_ + "/DTAUS-1200-20261213-1");
  EXPECT_EQ(b.path, target_ + "/DTAUS-1210-20261213-1");
  EXPECT_EQ(std::filesystem::file_size(a.path), 128u * 8);  // GK and LK: A, C (two segments), E
  // Account 1210 has only one kind of order, so it gets a single logical file of four 128-byte
  // units.
  EXPECT_EQ(std::filesystem::file_size(b.path), 128u * 4);
  EXPECT_EQ(a.count, 2u);

  // The orders stay, marked with their export; nothing is left to export.
  EXPECT_EQ(ReadOrdersOf(1200)->size(), 2u);
  EXPECT_EQ(Unexported(1200), 0u);
  EXPECT_EQ(ReadOrdersOf(1200)->front().exportId, ExportIdOf(DayNumberOf("20261213"), 1));
  // With every order marked, the default selection finds nothing.
  EXPECT_EQ(ExportOrders(Dta(1200)).outcome, ExportOutcome::kNothingToExport);
}

TEST_F(TransferExportTest, RepeatingAnExportWritesANewFileBesideTheOld) {
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  const ExportResult first = ExportOrders(Dta(1200));
  ASSERT_EQ(first.outcome, ExportOutcome::kDone);
  ExportRequest again = Dta(1200);
  // Selects the orders already marked by the first export, so the same orders are written again.
  again.select = [id = first.exportId](const TransferOrder& o) { return o.exportId == id; };
  const ExportResult second = ExportOrders(again);
  ASSERT_EQ(second.outcome, ExportOutcome::kDone);
  EXPECT_EQ(second.path, target_ + "/DTAUS-1200-20261213-2");
  EXPECT_TRUE(std::filesystem::exists(first.path));
}

TEST_F(TransferExportTest, AFileOfTheSameNameIsNeverReplaced) {
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  // A file that the export did not write takes the first running number.
  std::ofstream(target_ + "/DTAUS-1200-20261213-1") << "fremd";
  const ExportResult r = ExportOrders(Dta(1200));
  ASSERT_EQ(r.outcome, ExportOutcome::kDone);
  EXPECT_EQ(r.path, target_ + "/DTAUS-1200-20261213-2");
  std::ifstream kept(target_ + "/DTAUS-1200-20261213-1");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "fremd");
}

TEST_F(TransferExportTest, AFailedWriteMarksNothing) {
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  ExportRequest r = Dta(1200);
  // The directory does not exist, so the write fails after the orders were read.
  r.targetDir = data_ / "gibt-es-nicht";
  EXPECT_EQ(ExportOrders(r).outcome, ExportOutcome::kCannotWrite);
  EXPECT_EQ(Unexported(1200), 1u);
}

// The export reports its three steps; stopped after reading it writes no
// file and marks nothing, and once the file is written it cannot be stopped
// short of marking its orders.
TEST_F(TransferExportTest, ProgressFollowsTheStepsAndStopsOnlyBeforeTheFile) {
  struct Recorder : ProgressObserver {
    long total = -1;
    std::vector<std::string> steps;
    std::vector<long> done;
    bool stop = false;
    void Started(long t) override { total = t; }
    void ShowStep(std::string_view text) override { steps.emplace_back(text); }
    void ShowCounter(int, std::string_view) override {}
    // Returning false asks the export to stop after this step.
    bool Advanced(long d) override {
      done.push_back(d);
      return !stop;
    }
  };
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  // The stopped run comes first, because it leaves the order unmarked for the run that goes
  // through.
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "run through");
    Recorder recorder;
    recorder.stop = stop;
    ExportRequest r = Dta(1200);
    r.progress = &recorder;
    const ExportResult result = ExportOrders(r);
    EXPECT_EQ(recorder.total, 3);
    if (stop) {
      EXPECT_EQ(result.outcome, ExportOutcome::kStopped);
      // Only the first step was reported before the stop.
      EXPECT_EQ(recorder.done, std::vector<long>{1});
      EXPECT_TRUE(std::filesystem::is_empty(target_));
      EXPECT_EQ(Unexported(1200), 1u);
    } else {
      ASSERT_EQ(result.outcome, ExportOutcome::kDone);
      EXPECT_EQ(recorder.steps.size(), 3u);
      EXPECT_EQ(recorder.done, (std::vector<long>{1, 2, 3}));
      EXPECT_EQ(Unexported(1200), 0u);
    }
  }
}

TEST_F(TransferExportTest, AustrianMandantenGetNoDtaFile) {
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  // The request is refused before anything is written or marked.
  EXPECT_EQ(ExportOrders(Dta(1200, true)).outcome, ExportOutcome::kRefused);
  EXPECT_TRUE(std::filesystem::is_empty(target_));
  EXPECT_EQ(Unexported(1200), 1u);
}

TEST_F(TransferExportTest, ExportedOrdersAreRemovedAfterTheirDays) {
  AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant A");
  ASSERT_EQ(ExportOrders(Dta(1200)).outcome, ExportOutcome::kDone);
  AddOrder("   1200", U::kCreditTransfer, "000000200,00", "Lieferant B");
  const long day = DayNumberOf("20261213");
  // The export happened on this day, so nothing is before it yet.
  EXPECT_EQ(RemoveExportedBefore(1200, day), 0u);
  // The limit is exclusive: the next day removes the exported order, and the unexported one stays.
  EXPECT_EQ(RemoveExportedBefore(1200, day + 1), 1u);
  ASSERT_EQ(ReadOrdersOf(1200)->size(), 1u);
  EXPECT_EQ(ReadOrdersOf(1200)->front().name2, "Lieferant B");
}

TEST_F(TransferExportTest, SepaFileOfTheStoredOrdersWithTheCounterpartysIban) {
  AddOrder("   1200", U::kCreditTransfer, "000001234,56", "Großhandel Müller");
  AddOrder("   1200", U::kDirectDebit, "000000020,00", "Kunde");
  ExportRequest r = Dta(1200);
  r.kindName = "SEPA-Ueberweisungen";
  r.extension = ".xml";
  // Takes only unexported credit transfers, leaving the direct debit for another run.
  r.select = [](const TransferOrder& o) { return o.exportId == 0 && o.kind == TransferKind::kCreditTransfer; };
  // Renders the orders as pain.001 and returns nullopt when the message cannot be built or fails
  // its check.
  r.content = [](const std::vector<TransferOrder>& orders) -> std::optional<std::string> {
    const SepaFrame frame{.messageId = "TALV-1200-20261213101500", .createdAt = "2026-12-13T10:15:00",
                          .date = "2026-12-14",
                          .own = {.name = "Muster GmbH", .iban = "DE89370400440532013000"}};
    // Supplies the IBAN that the ueberw record does not hold, here the same one for every order.
    auto details = [](const TransferOrder&) {
      return std::optional<OrderDetails>({.counterparty = {.iban = "AT611904300234573201"}});
    };
    auto message = SepaMessageOf(frame, TransferKind::kCreditTransfer, orders, details);
    if (!message || CheckCreditTransfers(*message)) return std::nullopt;
    return CreditTransferXml(*message);
  };
  const ExportResult result = ExportOrders(r);
  ASSERT_EQ(result.outcome, ExportOutcome::kDone);
  EXPECT_EQ(result.count, 1u);
  EXPECT_EQ(Unexported(1200), 1u) << "the direct debit waits for its own file";
  std::ifstream in(result.path);
  const std::string xml(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(xml.find("<IBAN>AT611904300234573201</IBAN>"), std::string::npos);
  EXPECT_NE(xml.find("<Nm>Grosshandel Mueller</Nm>"), std::string::npos);
  // The stored "000001234,56" comes out as 1234.56.
  EXPECT_NE(xml.find("<InstdAmt Ccy=\"EUR\">1234.56</InstdAmt>"), std::string::npos);
  EXPECT_NE(xml.find("<Ustrd>Rechnung</Ustrd>"), std::string::npos);
}

TEST_F(TransferExportTest, KilledBetweenFileAndMarkingLosesNoOrder) {
  // Killed at every write of the marking transaction: afterwards either no
  // order is marked (the file may be there and the export is repeated) or all
  // are, and then their file is complete under its own name.
  for (int i = 0; i < 5; ++i) AddOrder("   1200", U::kCreditTransfer, "000000100,00", "Lieferant");
  // One logical file: the A and E records plus five C records of two 128-byte segments each.
  const std::uintmax_t fileSize = 128u * (2 + 2 * 5);
  int killsAfterTheFile = 0;
  // Raises the kill limit by one each round until a run ends with its orders marked. The loop
  // leaves only by that break or by a failed assertion.
  for (long limit = 1;; ++limit) {
    SCOPED_TRACE("crash limit " + std::to_string(limit));
    // A fresh directory each round keeps the first running number free, so the existence check
    // below looks at this round's file.
    std::filesystem::remove_all(target_);
    std::filesystem::create_directories(target_);
    const int result = testing::RunCrashingChild(limit, [this] {
      return ExportOrders(Dta(1200)).outcome == ExportOutcome::kDone ? 0 : 1;
    });
    ASSERT_TRUE(result == -SIGKILL || result == 0) << "export ended with " << result;
    const std::vector<TransferOrder> orders = ReadOrdersOf(1200).value();
    ASSERT_EQ(orders.size(), 5u);
    const long id = orders.front().exportId;
    // All five orders must carry the same id, either all 0 or all the new export's id.
    for (const TransferOrder& o : orders) ASSERT_EQ(o.exportId, id) << "marked only in part";
    if (id == 0) {
      ASSERT_EQ(result, -SIGKILL);
      // Counts the rounds that were killed after the file was written but before marking. These
      // prove that the gap was hit.
      killsAfterTheFile += std::filesystem::exists(target_ + "/DTAUS-1200-20261213-1");
      continue;
    }
    // The test takes the running number in the file name as the export id modulo 10000.
    const std::string file = target_ + "/DTAUS-1200-20261213-" + std::to_string(id % 10000);
    ASSERT_TRUE(std::filesystem::exists(file)) << "orders marked without their file";
    EXPECT_EQ(std::filesystem::file_size(file), fileSize);
    break;
  }
  // At least one kill must have fallen between the file and the marking, or that window was never
  // tested.
  EXPECT_GT(killsAfterTheFile, 0);
}

}  // namespace
}  // namespace talvera::payments
