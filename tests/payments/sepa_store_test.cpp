// Orders stored with a posting, their SEPA data and the direct-debit
// mandates, through to the file for the bank.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "core/layouts/bank.h"
#include "core/layouts/ueberw.h"
#include "core/layouts/ueberwsp.h"
#include "openitems/settlement.h"
#include "payments/mandate_file.h"
#include "payments/posted_orders.h"
#include "payments/schema_check.h"
#include "payments/sepa_export.h"
#include "payments/transfer_entry.h"
#include "payments/transfer_export.h"
#include "posting/posting_fixture.h"
#include "posting/payment_followups.h"
#include "posting/transfer_details.h"
#include "support/kill_loop.h"

namespace talvera::payments {
namespace {

namespace U = layouts::ueberw;
namespace P = layouts::personal;
// Short names for the account kinds passed to SetBank and to the booking lines.
constexpr int S = kSachkonto, K = kKreditor, D = kDebitor;

// Reads the written export whole and in binary, so the XML bytes are searched unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test starts from the posting fixture's books, with IBANs stored for vendor 70000 and
// customer 10000; only the customer gets a BIC.
class SepaStoreTest : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    SetBank(K, "  70000", "DE89370400440532013000", "");
    SetBank(D, "  10000", "DE02120300000000202051", "BYLADEM1001");
  }

  // Looks up the vendor or customer record by its account as an 8-wide key and overwrites its IBAN
  // and BIC. The test stops if the record is missing or the update fails.
  void SetBank(int kind, const char* account, const char* iban, const char* bic) {
    const FileId id = MakeFileId(kind == K ? kSlotKred : kSlotDebi, 0);
    char r[P::kLayout.recordLength];
    bool found = false;
    ASSERT_TRUE(GetEqual(r, KeyValue(account, 8), found, id) && found);
    layouts::SetText(r, P::kIban, iban);
    layouts::SetText(r, P::kBic, bic);
    ASSERT_TRUE(Update(r, id));
  }

  void PostWithOrder(bool collect, const char* amount, const char* voucher) {
    PostPaymentWithOrder(collect, amount, voucher);
  }

  // Exports the open orders of one kind from bank account 1200 for a day given as YYYYMMDD, so
  // 20261214 becomes 2026-12-14T10:00:00 and requested date 2026-12-14. Each call gets a fresh
  // why_, so a refusal text belongs to this export only.
  ExportResult Export(TransferKind kind, const std::string& dir, const std::string& day = "20261214") {
    SepaExportSetup s;
    s.bankAccount = 1200;
    s.kind = kind;
    s.targetDir = dir;
    s.date = day;
    s.createdAt = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2) + "T10:00:00";
    s.requestedDate = s.createdAt.substr(0, 10);
    s.own = {"Muster GmbH", "DE44500105175407324931", "", {}};
    s.creditorId = "DE98ZZZ09999999999";
    why_ = std::make_shared<std::string>();
    return ExportOrders(SepaExportRequest(s, why_));
  }

  // A missing mandate fails the test, but a default-constructed mandate is still returned.
  Mandate StoredMandate() {
    Mandate m;
    bool found = false;
    EXPECT_TRUE(ReadMandate("  10000", m, found) && found);
    return m;
  }

  // SetUp does not create this directory. Tests create it when they want a file written, which
  // lets one test provoke kCannotWrite.
  std::string target_ = data_ / "bank";
  std::shared_ptr<std::string> why_;
};

// The order reaches the XML with the IBAN from the vendor record and the payee name from the
// order. The file passes the pain.001 schema, and the order then carries the export's id.
TEST_F(SepaStoreTest, PaymentPostedWithAnOrderReachesTheFileWithTheVendorsIban) {
  PostWithOrder(false, "000000119,00", "ER-7");
  std::filesystem::create_directories(target_);
  const ExportResult r = Export(TransferKind::kCreditTransfer, target_);
  ASSERT_EQ(r.outcome, ExportOutcome::kDone) << *why_;
  const std::string xml = ReadFile(r.path);
  EXPECT_NE(xml.find("<IBAN>DE89370400440532013000</IBAN>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Nm>Lieferant AG</Nm>"), std::string::npos);
  EXPECT_NE(xml.find("<EndToEndId>TALV-1200-1</EndToEndId>"), std::string::npos);
  EXPECT_EQ(testing::SchemaCheck(xml, "pain.001.001.09.xsd"), 0);
  EXPECT_EQ(ReadOrdersOf(1200)->front().exportId, r.exportId);
}

