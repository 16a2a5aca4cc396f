/*
 * Checks the SEPA text conversion, the creditor id check and both XML writers with table-driven
 * gtest cases. SepaText, SepaId and SepaAmount are called directly. Message and Payment build a
 * valid base, and AwkwardMessage adds the hard cases. The file tests run a Check function first,
 * write the XML, validate it against the pain schema with SchemaCheck and then search the output
 * flattened by Flat. The refusal table starts each row from a fresh AwkwardMessage and changes one
 * thing, so each row expects one specific fault.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "accounts/bank_iban.h"
#include "payments/sepa_text.h"
#include "payments/sepa_xml.h"
#include "payments/schema_check.h"
#include "support/temp_dir.h"

namespace talvera::payments {
namespace {

TEST(SepaText, MapsToTheBankCharacterSet) {
  // One conversion case: a name for the trace, the UTF-8 input, the length limit and the expected
  // text.
  struct Row {
    const char* name;
    const char* utf8;
    std::size_t max;
    const char* sepa;
  };
  const Row rows[] = {
      {"Umlaute", "Müller & Söhne GmbH", 70, "Mueller + Soehne GmbH"},
      {"GrossUmlauteUndEszett", "ÄÖÜ Straße", 70, "AeOeUe Strasse"},
      {"Akzente", "Crème brûlée Łódź Œuvre", 70, "Creme brulee Lodz Oeuvre"},
      {"FremdeZeichenWerdenEinLeerzeichen", "Rechnung #12 <EUR> € 5 @ Netto", 70, "Rechnung 12 EUR 5 Netto"},
      {"ErlaubteSonderzeichen", "a/b-c?d:e(f)g.h,i'j+k", 70, "a/b-c?d:e(f)g.h,i'j+k"},
      {"KeineLeerzeichenAmRand", "  _Name_  ", 70, "Name"},
      {"KuerzungOhneLeerzeichenAmEnde", "abcd efgh", 5, "abcd"},
      {"UngueltigesUtf8", "A\xFF" "B", 70, "A B"},
  };
  for (const Row& row : rows) {
    // Names the failing row in the gtest output, since all rows share one test.
    SCOPED_TRACE(row.name);
    // The expectations show that SepaText cuts to max and then trims, so "abcd efgh" at 5 becomes
    // "abcd " and loses its trailing space. Characters outside the set become spaces, and runs of
    // spaces collapse to one.
    EXPECT_EQ(SepaText(row.utf8, row.max), row.sepa);
  }
}

TEST(SepaId, KeepsOnlyIdentifierCharacters) {
  // The space, the umlaut and '#' are dropped, while '/' and the digits stay.
  EXPECT_EQ(SepaId("RE 2026/0815 ä#1"), "RE2026/08151");
  // Identifiers are cut to 35 characters.
  EXPECT_EQ(SepaId(std::string(40, 'A')), std::string(35, 'A'));
  // Cents become euros with two decimal places, so 5 cents gives "0.05", with a leading zero.
  EXPECT_EQ(SepaAmount(123456), "1234.56");
  EXPECT_EQ(SepaAmount(5), "0.05");
}

TEST(CreditorId, CheckDigitsAndGermanForm) {
  struct Row {
    const char* name;
    const char* id;
    bool valid;
  };
  // Only the first two rows are valid. The second shows that the three letters after the check
  // digits do not enter the check. The German form needs eleven digits after the letters, and the
  // first of them must be 0.
  const Row rows[] = {
      {"Testnummer", "DE98ZZZ09999999999", true},
      {"GeschaeftsbereichZaehltNicht", "DE98ABC09999999999", true},
      {"FalschePruefziffer", "DE97ZZZ09999999999", false},
      {"DeutscheNummerZuKurz", "DE98ZZZ0999999999", false},
      {"DeutscheNummerOhneFuehrendeNull", "DE98ZZZ19999999999", false},
      {"Kleinbuchstaben", "de98zzz09999999999", false},
      {"Leer", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsValidCreditorId(row.id), row.valid);
  }
}

// Builds a valid header with the own account and a creditor id but no payments. Each test adds its
// own payments.
SepaMessage Message() {
  SepaMessage m;
  m.messageId = "TALV-20261213-1200-1";
  m.createdAt = "2026-12-13T10:15:00";
  m.own = {.name = "Bäckerei Müller & Söhne GmbH", .iban = "DE89370400440532013000", .bic = "COBADEFFXXX"};
  m.creditorId = "DE98ZZZ09999999999";
  return m;
}

// The remittance, end-to-end id and mandate are fixed, so the tests only vary the name, IBAN,
// amount and date.
SepaPayment Payment(const char* name, const char* iban, long long cents, const char* date) {
  SepaPayment p;
  p.counterparty.name = name;
  p.counterparty.iban = iban;
  p.cents = cents;
  p.date = date;
  p.remittance = "Rechnung 4711";
  p.endToEndId = "RE-4711";
  p.mandate = {.id = "M-0001", .signedOn = "2025-03-01"};
  return p;
}

// A message with the awkward cases: umlauts and characters outside the set,
// a name over 70 and a text over 140 characters, a payee outside the EEA
// with BIC, a structured address, no end-to-end id, two dates.
SepaMessage AwkwardMessage() {
  SepaMessage m = Message();
  // The fault table refers to these payments by index: 0 is this one, 1 is longName and 2 is
  // swiss.
  SepaPayment umlauts = Payment("Jürgen Groß <Import & Export> €", "AT611904300234573201", 123456, "2026-12-15");
  umlauts.remittance = std::string(150, 'x') + " Ende";
  umlauts.endToEndId.clear();
  SepaPayment longName = Payment(std::string(80, 'N').c_str(), "FR1420041010050500013M02606", 1, "2026-12-15");
  longName.counterparty.address = {.street = "Rue de la Paix", .building = "12", .postCode = "75002",
                                   .town = "Paris", .country = "FR"};
  // 99'999'999'999 cents is 999,999,999.99 euros, which tests a large control sum.
  SepaPayment swiss = Payment("Zürcher Bank AG", "CH9300762011623852957", 99'999'999'999, "2026-12-20");
  swiss.counterparty.bic = "UBSWCHZH80A";
  // The first two payments share 2026-12-15, and the third has a date of its own.
  m.payments = {umlauts, longName, swiss};
  return m;
}

// The file without its line breaks and indentation, to look for a run of
// elements.
std::string Flat(const std::string& xml) {
  // Drops each newline together with the spaces that follow it, so "<a>\n  <b>" becomes "<a><b>".
  // Spaces that do not follow a newline stay.
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] != '\n') {
      out += xml[i];
      continue;
    }
    while (i + 1 < xml.size() && xml[i + 1] == ' ') ++i;
  }
  return out;
}

using testing::SchemaCheck;

TEST(SepaFiles, CreditTransfersValidateAgainstTheSchema) {
  const SepaMessage m = AwkwardMessage();
  // The message must pass the check before a file is written, or the schema result would mean
  // nothing.
  ASSERT_EQ(CheckCreditTransfers(m), std::nullopt);
  const std::string file = CreditTransferXml(m);
  EXPECT_EQ(SchemaCheck(file, "pain.001.001.09.xsd"), 0);
  const std::string xml = Flat(file);
  EXPECT_NE(xml.find("<Nm>Baeckerei Mueller + Soehne GmbH</Nm>"), std::string::npos);
  // '<', '>' and '€' become spaces that collapse, and '&' becomes '+'.
  EXPECT_NE(xml.find("<Nm>Juergen Gross Import + Export</Nm>"), std::string::npos);
  EXPECT_NE(xml.find("<Nm>" + std::string(70, 'N') + "</Nm>"), std::string::npos);
  EXPECT_NE(xml.find("<Ustrd>" + std::string(140, 'x') + "</Ustrd>"), std::string::npos);
  EXPECT_NE(xml.find("<EndToEndId>NOTPROVIDED</EndToEndId>"), std::string::npos);
  // The totals are 123456 + 1 + 99999999999 cents, which gives 1000001234.56.
  EXPECT_NE(xml.find("<NbOfTxs>3</NbOfTxs><CtrlSum>1000001234.56</CtrlSum>"), std::string::npos);
  // The block for 2026-12-15 holds the first two payments: 1234.56 + 0.01 = 1234.57.
  EXPECT_NE(xml.find("<NbOfTxs>2</NbOfTxs><CtrlSum>1234.57</CtrlSum>"), std::string::npos);
  EXPECT_NE(xml.find("<Dt>2026-12-20</Dt>"), std::string::npos);
  EXPECT_EQ(xml.compare(0, 5, "<?xml"), 0) << "no byte order mark";
}

TEST(SepaFiles, DirectDebitsValidateAgainstTheSchemaOneBlockPerSchemeSequenceAndDate) {
  SepaMessage m = AwkwardMessage();
  // The changes give three distinct scheme, sequence and date combinations, so the file is
  // expected to hold a third block, ending in -3.
  m.payments[1].mandate.sequence = DebitSequence::kFirst;
  m.payments[2].mandate.scheme = DebitScheme::kB2b;
  m.payments[2].counterparty.bic.clear();
  // With a German IBAN the third payment no longer needs the BIC that was cleared.
  m.payments[2].counterparty.iban = "DE89370400440532013000";
  ASSERT_EQ(CheckDirectDebits(m), std::nullopt);
  const std::string file = DirectDebitXml(m);
  EXPECT_EQ(SchemaCheck(file, "pain.008.001.08.xsd"), 0);
  const std::string xml = Flat(file);
  EXPECT_NE(xml.find("<PmtInfId>TALV-20261213-1200-1-3</PmtInfId>"), std::string::npos);
  EXPECT_NE(xml.find("<Cd>B2B</Cd>"), std::string::npos);
  EXPECT_NE(xml.find("<SeqTp>FRST</SeqTp>"), std::string::npos);
  EXPECT_NE(xml.find("<Id>DE98ZZZ09999999999</Id>"), std::string::npos);
  EXPECT_NE(xml.find("<MndtId>M-0001</MndtId><DtOfSgntr>2025-03-01</DtOfSgntr>"),
            std::string::npos);
}

TEST(SepaFiles, ChecksRefuseWhatABankWouldReject) {
  struct Row {
    const char* name;
    // Captureless lambdas convert to this plain function pointer.
    void (*change)(SepaMessage&);
    bool debits;
    // Holds the problem and the index of the payment at fault. The index is nullopt when the fault
    // lies with the whole message, and the whole optional is nullopt when the check must pass.
    std::optional<SepaFault> fault;
  };
  const Row rows[] = {
      {"KeineZahlungen", [](SepaMessage& m) { m.payments.clear(); }, false,
       SepaFault{SepaProblem::kNoPayments, std::nullopt}},
      {"EigeneIbanFalsch", [](SepaMessage& m) { m.own.iban = "DE89370400440532013001"; }, false,
       SepaFault{SepaProblem::kOwnIban, std::nullopt}},
      {"NachrichtenkennungMitLeerzeichen", [](SepaMessage& m) { m.messageId = "A B"; }, false,
       SepaFault{SepaProblem::kMessageId, std::nullopt}},
      {"AusserhalbEwrOhneBic", [](SepaMessage& m) { m.payments[2].counterparty.bic.clear(); }, false,
       SepaFault{SepaProblem::kBicNeeded, 2}},
      {"BetragNull", [](SepaMessage& m) { m.payments[0].cents = 0; }, false, SepaFault{SepaProblem::kAmount, 0}},
      {"BetragNegativ", [](SepaMessage& m) { m.payments[0].cents = -5; }, false, SepaFault{SepaProblem::kAmount, 0}},
      {"DatumGibtEsNicht", [](SepaMessage& m) { m.payments[1].date = "2026-02-29"; }, false,
       SepaFault{SepaProblem::kDate, 1}},
      {"NameNurSonderzeichen", [](SepaMessage& m) { m.payments[0].counterparty.name = "€€ ##"; }, false,
       SepaFault{SepaProblem::kName, 0}},
      {"AnschriftOhneOrt", [](SepaMessage& m) { m.payments[1].counterparty.address.town.clear(); }, false,
       SepaFault{SepaProblem::kAddress, 1}},
      {"GlaeubigerIdFalsch", [](SepaMessage& m) { m.creditorId = "DE97ZZZ09999999999"; }, true,
       SepaFault{SepaProblem::kCreditorId, std::nullopt}},
      {"GlaeubigerIdBeiUeberweisungUnnoetig", [](SepaMessage& m) { m.creditorId.clear(); }, false, std::nullopt},
      {"MandatOhneReferenz", [](SepaMessage& m) { m.payments[1].mandate.id.clear(); }, true,
       SepaFault{SepaProblem::kMandate, 1}},
      {"MandatOhneUnterschriftsdatum", [](SepaMessage& m) { m.payments[0].mandate.signedOn = "01.03.2025"; }, true,
       SepaFault{SepaProblem::kMandate, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh message per row keeps each change from leaking into later rows.
    SepaMessage m = AwkwardMessage();
    row.change(m);
    // The debits flag picks which check the row runs.
    EXPECT_EQ(row.debits ? CheckDirectDebits(m) : CheckCreditTransfers(m), row.fault);
  }
}

}  // namespace
}  // namespace talvera::payments
