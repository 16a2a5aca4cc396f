// The EXTF lines as a tax adviser's program reads them: the header, the
// columns, one booking line, the BU-Schlüssel and Belegfeld 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/datev_bu_keys.h"
#include "interchange/datev_extf.h"

namespace talvera::datev {
namespace {

// Splits on every semicolon without regard to quotes, starting from one empty field, so n
// semicolons give n+1 fields; field counts such as 31 or 125 are semicolons plus one, and quoted
// fields keep their quotes.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ';') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Dates are written as yyyymmdd (fiscal year start in field 12, range in 14 and 15), the creation
// stamp goes into field 5 as given, texts are quoted, and unused fields stay empty so the line
// always has 31 fields.
TEST(DatevExtf, HeaderOfTheBookingBatch) {
  ExtfHeader h;
  h.adviser = 1234567;
  h.client = 10001;
  h.fiscalYearStart = {1, 1, 2026};
  h.from = {1, 3, 2026};
  h.to = {31, 3, 2026};
  h.title = "Buchungen 01.03.-31.03.2026";
  h.createdAt = "20260331120000000";
  std::vector<std::string> f = Split(ExtfHeaderLine(h));
  ASSERT_EQ(f.size(), 31u);
  const std::vector<std::string> expected = {
      "\"EXTF\"", "700", "21", "\"Buchungsstapel\"", "13", "20260331120000000", "", "\"TA\"", "\"TALVERA\"", "",
      "1234567", "10001", "20260101", "4", "20260301", "20260331", "\"Buchungen 01.03.-31.03.2026\"", "", "1", "0",
      "0", "\"EUR\"", "", "", "", "", "", "", "", "", ""};
  EXPECT_EQ(f, expected);
  // Category 16 gives a Debitoren/Kreditoren header: the name in field 3 changes, field 4 goes
  // from 13 to 5, and the range fields are left empty.
  h.category = 16;
  f = Split(ExtfHeaderLine(h));
  ASSERT_EQ(f.size(), 31u);
  EXPECT_EQ(f[3], "\"Debitoren/Kreditoren\"");
  EXPECT_EQ(f[4], "5");
  EXPECT_EQ(f[14], "");  // the date range belongs to booking batches only
}

TEST(DatevExtf, ColumnsOfFormatThirteen) {
  const auto& columns = BookingColumns();
  // 125 booking columns, so ColumnLine must join their names with 124 semicolons.
  ASSERT_EQ(columns.size(), 125u);
  EXPECT_EQ(columns[0].name, "Umsatz (ohne Soll/Haben-Kz)");
  EXPECT_EQ(columns[9].name, "Belegdatum");
  EXPECT_EQ(columns[124].name, "Abw. Skontokonto");
  EXPECT_EQ(Split(ColumnLine(columns)).size(), 125u);
  EXPECT_EQ(PersonColumns().front().name, "Konto");
}

TEST(DatevExtf, BookingLine) {
  PostingRow row;
  row.account = "10000";
  row.contraAccount = "8400";
  // A negative amount is written unsigned with "H"; the next test shows that a positive one gets
  // "S".
  row.cents = -23800;  // a storno
  row.date = {31, 3, 2026};
  row.voucher = "AR1007";
  row.text = "Rechnung \"M\xFCller\"";
  row.costCentre1 = "100";
  // The BU key is quoted in field 8, the date is written as DDMM (31.03 gives 3103), and quotes
  // inside the text are doubled.
  std::vector<std::string> f = Split(BookingLine(row, "3", "EUR"));
  ASSERT_EQ(f.size(), 125u);
  EXPECT_EQ(f[0], "238,00");
  EXPECT_EQ(f[1], "\"H\"");
  EXPECT_EQ(f[2], "\"EUR\"");
  EXPECT_EQ(f[6], "10000");
  EXPECT_EQ(f[7], "8400");
  EXPECT_EQ(f[8], "\"3\"");
  EXPECT_EQ(f[9], "3103");
  EXPECT_EQ(f[10], "\"AR1007\"");
  EXPECT_EQ(f[13], "\"Rechnung \"\"M\xFCller\"\"\"");
  EXPECT_EQ(f[36], "\"100\"");
  EXPECT_EQ(f[37], "");
}

// Each line is written into room made for its longest form and cut back:
// the longest texts, quotes that double at the cut, a line appended behind
// others, and the amounts at their ends must come out whole.
TEST(DatevExtf, BookingLineAtTheLimitsOfItsFields) {
  // 59 x and a quote fill exactly 60 characters; the cut drops the trailing yyy, then the last
  // quote is doubled, giving 59 x, two quotes and the closing quote.
  const std::string text60 = std::string(59, 'x') + "\"";
  struct Row {
    const char* name;
    PostingRow row;
    std::string buKey;
    std::vector<std::pair<int, std::string>> fields;
  };
  // Builds a base row (one cent, accounts 1200 and 70001, 1 December 2026) and lets each row
  // change only what it tests.
  auto make = [](auto change) {
    PostingRow r;
    r.account = "1200";
    r.contraAccount = "70001";
    r.cents = 1;
    r.date = {1, 12, 2026};
    change(r);
    return r;
  };
  // An empty BU key and empty cost centres leave bare empty fields, while an empty voucher and an
  // empty text are written as ""; 70 quotes are cut to 60 and each one doubled, giving 120.
  const std::vector<Row> rows = {
      {"one cent, no key, no texts", make([](PostingRow&) {}), "",
       {{0, "0,01"}, {1, "\"S\""}, {8, ""}, {9, "0112"}, {10, "\"\""}, {13, "\"\""}, {36, ""}, {124, ""}}},
      {"largest amount", make([](PostingRow& r) { r.cents = -999999999999LL; }), "9",
       {{0, "9999999999,99"}, {1, "\"H\""}, {8, "\"9\""}}},
      {"text cut at 60 with a quote as its last character",
       make([&](PostingRow& r) { r.text = text60 + "yyy"; }), "",
       {{13, "\"" + std::string(59, 'x') + "\"\"\""}}},
      {"text of quotes only", make([](PostingRow& r) { r.text = std::string(70, '"'); }), "",
       {{13, "\"" + std::string(120, '"') + "\""}}},
      {"cost centres cut at 36",
       make([](PostingRow& r) {
         r.costCentre1 = std::string(40, '1');
         // The control byte becomes a blank, as in the quoted texts below, and the value is cut to
         // 36: K, a blank and 34 twos.
         r.costCentre2 = "K\x01" + std::string(40, '2');
       }),
       "",
       {{36, "\"" + std::string(36, '1') + "\""}, {37, "\"K " + std::string(34, '2') + "\""}}},
      {"longest voucher", make([](PostingRow& r) { r.voucher = std::string(36, 'V'); }), "",
       {{10, "\"" + std::string(36, 'V') + "\""}}},
  };
  for (const Row& r : rows) {
    // The line already in the buffer shows that appending leaves earlier content untouched; the
    // appended part must also equal what BookingLine builds alone.
    std::string out = "davor\r\n";
    AppendBookingLine(out, r.row, r.buKey, "EUR");
    ASSERT_EQ(out.substr(0, 7), "davor\r\n") << r.name;
    std::vector<std::string> f = Split(out.substr(7));
    ASSERT_EQ(f.size(), 125u) << r.name;
    EXPECT_EQ(f[2], "\"EUR\"") << r.name;
    EXPECT_EQ(f[6], r.row.account) << r.name;
    EXPECT_EQ(f[7], r.row.contraAccount) << r.name;
    for (const auto& [column, value] : r.fields) EXPECT_EQ(f[column], value) << r.name << ", column " << column;
    EXPECT_EQ(out.substr(7), BookingLine(r.row, r.buKey, "EUR")) << r.name;
  }
}

// Texts are copied in runs between the characters that change; a change
// at either end or two in a row must not lose or repeat a byte.
TEST(DatevExtf, QuotedTexts) {
  // maxLength 0 leaves the text whole in these rows; otherwise the text is cut to that length
  // before its quotes are doubled, so abc" cut at 4 becomes abc"" inside the outer quotes.
  struct Row {
    const char* name;
    std::string text;
    std::size_t maxLength;
    std::string quoted;
  } rows[] = {
      {"plain", "Miete M\xE4rz", 0, "\"Miete M\xE4rz\""},
      {"empty", "", 0, "\"\""},
      {"quote first and last", "\"a\"", 0, "\"\"\"a\"\"\""},
      {"two quotes in a row", "a\"\"b", 0, "\"a\"\"\"\"b\""},
      {"control characters as blanks", "a\tb\r\n", 0, "\"a b  \""},
      {"cut before quoting", "abc\"def", 4, "\"abc\"\"\""},
      {"shorter than the cut", "ab", 60, "\"ab\""},
  };
  for (const Row& r : rows) {
    std::string out = "x;";
    AppendQuoted(out, r.text, r.maxLength);
    EXPECT_EQ(out, "x;" + r.quoted) << r.name;
  }
}


// Up to 36 letters, digits and the signs _ $ % / - are valid, and so is an empty voucher; a blank,
// the umlaut byte or a semicolon makes it invalid.
TEST(DatevExtf, VoucherFieldCharacters) {
  struct Row {
    const char* name;
    std::string voucher;
    bool valid;
  } rows[] = {
      {"letters and digits", "AR1001", true}, {"allowed signs", "R_1$2%3/4-5", true},
      {"empty", "", true},                     {"36 characters", std::string(36, '9'), true},
      {"37 characters", std::string(37, '9'), false}, {"blank", "AR 1001", false},
      {"umlaut", "R\xC4" "1", false},          {"semicolon", "R;1", false},
  };
  for (const Row& r : rows) EXPECT_EQ(ValidVoucherField(r.voucher), r.valid) << r.name;
}

TEST(DatevExtf, BuKeyTableParsesAndPicksByDate) {
  const auto& table = BuiltInBuKeys();
  ASSERT_EQ(table.size(), 4u);
  struct Row {
    const char* name;
    int rateClass;
    bool input;
    int day;
    const char* key;
  } rows[] = {
      {"standard output", 2, false, 20260315, "3"}, {"reduced output", 4, false, 20260315, "2"},
      {"standard input", 2, true, 20260315, "9"},   {"reduced input", 4, true, 20260315, "8"},
      {"before the table", 2, false, 20061231, ""}, {"other rate: none", 16, false, 20260315, ""},
  };
  // The day is a yyyymmdd number; a day before the table's first row, or a rate class the table
  // lacks, gives an empty key.
  for (const Row& r : rows) EXPECT_EQ(BuKeyFor(table, r.rateClass, r.input, r.day), r.key) << r.name;

  std::vector<BuKeyRow> parsed;
  std::string error;
  EXPECT_FALSE(ParseBuKeyTable("ab|klasse|seite|schlüssel\n01.01.2007 | X | USt | 3\n", parsed, error));
  EXPECT_EQ(error, "BU-Schlüssel-Tabelle, Zeile 2: unbekannte Steuerklasse (R oder E).");
  EXPECT_FALSE(ParseBuKeyTable("ab|klasse|seite|schlüssel\n31.02.2007 | R | USt | 3\n", parsed, error));
}

// An automatic account computes its tax itself: a key there makes the
// adviser's program refuse the row.
TEST(DatevExtf, NoKeyOnAnAutomaticAccount) {
  // An automatic account gets no key when it is taxed, but 40 when it is posted without tax; a
  // plain account with a rate outside the table fails.
  struct Row {
    const char* name;
    bool automatic, lifted;
    int rateClass;
    bool input;
    bool ok;
    const char* key;
  } rows[] = {
      {"automatic, taxed", true, false, 2, false, true, ""},
      {"automatic, posted without tax", true, true, 0, false, true, "40"},
      {"plain account, standard output", false, false, 2, false, true, "3"},
      {"plain account, reduced input", false, false, 4, true, true, "8"},
      {"plain account, untaxed", false, false, 0, false, true, ""},
      {"plain account, other rate", false, false, 16, false, false, ""},
  };
  for (const Row& r : rows) {
    PostingRow row;
    row.automatic = r.automatic;
    row.lifted = r.lifted;
    row.rateClass = r.rateClass;
    row.inputTax = r.input;
    row.date = {15, 3, 2026};
    // The key starts as x, so each row proves that BuKeyOfRow overwrites it, even when it returns
    // false.
    std::string key = "x";
    EXPECT_EQ(BuKeyOfRow(row, BuiltInBuKeys(), key), r.ok) << r.name;
    EXPECT_EQ(key, r.key) << r.name;
  }
}

}  // namespace
}  // namespace talvera::datev
