/*
 * Tests the fixed-width DTA output: DtaText for single fields, DtaARecord and DtaCRecord for
 * records, DtaFileOf and DtaLogicalFile for whole files with their closing control sums, and the
 * cover sheet built from the same header and totals. The helpers build one fixed header and orders
 * whose names sit on the side each kind expects. ExpectFields compares byte runs at offsets that
 * assume 128-byte records, and a C record fills two of them.
 */
#include "payments/dta_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "payments/cover_sheet.h"

namespace talvera::payments {
namespace {

constexpr const char* kMueller = "Müller & Söhne";
constexpr const char* kStrasse = "Straße";

// Each character takes one position whatever its UTF-8 length, so nine characters including é and
// € give nine positions, with unknown ones blank. Umlauts and ß are spelt out before the width
// cuts, so 'abcdü' at width 5 keeps only the U of UE.
TEST(DtaText, UpperCaseUmlautsSpeltOutOthersBlank) {
  struct Row {
    const char* name;
    const char* text;
    std::size_t width;
    const char* dta;
  };
  const Row rows[] = {
      {"Umlaute", kMueller, 20, "MUELLER & SOEHNE    "},
      {"Eszett", kStrasse, 8, "STRASSE "},
      {"GrossUmlaute", "ÄÖÜ", 6, "AEOEUE"},
      {"ErlaubteZeichen", "a.b,c&d-e/f+g*h$i%", 18, "A.B,C&D-E/F+G*H$I%"},
      {"FremdeZeichenWerdenLeer", "a_b#céd@€", 9, "A B C D  "},
      {"UngueltigesUtf8", "a\xFF" "b", 3, "A B"},
      {"LaengerAlsFeldWirdGekuerzt", "abcdefghijklmnopqrstuvwxyz0123", 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
      {"UmlautAmFeldendeWirdGekuerzt", "abcdü", 5, "ABCDU"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DtaText(row.text, row.width), row.dta);
  }
}

DtaHeader Header() {
  return {.bankCode = "37050198", .accountNo = "4711", .sender = "Muster GmbH",
          .reference = "", .dateDdMmYy = "131226"};
}

// For a credit transfer name1 is the own firm and name2 the payee; for a direct debit name1 is the
// debtor and name2 the own firm.
TransferOrder Order(TransferKind kind, long long cents, const char* bankCode, const char* account) {
  TransferOrder o;
  o.ownBankAccount = 1200;
  o.kind = kind;
  o.amount = Money::FromCents(cents);
  o.counterBankCode = bankCode;
  o.counterAccountNo = account;
  o.name1 = "Muster GmbH";
  o.name2 = kind == TransferKind::kCreditTransfer ? "Lieferant KG" : "Muster GmbH";
  if (kind == TransferKind::kDirectDebit) o.name1 = "Kunde AG";
  o.textKey = kind == TransferKind::kCreditTransfer ? "51000" : "05000";
  o.purpose[0] = "Rechnung 1";
  return o;
}

struct Field {
  std::size_t pos;
  const char* bytes;
};

// Compares only as many bytes as each expected string has, so bytes between the listed fields go
// unchecked.
void ExpectFields(const std::string& record, std::initializer_list<Field> fields) {
  for (const Field& f : fields) {
    SCOPED_TRACE(f.pos);
    EXPECT_EQ(record.substr(f.pos, std::string(f.bytes).size()), f.bytes);
  }
}

TEST(DtaRecords, ARecordOfCreditTransfersAndDebits) {
  DtaHeader header = Header();
  const std::string a = DtaARecord(header, TransferKind::kCreditTransfer);
  ASSERT_EQ(a.size(), kDtaRecordSize);
  ExpectFields(a, {{0, "0128AGK3705019800000000MUSTER GMBH                131226    "},
                   {60, "00000047110000000000"},
                   {80, std::string(48, ' ').c_str()}});
  // A reference of 42 appears zero-filled in the ten digits at offset 70, after the account 4711
  // at offset 60.
  header.reference = "42";
  const std::string lk = DtaARecord(header, TransferKind::kDirectDebit);
  ExpectFields(lk, {{5, "LK"}, {70, "0000000042"}});
}

TEST(DtaRecords, CRecordEdgeCases) {
  // 1.234,56 as Pfennig, purposes 1 and 3 with an empty 2 (two extensions,
  // the first one empty), a payee name longer than 27 characters.
  TransferOrder o = Order(TransferKind::kCreditTransfer, 123456, "10020030", "987654");
  o.name2 = "Lieferant mit sehr langem Namen KG";
  o.purpose[0] = "Rechnung 4711";
  o.purpose[2] = "Kunde 12";
  const std::string c = DtaCRecord(Header(), o, 3);
  ASSERT_EQ(c.size(), 2 * kDtaRecordSize);
  ExpectFields(c, {{0, "0245C37050198100200300000987654000000000000051000 00000123456"},
                   {61, "37050198000000471100000000003   "},
                   {93, "LIEFERANT MIT SEHR LANGEM N        "},
                   {128, "MUSTER GMBH                RECHNUNG 4711                 02"},
                   {187, "02                           "},
                   {216, "02KUNDE 12                   "},
                   {245, "           "}});
}

TEST(DtaRecords, CRecordExtensionCount) {
  struct Row {
    const char* name;
    const char* purpose2;
    const char* purpose3;
    const char* length;
    const char* count;
  };
  const Row rows[] = {
      {"Keine", "", "", "0187", "00"},
      {"NurZeile2", "Zeile zwei", "", "0216", "01"},
      {"Zeile3OhneZeile2", "   ", "Zeile drei", "0245", "02"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TransferOrder o = Order(TransferKind::kCreditTransfer, 100, "10020030", "1");
    o.purpose[1] = row.purpose2;
    o.purpose[2] = row.purpose3;
    const std::string c = DtaCRecord(Header(), o, 1);
    ASSERT_EQ(c.size(), 2 * kDtaRecordSize);
    EXPECT_EQ(c.substr(0, 4), row.length);
    EXPECT_EQ(c.substr(128 + 57, 2), row.count);
  }
}

// For a debit the counterparty field at 93 takes name1, the debtor, and the field at 128 takes
// name2.
TEST(DtaRecords, DebitNamesTheCounterpartyFromName1) {
  const std::string c = DtaCRecord(Header(), Order(TransferKind::kDirectDebit, 5000, "10020030", "55"), 1);
  ExpectFields(c, {{44, "05000"}, {93, "KUNDE AG"}, {128, "MUSTER GMBH"}});
}

// Two debits give A, two C records of two blocks each, and E at 640. The C records are numbered 1
// and 2 at offset 79. The E record holds count 2, 3050 cents (1000 + 2050), account sum 333 (111 +
// 222) and bank code sum 30050070.
TEST(DtaFile, OnlyDebitsGiveOneLkLogicalFile) {
  const std::vector<TransferOrder> orders = {
      Order(TransferKind::kDirectDebit, 1000, "10020030", "111"),
      Order(TransferKind::kDirectDebit, 2050, "20030040", "222"),
  };
  const std::string file = DtaFileOf(Header(), orders);
  ASSERT_EQ(file.size(), kDtaRecordSize * 6);
  EXPECT_EQ(file.substr(0, 7), "0128ALK");
  EXPECT_EQ(file.substr(128 + 79, 11), "00000000001");
  EXPECT_EQ(file.substr(384 + 79, 11), "00000000002");
  ExpectFields(file.substr(640), {{0, "0128E     0000002000000000305000000000000000333"
                                      "000000000300500700000000000000"}});
}

// The debit is listed first, yet the credit transfer's GK file opens the output with its E record
// at 384, and the LK file follows from 512.
TEST(DtaFile, CreditTransfersComeFirstEachWithItsOwnTotals) {
  const std::vector<TransferOrder> orders = {
      Order(TransferKind::kDirectDebit, 700, "10020030", "1"),
      Order(TransferKind::kCreditTransfer, 300, "20030040", "2"),
  };
  const std::string file = DtaFileOf(Header(), orders);
  ASSERT_EQ(file.size(), kDtaRecordSize * 8);
  ExpectFields(file, {{0, "0128AGK"}, {384, "0128E     0000001000000000030000000000000000002"},
                      {512, "0128ALK"}, {896, "0128E     0000001000000000070000000000000000001"}});
}

TEST(DtaFile, ControlSumsAreExactBeyondDoublePrecision) {
  // Account sums add ten-digit numbers; they are whole numbers and must not
  // pass through floating point, where the last digits would be rounded.
  std::vector<TransferOrder> orders(3, Order(TransferKind::kCreditTransfer, 99'999'999'999, "99999999",
                                             "9999999999"));
  // Three orders of 99,999,999,999 cents give 299,999,999,997. The account sum is 3 ×
  // 9,999,999,999 = 29,999,999,997 and the bank code sum is 3 × 99,999,999 = 299,999,997, each
  // zero-padded in the E record from offset 17.
  DtaTotals totals;
  const std::string logical = DtaLogicalFile(Header(), TransferKind::kCreditTransfer, orders, &totals);
  EXPECT_EQ(totals.cents, 299'999'999'997);
  EXPECT_EQ(logical.substr(logical.size() - 128 + 17, 47),
            "0299999999997" "00000029999999997" "00000000299999997");
}

// A kind without orders yields no A or E record at all, whether the list is empty or holds only
// the other kind.
TEST(DtaFile, NoOrdersOfAKindWriteNothing) {
  EXPECT_EQ(DtaLogicalFile(Header(), TransferKind::kDirectDebit, {}), "");
  const std::vector<TransferOrder> credits = {Order(TransferKind::kCreditTransfer, 1, "10020030", "1")};
  EXPECT_EQ(DtaLogicalFile(Header(), TransferKind::kDirectDebit, credits), "");
}

}  // namespace
}  // namespace talvera::payments

namespace talvera::payments {
namespace {

TEST(CoverSheet, NamesTheKindAndTheFilesControlSums) {
  DtaHeader header{.bankCode = "37050198", .accountNo = "4711", .sender = "Muster GmbH", .reference = "12"};
  const DtaTotals totals{.count = 2, .cents = 123'456'789'012, .accountSum = 333, .bankCodeSum = 30050070};
  const auto debit = CoverSheetLines(header, TransferKind::kDirectDebit, totals, "13.12.2026");
  const auto has = [&](const std::string& line) {
    return std::find(debit.begin(), debit.end(), line) != debit.end();
  };
  EXPECT_TRUE(has("Sammeleinziehungsauftrag"));
  EXPECT_TRUE(has("Empfänger :"));
  EXPECT_TRUE(has("Volumennummer der Diskette : 12"));
  EXPECT_TRUE(has("Summe der Überweisungen : 1.234.567.890,12"));
  EXPECT_TRUE(has("Summe der Bankleitzahlen : 30050070"));
  EXPECT_EQ(CoverSheetLines(header, TransferKind::kCreditTransfer, totals, "13.12.2026")[4],
            "Sammelüberweisungsauftrag");
  // Amounts below one unit keep a leading zero, and the minus sign stands before the grouped
  // digits.
  EXPECT_EQ(GroupedAmount(5), "0,05");
  EXPECT_EQ(GroupedAmount(-100000), "-1.000,00");
}

}  // namespace
}  // namespace talvera::payments
