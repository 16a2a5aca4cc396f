// The dBase reader: a sound file read with its deleted records and DOS
// umlauts, and damaged headers refused with a German text naming the file
// instead of reading past the end.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "bankstatements/dbase_file.h"
#include "dbase_fixture.h"

namespace talvera::testing {
namespace {

using namespace talvera::bankstatements;

// Two character columns of width 7 and 20, so each record is 1 + 7 + 20 = 28 bytes; the middle
// record is marked deleted and the last holds the single byte 0x94.
DbaseSample TwoAccounts() {
  return {{{"KONTONR", 7}, {"NAME", 20}},
          {{"1200", "Bank"}, {"*", "1300", "gelöscht"}, {"8400", "Erl\x94se"}}};
}

TEST(DbaseFile, ReadsColumnsRecordsDeletedMarksAndDosUmlauts) {
  DbaseTable table;
  // An empty string from ParseDbase means the file was read without complaint.
  ASSERT_EQ(ParseDbase(DbaseBytes(TwoAccounts()), "SAKO.DBF", table), "");
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1].name, "NAME");
  ASSERT_EQ(table.records.size(), 3u);
  EXPECT_FALSE(table.records[0].deleted);
  // Deleted records are kept and flagged rather than dropped, and they keep their place in the
  // numbering, which starts at 1.
  EXPECT_TRUE(table.records[1].deleted);
  EXPECT_EQ(table.records[2].number, 3);
  // Column names match regardless of case, and an unknown column gives an empty string.
  EXPECT_EQ(table.Value(table.records[0], "kontonr"), "1200");
  EXPECT_EQ(table.Value(table.records[2], "NAME"), "Erlöse");  // 0x94 is "ö" in CP850
  EXPECT_EQ(table.Value(table.records[2], "FEHLT"), "");
}

TEST(DbaseFile, DamagedHeadersAreRefusedWithTheFileNamed) {
  const std::string good = DbaseBytes(TwoAccounts());
  // A 32-byte file header, two 32-byte column descriptors and one end byte make 97 bytes, so index
  // 96 holds the 0x0D end mark.
  const std::size_t header = 32 + 2 * 32 + 1;
  // Offsets are those DbaseBytes writes: record count at 4, header size at 8, record size at 10
  // and the first column's width at 48. A record size of 29 is one more than the 28 the columns
  // need, and a count of 4 is one more than the three stored records.
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    const char* expected;
  } cases[] = {
      {"empty file", [](std::string) { return std::string(); }, "Dateikopf ist unvollständig"},
      {"header cut in the column list", [&](std::string b) { return b.substr(0, 50); }, "Kopflänge"},
      {"header size beyond the file",
       [](std::string b) { PutLittle(b, 8, 60000, 2); return b; }, "Kopflänge"},
      {"header size smaller than the header block",
       [](std::string b) { PutLittle(b, 8, 10, 2); return b; }, "Kopflänge"},
      {"column end mark missing",
       [&](std::string b) { b[header - 1] = 'X'; return b; }, "Spaltenliste ist abgeschnitten"},
      {"column of width zero", [](std::string b) { b[32 + 16] = 0; return b; }, "ohne Namen oder Breite"},
      {"record size not the sum of the columns",
       [](std::string b) { PutLittle(b, 10, 29, 2); return b; }, "Falsche Datei bzw. Datensatzgröße!"},
      {"more records announced than stored",
       [](std::string b) { PutLittle(b, 4, 4, 4); return b; }, "Datensatz 4 von 4 ist abgeschnitten"},
      {"huge record count", [](std::string b) { PutLittle(b, 4, 0xFFFFFFFF, 4); return b; }, "abgeschnitten"},
  };
  for (const Case& c : cases) {
    DbaseTable table;
    std::string error = ParseDbase(c.damage(good), "ALT.DBF", table);
    // Each error text must name the file that was passed in, not only the fault.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("ALT.DBF"), std::string::npos) << c.name << ": " << error;
  }
}

// Every prefix of a sound file and random bytes written over its header
// must give a reason or a table, never a read past the end (run under ASan).
TEST(DbaseFile, TruncatedAndScrambledFilesNeverReadPastTheEnd) {
  const std::string good = DbaseBytes(TwoAccounts());
  // Because n + 1 stays below the size, the longest prefix is two bytes short of the whole file,
  // so every prefix lacks at least the last record's final byte and must be refused.
  for (std::size_t n = 0; n + 1 < good.size(); ++n) {
    DbaseTable table;
    std::string error = ParseDbase(good.substr(0, n), "ALT.DBF", table);
    EXPECT_FALSE(error.empty()) << "prefix of " << n << " bytes";
  }
  // A fixed seed makes all 2000 rounds repeat identically; the four random bytes land in the first
  // 100, which covers the 97-byte header and the start of the first record.
  std::mt19937 random(49);
  for (int round = 0; round < 2000; ++round) {
    std::string b = good;
    for (int k = 0; k < 4; ++k) b[random() % 100] = static_cast<char>(random());
    DbaseTable table;
    std::string error = ParseDbase(b, "ALT.DBF", table);
    // A scrambled header may still parse; the table must then hold no more records than the three
    // actually stored.
    if (error.empty()) {
      EXPECT_LE(table.records.size(), 3u);
    }
  }
}

TEST(DbaseFile, MissingFileGivesTheOpenMessageText) {
  DbaseTable table;
  EXPECT_EQ(ReadDbaseFile("/nicht/da/ALT.DBF", table), "Die Datei /nicht/da/ALT.DBF kann nicht geöffnet werden!");
}

}  // namespace
}  // namespace talvera::testing
