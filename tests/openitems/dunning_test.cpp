// Dunning levels and the serial-letter file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "openitems/dunning.h"
#include "openitems/open_item.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using openitems::OpenItem;
constexpr int S = 2, D = 8;
const std::string kToday = "091246";  // 09.12.2026

// Each row gives an item's due date, its current level and its own reminder days against today,
// 09.12.2026, with 14 days each for the second and third reminder; next is the level
// NextDunningLevel proposes, or -1 for none.
TEST(DunningLevel, FollowsTheReminderDays) {
  struct Row {
    const char* name;
    const char* due;
    int level, own2, own3;
    int next;
  } rows[] = {
      {"due yesterday", "081246", 0, 0, 0, 1},
      {"due today", "091246", 0, 0, 0, -1},
      {"second reminder after 14 days", "241146", 1, 0, 0, 2},
      {"second reminder not yet", "251146", 1, 0, 0, -1},
      {"third reminder after 14 + 14 days", "101146", 2, 0, 0, 3},
      {"third reminder not yet", "111146", 2, 0, 0, -1},
      {"own reminder days replace the settings", "061246", 1, 2, 0, 2},
      {"level 3 is the last", "010146", 3, 0, 0, -1},
      {"not dunnable", "010146", -1, 0, 0, -1},
  };
  // Traced: due 24.11. plus 14 days is 08.12., before today, so level 1 goes to 2; due 25.11.
  // reaches 09.12., today itself, so nothing is proposed. The third reminder needs 14 + 14 days,
  // so 10.11. qualifies and 11.11. does not. Own days of 2 from 06.12. give 08.12. An item due
  // today is not yet overdue, while one due yesterday gets its first reminder.
  for (const Row& row : rows) {
    OpenItem item;
    item.dueDate = row.due;
    item.dunningLevel = row.level;
    item.reminder2Days = row.own2;
    item.reminder3Days = row.own3;
    EXPECT_EQ(openitems::NextDunningLevel(item, kToday, 14, 14), row.next) << row.name;
  }
}

class DunningTest : public PostingTest {
 protected:
  // Binary mode keeps the CRLF line ends and the BOM bytes exactly as they were written.
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Level() {
    std::vector<OpenItem> items;
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "  10000", items));
    // -9 marks "no item", a value that no dunning level in these tests takes (they range from -1
    // to 3).
    return items.empty() ? -9 : items[0].dunningLevel;
  }
  // Removes every Debitor item (each row dunns a fresh invoice).
  void TearDownItems() {
    std::vector<OpenItem> items;
    // An empty account reads the items of every Debitor.
    ASSERT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, {}, items));
    for (const OpenItem& i : items) ASSERT_TRUE(openitems::DeleteOpenItem(openitems::kDebitor, i.id));
  }
  std::string path_ = data_.path() + "/mahn.txt";
};

TEST_F(DunningTest, LettersFirstThenLevelsOncePerDay) {
  // Due 14.04.2026 (30 days), long overdue on 09.12.2026.
  ASSERT_TRUE(Booking("150346", "Rechnung", "R-7").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2,
                                                        "19,00").Post());
  // The third member of the run is the ANSI switch, as in the encoding tests; 165 comes back when
  // letters were written and levels raised.
  EXPECT_EQ(openitems::WriteDunningLetters({path_, kToday, false}), 165);
  std::string text = ReadFile(path_);
  const std::string bom = "\xEF\xBB\xBF";
  ASSERT_EQ(text.substr(0, 3), bom);
  // The header is everything before the first CRLF, and the single item row follows it.
  std::size_t headerEnd = text.find("\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  EXPECT_EQ(text.substr(3, 5), "Name\t");
  EXPECT_EQ(text.substr(headerEnd + 2),
            "Meier GmbH\t\t\t\t\t\tR-7\t15.03.26\t14.04.26\t119,00\t119,00\tDM\t1\t\r\n");
  // Writing the file raised the item from level 0 to 1.
  EXPECT_EQ(Level(), 1);

  // The second run of the day raises nothing and says so.
  EXPECT_EQ(openitems::WriteDunningLetters({path_, kToday, false}), 172);
  // The rewritten file holds the header alone, because an item already raised today gets no new
  // level.
  EXPECT_EQ(ReadFile(path_), text.substr(0, headerEnd + 2));
  EXPECT_EQ(Level(), 1);

  // The next day the second reminder is due (14.04. + 14 days long past).
  EXPECT_EQ(openitems::WriteDunningLetters({path_, "101246", true}), 165);
  EXPECT_EQ(ReadFile(path_).substr(0, 5), "Name\t");
  EXPECT_EQ(Level(), 2);
}

