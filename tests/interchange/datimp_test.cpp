// The text import on the small posting Mandant: each line format read by
// its own rules, the error texts in the error file, the lines of one
// voucher posted together or not at all, and "nur prüfen".
#include "interchange/datimp.h"

#include <filesystem>
#include <sstream>

#include "core/cp1252.h"
#include "core/layouts/kore.h"
#include "core/message.h"
#include "core/settings.h"
#include "posting/batch_fixture.h"
#include "posting/invariants.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;
using interchange::ImportKind;
using interchange::ImportRequest;
using interchange::ImportTextFile;

// ---- Line formats, without the books ---------------------------------------

interchange::TextLine Fields(const std::string& text) {
  // The newline is added so the reader always gets one finished line, even for rows whose text has
  // none; the reader runs with its default options.
  std::istringstream in(text + "\n");
  interchange::TextFileReader reader(in, {});
  interchange::TextLine line;
  // A text that yields no line fails the calling test here, and the empty line is still handed
  // back to be read.
  EXPECT_TRUE(reader.Next(line));
  return line;
}

// Sends the line to the reader of its kind's format and returns that reader's message number, 0
// when the line was read; the values parsed into out are dropped. Debitoren and Kreditoren share
// the person reader, and every kind not named in the switch goes to the posting reader.
int ReadAs(ImportKind kind, const std::string& text) {
  interchange::TextLine line = Fields(text);
  switch (kind) {
    case ImportKind::kSachkonten: {
      interchange::SachkontoLine out;
      return interchange::ReadSachkontoLine(line, out);
    }
    case ImportKind::kDebitoren:
    case ImportKind::kKreditoren: {
      interchange::PersonLine out;
      return interchange::ReadPersonLine(line, out);
    }
    case ImportKind::kKostenstellen: {
      interchange::CostCentreLine out;
      return interchange::ReadCostCentreLine(line, out);
    }
    default: {
      interchange::PostingLine out;
      // The flag is true only for kStapel; the batch_takes_no_reclassification row depends on it,
      // since it is the one posting row read as a batch.
      return interchange::ReadPostingLine(line, kind == ImportKind::kStapel, out);
    }
  }
}

// One case of the parameterised test: message is the number ReadAs must return. Its name becomes
// the gtest parameter name, so it must be unique and hold only letters, digits and underscores.
struct LineRow {
  const char* name;
  ImportKind kind;
  const char* line;
  int message;  // 0: read
};

// Short aliases keep each row of the table on one line; Kreditoren needs none, as its lines take
// the same reader as Debitoren.
constexpr ImportKind S = ImportKind::kSachkonten, D = ImportKind::kDebitoren, K = ImportKind::kKostenstellen,
                     B = ImportKind::kBuchungen, St = ImportKind::kStapel;

