// The diskette format byte by byte: header records, account and posting
// records, the packing into 256-byte blocks and the control file.
#include <gtest/gtest.h>

#include <string>

#include "core/tax_rates.h"
#include "interchange/datev_kne.h"

namespace talvera::datev {
namespace {

KneIdentity Identity() {
  KneIdentity id;
  id.volume = "7";
  id.adviserName = "Muster";
  id.adviser = 12345;
  id.client = 678;
  id.dfvKz = "AB";
  id.password = "pw";
  return id;
}

TEST(DatevKne, KontrollzahlIsAdviserMinusClient) {
  struct Row {
    const char* name;
    const char* typed;
    bool fits;
  } rows[] = {
      {"equal", "11667", true},
      {"one higher", "11668", false},
      {"empty is not checked", "", true},
      {"not a number", "11667x", false},
  };
  // 12345 minus 678 is 11667, so only that number fits; an empty text is accepted without a check,
  // and a trailing letter makes it fail.
  for (const Row& r : rows) EXPECT_EQ(KontrollzahlFits(r.typed, 12345, 678), r.fits) << r.name;
}

TEST(DatevKne, HeaderRecordsHaveTheirBytes) {
  KneBatch accounts{KneKind::kAccounts, 0, 26, "", ""};
  KneBatch postings{KneKind::kPostings, 12, 26, "010326", "310326"};
  KneBatch evaluations{KneKind::kEvaluations, 12, 26, "310326", ""};
  // In every header kind, the password is padded to four characters and followed by 32 blanks and
  // y.
  const std::string blanks(32, ' ');
  struct Row {
    const char* name;
    KneBatch batch;
    std::string bytes;
  } rows[] = {
      {"accounts", accounts, "\x1D\x18" "1007" "13" "AB" "0012345" "00678" "009926" "pw  " + blanks + "y"},
      {"postings", postings,
       "\x1D\x18" "1007" "11" "AB" "0012345" "00678" "001226" "010326" "310326" "001" "pw  " + blanks + "y"},
      {"evaluations", evaluations, "\x1D\x18" "1007" "12" "AB" "0012345" "00678" "001226" "0000310326" "pw  " + blanks + "y"},
  };
  // The postings header adds the first and last date and a three-digit field (15 bytes) to the 65
  // bytes of the accounts header; the evaluations header adds a ten-byte zero-filled date.
  const std::size_t lengths[] = {65, 80, 75};
  for (int i = 0; i < 3; ++i) {
    std::string got = KneHeaderRecord(Identity(), rows[i].batch);
    EXPECT_EQ(got, rows[i].bytes) << rows[i].name;
    EXPECT_EQ(got.size(), lengths[i]) << rows[i].name;
  }
}

// Trailing blanks of the name are dropped before the record is closed with 0x1C and y.
TEST(DatevKne, AccountRecordTrimsTheNameAndWritesItInTheDosCodePage) {
  // "Müller" in Windows-1252 (ü = 0xFC) becomes CP850 (ü = 0x81).
  EXPECT_EQ(KneAccountRecord("10000", "M\xFCller KG   "), "t10000\x1E" "M\x81ller KG\x1C" "y");
}

// Each record is the signed amount in cents, then a and the contra account (tax digit first, then
// the contra account filled with zeros), b and at most the last six voucher digits, d and DDMM, e
// and the account, an optional text between 0x1E and 0x1C, and y.
TEST(DatevKne, PostingRecords) {
  struct Row {
    const char* name;
    KnePosting posting;
    std::string bytes;
  } rows[] = {
      {"1.234,56 is 123456, untaxed", {123456, "1200", "800", 0, "EB01", 1, 3, "Einlage"},
       "+123456a800b01d0103e1200\x1E" "Einlage\x1C" "y"},
      {"standard output tax: 3 before the zero-filled contra account", {119000, "10000", "8400", 3, "AR1001", 2, 3, ""},
       "+119000a308400b1001d0203e10000y"},
      {"storno is negative", {-23800, "10000", "8400", 3, "AR1007", 31, 3, ""}, "-23800a308400b1007d3103e10000y"},
      {"no digits in the voucher: no b", {500, "1000", "1200", 0, "GT", 2, 3, ""}, "+500a1200d0203e1000y"},
      {"more than six digits: the last six", {100, "1000", "1200", 0, "R12345678", 2, 3, ""},
       "+100a1200b345678d0203e1000y"},
  };
  for (const Row& r : rows) EXPECT_EQ(KnePostingRecord(r.posting), r.bytes) << r.name;
}

// A digit comes only when there is a tax part and the class is standard or reduced; output tax and
// input tax give different digits.
TEST(DatevKne, TaxDigitComesFromTheClass) {
  struct Row {
    const char* name;
    int rateClass;
    bool input, hasTax;
    int digit;
  } rows[] = {
      {"standard", kStandardRate, false, true, 3}, {"reduced", kReducedRate, false, true, 2},
      {"standard input", kStandardRate, true, true, 9}, {"reduced input", kReducedRate, true, true, 8},
      {"no tax part", kStandardRate, false, false, 0}, {"other rate", kOtherRate, false, true, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(KneTaxDigit(r.rateClass, r.input, r.hasTax), r.digit) << r.name;
}

// The engine sets 0x40 on a class byte to fix the rate record's index; read
// as "14 %" it gave a standard-rate posting the key 5 instead of 3.
TEST(DatevKne, FixedRateIndexBitIsNoFourteenPercentKey) {
  // Both calls must give the same digits as the plain standard class in the table above.
  EXPECT_EQ(KneTaxDigit(RateClassOf(kStandardRate | 0x40), false, true), 3);
  EXPECT_EQ(KneTaxDigit(RateClassOf(kStandardRate | 0x40 | kInputTaxBit), true, true), 9);
}

TEST(DatevKne, RecordEndingAtTwoHundredFiftyMovesToTheNextBlock) {
  struct Row {
    const char* name;
    std::size_t second;  // length of the record after a first one of 200 bytes
    bool moves;
  } rows[] = {{"ends at 249", 49, false}, {"ends at 250", 50, true}, {"ends at 251", 51, true}};
  // A record that would reach byte 250 of a 256-byte block starts the next block instead, and the
  // gap is filled with zero bytes; Finish writes z after the last record and pads with zeros to a
  // whole block.
  for (const Row& r : rows) {
    BlockWriter w;
    w.Add(std::string(200, 'A'));
    w.Add(std::string(r.second, 'B'));
    std::string bytes = w.Finish();
    ASSERT_EQ(bytes.size() % 256, 0u) << r.name;
    if (r.moves) {
      EXPECT_EQ(bytes.size(), 512u) << r.name;
      // With 50, bytes 200 to 255 are zeros, the record fills bytes 256 to 305, and z sits at 306.
      EXPECT_EQ(bytes.substr(200, 56), std::string(56, '\0')) << r.name;
      EXPECT_EQ(bytes.substr(256, r.second), std::string(r.second, 'B')) << r.name;
      EXPECT_EQ(bytes[256 + r.second], 'z') << r.name;
    } else {
      EXPECT_EQ(bytes.size(), 256u) << r.name;
      EXPECT_EQ(bytes[200 + r.second], 'z') << r.name;
      // With 49, the record ends at byte 248, z sits at 249, and the 6 bytes up to 255 are zeros.
      EXPECT_EQ(bytes.substr(201 + r.second), std::string(55 - r.second, '\0')) << r.name;
    }
  }
}

TEST(DatevKne, ControlFileCountsItsDataFiles) {
  KneBatch postings{KneKind::kPostings, 12, 26, "010326", "310326"};
  int number = 0;
  // An empty previous file starts a new 128-byte control file with number 1.
  std::string first = NextControlFile("", Identity(), postings, number);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(first.size(), 128u);
  EXPECT_EQ(first.substr(0, 29), "007   0012345Muster    001001");
  EXPECT_EQ(first.substr(29, 35), std::string(35, ' '));
  EXPECT_EQ(first.substr(64, 45), "V00111AB001234500678001226010326310326001pw  ");
  EXPECT_EQ(first.substr(109), std::string(19, ' '));

  // Each further data file raises the number, adds a 64-byte entry at the end and rewrites the
  // counts at bytes 23 to 28, keeping the earlier entries.
  std::string second = NextControlFile(first, Identity(), postings, number);
  EXPECT_EQ(number, 2);
  ASSERT_EQ(second.size(), 192u);
  EXPECT_EQ(second.substr(23, 6), "002002");
  EXPECT_EQ(second.substr(64, 64), first.substr(64, 64));  // the first entry is kept
  EXPECT_EQ(second.substr(128, 4), "V002");
}

}  // namespace
}  // namespace talvera::datev
