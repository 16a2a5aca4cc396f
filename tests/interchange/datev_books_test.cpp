// The diskette-format export on the books of the small Mandant: accounts
// out of DATEV's ranges, account numbers over five digits, the files. And
// the EXTF batch written in pieces as it is formatted.
#include <filesystem>

#include "core/message_numbers.h"
#include "core/record_store.h"
#include "interchange/datev_balances.h"
#include "interchange/datev_extf_export.h"
#include "interchange/datev_settings.h"
#include "interchange/datev_kne_export.h"
#include "posting/posting_fixture.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

class DatevKneBooksTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    target_ = data_ / "diskette";
    fs::create_directories(target_);
  }
  datev::KneExport Request(datev::KneKind kind) {
    datev::KneExport r;
    r.identity = {"1", "Muster", 12345, 678, "AB", "pw"};
    r.directory = target_;
    r.kind = kind;
    r.first = "010346";
    r.last = "310346";
    r.abrNr = 3;
    return r;
  }
  bool Shown(int number) const {
    for (const auto& m : messages_.shown)
      if (m.number == number) return true;
    return false;
  }
  std::string target_;
};

TEST_F(DatevKneBooksTest, DebitorOutsideItsRangeIsSkippedAndTheOthersExported) {
  ASSERT_TRUE(AddPersonalAccount(YearDirectory("2026"), "debi", "   5000", "Klein", "Klein OHG", 0, 0, "00,00"));
  datev::KneExport r = Request(datev::KneKind::kAccounts);
  r.accountKinds = 8;
  std::string file;
  ASSERT_TRUE(datev::ExportKne(r, file));
  EXPECT_TRUE(Shown(msg::kDatevDebitorRange));
  EXPECT_TRUE(Shown(msg::kDataExported));
  std::string bytes = Read(file);
  EXPECT_EQ(file, target_ + "/DE001");
  EXPECT_NE(bytes.find("t10000\x1E" "Meier GmbH\x1C" "y"), std::string::npos);
  EXPECT_EQ(bytes.find("t5000"), std::string::npos);
  EXPECT_EQ(bytes.size() % 256, 0u);
  EXPECT_EQ(Read(target_ + "/DV01.").size(), 128u);
}

// The export stopped at the first account over five digits, after part of
// the data file was written; now the numbers are checked first.
TEST_F(DatevKneBooksTest, AccountOverFiveDigitsLeavesNoPartialFile) {
  ASSERT_TRUE(Booking("150346", "Miete", "M1").Line("4210", 2, "1200", 2, "000000100,00").Post());
  std::vector<char> account(layouts::sako::kLayout.recordLength);
  layouts::InitRecord(layouts::sako::kLayout, account.data());
  layouts::SetRawText(account.data(), layouts::sako::kAccountNo, " 123456");
  layouts::SetText(account.data(), layouts::sako::kName, "Langes Konto");
  ASSERT_TRUE(Insert(account.data(), kSlotSako));
  ASSERT_TRUE(Booking("200346", "Umbuchung", "U1").Line("123456", 2, "1200", 2, "000000050,00").Post());
  std::string file;
  EXPECT_FALSE(datev::ExportKne(Request(datev::KneKind::kPostings), file));
  EXPECT_TRUE(Shown(msg::kDatevAccountTooLong));
  EXPECT_TRUE(fs::is_empty(target_));
}

TEST_F(DatevKneBooksTest, PostingsOfTheRangeWithTheirTaxDigit) {
  ASSERT_TRUE(Booking("150346", "Miete", "M1").Line("4210", 2, "1200", 2, "000000119,00", "000000100,00", 2, 2, "19,00").Post());
  ASSERT_TRUE(Booking("150446", "April", "M2").Line("4210", 2, "1200", 2, "000000119,00", "000000100,00", 2, 2, "19,00").Post());
  std::string file;
  ASSERT_TRUE(datev::ExportKne(Request(datev::KneKind::kPostings), file));
  std::string bytes = Read(file);
  EXPECT_EQ(bytes.substr(0, 80).substr(22, 18), "000326" "010326" "310326");
  EXPECT_NE(bytes.find("+11900a901200b1d1503e4210\x1E" "Miete\x1C" "y"), std::string::npos) << bytes.substr(0, 200);
  EXPECT_EQ(bytes.find("April"), std::string::npos);
  // A second export is the next data file with its own control entry.
  ASSERT_TRUE(datev::ExportKne(Request(datev::KneKind::kPostings), file));
  EXPECT_EQ(file, target_ + "/DE002");
  EXPECT_EQ(Read(target_ + "/DV01.").size(), 192u);
}

