/*
 * Tests ReadCamt053, which turns camt.053 XML text into BankStatement values with optional opening
 * and closing balances and a list of bookings, and signals failure through its return value and an
 * error text. A whole month's statement comes from the fixture directory, while smaller documents
 * are built by Camt() around a hand-written statement body. The refused cases and the document
 * type test check that a failed read leaves the output vector empty with an error set, even when
 * entries before the fault were sound. Reading into a vector that already holds a statement
 * replaces its content.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bankstatements/camt_reader.h"

namespace talvera::bankstatements {
namespace {

// Reads the fixture whole in binary mode, so the reader sees the bytes exactly as stored.
std::string FixtureText(const char* name) {
  std::ifstream in(std::string(TALVERA_BANK_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A minimal document of the given version around one statement body.
std::string Camt(const std::string& version, const std::string& statementBody) {
  // The version fills the last part of the namespace, so "02" gives camt.053.001.02; the statement
  // always has Id S1 and gets an account only if the body supplies one.
  return "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001." +
         version + "\"><BkToCstmrStmt><Stmt><Id>S1</Id>" + statementBody +
         "</Stmt></BkToCstmrStmt></Document>";
}

TEST(CamtReader, ReadsAMonthsStatement) {
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadCamt053(FixtureText("month.camt053.xml"), statements, error)) << error;
  ASSERT_EQ(statements.size(), 1u);
  const BankStatement& s = statements[0];
  EXPECT_EQ(s.statementId, "AUSZUG-2026-03");
  EXPECT_EQ(s.accountIban, "DE02120300000000202051");
  // Both balances are optional; here the fixture supplies 10.000,00 at opening and 10.896,20 at
  // closing.
  ASSERT_TRUE(s.opening && s.closing);
  EXPECT_EQ(s.opening->amount.cents(), 1000000);
  EXPECT_EQ(s.closing->amount.cents(), 1089620);
  EXPECT_EQ(s.closing->date, "2026-03-31");

  // The pending entry is no booking yet.
  ASSERT_EQ(s.bookings.size(), 4u);
  const IncomingBooking& customer = s.bookings[0];
  EXPECT_EQ(customer.amount.cents(), 116620);
  EXPECT_EQ(customer.bookingDate, "2026-03-05");
  EXPECT_EQ(customer.counterpartyName, "Becker Maschinenbau GmbH");
  EXPECT_EQ(customer.counterpartyIban, "DE89370400440532013000");
  EXPECT_EQ(customer.purpose, "Rechnung RE-1001 abzgl. 2% Skonto");
  EXPECT_EQ(customer.endToEndId, "") << "NOTPROVIDED is no reference";
  EXPECT_EQ(customer.bankTransactionCode, "NTRF+166+00900");
  EXPECT_EQ(customer.bankReference, "B-0001");

  const IncomingBooking& debit = s.bookings[1];
  EXPECT_EQ(debit.amount.cents(), -29750);
  EXPECT_EQ(debit.counterpartyName, "Stadtwerke Nord") << "a debit names the creditor";
  EXPECT_EQ(debit.endToEndId, "ER-77");
  EXPECT_EQ(debit.mandateId, "MANDAT-9");
  EXPECT_EQ(debit.bankTransactionCode, "PMNT-IDDT-ESDD");

  const IncomingBooking& fees = s.bookings[2];
  EXPECT_EQ(fees.amount.cents(), -2250);
  EXPECT_EQ(fees.purpose, "Kontofuehrungsentgelt");
}

// The later versions put party names under Pty and the status under Cd.
TEST(CamtReader, ReadsTheLaterVersionsLayout) {
  // The account is identified by Othr/Id instead of an IBAN, the status sits under Sts/Cd, the
  // booking date carries a time and the debtor's name sits under Pty; the reader must take the
  // plain id as accountIban and drop the time from the date.
  std::string body =
      "<Acct><Id><Othr><Id>123456</Id></Othr></Id></Acct>"
      "<Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
      "<BookgDt><DtTm>2026-03-01T10:00:00</DtTm></BookgDt><NtryDtls><TxDtls>"
      "<RltdPties><Dbtr><Pty><Nm>Kunde Acht</Nm></Pty></Dbtr></RltdPties></TxDtls></NtryDtls></Ntry>";
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadCamt053(Camt("08", body), statements, error)) << error;
  ASSERT_EQ(statements[0].bookings.size(), 1u);
  EXPECT_EQ(statements[0].accountIban, "123456");
  EXPECT_EQ(statements[0].bookings[0].counterpartyName, "Kunde Acht");
  EXPECT_EQ(statements[0].bookings[0].bookingDate, "2026-03-01");
}

TEST(CamtReader, SplitsACollectiveEntryOnlyWhenItsPartsAddUp) {
  // The entry is 30,00 with a first part of 10,00; the second part's amount is the argument, so
  // 20,00 adds up to the total and 19,00 leaves 1,00 unaccounted for.
  auto entry = [](const char* second) {
    return std::string(
               "<Ntry><Amt Ccy=\"EUR\">30.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
               "<BookgDt><Dt>2026-03-02</Dt></BookgDt><NtryDtls>"
               "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"EUR\">10.00</Amt></TxAmt></AmtDtls>"
               "<RmtInf><Ustrd>RE-1</Ustrd></RmtInf></TxDtls>"
               "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"EUR\">") +
           second + "</Amt></TxAmt></AmtDtls><RmtInf><Ustrd>RE-2</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>";
  };
  std::vector<BankStatement> statements;
  std::string error;
  ASSERT_TRUE(ReadCamt053(Camt("02", entry("20.00")), statements, error)) << error;
  ASSERT_EQ(statements[0].bookings.size(), 2u);
  // The second part becomes a booking of its own, with its own 20,00 and its own remittance text.
  EXPECT_EQ(statements[0].bookings[1].amount.cents(), 2000);
  EXPECT_EQ(statements[0].bookings[1].purpose, "RE-2");

  // The same vector is reused, and the successful read replaces the two earlier bookings with the
  // single unsplit one.
  ASSERT_TRUE(ReadCamt053(Camt("02", entry("19.00")), statements, error)) << error;
  ASSERT_EQ(statements[0].bookings.size(), 1u) << "parts that do not add up stay one booking";
  EXPECT_EQ(statements[0].bookings[0].amount.cents(), 3000);
}

struct RefusedCase {
  const char* name;
  std::string document;
};

class CamtRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(CamtRefused, LeavesNothingAndSaysWhy) {
  // The vector starts out holding one statement, so the test can see that a refused read empties
  // it instead of leaving it untouched.
  std::vector<BankStatement> statements(1);
  std::string error;
  EXPECT_FALSE(ReadCamt053(GetParam().document, statements, error));
  EXPECT_TRUE(statements.empty());
  EXPECT_FALSE(error.empty());
}

// A complete booked credit of 1,00, used as the sound part of several refused documents.
const char* kGoodEntry =
    "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2026-03-02</Dt></BookgDt></Ntry>";

INSTANTIATE_TEST_SUITE_P(
    Cases, CamtRefused,
    testing::Values(
        RefusedCase{"NoXml", "Kontoauszug"},
        RefusedCase{"TruncatedXml", Camt("02", kGoodEntry).substr(0, 120)},
        RefusedCase{"UnknownVersion", Camt("09", kGoodEntry)},
        RefusedCase{"IntradayReport",
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\"/>"},
        RefusedCase{"NoStatement",
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
                    "<BkToCstmrStmt/></Document>"},
        // A later bad entry must not leave the earlier ones behind.
        RefusedCase{"BadAmountAfterGoodEntry",
                    Camt("02", std::string(kGoodEntry) +
                                   "<Ntry><Amt Ccy=\"EUR\">1,00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                   "<Sts>BOOK</Sts><BookgDt><Dt>2026-03-02</Dt></BookgDt></Ntry>")},
        RefusedCase{"NoDirection", Camt("02", "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><Sts>BOOK</Sts>"
                                              "<BookgDt><Dt>2026-03-02</Dt></BookgDt></Ntry>")},
        RefusedCase{"NoDate", Camt("02", "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                         "<Sts>BOOK</Sts></Ntry>")}),
    [](const auto& info) { return std::string(info.param.name); });

// A statement cannot make the reader open a local file, nor blow up
// memory through nested entities: a document type is refused.
TEST(CamtReader, DocumentTypeWithEntitiesIsRefused) {
  // The entry's additional information contains &x;, so the document can only be read by expanding
  // entity x from the document type placed in front of it.
  const std::string body =
      "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>"
      "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
      "<BookgDt><Dt>2026-03-02</Dt></BookgDt><AddtlNtryInf>&x;</AddtlNtryInf></Ntry>"
      "</Stmt></BkToCstmrStmt></Document>";
  // Entity a is 20 characters, and each of b to k repeats the previous one ten times, so k, and
  // through it x, would expand to ten to the tenth copies of a, two hundred billion characters.
  std::string laughs = "<!DOCTYPE Document [<!ENTITY a \"hahahahahahahahahaha\">";
  std::string previous = "a";
  for (char name = 'b'; name <= 'k'; ++name) {
    laughs += std::string("<!ENTITY ") + name + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&" + previous + ";";
    laughs += "\">";
    previous = std::string(1, name);
  }
  laughs += "<!ENTITY x \"&k;\">]>";
  for (const std::string& doctype :
       {std::string("<!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"), laughs}) {
    std::vector<BankStatement> statements;
    std::string error;
    EXPECT_FALSE(ReadCamt053("<?xml version=\"1.0\"?>" + doctype + body, statements, error));
    EXPECT_TRUE(statements.empty());
  }
}

}  // namespace
}  // namespace talvera::bankstatements