// Without an IBAN the whole export is refused. The reason names the payee, the order keeps export
// id 0 and stays open, and the directory stays empty.
TEST_F(SepaStoreTest, OrderWithoutIbanIsRefusedNamingThePayeeAndStaysOpen) {
  SetBank(K, "  70000", "", "");
  PostWithOrder(false, "000000119,00", "ER-8");
  std::filesystem::create_directories(target_);
  EXPECT_EQ(Export(TransferKind::kCreditTransfer, target_).outcome, ExportOutcome::kRefused);
  EXPECT_NE(why_->find("Lieferant AG"), std::string::npos) << *why_;
  EXPECT_NE(why_->find("keine IBAN"), std::string::npos) << *why_;
  EXPECT_EQ(ReadOrdersOf(1200)->front().exportId, 0);
  EXPECT_TRUE(std::filesystem::is_empty(target_));
}

TEST_F(SepaStoreTest, DirectDebitsFollowTheMandatesSequenceOnlyOnceTheirFileIsWritten) {
  ASSERT_TRUE(EnsureMandateFile());
  ASSERT_TRUE(StoreMandate("  10000", Mandate{"M-10000", "2026-01-05", DebitScheme::kCore, true}));
  PostWithOrder(true, "000000050,00", "AR-1");

  // No directory to write into: no file, so the mandate is still unused.
  EXPECT_EQ(Export(TransferKind::kDirectDebit, data_ / "fehlt").outcome, ExportOutcome::kCannotWrite);
  // An export that wrote no file must leave the mandate unused; otherwise the next file would
  // carry RCUR where FRST is due.
  EXPECT_EQ(StoredMandate().state, MandateState::kUnused);

  std::filesystem::create_directories(target_);
  // Only a written file makes the mandate used, with the export day as its last collection; the
  // next day's export then takes RCUR.
  const ExportResult first = Export(TransferKind::kDirectDebit, target_);
  ASSERT_EQ(first.outcome, ExportOutcome::kDone) << *why_;
  const std::string xml = ReadFile(first.path);
  EXPECT_NE(xml.find("<SeqTp>FRST</SeqTp>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<MndtId>M-10000</MndtId>"), std::string::npos);
  EXPECT_EQ(testing::SchemaCheck(xml, "pain.008.001.08.xsd"), 0);
  EXPECT_EQ(StoredMandate().state, MandateState::kUsed);
  EXPECT_EQ(StoredMandate().lastCollection, "2026-12-14");

  PostWithOrder(true, "000000060,00", "AR-2");
  const ExportResult second = Export(TransferKind::kDirectDebit, target_, "20261215");
  ASSERT_EQ(second.outcome, ExportOutcome::kDone) << *why_;
  EXPECT_NE(ReadFile(second.path).find("<SeqTp>RCUR</SeqTp>"), std::string::npos);
}