TEST_F(DatevKneBooksTest, InitialisedDiskNeedsItsControlFile) {
  datev::KneExport r = Request(datev::KneKind::kEvaluations);
  r.initialised = true;
  std::string file;
  EXPECT_FALSE(datev::ExportKne(r, file));
  EXPECT_TRUE(Shown(msg::kInsertInitialisedDisk));
  Put(target_ + "/DV01.", "kurz");
  EXPECT_FALSE(datev::ExportKne(r, file));
  EXPECT_TRUE(Shown(msg::kDiskNotInitialised));
}

TEST_F(DatevKneBooksTest, BalancesOfTheSachkontenOneLineEach) {
  ASSERT_TRUE(Booking("150346", "Rechnung", "AR1").Line("10000", 8, "8400", 2, "000000119,00", "000000100,00", 1, 2, "19,00").Post());
  datev::BalanceExport request{kSlotSako, "9400", "", target_ + "/salden.txt"};
  std::string text;
  int lines = 0;
  ASSERT_TRUE(datev::AccountBalancesText(request, text, lines));
  EXPECT_GT(lines, 1000);  // the whole chart
  // The receivables collective account under the number asked for.
  EXPECT_NE(text.find("\r\n9400;Forderungen aus L.u.L.;0,00;0,00;119,00;0,00\r\n"), std::string::npos)
      << text.substr(0, 400);
  EXPECT_EQ(text.find("\r\n1400;"), std::string::npos);
  EXPECT_NE(text.find("\r\n8400;Erl\x94se 19 % USt;0,00;0,00;0,00;100,00\r\n"), std::string::npos);

  // Its own number is asked about (909); another account's number is refused (4).
  messages_.answers.push_back(kIdNo);
  EXPECT_FALSE(datev::AcceptCollectiveReplacement("1400", true, 102));
  EXPECT_TRUE(datev::AcceptCollectiveReplacement("1200", false, 103) == false);
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{msg::kAskOwnReceivablesAccount, msg::kAccountNumberTaken}));
  EXPECT_TRUE(datev::AcceptCollectiveReplacement("9400", true, 102));
}

class DatevExtfBooksTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    target_ = data_ / "berater";
    fs::create_directories(target_);
    std::string error;
    ASSERT_TRUE(datev::SaveDatevIdentity({"1234567", "10001", "5"}, error)) << error;
  }
  // Every row written on its own: the most pieces a batch can have.
  datev::ExtfRequest Request() const {
    datev::ExtfRequest r{"01.03.2026", "31.03.2026", target_, false};
    r.pieceBytes = 1;
    return r;
  }
  static std::string WithoutFirstLine(const std::string& bytes) { return bytes.substr(bytes.find("\r\n")); }
  std::string target_;
};

// The file is the batch built in memory, piece after piece, whatever the
// pieces (the first line differs only in its time of creation).
TEST_F(DatevExtfBooksTest, BatchWrittenInPiecesIsTheWholeBatch) {
  ASSERT_TRUE(Booking("100346", "Miete", "M1").Line("4210", 2, "1200", 2, "000000100,00").Post());
  ASSERT_TRUE(Booking("150346", "B\xFCro", "M2").Line("4930", 2, "1000", 2, "000000019,99").Post());
  ASSERT_TRUE(Booking("200346", "Miete", "M3").Line("4210", 2, "1200", 2, "000000100,00").Post());
  std::string inMemory, error;
  int rows = 0;
  ASSERT_TRUE(datev::BuildExtfBatch(Request(), inMemory, rows, error)) << error;
  EXPECT_EQ(rows, 3);
  for (std::size_t piece : {std::size_t{1}, std::size_t{300}, std::size_t{4} << 20}) {
    datev::ExtfRequest r = Request();
    r.pieceBytes = piece;
    datev::ExtfResult result;
    ASSERT_TRUE(datev::ExportExtf(r, result, error)) << error;
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(WithoutFirstLine(Read(result.files[0])), WithoutFirstLine(inMemory)) << piece;
    EXPECT_EQ(std::distance(fs::directory_iterator(target_), {}), 1) << piece;
  }
}

// A row refused after earlier pieces went to the temporary file: that file
// goes, and the target directory holds what it held.
TEST_F(DatevExtfBooksTest, RowRefusedAfterWrittenPiecesLeavesNoFile) {
  ASSERT_TRUE(Booking("100346", "Miete", "M1").Line("4210", 2, "1200", 2, "000000100,00").Post());
  ASSERT_TRUE(Booking("200346", "Kasse", "K 9").Line("1000", 2, "1200", 2, "000000010,00").Post());
  datev::ExtfResult result;
  std::string error;
  EXPECT_FALSE(datev::ExportExtf(Request(), result, error));
  EXPECT_NE(error.find("\"K 9\""), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(target_));
}

}  // namespace
}  // namespace talvera::testing
