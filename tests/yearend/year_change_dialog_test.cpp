// The year-change dialog asks about pending batches before it changes
// anything and reports the new year; the archive dialog wants a choice and
// opens the chosen year for viewing.
#include <QListWidget>

#include <filesystem>

#include "core/layouts/bat.h"
#include "core/postable_year.h"
#include "year_change_fixture.h"
#include "yearend/year_change_dialog.h"

namespace talvera::testing {
namespace {

class YearChangeDialogTest : public YearChangeTest {
 protected:
  void AddPendingBooking() {
    std::vector<char> b(layouts::bat::kLayout.recordLength);
    layouts::InitRecord(layouts::bat::kLayout, b.data());
    layouts::SetNumber(b.data(), layouts::bat::kBatchNo, 16);
    ASSERT_TRUE(Insert(b.data(), kSlotBat));
    CloseSlot(kSlotBat);
  }
};

TEST_F(YearChangeDialogTest, PendingBatchesAreAskedAboutBeforeTheChange) {
  ASSERT_NO_FATAL_FAILURE(Build());
  ASSERT_NO_FATAL_FAILURE(AddPendingBooking());
  YearChangeDialog dialog(nullptr);
  EXPECT_EQ(dialog.FieldText(jahrwech::kNewYear), "2027");
  EXPECT_EQ(dialog.FieldText(jahrwech::kCurrentYear), "2026");
  EXPECT_EQ(dialog.FieldText(jahrwech::kPreviousYear), "2025");

  // Answering no to question 930 leaves the year unchanged and creates no 2027 directory.
  messages_.answers = {kIdNo};
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{930});
  EXPECT_NE(messages_.shown[0].text.find("Stapel 16 \"Standardstapel\": 1 Buchung"), std::string::npos)
      << messages_.shown[0].text;
  EXPECT_FALSE(dialog.changed());
  EXPECT_FALSE(std::filesystem::exists(YearDirectory("2027")));

  // With no answer queued, 930 is asked again, the change goes through, and it is reported as 202.
  messages_.Clear();
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{930, 202}));
  EXPECT_NE(messages_.shown[1].text.find("ist nun 2027"), std::string::npos) << messages_.shown[1].text;
  EXPECT_TRUE(dialog.changed());
  EXPECT_FALSE(dialog.endProgram());
  EXPECT_STREQ(CurrentMandant().currentYear, "2027");
}

TEST_F(YearChangeDialogTest, ArchiveDialogOpensTheChosenYear) {
  ASSERT_NO_FATAL_FAILURE(Build());
  ArchiveDialog dialog(nullptr, {"2024", "2025"});
  // Row -1 clears the selection, so accept shows message 1 and opens nothing.
  dialog.List(archiv::kList)->setCurrentRow(-1);
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{1});
  EXPECT_FALSE(dialog.opened());

  messages_.Clear();
  // Row 1 is "2025", the second year given to the constructor.
  dialog.List(archiv::kList)->setCurrentRow(1);
  dialog.accept();
  EXPECT_TRUE(dialog.opened());
  EXPECT_EQ(ArchiveViewYear(), "2025");
  EXPECT_EQ(WorkingYear(), "2025");
  // Clears the archive view so that it does not carry over.
  SetArchiveViewYear("");
}

}  // namespace
}  // namespace talvera::testing
