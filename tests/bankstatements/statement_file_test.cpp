/*
 * Checks the layer above the single readers. DetectFormat picks camt.053, MT940 or QIF by content
 * alone. ReadStatementText reads text into a StatementFile holding statements and an error
 * message, and ReadStatementFile does the same from a path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "bankstatements/statement_file.h"
#include "support/temp_dir.h"

namespace talvera::bankstatements {
namespace {

struct FormatCase {
  const char* name;
  const char* text;
  StatementFormat format;
};

class StatementFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StatementFormats, AreRecognisedByContent) {
  EXPECT_EQ(DetectFormat(GetParam().text), GetParam().format);
}

// A byte order mark and a blank line before <Document are skipped. :20: counts at the start of a
// line, after a bank's heading line or after a SWIFT block header, but not inside a CSV line.
// Blanks alone are unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementFormats,
    ::testing::Values(FormatCase{"Camt", "<?xml version=\"1.0\"?><Document/>", StatementFormat::kCamt053},
                    FormatCase{"CamtWithByteOrderMark", "\xEF\xBB\xBF\r\n<Document/>", StatementFormat::kCamt053},
                    FormatCase{"Mt940", ":20:STARTUMSE\r\n:25:1/2\r\n", StatementFormat::kMt940},
                    FormatCase{"Mt940AfterBankLine", "DE12 Auszug\r\n:20:X\r\n", StatementFormat::kMt940},
                    FormatCase{"Mt940WithSwiftHeader", "{1:F01BANKDEFFAXXX}{4:\r\n:20:X", StatementFormat::kMt940},
                    FormatCase{"Qif", "!Type:Bank\nD1.1.2026\n", StatementFormat::kQif},
                    FormatCase{"CsvIsUnknown", "Datum;Betrag;Text\n01.01.2026;1,00;x:20:\n", StatementFormat::kUnknown},
                    FormatCase{"Empty", " \r\n", StatementFormat::kUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatementFile, QifErrorsReadAsTheirMessages) {
  StatementFile other = ReadStatementText("!Account\nNGiro\n");
  EXPECT_EQ(other.error, "Das Format der QIF-Datei ist nicht korrekt!");
  StatementFile bad = ReadStatementText("!Type:Bank\nS[Mehrwertsteuer]\n");
  EXPECT_EQ(bad.error, "Fehler beim Auswerten der Zeile 2 ('S[Mehrwertsteuer]'): falsche Splitstruktur.");
  EXPECT_TRUE(bad.statements.empty());
  StatementFile good = ReadStatementText("!Type:Bank\nD1.1.2026\nT1,00\n^\n");
  ASSERT_EQ(good.statements.size(), 1u);
  EXPECT_FALSE(good.statements[0].opening) << "QIF has no balances";
  EXPECT_EQ(good.statements[0].bookings.size(), 1u);
}

TEST(StatementFile, MissingFileAndFixturesByPath) {
  EXPECT_FALSE(ReadStatementFile("/nonexistent/auszug.xml").error.empty());
  // Each fixture gives exactly one statement and no error, whichever of the three formats it is
  // in.
  for (const char* name : {"month.camt053.xml", "month.mt940", "splits.qif"}) {
    StatementFile file = ReadStatementFile(std::string(TALVERA_BANK_FIXTURES) + "/" + name);
    EXPECT_EQ(file.error, "") << name;
    EXPECT_EQ(file.statements.size(), 1u) << name;
  }
}

}  // namespace
}  // namespace talvera::bankstatements