// Saving a typed mandate: the same reference keeps the state the exports
// gave it (a second FRST would be refused by the bank), a new reference
// starts unused, and what the file could not carry unchanged is refused.
TEST_F(SepaStoreTest, SavedMandateKeepsItsSequenceOnlyUnderTheSameReference) {
  ASSERT_TRUE(EnsureMandateFile());
  ASSERT_TRUE(StoreMandate("  10000", Mandate{"M-1", "2026-01-05", DebitScheme::kCore, true, MandateState::kUsed,
                                              "2026-11-02"}));
  std::string why;
  // Replacing the stored record failed while its file was closed between
  // reading and writing: the same reference could never be saved again.
  ASSERT_TRUE(SaveMandate("  10000", Mandate{"M-1", "2026-01-05", DebitScheme::kB2b, true}, &why)) << why;
  // Saving under the same reference M-1 keeps the stored used state and last collection, while the
  // typed scheme replaces the old one. The text shows 2026-11-02 as 02.11.2026.
  EXPECT_EQ(StoredMandate().state, MandateState::kUsed);
  EXPECT_EQ(StoredMandate().lastCollection, "2026-11-02");
  EXPECT_EQ(StoredMandate().scheme, DebitScheme::kB2b);
  EXPECT_EQ(MandateStateText(StoredMandate()), "benutzt, zuletzt am 02.11.2026");

  // The new reference M-2 starts unused with no last collection, whatever state and date were
  // typed.
  ASSERT_TRUE(SaveMandate("  10000", Mandate{"M-2", "2026-12-01", DebitScheme::kCore, false,
                                             MandateState::kEnded, "2026-01-01"}, &why)) << why;
  EXPECT_EQ(StoredMandate().state, MandateState::kUnused) << "a typed state is never taken";
  EXPECT_EQ(StoredMandate().lastCollection, "");

  // Each refusal must name the offending part in why and leave M-2 stored. The cases are umlauts
  // or blanks in the reference, 36 characters, no reference, no date, and an unknown Debitor named
  // by its number.
  const struct {
    const char* name;
    const char* account;
    Mandate typed;
    const char* says;
  } refused[] = {
      {"umlaut in the reference", "  10000", {"MÄ-3", "2026-12-01"}, "Mandatsreferenz"},
      {"blank in the reference", "  10000", {"M 3", "2026-12-01"}, "Mandatsreferenz"},
      {"reference too long", "  10000", {std::string(36, 'M'), "2026-12-01"}, "Mandatsreferenz"},
      {"no reference", "  10000", {"", "2026-12-01"}, "Mandatsreferenz"},
      {"no date", "  10000", {"M-3", ""}, "Unterschrift"},
      {"no such Debitor", "  10999", {"M-3", "2026-12-01"}, "10999"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // why is cleared so that each row's text is checked on its own.
    why.clear();
    EXPECT_FALSE(SaveMandate(r.account, r.typed, &why));
    EXPECT_NE(why.find(r.says), std::string::npos) << why;
    EXPECT_EQ(StoredMandate().id, "M-2");
  }
}

// No mandate is stored for customer 10000 here, so the debit is refused with a reason.
TEST_F(SepaStoreTest, DirectDebitWithoutMandateIsRefused) {
  PostWithOrder(true, "000000050,00", "AR-3");
  std::filesystem::create_directories(target_);
  EXPECT_EQ(Export(TransferKind::kDirectDebit, target_).outcome, ExportOutcome::kRefused);
  EXPECT_NE(why_->find("kein Lastschriftmandat"), std::string::npos) << *why_;
}

TEST_F(SepaStoreTest, RemovingExportedOrdersRemovesTheirDetails) {
  PostWithOrder(false, "000000119,00", "ER-9");
  std::filesystem::create_directories(target_);
  const ExportResult r = Export(TransferKind::kCreditTransfer, target_);
  ASSERT_EQ(r.outcome, ExportOutcome::kDone);
  const long orderId = ReadOrdersOf(1200)->front().id;
  // The bound is derived from this export's id so that the one exported order falls below it; one
  // order is removed, together with its SEPA details.
  EXPECT_EQ(RemoveExportedBefore(1200, r.exportId / 10000 + 1), std::optional<std::size_t>(1));
  TransferDetails d;
  // found starts as true, so the read must set it to false when no details exist.
  bool found = true;
  ASSERT_TRUE(ReadTransferDetails(orderId, d, found));
  EXPECT_FALSE(found);
}

TEST_F(SepaStoreTest, RemovingChosenOrdersKeepsTheOthersAndTheirDetails) {
  PostWithOrder(false, "000000119,00", "ER-9");
  PostWithOrder(false, "000000050,00", "ER-10");
  const auto before = ReadOrdersOf(1200);
  ASSERT_TRUE(before && before->size() == 2);
  const long gone = before->at(0).id, kept = before->at(1).id;
  // The unknown id 999999 is passed over, so one removal is counted, and the kept order keeps its
  // details.
  EXPECT_EQ(RemoveOrders(1200, {gone, 999999}), std::optional<std::size_t>(1));
  const auto after = ReadOrdersOf(1200);
  ASSERT_TRUE(after && after->size() == 1);
  EXPECT_EQ(after->front().id, kept);
  TransferDetails d;
  bool found = true;
  ASSERT_TRUE(ReadTransferDetails(gone, d, found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(ReadTransferDetails(kept, d, found));
  EXPECT_TRUE(found);
  // Another bank account's orders are out of reach of its ids.
  EXPECT_EQ(RemoveOrders(1000, {kept}), std::optional<std::size_t>(0));
}

// A settlement with a payment offers the transfer entry as a confirmed
// booking does, and the order rides with the posted payment into the
// transfer file. Without the option (the payment proposal's settlement,
// whose orders exist already) nothing is asked.
TEST_F(SepaStoreTest, SettlementWithAPaymentOffersTheTransferEntry) {
  // Inserting a bank record makes 1200 a bank account, and exportKind 1 turns on the entry for
  // credit transfers. The 300,00 invoice gives the one open item that the settlement pays.
  char bank[layouts::bank::kLayout.recordLength];
  layouts::InitRecord(layouts::bank::kLayout, bank);
  layouts::SetRawText(bank, layouts::bank::kAccountNo, "   1200");
  ASSERT_TRUE(Insert(bank, MakeFileId(kSlotBank, 0)));
  CurrentSettings().exportKind = 1;
  ASSERT_TRUE(testing::Booking("150346", "Rechnung", "ER-11").Line("3400", S, "70000", K, "000000300,00").Post());
  int asked = 0;
  TransferRequest seen;
  // The callback counts its calls, keeps the request, and writes a fixed order into the booking's
  // transfer area, which is then posted with it.
  InstallTransferEntry([&](const TransferRequest& r, std::array<char, talvera::Booking::kTransferSize>& t) {
    ++asked;
    seen = r;
    OrderEntry e;
    e.name1 = "Muster GmbH";
    e.name2 = "Lieferant AG";
    e.bankCode2 = "37040044";
    e.account2 = "532013000";
    e.bankName1 = e.bankName2 = "Bank";
    e.purpose[0] = "Rechnung ER-11";
    return WriteOrderRecord(e, false, 2026, r.bankAccount, r.amount, t.data());
  });
  // Clears the callback when the test leaves, also after a failed ASSERT returns early, so later
  // tests post without it.
  struct Uninstall {
    ~Uninstall() { InstallTransferEntry({}); }
  } uninstall;
  // Pays part of the vendor's one open item through bank 1200 and posts at once. After 100,00 of
  // 300,00 the item is still open, so the second call finds it again.
  auto settle = [](long long cents, bool offer) {
    std::vector<openitems::OpenItem> items;
    ASSERT_TRUE(openitems::ReadOpenItems(openitems::kKreditor, "  70000", items));
    ASSERT_EQ(items.size(), 1u);
    openitems::SettlementOptions options;
    options.offerTransfer = offer;
    openitems::Payment pay{"200346", "Z-1", "   1200", Money::FromCents(cents), Money()};
    ASSERT_TRUE(openitems::SettleRun(openitems::kKreditor, {{items[0], pay}}, openitems::SettlementMode::kPostNow,
                                     options));
  };

  settle(10000, false);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(ReadOrdersOf(1200)->empty());

  // With offerTransfer set, the callback sees the vendor as counterparty on the credit side, and
  // the stored order carries the 200,00 paid and the payee name the callback wrote.
  settle(20000, true);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen.counterAccount, "  70000");
  EXPECT_FALSE(seen.debit);
  const auto orders = ReadOrdersOf(1200);
  ASSERT_EQ(orders->size(), 1u);
  EXPECT_EQ(orders->front().amount.cents(), 20000);
  EXPECT_EQ(orders->front().name2, "Lieferant AG");
}

// When the posting dialog offers the transfer entry: the "Export" bits
// choose transfers (bank credited) and debits (bank debited), Sachkonten
// only with "SakoÜberw", never with a currency or outside ordinary mode.
TEST_F(SepaStoreTest, TransferEntryFollowsTheExportSettingAndTheBankSide) {
  char bank[layouts::bank::kLayout.recordLength];
  layouts::InitRecord(layouts::bank::kLayout, bank);
  layouts::SetRawText(bank, layouts::bank::kAccountNo, "   1200");
  ASSERT_TRUE(Insert(bank, MakeFileId(kSlotBank, 0)));
  // Builds a one-line booking of 119,00 between the given accounts, with an optional currency.
  auto booking = [](const char* debit, int debitKind, const char* credit, int creditKind, const char* currency) {
    talvera::Booking b;
    BookingLine l;
    l.debitAccount = debit;
    l.debitKind = debitKind;
    l.creditAccount = credit;
    l.creditKind = creditKind;
    l.gross = l.net = Money::FromCents(11900);
    b.lines = {l};
    b.currency = currency;
    return b;
  };
  const struct {
    const char* name;
    talvera::Booking b;
    int exportKind;
    bool sako;
    PostingMode mode;
    bool offered, debit;
  } rows[] = {
      {"vendor paid, transfers on", booking("  70000", K, "   1200", S, ""), 1, false, PostingMode::kOrdinary, true, false},
      {"vendor paid, debits only", booking("  70000", K, "   1200", S, ""), 2, false, PostingMode::kOrdinary, false, false},
      {"customer collected, both", booking("   1200", S, "  10000", D, ""), 3, false, PostingMode::kOrdinary, true, true},
      {"with a currency", booking("  70000", K, "   1200", S, "USD"), 3, false, PostingMode::kOrdinary, false, false},
      {"closing mode", booking("  70000", K, "   1200", S, ""), 3, false, PostingMode::kClosing, false, false},
      {"Sachkonto without SakoUeberw", booking("   4930", S, "   1200", S, ""), 1, false, PostingMode::kOrdinary, false,
       false},
      {"Sachkonto with SakoUeberw", booking("   4930", S, "   1200", S, ""), 1, true, PostingMode::kOrdinary, true,
       false},
      {"no bank account", booking("  70000", K, "   1000", S, ""), 3, false, PostingMode::kOrdinary, false, false},
  };
  // exportKind acts as bits: 1 offers transfers where the bank is credited, 2 offers debits where
  // it is debited, and 3 offers both. Account 1000 has no bank record, so its row is never
  // offered.
  for (const auto& row : rows) {
    CurrentSettings().exportKind = row.exportKind;
    CurrentSettings().sakoUeberw = row.sako;
    TransferRequest r;
    EXPECT_EQ(TransferRequestOf(row.b, row.mode, r), row.offered) << row.name;
    if (row.offered) {
      EXPECT_EQ(r.debit, row.debit) << row.name;
      EXPECT_EQ(r.bankAccount, "   1200") << row.name;
      EXPECT_EQ(r.amount.cents(), 11900) << row.name;
    }
  }
}

// The entry opens with the counterparty on its side of the order: payee of
// a transfer, payer of a debit.
TEST_F(SepaStoreTest, TransferEntryPutsTheCounterpartyOnItsSide) {
  // A vendor payment opens a credit transfer with the vendor as payee in name2 and the voucher in
  // the first purpose line; name1 is left empty.
  TransferRequest pay{"   1200", K, "  70000", false, Money::FromCents(11900), "ER-7", "Zahlung"};
  const TransferPreset transfer = PresetOf(pay);
  EXPECT_EQ(transfer.entry.type, TransferType::kGutschrift);
  EXPECT_EQ(transfer.entry.name2, "Lieferant AG");
  EXPECT_EQ(transfer.entry.name1, "");
  EXPECT_EQ(transfer.entry.purpose[0], "Beleg ER-7");

  // A customer collection opens a direct debit with the customer as payer in name1, leaving name2
  // empty.
  TransferRequest collect{"   1200", D, "  10000", true, Money::FromCents(11900), "AR-1", "Einzug"};
  const TransferPreset debit = PresetOf(collect);
  EXPECT_EQ(debit.entry.type, TransferType::kEinzug);
  EXPECT_EQ(debit.entry.name1, "Meier GmbH");
  EXPECT_EQ(debit.entry.name2, "");
}

// The SEPA export killed at every file change, and every third run at a
// random moment (the file's writing, the time after the marking), round
// after round of new payments with orders, credit transfers and direct
// debits in turn (its share of the kill loops' kills): after each kill the
// round's orders are all marked or none, marked ones only with their whole
// file beside them, a mandate's sequence moves on only with its collection
// marked, and the common checks after a kill pass.
TEST_F(SepaStoreTest, KilledExportMarksOrdersOnlyWithTheirWholeFile) {
  // Every check below expects all of a round's orders open or all of them marked.
  constexpr int kOrders = 3;
  ASSERT_TRUE(EnsureMandateFile());
  ASSERT_TRUE(StoreMandate("  10000", Mandate{"M-10000", "2026-01-05", DebitScheme::kCore, true}));
  testing::KillLoop loop(testing::KillPath::kTransferExport);
  // This counts runs that left nothing marked but a finished file in the directory. At least one
  // is needed to show a kill fell between the file and its marking.
  int killsAfterTheFile = 0;
  // A fixed seed makes the random kill moments repeat on every run of the test.
  std::mt19937 random(20261214);
  // The longest run not killed so far: the moments are drawn from it.
  std::chrono::microseconds longest(5000);
  for (int round = 0; !loop.done(); ++round) {
    // A round ends only once its export marks its orders; reaching 20 rounds with kills left means
    // the kills do not land inside the exports.
    ASSERT_LT(round, 20) << "the kills do not fall inside the exports";
    // Rounds alternate credit transfers and debits. Round r exports on day 10 + r, for example
    // 20261213 for round 3, and its marked orders must carry ids from firstId up to, but
    // excluding, nextDay.
    const bool collect = round % 2 == 1;
    const TransferKind kind = collect ? TransferKind::kDirectDebit : TransferKind::kCreditTransfer;
    const std::string day = "202612" + std::to_string(10 + round);
    const long firstId = ExportIdOf(DayNumberOf(day), 0), nextDay = ExportIdOf(DayNumberOf(day) + 1, 0);
    for (int i = 0; i < kOrders; ++i)
      PostWithOrder(collect, "000000050,00", ("SE" + std::to_string(round) + "-" + std::to_string(i)).c_str());
    // Kept so that an unmarked debit can be shown to have left the mandate unchanged.
    const Mandate mandateBefore = StoredMandate();
    long limit = 0;
    for (int run = 0;; ++run) {
      // Two runs in three kill at the next file change, raising limit by one each time. Every
      // third run kills after a random time between 0 and the longest unkilled run.
      const bool atMoment = run % 3 == 2;
      std::chrono::microseconds moment(std::uniform_int_distribution<long>(0, longest.count())(random));
      if (!atMoment) ++limit;
      SCOPED_TRACE("round " + std::to_string(round) + ", " +
                   (atMoment ? "killed after " + std::to_string(moment.count()) + " µs"
                             : "crash limit " + std::to_string(limit)));
      // A fresh directory per run means only this run's files are counted.
      std::filesystem::remove_all(target_);
      std::filesystem::create_directories(target_);
      auto work = [&] { return Export(kind, target_, day).outcome == ExportOutcome::kDone ? 0 : 1; };
      const auto started = std::chrono::steady_clock::now();
      // Once the kills are all spent the round's export runs to its end.
      const testing::ChildEnd end = loop.done() ? loop.RunKilledAtChange(0, work)
                                    : atMoment  ? loop.RunKilledAfter(moment, work)
                                                : loop.RunKilledAtChange(limit, work);
      // Only runs that finished unkilled widen the range the moments are drawn from.
      if (!end.killed())
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - started));
      ASSERT_TRUE(end.killed() || end.status == 0) << "the export ended with " << end.status;
      std::size_t open = 0, marked = 0;
      // Orders of the other kind are skipped. Earlier rounds of this kind carry ids of earlier
      // days, so they count as neither open nor marked.
      for (const TransferOrder& o : ReadOrdersOf(1200).value()) {
        if (o.kind != kind) continue;
        open += o.exportId == 0;
        marked += o.exportId >= firstId && o.exportId < nextDay;
      }
      ASSERT_TRUE((open == kOrders && marked == 0) || (open == 0 && marked == kOrders))
          << open << " orders open and " << marked << " marked";
      std::vector<std::string> files;
      // A file cut short by the kill keeps its temporary name, beginning with a dot.
      for (const auto& e : std::filesystem::directory_iterator(target_))
        if (e.path().filename().string()[0] != '.') files.push_back(e.path().string());
      const Mandate mandate = StoredMandate();
      if (marked == 0) {
        // With nothing marked, a finished file here means the kill fell between the file and its
        // marking, and the mandate must not have moved on.
        killsAfterTheFile += !files.empty();
        EXPECT_EQ(mandate.state, mandateBefore.state);
        EXPECT_EQ(mandate.lastCollection, mandateBefore.lastCollection);
      } else {
        // Marked orders need exactly one finished file, with one EndToEndId per order and the
        // closing Document tag.
        ASSERT_EQ(files.size(), 1u) << "orders marked without their file";
        const std::string xml = ReadFile(files.front());
        std::size_t transactions = 0;
        for (auto at = xml.find("<EndToEndId>"); at != std::string::npos; at = xml.find("<EndToEndId>", at + 1))
          ++transactions;
        EXPECT_EQ(transactions, std::size_t{kOrders}) << files.front();
        EXPECT_NE(xml.find("</Document>"), std::string::npos) << "the file is cut short";
        if (collect) {
          EXPECT_EQ(mandate.state, MandateState::kUsed);
          EXPECT_EQ(mandate.lastCollection, day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2));
        }
      }
      // The books must match their state before the export when nothing was marked, and their
      // state after it otherwise.
      loop.ExpectSound(end, marked == 0 ? testing::BooksState::kOld : testing::BooksState::kNew);
      if (HasFailure()) return;
      // Once the orders are marked, the round ends and the next round posts new orders.
      if (marked != 0) break;
    }
  }
  EXPECT_GT(killsAfterTheFile, 0) << "no kill fell between the file and its marking";
}

}  // namespace
}  // namespace talvera::payments