// Fields are separated by semicolons. Rows near a limit come in pairs on both sides of it, e.g.
// tax key 33 with a rate is read, while 32 alone, 3 and 258 are all refused with 5306.
const LineRow kLineRows[] = {
    {"sachkonto_read", S, "4711;Buero;Bürobedarf;01.01.2026;4;34;;1;;66", 0},
    {"no_account_number", S, ";Buero;Bürobedarf;;4;0", 5300},
    {"account_number_with_letter", S, "47A1;Buero;Bürobedarf;;4;0", 5301},
    {"account_number_overflowing_seven_digits", S, "12345678;Buero;Bürobedarf;;4;0", 5302},
    {"no_short_code", S, "4711;;Bürobedarf;;4;0", 5303},
    {"no_account_name", S, "4711;Buero;;;4;0", 5304},
    {"no_tax_key", S, "4711;Buero;Bürobedarf;;4;", 5305},
    {"tax_key_not_a_class", S, "4711;Buero;Bürobedarf;;4;3", 5306},
    {"tax_key_reverse_charge_with_input_tax_read", S, "3120;Bau13b;Bauleistungen;;4;33;19,00", 0},
    {"tax_key_input_tax_alone", S, "4711;Buero;Bürobedarf;;4;32", 5306},
    {"tax_key_beyond_a_byte", S, "4711;Buero;Bürobedarf;;4;258", 5306},
    {"rate_not_an_amount", S, "4711;Buero;Bürobedarf;;4;16;x,5", 5307},
    {"person_read", D, "12000;Meier;Meier KG;;Weg 1;20095;Hamburg;DE;;8400;Bank;20050550;123;10;30;2,00;-1;;EUR;1", 0},
    {"person_without_number", D, ";Meier;Meier KG", 5300},
    {"person_number_overflowing", D, "123456789;Meier;Meier KG", 5302},
    {"person_discount_days_overflowing", D, "12000;Meier;Meier KG;;;;;;;;;;;99999", 5310},
    {"person_dunning_key_not_0_or_minus_1", D, "12000;Meier;Meier KG;;;;;;;;;;;;;;5", 5310},
    {"cost_centre_read", K, "300;Lager;Lager Nord", 0},
    {"no_cost_centre_number", K, ";Lager;Lager Nord", 5308},
    {"cost_centre_number_overflowing", K, "12345678;Lager;Lager Nord", 5309},
    {"cost_centre_without_short_code", K, "300;;Lager Nord", 5303},
    {"cost_centre_without_name", K, "300;Lager;", 5304},
    {"posting_read", B, "L;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;100;200;V", 0},
    {"posting_kind_unknown", B, "X;15.03.2026;R-1;1200;8400;Verkauf;119,00", 5320},
    {"batch_takes_no_reclassification", St, "U;15.03.2026;R-1;1200;8400;Verkauf;119,00", 5320},
    {"no_document_date", B, "L;;R-1;1200;8400;Verkauf;119,00", 5321},
    {"document_date_over_16_characters", B, "L;15.03.2026.........;R-1;1200;8400;x;119,00", 5321},
    {"document_number_over_8_characters", B, "L;15.03.2026;R-123456789;1200;8400;x;119,00", 5336},
    {"no_debit_account", B, "L;15.03.2026;R-1;;8400;Verkauf;119,00", 5322},
    {"debit_account_overflowing", B, "L;15.03.2026;R-1;12000000;8400;Verkauf;119,00", 5323},
    {"no_credit_account", B, "L;15.03.2026;R-1;1200;;Verkauf;119,00", 5324},
    {"credit_account_with_letters", B, "L;15.03.2026;R-1;1200;84OO;Verkauf;119,00", 5325},
    {"no_gross_amount", B, "L;15.03.2026;R-1;1200;8400;Verkauf;", 5326},
    {"gross_amount_not_an_amount", B, "L;15.03.2026;R-1;1200;8400;Verkauf;1x9,00", 5327},
    {"gross_amount_overflowing_its_field", B, "L;15.03.2026;R-1;1200;8400;Verkauf;12345678901,00", 5327},
    {"rate_of_a_posting_wrong", B, "L;15.03.2026;R-1;1200;8400;Verkauf;119,00;1,9,0", 5307},
    {"tax_amount_wrong", B, "L;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;x", 5328},
    {"settlement_without_cash_turnover", B, "I;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;;2", 5329},
    {"settlement_cash_turnover_wrong", B, "I;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;x;2", 5330},
    {"settlement_without_cash_tax_code", B, "I;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;119,00", 5331},
    {"settlement_cash_tax_code_8", B, "I;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;119,00;8", 5332},
    {"settlement_cash_tax_code_66_read", B, "I;15.03.2026;R-1;1200;8400;Verkauf;119,00;19,00;19,00;119,00;66", 0},
    {"cost_centre_overflowing", B, "L;15.03.2026;R-1;4210;1200;Miete;500,00;;;12345678", 5333},
    {"currency_without_own_amount", B, "L;15.03.2026;R-1;1200;8400;x;119,00;;;;;;USD", 5334},
    {"currency_own_amount_wrong", B, "L;15.03.2026;R-1;1200;8400;x;119,00;;;;;;USD;zwölf", 5335},
};

