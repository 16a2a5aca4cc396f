// "talvi-cli kontoauszug" on the month's camt.053 statement: the preview
// with its proposals, then the take-over with the hand figures, the open
// items settled, nothing taken twice and the books checking clean.
#include "cli/cli_fixture.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Becker", "Becker Maschinenbau GmbH", "DE", ""},
    {"kred", "70000", "Stadtwerke", "Stadtwerke Nord", "DE", ""},
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BankStatementCliTest : public CliTest {
 protected:
  // SetUp gives customer 10000 discount terms, then posts an opening bank balance and two
  // invoices, so the statement's payments have open items to settle.
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    // The customer gets 2 % discount within 10 days, as the payment takes it.
    ASSERT_TRUE(OpenMandant(1));
    namespace p = layouts::personal;
    // The customer's record is read, given 10 discount days, 2,00 % and 30 payment days, and
    // written back in-process before any talvi-cli run.
    std::vector<char> r(p::kLayout.recordLength);
    bool found = false;
    ASSERT_TRUE(GetEqual(r.data(), KeyValue("  10000", 8), found, MakeFileId(kSlotDebi, 0)) && found);
    layouts::SetNumber(r.data(), p::kDiscountDays, 10);
    layouts::SetNumber(r.data(), p::kPaymentDays, 30);
    layouts::SetRawText(r.data(), p::kDiscountPercent, "02,00");
    ASSERT_TRUE(Update(r.data(), MakeFileId(kSlotDebi, 0)));
    // The in-process handles are closed and the Mandant left, so the talvi-cli process can open
    // the books on its own.
    CloseAll();
    recman::Shutdown();
    LeaveMandant();
    // 10.000,00 opens bank 1200, 297,50 is owed to vendor 70000, and 1.190,00 is owed by customer
    // 10000; the statement pays the last less 2 %.
    std::string csv = WriteFile("vorher.csv",
                                "Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text\n"
                                "28.02.2026;EB01;1200;0800;10.000,00;;;Bestand\n"
                                "01.03.2026;ER-77;4240;70000;297,50;;;Strom\n"
                                "05.03.2026;RE-1001;10000;8400;1.190,00;;;Rechnung Becker\n");
    CliResult posted = Run({"buchen", "--mandant", "1", "--csv", csv});
    ASSERT_EQ(posted.status, 0) << posted.err;
    statement_ = std::string(TALVERA_BANK_FIXTURES) + "/month.camt053.xml";
  }
  // The trial balance as text; tests compare it before and after a call to see whether anything
  // was posted.
  std::string Balances() {
    CliResult r = Run({"auswertung", "saldenliste", "--mandant", "1", "--bis", "31.03.2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // The trial balance block of an account (its lines up to the blank
  // one), blanks collapsed.
  static std::string Block(const std::string& report, const std::string& account) {
    // Three blanks before and two after keep an account such as 1200 from matching inside 11200 or
    // an amount; a missing account gives an empty block.
    std::size_t at = report.find("   " + account + "  ");
    if (at == std::string::npos) return {};
    // The block ends at the first blank line; without one, find returns npos and substr takes the
    // rest of the report.
    std::string block = report.substr(at, report.find("\n\n", at) - at), out;
    // Newlines become blanks, and a blank is kept only after a non-blank, so "   8736  X\n   20,00
    // 0,00 März" becomes "8736 X 20,00 0,00 März".
    for (char c : block) {
      if (c == '\n') c = ' ';
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    return out;
  }
  std::string statement_;
};

TEST_F(BankStatementCliTest, MonthIsPreviewedThenTakenOverOnceWithTheHandFigures) {
  CliResult r = Run({"kontoauszug", "--mandant", "1", "--bank", "1200", "--datei", statement_});
  ASSERT_EQ(r.status, 0) << r.err;
  // Empty standard error: the statement's opening and closing balances match the books, so no
  // difference is reported.
  EXPECT_EQ(r.err, "") << "the balances agree with the books";
  // 1.166,20 is 1.190,00 less 2 % (23,80), so the payment is matched to the open invoice of
  // customer 10000.
  EXPECT_TRUE(Contains(r.out, "2026-03-05\t1.166,20\tBecker Maschinenbau GmbH\t"
                              "Rechnung RE-1001 abzgl. 2% Skonto\tAusgleich 10000")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Skonto 23,80")) << r.out;
  EXPECT_TRUE(Contains(r.out, "2026-03-10\t-297,50\tStadtwerke Nord\tAbschlag Maerz\tAusgleich 70000")) << r.out;
  // A payer with no open item is proposed for the clearing account.
  EXPECT_TRUE(Contains(r.out, "2026-03-20\t50,00\tUnbekannt Fremd\tSpende\tVerrechnungskonto")) << r.out;
  const std::string before = Balances();

  // --buchen takes the lines over; --verrechnung names 1360 as the clearing account for lines that
  // settle no open item.
  r = Run({"kontoauszug", "--mandant", "1", "--bank", "1200", "--datei", statement_, "--buchen", "--verrechnung",
           "1360"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two payments settle the invoices, and the fee and the stranger's 50,00 go to 1360, four lines
  // in all.
  EXPECT_TRUE(Contains(r.out, "Übernommen: 2 mit offenen Posten ausgeglichen, 2 auf das Verrechnungskonto; "
                              "0 bereits früher übernommen, 0 nicht übernommen.")) << r.out;
  const std::string after = Balances();
  // A changed trial balance shows that the take-over really posted.
  EXPECT_NE(after, before);
  r = Run({"op", "liste", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Both settled documents are gone from the open-item list.
  EXPECT_FALSE(Contains(r.out, "RE-1001")) << r.out;
  EXPECT_FALSE(Contains(r.out, "ER-77")) << r.out;

  // Read again: every booking is marked, nothing is posted.
  r = Run({"kontoauszug", "--mandant", "1", "--bank", "1200", "--datei", statement_, "--buchen", "--verrechnung",
           "1360"});
  // The same file read a second time is recognised line by line.
  ASSERT_EQ(r.status, 0) << r.err;
  // All four lines count as taken before, so nothing is posted again and the balances stay equal
  // to after.
  EXPECT_TRUE(Contains(r.out, "0 mit offenen Posten ausgeglichen, 0 auf das Verrechnungskonto; "
                              "4 bereits früher übernommen")) << r.out;
  EXPECT_EQ(Balances(), after);
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  // The hand figures: the bank ends at the statement's closing balance
  // 10.896,20; the discount 23,80 is 20,00 net and 3,80 tax; the fee and
  // the stranger's money wait on 1360.
  r = Run({"auswertung", "kontenblatt", "--mandant", "1", "--konto", "1200", "--jahr", "2026", "--periode", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 10.000,00 + 1.166,20 + 50,00 − 297,50 − 22,50 = 10.896,20, the statement's closing balance.
  EXPECT_TRUE(Contains(r.out, "10.896,20")) << r.out;
  // The 23,80 discount at 19 % splits into 20,00 net on 8736 and 3,80 tax.
  EXPECT_TRUE(Contains(Block(after, "8736"), "20,00 0,00 März")) << Block(after, "8736");
  // On 1360, the debit 22,50 is the fee and the credit 50,00 is the unknown payer's money, both
  // waiting to be cleared.
  EXPECT_TRUE(Contains(Block(after, "1360"), "22,50 50,00 März")) << Block(after, "1360");
  // Debit 1.216,20 = 1.166,20 + 50,00; credit 320,00 = 297,50 + 22,50.
  EXPECT_TRUE(Contains(Block(after, "1200"), "1.216,20 320,00 März")) << Block(after, "1200");
}

TEST_F(BankStatementCliTest, RefusedCallsChangeNothing) {
  // An unchanged copy under another name, for the rows that fail on their options before the
  // content matters.
  std::string other = WriteFile("auszug.xml", ReadWhole(statement_));
  // A statement whose opening balance the books do not have.
  std::string wrong = ReadWhole(statement_);
  // Opening and closing are both raised by 100,00, so the statement still adds up in itself but
  // opens 100,00 away from the books, the difference the message names.
  wrong.replace(wrong.find("10000.00"), 8, "10100.00");
  wrong.replace(wrong.find("10896.20"), 8, "10996.20");
  std::string differing = WriteFile("abweichend.xml", wrong);
  // A statement of the year after the open ones.
  std::string later = ReadWhole(statement_);
  // Every occurrence is replaced; the loop ends because the replacement does not contain the text
  // it searches for.
  for (std::size_t at; (at = later.find("2026-03-31")) != std::string::npos;) later.replace(at, 10, "2027-03-31");
  std::string outside = WriteFile("spaeter.xml", later);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 for an option missing or misused, 1 where the options are sound but the account or
  // the file is refused.
  const Row rows[] = {
      {"no bank account", {"--datei", other}, 2, "--bank KONTO"},
      {"bank is no ledger account", {"--bank", "10000", "--datei", other}, 1, "kein Sachkonto"},
      {"clearing account without posting", {"--bank", "1200", "--datei", other, "--verrechnung", "1360"}, 2,
       "nur mit --buchen"},
      {"no statement", {"--bank", "1200", "--datei", WriteFile("leer.txt", "Hallo\n"), "--buchen"}, 1,
       "weder ein Kontoauszug"},
      {"opening balance differs", {"--bank", "1200", "--datei", differing, "--buchen", "--verrechnung", "1360"}, 1,
       "Der Anfangssaldo weicht um 100,00"},
      {"a booking outside the open years", {"--bank", "1200", "--datei", outside, "--buchen", "--verrechnung", "1360"},
       1, "liegt in keinem offenen Geschäftsjahr; nichts wurde gebucht"},
  };
  // Taken once before all rows and compared once after them, so no refused call may have posted
  // anything.
  const std::string before = Balances();
  for (const Row& row : rows) {
    // Each row's own arguments follow the command and the Mandant.
    std::vector<std::string> args = {"kontoauszug", "--mandant", "1"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    CliResult r = Run(args);
    EXPECT_EQ(r.status, row.status) << row.name << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, row.message)) << row.name << "\n" << r.err;
  }
  EXPECT_EQ(Balances(), before);
}

}  // namespace
}  // namespace talvera::testing
