// The data export for the tax audit on the books of the small Mandant: the
// index validates against its DTD, every table reads back by its own
// description, and the journal read back gives the accounts' totals.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/amount.h"
#include "core/change_log.h"
#include "core/layouts/buhash.h"
#include "core/record_store.h"
#include "core/cp1252.h"
#include "interchange/z3_export.h"
#include "posting/festschreibung.h"
#include "posting/journal_chain.h"
#include "posting/posting_fixture.h"
#include "posting/storno.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;
// Kind codes passed with each account number to Booking lines and to Total.
constexpr int S = 2, D = 8;  // Sachkonto, Debitor

// Searches only direct element children and returns the text of the first one with that name, or
// empty if none; the buffer from xmlNodeGetContent is freed after copying.
std::string Child(xmlNode* node, const char* name) {
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name)) {
      xmlChar* text = xmlNodeGetContent(c);
      std::string value = reinterpret_cast<const char*>(text);
      xmlFree(text);
      return value;
    }
  return {};
}

// All direct element children with that name, in document order; a null node gives an empty list.
std::vector<xmlNode*> Children(xmlNode* node, const char* name) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = node ? node->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name)) out.push_back(c);
  return out;
}

// A table as an auditor's reader takes it from its description: the file
// split at the record delimiter (CR LF) and the column delimiter, the
// header skipped up to Range/From, the text encapsulator taken off.
struct ReadTable {
  // columns and kinds run in parallel by column position, in the order of the description's
  // VariablePrimaryKey and VariableColumn elements; each row maps a column name to its value in
  // UTF-8.
  std::vector<std::string> columns;
  std::vector<std::string> kinds;  // "AlphaNumeric", "Numeric", "Date"
  std::vector<std::map<std::string, std::string>> rows;
};

ReadTable ReadByDescription(const std::string& directory, xmlNode* table) {
  ReadTable t;
  // at(0) throws when the table has no VariableLength element, failing the test instead of reading
  // on.
  xmlNode* variable = Children(table, "VariableLength").at(0);
  const std::string delimiter = Child(variable, "ColumnDelimiter"), quote = Child(variable, "TextEncapsulator");
  // Only the delimiter's first byte is used for splitting below, so the description must declare a
  // single character.
  EXPECT_EQ(delimiter.size(), 1u);
  for (xmlNode* c = variable->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!xmlStrEqual(c->name, BAD_CAST "VariablePrimaryKey") && !xmlStrEqual(c->name, BAD_CAST "VariableColumn"))
      continue;
    t.columns.push_back(Child(c, "Name"));
    std::string kind;
    // The last of the three type elements present wins; a column with none gets an empty kind and
    // is read without taking quotes off.
    for (const char* k : {"AlphaNumeric", "Numeric", "Date"})
      if (!Children(c, k).empty()) kind = k;
    t.kinds.push_back(kind);
  }
  // From is the one-based number of the first data record; earlier records, the header, are
  // counted and skipped below.
  int first = std::stoi(Child(Children(table, "Range").at(0), "From"));
  std::string bytes = Read(directory + "/" + Child(table, "URL"));
  int line = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every record ends with CR LF";
    // A last record without CR LF fails the check and ends reading instead of scanning past the
    // end.
    if (end == std::string::npos) break;
    std::string record = bytes.substr(at, end - at);
    at = end + 2;
    if (++line < first) continue;
    // A bare LF inside a record would make it split differently for a reader that breaks lines at
    // LF.
    EXPECT_EQ(record.find('\n'), std::string::npos);
    std::map<std::string, std::string> row;
    std::size_t column = 0, from = 0;
    // Splitting ignores quotes, so a delimiter inside a quoted value breaks the value apart and
    // fails the quote and column-count checks.
    for (;; ++column) {
      std::size_t cut = record.find(delimiter[0], from);
      std::string value = record.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
      if (column < t.kinds.size() && t.kinds[column] == "AlphaNumeric") {
        // Alphanumeric values must be wrapped in the encapsulator with none left inside; the
        // booking text "Miete, 'März'." only passes because it holds no double quote.
        EXPECT_TRUE(value.size() >= 2 && value.front() == quote[0] && value.back() == quote[0]) << value;
        value = value.substr(1, value.size() - 2);
        EXPECT_EQ(value.find(quote[0]), std::string::npos) << value;
      }
      // Fields beyond the described columns are counted but not stored.
      if (column < t.columns.size()) row[t.columns[column]] = Cp1252ToUtf8(value);
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
    // column holds the index of the last field, so column + 1 fields were found, which must equal
    // the declared count.
    EXPECT_EQ(column + 1, t.columns.size()) << Child(table, "URL") << ": " << record;
    t.rows.push_back(row);
  }
  return t;
}