// The run taken from the settings: UTF-8 with BOM by default, Windows-1252
// (no BOM, "Straße" with the single byte DF) when TALVI.INI says MahnAnsi.
TEST_F(DunningTest, EncodingFollowsTheSetting) {
  struct Row {
    const char* name;
    bool ansi;
    const char* start;
    const char* street;
  } rows[] = {
      {"default UTF-8 with BOM", false, "\xEF\xBB\xBFName\t", "Stra\xC3\x9F" "e\t"},
      {"Windows-1252 by setting", true, "Name\t", "Stra\xDF" "e\t"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // CurrentSettings is shared state, so the setting is put back after the loop and later tests
    // see the default.
    CurrentSettings().mahnAnsi = row.ansi;
    // DunningRunFor fills the run from the settings; only the path is replaced, so that the file
    // is written into the temp directory.
    openitems::DunningRun run = openitems::DunningRunFor(kToday);
    run.path = path_;
    // No booking is made in this test, so the run writes the header only and answers 172.
    EXPECT_EQ(openitems::WriteDunningLetters(run), 172);
    std::string text = ReadFile(path_);
    // rfind with position 0 checks that the text begins with row.start.
    EXPECT_EQ(text.rfind(row.start, 0), 0u);
    EXPECT_NE(text.find(row.street), std::string::npos);
  }
  CurrentSettings().mahnAnsi = false;
}

// Names were written into the letter file as the record keeps them, in
// Windows-1252, inside a UTF-8 file: "Müller" came out as a broken byte.
TEST_F(DunningTest, UmlautsOfTheAddressSurviveBothEncodings) {
  {
    // SlotKeptOpen holds the Debitor file open for this block; the name is changed in the stored
    // record of 10000 so that the letter takes it from there.
    SlotKeptOpen keep(kSlotDebi);
    char r[layouts::personal::kLayout.recordLength];
    bool found = false;
    ASSERT_TRUE(GetEqual(r, KeyValue("  10000", 8), found, kSlotDebi));
    ASSERT_TRUE(found);
    ASSERT_TRUE(layouts::SetText(r, layouts::personal::kName, "Müller & Söhne"));
    ASSERT_TRUE(Update(r, kSlotDebi));
  }
  struct Row {
    const char* name;
    bool ansi;
    const char* bytes;
  } rows[] = {
      {"UTF-8", false, "M\xC3\xBCller & S\xC3\xB6hne\t"},
      {"Windows-1252", true, "M\xFCller & S\xF6hne\t"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without items, so the invoice is new at level 0 and the run raises it and
    // writes its letter.
    TearDownItems();
    ASSERT_TRUE(Booking("150346", "Rechnung", "R-7").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2,
                                                          "19,00").Post());
    EXPECT_EQ(openitems::WriteDunningLetters({path_, kToday, row.ansi}), 165);
    EXPECT_NE(ReadFile(path_).find(row.bytes), std::string::npos);
  }
}

TEST_F(DunningTest, UnwritableFileRaisesNothing) {
  ASSERT_TRUE(Booking("150346", "Rechnung", "R-7").Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2,
                                                        "19,00").Post());
  // The directory "fehlt" does not exist, so the file cannot be written and 164 comes back.
  EXPECT_EQ(openitems::WriteDunningLetters({data_.path() + "/fehlt/mahn.txt", kToday, false}), 164);
  // The level stays at 0 because it is raised only together with a written file.
  EXPECT_EQ(Level(), 0);
}

TEST_F(DunningTest, NoItemGivesTheHeaderOnly) {
  EXPECT_EQ(openitems::WriteDunningLetters({path_, kToday, false}), 172);
  std::string text = ReadFile(path_);
  // With no item, the file ends in a CRLF that is also its first, so it holds only the header
  // line.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("\r\n"), text.size() - 2);
}

}  // namespace
}  // namespace talvera::testing