// The instantiated cases run under the suite name Rows/LineFormatTest, so the plain TEST cases
// below can use the name LineFormatTest without clashing with this fixture.
class LineFormatTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(LineFormatTest, LineIsReadOrRefusedWithItsText) {
  const LineRow& row = GetParam();
  // The line is streamed on failure so the report shows which input was misread.
  EXPECT_EQ(ReadAs(row.kind, row.line), row.message) << row.line;
}

// Each case is named after its row, which is why the row names must be valid test names.
INSTANTIATE_TEST_SUITE_P(Rows, LineFormatTest, ::testing::ValuesIn(kLineRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineFormatTest, ValuesOfASachkontoLine) {
  interchange::SachkontoLine a;
  ASSERT_EQ(interchange::ReadSachkontoLine(Fields("4711;Buero;Bürobedarf;;1;34;;1;1;100"), a), 0);
  // The number comes back right-aligned in seven characters, the same form the Account helper
  // builds with %7s for its key.
  EXPECT_EQ(a.number, "   4711");
  EXPECT_EQ(a.accountClass, 2);  // "1": balance-sheet asset
  EXPECT_EQ(a.taxKey, 34);
  // The eighth and ninth fields, both 1, set these two flags.
  EXPECT_TRUE(a.revenue && a.fixedAsset);
  EXPECT_EQ(a.ustvaKey, 0);  // 100 is no key number
  // The loop fixes the class mapping: codes 1, 2 and 4 are stored doubled as 2, 4 and 8, while 8
  // and an empty field are stored as 0.
  for (auto [code, stored] : {std::pair{"2", 4}, {"4", 8}, {"8", 0}, {"", 0}}) {
    ASSERT_EQ(interchange::ReadSachkontoLine(Fields(std::string("4711;B;N;;") + code + ";0"), a), 0);
    EXPECT_EQ(a.accountClass, stored) << code;
  }
}

TEST(LineFormatTest, LinesOfOneVoucherShareTheirDocumentNumber) {
  // The document number is the third field with its surrounding spaces trimmed, read with
  // whichever separator is passed; a line with fewer than three fields gives an empty string.
  EXPECT_EQ(interchange::DocumentNumberOf("L;15.03.2026; R-7 ;1200", ';'), "R-7");
  EXPECT_EQ(interchange::DocumentNumberOf("L\t15.03.2026\tR-7", '\t'), "R-7");
  EXPECT_EQ(interchange::DocumentNumberOf("L;15.03.2026", ';'), "");
}

// ---- Into the books --------------------------------------------------------------

class DatimpTest : public BatchTest {
 protected:
  std::string File(const std::string& name) { return data_ / name; }

  // The request is taken by value so callers can preset options such as codePage or checkOnly,
  // while kind and path are always overwritten. Every call writes to the same import.txt, so its
  // errors always land in import.ERR.
  ImportOutcome Import(ImportKind kind, const std::string& text, ImportRequest r = {}) {
    r.kind = kind;
    r.path = File("import.txt");
    Put(r.path, text);
    return ImportTextFile(r);
  }
  std::string Errors() { return Read(File("import.ERR")); }

  // The key is the number right-aligned in seven characters plus the terminating zero, eight bytes
  // in all; a longer number is cut to seven by snprintf. found says whether the record exists; the
  // expectation only checks that the read itself worked.
  std::vector<char> Account(int slot, const char* number, bool& found) {
    std::vector<char> record(2048);
    char key[8];
    std::snprintf(key, sizeof key, "%7s", number);
    EXPECT_TRUE(GetEqual(record.data(), KeyValue(key, 8), found, MakeFileId(slot, 0)));
    return record;
  }
  // Counts how often the voucher appears in Posted(), each comparison adding 1 or 0.
  // JournalRecords counts journal records instead, so a two-line voucher gives 1 here and 2 there.
  long Postings(const char* voucher) {
    long n = 0;
    for (const std::string& v : Posted()) n += v == voucher;
    return n;
  }
};

// The voucher line the import's description starts from: one posting of
// 116,00 gross (16 % then, 19 % on a date of 2026).
TEST_F(DatimpTest, VoucherLineYieldsOnePostingOfItsGross) {
  // The fifth field, 1000, is the credit account, so the whole gross of 116,00 must show in its
  // credit figures.
  ImportOutcome o = Import(ImportKind::kBuchungen, "L;15.03.2026;R-100;8400;1000;Kasse;116,00;19,00\r\n");
  EXPECT_EQ(o.message, 406) << Errors();
  EXPECT_EQ(Postings("R-100"), 1);
  bool found = false;
  std::vector<char> cash = Account(kSlotSako, "1000", found);
  EXPECT_EQ(layouts::GetText(cash.data(), layouts::sako::kPeriodCredit.At(2)), "000000116,00");
  // A complete import leaves no import file behind.
  EXPECT_FALSE(fs::exists(File("import.txt")));
}

TEST_F(DatimpTest, ShortAndCommentLinesAreSkippedSilently) {
  // "300;L" has too few fields and ";300;…" starts with the comment sign; only the 310 line is
  // stored, and no error file is created at all.
  ImportOutcome o = Import(ImportKind::kKostenstellen, "300;L\r\n;300;Lager;Lager\r\n310;Lager;Lager Nord\r\n");
  EXPECT_EQ(o.message, 406);
  EXPECT_EQ(o.stored, 1);
  EXPECT_FALSE(fs::exists(File("import.ERR")));
}

TEST_F(DatimpTest, RejectedAccountLineGoesToTheErrorFileWithItsText) {
  ImportRequest utf8;
  utf8.codePage = CodePage::kUtf8;
  // With the UTF-8 code page the error file is compared as written, with no conversion. The second
  // line has an empty class and USt-VA key 100, and it is still stored, with key 0.
  ImportOutcome o = Import(ImportKind::kSachkonten,
                           "47A1;Buero;Bürobedarf;;4;0\r\n4711;Buero;Bürobedarf;;;0;;;;100\r\n", utf8);
  EXPECT_EQ(o.message, 417);
  EXPECT_EQ(Errors(), ";Die Kontonummer darf nur Ziffern enthalten:\r\n47A1;Buero;Bürobedarf;;4;0\r\n");
  bool found = false;
  std::vector<char> r = Account(kSlotSako, "4711", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(layouts::GetNumber(r.data(), layouts::sako::kUstvaKey), 0);
  EXPECT_EQ(layouts::GetText(r.data(), layouts::sako::kName), "Bürobedarf");
}

// A line beyond the limit used to end the import as if the file ended
// there, and the rest of the file was lost under "vollständig importiert".
TEST_F(DatimpTest, OverLongLineIsAnErrorAndTheImportGoesOn) {
  // "310;Lager;" plus 240 x makes 250 characters, over the limit. Only the error text needs
  // converting to CP1252; the long line is plain ASCII.
  std::string longLine = "310;Lager;" + std::string(240, 'x');
  ImportOutcome o = Import(ImportKind::kKostenstellen, longLine + "\r\n320;Kantine;Kantine\r\n");
  EXPECT_EQ(o.message, 417);
  EXPECT_EQ(o.stored, 1);
  EXPECT_EQ(Errors(), Utf8ToCp1252(";Die Zeile ist länger als 240 Zeichen:\r\n") + longLine + "\r\n");
}

struct BookRow {
  const char* name;
  const char* line;
  // Only the start of the error text, matched as a prefix.
  const char* error;
};

// Refusals that need the books: the text each writes before its line.
const BookRow kBookRows[] = {
    {"debit_account_unknown", "L;15.03.2026;R-1;1234567;1200;x;10,00", "Sollkonto existiert nicht:"},
    {"credit_account_unknown", "L;15.03.2026;R-1;4210;1234567;x;10,00", "Habenkonto existiert nicht:"},
    {"date_outside_the_open_years", "L;15.03.2019;R-1;4210;1200;x;10,00", "Unzulässiges Belegdatum:"},
    {"second_cost_centre_unknown", "L;15.03.2026;R-1;4210;1200;x;10,00;;;100;999", "Unzulässige Kostenstelle:"},
    {"locked_period", "L;15.02.2026;R-1;4210;1200;x;10,00",
     "Die Buchung R-1 liegt innerhalb des gesperrten"},
    {"opening_posting_without_carry_forward_account", "E;01.01.2026;EB;4210;1200;x;10,00",
     "Unzulässige Buchungsart:"},
};

class DatimpBookTest : public DatimpTest, public ::testing::WithParamInterface<BookRow> {};

TEST_P(DatimpBookTest, LineIsRefusedWithItsText) {
  // The lock applies to every row, but only the locked_period row is dated inside it; the other
  // rows fail on their own faults first.
  CurrentMandantSettings().buchungssperre = "280246";
  ImportOutcome o = Import(ImportKind::kBuchungen, std::string(GetParam().line) + "\r\n");
  EXPECT_EQ(o.message, 417);
  std::string errors = Errors();
  // rfind with position 0 checks for a prefix. On failure the file is shown converted back to
  // UTF-8 so the umlauts can be read.
  EXPECT_EQ(errors.rfind(Utf8ToCp1252(std::string(";") + GetParam().error), 0), 0u) << Cp1252ToUtf8(errors);
  EXPECT_EQ(JournalRecords("R-1"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DatimpBookTest, ::testing::ValuesIn(kBookRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatimpTest, FestgeschriebenLineNamesTheBookingNotItsDate) {
  // As with the lock above, the expected text names the voucher R-1, not its date.
  CurrentMandantSettings().festschreibung = "310146";
  ImportOutcome o = Import(ImportKind::kBuchungen, "L;15.01.2026;R-1;4210;1200;x;10,00\r\n");
  EXPECT_EQ(o.message, 417);
  std::string errors = Errors();
  EXPECT_EQ(errors.rfind(Utf8ToCp1252(";Die Buchung R-1 liegt im festgeschriebenen Zeitraum"), 0), 0u)
      << Cp1252ToUtf8(errors);
  EXPECT_EQ(JournalRecords("R-1"), 0);
}

TEST_F(DatimpTest, LinesOfOneVoucherArePostedTogether) {
  ImportOutcome o = Import(ImportKind::kBuchungen,
                           "L;15.03.2026;R-2;4210;1200;Miete;500,00\r\n"
                           "L;15.03.2026;R-2;4210;1200;Nebenkosten;80,00\r\n"
                           "L;16.03.2026;R-3;4210;1200;Miete;500,00\r\n"
                           "L;17.03.2026;R-9;4210;1200;Miete und Strom;500,00\r\n"
                           "L;17.03.2026;R-9;4240;1200;Miete und Strom;80,00\r\n");
  EXPECT_EQ(o.message, 406) << Errors();
  // R-2's two lines make one booking with two journal records.
  EXPECT_EQ(Postings("R-2"), 1);  // one booking: only its first line starts one
  EXPECT_EQ(JournalRecords("R-2"), 2);
  EXPECT_EQ(Postings("R-3"), 1);
  // One text and a shared bank account: the split it was, many to one.
  EXPECT_EQ(Postings("R-9"), 1);
  for (const auto& r : Journal()) {
    if (J(r, bube::kVoucherNo) == "R-9") EXPECT_TRUE(JN(r, bube::kFlags) & bube::kSplitManyToOne);
  }
}

TEST_F(DatimpTest, VoucherWithAFaultyLineIsNotPostedAtAll) {
  const std::string first = "L;15.03.2026;R-4;4210;1200;Miete;500,00";
  const std::string second = "L;15.03.2026;R-4;4210;1234567;Nebenkosten;80,00";
  ImportOutcome o = Import(ImportKind::kBuchungen, first + "\r\n" + second + "\r\nL;16.03.2026;R-5;4210;1200;x;1,00\r\n");
  // Both R-4 lines count as rejected, the sound one included, while R-5 is still posted.
  EXPECT_EQ(o.message, 417);
  EXPECT_EQ(o.rejected, 2);
  EXPECT_EQ(JournalRecords("R-4"), 0);
  EXPECT_EQ(Postings("R-5"), 1);
  // Corrected, the error file goes in again as it is: its lines stay one voucher.
  EXPECT_EQ(Errors(), Utf8ToCp1252(";Gehört zu einer Buchung mit einer fehlerhaften Zeile:\r\n") + first +
                          "\r\n;Habenkonto existiert nicht:\r\n" + second + "\r\n");
}

TEST_F(DatimpTest, OpeningPostingAgainstTheCarryForwardAccount) {
  // 9000 is taken as the carry-forward account, and the thousands point in 1.000,00 is read as
  // part of the amount.
  ImportOutcome o = Import(ImportKind::kBuchungen, "E;01.01.2026;EB;1200;9000;Bank;1.000,00\r\n");
  EXPECT_EQ(o.message, 406) << Errors();
  bool found = false;
  std::vector<char> r = Account(kSlotSako, "1200", found);
  EXPECT_EQ(layouts::GetText(r.data(), layouts::sako::kOpeningDebit), "000001000,00");
}

TEST_F(DatimpTest, BatchLinesGoIntoTheBatch) {
  ImportRequest r;
  r.batch = kStandard;
  ImportOutcome o = Import(ImportKind::kStapel, "L;15.03.2026;S-1;4210;1200;Miete;500,00\r\n", r);
  EXPECT_EQ(o.message, 406) << Errors();
  // The line goes into the batch named in the request and writes nothing to the journal.
  EXPECT_EQ(InBatch(kStandard), Strings{"S-1"});
  EXPECT_EQ(JournalRecords("S-1"), 0);
}

TEST_F(DatimpTest, CheckOnlyWritesTheErrorFileAndNothingElse) {
  ImportRequest r;
  r.checkOnly = true;
  ImportOutcome o = Import(ImportKind::kBuchungen,
                           "L;15.03.2026;R-6;4210;1200;Miete;500,00\r\nL;15.03.2026;R-7;4210;;x;1,00\r\n", r);
  EXPECT_EQ(o.message, 417);
  // stored counts the line that would have been posted, although nothing reaches the journal and
  // the import file stays in place.
  EXPECT_EQ(o.stored, 1);
  EXPECT_EQ(JournalRecords("R-6"), 0);
  EXPECT_TRUE(fs::exists(File("import.txt")));
  EXPECT_EQ(Errors(), ";Kein Habenkonto:\r\nL;15.03.2026;R-7;4210;;x;1,00\r\n");
}

// Zeroing the figures of an account with postings would part its totals
// from the journal: such an account keeps them.
TEST_F(DatimpTest, ResetBalancesKeepsTheFiguresOfAPostedAccount) {
  ASSERT_EQ(Import(ImportKind::kBuchungen, "L;15.03.2026;R-8;4210;1200;Miete;500,00\r\n").message, 406);
  ImportRequest r;
  r.resetBalances = true;
  // The account already has R-8 on it, so the reset must change only its name and leave its
  // figures alone.
  ImportOutcome o = Import(ImportKind::kSachkonten, "4210;Miete;Miete neu;;4;0\r\n", r);
  EXPECT_EQ(o.message, 406) << Errors();
  bool found = false;
  std::vector<char> a = Account(kSlotSako, "4210", found);
  EXPECT_EQ(layouts::GetText(a.data(), layouts::sako::kName), "Miete neu");
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  // gtest only evaluates the streamed message when the check fails, so front() is never called on
  // an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DatimpTest, AccountNumberOfAnotherKindIsRefused) {
  ImportOutcome o = Import(ImportKind::kSachkonten, "10000;Neu;Neues Konto;;4;0\r\n");
  EXPECT_EQ(o.message, 417);
  // Matched as a prefix only, as with the book rows.
  EXPECT_EQ(Errors().rfind(Utf8ToCp1252(";Ein Konto mit der gewählten Kontonummer ist bereits vorhanden."), 0), 0u)
      << Errors();
}

}  // namespace
}  // namespace talvera::testing