// A number as the description declares it: digits, a leading minus, a
// decimal comma, no grouping.
bool IsNumber(const std::string& text) {
  if (text.empty() || text == "-") return false;
  // digits is the index where digits start: 1 after a leading minus, else 0.
  std::size_t digits = text[0] == '-' ? 1 : 0;
  std::size_t comma = text.find(',');
  // Only digits and at most one comma may follow, the comma neither first nor last: "-12,50"
  // passes, while ",5", "1,", "1,2,3" and "1.234" fail.
  return text.find_first_not_of("0123456789,", digits) == std::string::npos && comma != digits &&
         (comma == std::string::npos || (text.find(',', comma + 1) == std::string::npos && comma + 1 < text.size()));
}

// Requires exactly two decimals: "-119,00" gives -11900.
long long Cents(const std::string& number) {
  std::string digits = number;
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  std::size_t comma = digits.find(',');
  EXPECT_TRUE(comma != std::string::npos && digits.size() - comma == 3) << number;
  long long cents = std::stoll(digits.substr(0, comma)) * 100 + std::stoll(digits.substr(comma + 1));
  return negative ? -cents : cents;
}

// Parses the fixed amount text that Total returns; a failed parse fails the test and counts as 0.
long long TotalCents(const std::string& amountText) {
  long long cents = 0;
  EXPECT_TRUE(AmountToCents(amountText.c_str(), &cents)) << amountText;
  return cents;
}

class Z3ExportTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // A fresh export target below data_; the refusal tests check that it stays empty.
    target_ = data_ / "z3";
    fs::create_directories(target_);
  }
  std::string target_;
};

TEST_F(Z3ExportTest, IndexValidatesAndTheJournalReadsBackToTheAccountTotals) {
  struct PostingAsAnna {
    // Change-log entries carry a fixed author for the test's duration; the destructor resets the
    // source on scope exit so later tests do not inherit it, and the Benutzer column is checked
    // against that name.
    PostingAsAnna() { SetChangeAuthorSource([] { return std::string("Anna"); }); }
    ~PostingAsAnna() { SetChangeAuthorSource(nullptr); }
  } anna;
  // The chain starts before any posting, so each posting gets a hash link.
  ASSERT_TRUE(StartJournalChain());
  ASSERT_TRUE(Booking("150146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  long cancelled = 0;
  // PostRecord hands back the posting number in cancelled for CancelBooking; the text's semicolon,
  // double quotes and exclamation mark must come out cleaned in the export.
  ASSERT_TRUE(PostRecord(Booking("100346", "Miete; \"März\"!", "R-7").Line("1200", S, "8400", S, "000000119,00").data(),
                         {}, &cancelled));
  ASSERT_TRUE(Booking("120346", "Rechnung", "AR-1").Line("10000", D, "8400", S, "000000238,00").Post());
  ASSERT_EQ(CancelBooking(cancelled, ""), StornoResult::kPosted);
  // Festschreibung up to 31.01.2026 covers only the January booking, which the per-row checks
  // below expect.
  ASSERT_TRUE(Festschreiben("310146"));

  z3::Result result;
  std::string error;
  ASSERT_TRUE(z3::Export({"2026", target_}, result, error)) << error;
  // One file per table plus two more; index.xml and the DTD file are both read back from the
  // target below.
  EXPECT_EQ(result.files.size(), 2 + z3::Tables().size());

  // The index names its DTD and validates against it.
  xmlDoc* doc = xmlReadFile((target_ + "/index.xml").c_str(), nullptr, XML_PARSE_DTDLOAD | XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->intSubset, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(doc->intSubset->SystemID), z3::kDtdFile);
  xmlDtd* dtd = xmlParseDTD(nullptr, BAD_CAST(target_ + "/" + z3::kDtdFile).c_str());
  ASSERT_NE(dtd, nullptr);
  xmlValidCtxt* validation = xmlNewValidCtxt();
  // The DTD is parsed from the file the export wrote; xmlValidateDtd returns 1 only when the
  // document is valid.
  EXPECT_EQ(xmlValidateDtd(validation, doc, dtd), 1);
  xmlFreeValidCtxt(validation);
  xmlFreeDtd(dtd);

  std::map<std::string, ReadTable> tables;
  xmlNode* media = Children(xmlDocGetRootElement(doc), "Media").at(0);
  for (xmlNode* table : Children(media, "Table")) {
    // Every table declares ANSI, which matches the Windows-1252 to UTF-8 conversion in
    // ReadByDescription.
    EXPECT_FALSE(Children(table, "ANSI").empty());
    tables[Child(table, "Name")] = ReadByDescription(target_, table);
  }
  // The document is freed only after every table is read, because the table nodes belong to it.
  xmlFreeDoc(doc);
  ASSERT_EQ(tables.size(), z3::Tables().size());

  // Every journal record, stornos included, with what the auditor needs.
  const ReadTable& journal = tables["Buchungsjournal"];
  EXPECT_EQ(journal.rows.size(), Journal().size());
  long long bankDebit = 0, revenueCredit = 0;
  bool sawCancelled = false, sawCleanedText = false;
  for (const auto& row : journal.rows) {
    for (std::size_t c = 0; c < journal.columns.size(); ++c)
      if (journal.kinds[c] == "Numeric") EXPECT_TRUE(IsNumber(row.at(journal.columns[c]))) << journal.columns[c];
    // Bank debits are summed gross and revenue credits net, to compare with the ledger totals of
    // all twelve periods below.
    if (row.at("Sollkonto") == "1200") bankDebit += Cents(row.at("Bruttobetrag"));
    if (row.at("Habenkonto") == "8400") revenueCredit += Cents(row.at("Nettobetrag"));
    // substr(3) of DD.MM.YYYY leaves MM.YYYY, so only January rows must show as festgeschrieben.
    bool january = row.at("Buchungsdatum").substr(3) == "01.2026";
    EXPECT_EQ(row.at("Festgeschrieben"), january ? "ja" : "nein");
    EXPECT_EQ(row.at("Festschreibung"), january ? "31.01.2026" : "");
    EXPECT_EQ(row.at("Hash").size(), 64u);
    EXPECT_EQ(row.at("Benutzer"), "Anna");
    sawCancelled |= row.at("Storniert") == "ja";
    sawCleanedText |= row.at("Buchungstext") == "Miete, 'März'.";
  }
  EXPECT_TRUE(sawCancelled);
  EXPECT_TRUE(sawCleanedText);
  long long bankTotal = 0, revenueTotal = 0;
  for (int period = 1; period <= 12; ++period) {
    bankTotal += TotalCents(Total(S, "1200", period, 0));
    revenueTotal += TotalCents(Total(S, "8400", period, 1));
  }
  EXPECT_EQ(bankDebit, bankTotal);
  EXPECT_EQ(revenueCredit, revenueTotal);
  // The debit to bank is 50,00 + 119,00 - 119,00; the 238,00 invoice is debited to debitor 10000,
  // not to 1200.
  EXPECT_EQ(bankDebit, 5000);  // the storno took the 119,00 back

  // The single debitor row is the invoice's account 10000.
  EXPECT_FALSE(tables["Sachkonten"].rows.empty());
  ASSERT_EQ(tables["Debitoren"].rows.size(), 1u);
  EXPECT_EQ(tables["Debitoren"].rows[0].at("Kontonummer"), "10000");
  EXPECT_FALSE(tables["Steuersaetze"].rows.empty());
  // The storno and the Festschreibung are in the change log.
  EXPECT_EQ(tables["Aenderungsprotokoll"].rows.size(), 2u);
}

// The journal is written in the order of its keys, the chain follows the
// order of writing: a booking dated before one posted earlier, and the
// carry-forward records a previous-year booking writes (no links of the
// chain), must each get their own hash or none.
TEST_F(Z3ExportTest, EachJournalRowCarriesTheHashOfItsOwnLink) {
  ASSERT_TRUE(StartJournalChain());
  // Posted out of date order: March, then January, then February, then a booking of the previous
  // year, so key order and writing order differ.
  ASSERT_TRUE(Booking("200346", "Miete", "K-3").Line("1200", S, "8400", S, "000000070,00").Post());
  ASSERT_TRUE(Booking("150146", "Bar", "K-1").Line("1200", S, "8400", S, "000000050,00").Post());
  ASSERT_TRUE(Booking("100246", "Rechnung", "AR-2").Line("10000", D, "8400", S, "000000238,00").Post());
  ASSERT_TRUE(Booking("151245", "Vorjahr", "V-1").Line("1200", S, "8400", S, "000000020,00").Post());
  // The export and the chain scan below run after returning to working year 2026.
  ASSERT_TRUE(SwitchWorkingYear("2026"));
  std::map<std::string, std::string> links;  // posting number -> hash
  {
    SlotKeptOpen chain(kSlotBuhash);
    char link[layouts::buhash::kLayout.recordLength];
    bool found = false;
    // Maps every chain record's posting number, as text, to its hash.
    for (bool ok = GetFirstFound(link, found, kSlotBuhash); ok && found; ok = GetNextFound(link, found, kSlotBuhash))
      links[std::to_string(layouts::GetNumber(link, layouts::buhash::kPostingNo))] =
          layouts::GetText(link, layouts::buhash::kHash);
  }
  z3::Result result;
  std::string error;
  ASSERT_TRUE(z3::Export({"2026", target_}, result, error)) << error;

  std::string bytes = Read(target_ + "/buchungen.csv");
  std::size_t unchained = 0, rows = 0;
  // Starts after the header; the first field of each row is the posting number and the last the
  // quoted hash, an empty "" for a row with no link.
  for (std::size_t at = bytes.find("\r\n") + 2; at < bytes.size(); at = bytes.find("\r\n", at) + 2, ++rows) {
    std::string row = bytes.substr(at, bytes.find("\r\n", at) - at);
    std::string number = row.substr(0, row.find(';'));
    std::string hash = row.substr(row.rfind(';') + 1);
    auto link = links.find(number);
    EXPECT_EQ(hash, link == links.end() ? "\"\"" : "\"" + link->second + "\"") << row;
    unchained += link == links.end();
  }
  EXPECT_EQ(rows, Journal().size());
  // The rows with a hash match the chain records one for one in number.
  EXPECT_EQ(rows - unchained, links.size());
  EXPECT_GT(unchained, 0u) << "the carry-forward records have no link";
}

TEST_F(Z3ExportTest, AForeignFileInTheTargetStopsTheExportAndNothingIsWritten) {
  // A file in the target that no export of ours wrote makes Export fail, name that file, keep its
  // bytes and write no index.
  std::ofstream(target_ + "/buchungen.csv") << "meine eigene Tabelle\r\n";
  z3::Result result;
  std::string error;
  EXPECT_FALSE(z3::Export({"2026", target_}, result, error));
  EXPECT_NE(error.find("buchungen.csv"), std::string::npos) << error;
  EXPECT_EQ(Read(target_ + "/buchungen.csv"), "meine eigene Tabelle\r\n");
  EXPECT_FALSE(fs::exists(target_ + "/index.xml"));

  // An export of our own is replaced by the next one.
  fs::remove(target_ + "/buchungen.csv");
  ASSERT_TRUE(z3::Export({"2026", target_}, result, error)) << error;
  // Two exports in a row both succeed, so files the export wrote itself are replaced.
  ASSERT_TRUE(z3::Export({"2026", target_}, result, error)) << error;
}

TEST_F(Z3ExportTest, RequestsThatCannotBeServedAreRefused) {
  struct Case {
    const char* name;
    z3::Request request;
    const char* error;
  };
  const Case cases[] = {
      {"a year without books", {"2019", ""}, "Für das Geschäftsjahr 2019 gibt es keine Buchhaltung."},
      {"a directory that is not there", {"2026", "/nicht/da"}, "Das Zielverzeichnis /nicht/da gibt es nicht."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z3::Request request = c.request;
    // An empty directory in a case stands for the fixture's target, so only the year is at fault
    // there.
    if (request.directory.empty()) request.directory = target_;
    z3::Result result;
    std::string error;
    EXPECT_FALSE(z3::Export(request, result, error));
    EXPECT_EQ(error, c.error);
  }
  // Neither refused request wrote anything.
  EXPECT_TRUE(fs::is_empty(target_));
}

// Stopped in the progress window after the journal: no file is written, the
// user hears that, and the working year is the one it was.
TEST_F(Z3ExportTest, StoppedExportWritesNothing) {
  class StopAfterFirstTable : public ProgressObserver {
   public:
    void Started(long total) override { this->total = total; }
    void ShowStep(std::string_view text) override { steps.emplace_back(text); }
    void ShowCounter(int, std::string_view) override {}
    // Returns false once one table is done, which stops the export after the journal; Started
    // receives the number of tables.
    bool Advanced(long done) override { return done < 1; }
    long total = 0;
    std::vector<std::string> steps;
  } stop;
  z3::Result result;
  std::string error;
  EXPECT_FALSE(z3::Export({"2026", target_, &stop}, result, error));
  EXPECT_EQ(error, "Der Export wurde abgebrochen; es wurde nichts geschrieben.");
  EXPECT_EQ(stop.total, static_cast<long>(z3::Tables().size()));
  EXPECT_EQ(stop.steps, std::vector<std::string>{"Buchungsjournal"});
  EXPECT_TRUE(fs::is_empty(target_));
  // The working year is unchanged by the stopped export.
  EXPECT_EQ(WorkingYear(), std::string("2026"));
}

// The DTD written beside the index is the standard's, not a looser or
// stricter one of our own: each small index is judged as the standard's
// DTD judges it.
struct DtdCase {
  const char* name;
  const char* dataSet;  // the DataSet element
  bool valid;
};

// xmlParseDTD reads from a path, so z3::Dtd() goes to a temporary file named by process id and is
// removed right after parsing; a document or DTD that fails to parse is reported and counts as
// invalid.
bool ValidAgainstOurDtd(const std::string& dataSet) {
  const std::string dtdFile = fs::temp_directory_path() / ("z3-dtd-" + std::to_string(::getpid()) + ".dtd");
  std::ofstream(dtdFile, std::ios::binary) << z3::Dtd();
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + dataSet;
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "index.xml", nullptr, XML_PARSE_NONET);
  xmlDtd* dtd = xmlParseDTD(nullptr, BAD_CAST dtdFile.c_str());
  fs::remove(dtdFile);
  EXPECT_NE(doc, nullptr);
  EXPECT_NE(dtd, nullptr);
  bool valid = false;
  if (doc && dtd) {
    xmlValidCtxt* validation = xmlNewValidCtxt();
    valid = xmlValidateDtd(validation, doc, dtd) == 1;
    xmlFreeValidCtxt(validation);
  }
  if (dtd) xmlFreeDtd(dtd);
  if (doc) xmlFreeDoc(doc);
  return valid;
}

// Each DtdCase is one index to judge, with its expected verdict.
class Z3DtdTest : public ::testing::TestWithParam<DtdCase> {};

TEST_P(Z3DtdTest, JudgesAnIndexAsTheStandardDoes) {
  EXPECT_EQ(ValidAgainstOurDtd(GetParam().dataSet), GetParam().valid) << GetParam().dataSet;
}

// The macros build a minimal index by string-literal concatenation: a column named A with the
// given type, a table at a.csv and a Media block preceded by Version.
#define Z3_COLUMN(type) "<VariableColumn><Name>A</Name>" type "</VariableColumn>"
#define Z3_TABLE(columns) "<Table><URL>a.csv</URL><VariableLength>" columns "</VariableLength></Table>"
#define Z3_MEDIA(tables) "<Version>1.0</Version><Media><Name>M</Name>" tables "</Media>"

// Each case's name becomes its test name, so names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Z3DtdTest,
    ::testing::Values(
        DtdCase{"one_table", "<DataSet>" Z3_MEDIA(Z3_TABLE(Z3_COLUMN("<AlphaNumeric/>"))) "</DataSet>", true},
        DtdCase{"media_without_tables", "<DataSet>" Z3_MEDIA("<AcceptNoTables>1</AcceptNoTables>") "</DataSet>",
                true},
        DtdCase{"extension_before_version",
                "<DataSet><Extension><Name>X</Name><URL>x.xml</URL></Extension>" Z3_MEDIA(
                    Z3_TABLE(Z3_COLUMN("<Numeric><Accuracy>2</Accuracy></Numeric>"))) "</DataSet>",
                true},
        DtdCase{"max_length_beside_alphanumeric",
                "<DataSet>" Z3_MEDIA(Z3_TABLE(Z3_COLUMN("<AlphaNumeric/><MaxLength>9</MaxLength>"))) "</DataSet>",
                true},
        DtdCase{"foreign_key_with_alias",
                "<DataSet>" Z3_MEDIA(Z3_TABLE(Z3_COLUMN("<Date/>") "<ForeignKey><Name>A</Name><References>B"
                                              "</References><Alias><From>A</From><To>C</To></Alias></ForeignKey>"))
                "</DataSet>",
                true},
        DtdCase{"column_without_type", "<DataSet>" Z3_MEDIA(Z3_TABLE(Z3_COLUMN(""))) "</DataSet>", false},
        DtdCase{"max_length_inside_alphanumeric",
                "<DataSet>" Z3_MEDIA(Z3_TABLE(Z3_COLUMN("<AlphaNumeric><MaxLength>9</MaxLength></AlphaNumeric>")))
                "</DataSet>",
                false},
        DtdCase{"version_missing", "<DataSet><Media><Name>M</Name></Media></DataSet>", false},
        DtdCase{"delimiters_out_of_order",
                "<DataSet>" Z3_MEDIA(Z3_TABLE("<TextEncapsulator>x</TextEncapsulator><ColumnDelimiter>;"
                                              "</ColumnDelimiter>" Z3_COLUMN("<AlphaNumeric/>"))) "</DataSet>",
                false}),
    [](const auto& info) { return std::string(info.param.name); });

#undef Z3_COLUMN
#undef Z3_TABLE
#undef Z3_MEDIA

}  // namespace
}  // namespace talvera::testing
