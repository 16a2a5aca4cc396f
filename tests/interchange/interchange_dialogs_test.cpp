// The import and export dialogs driven by their control ids on the small
// posting Mandant: their checks, and a run to its one message.
#include "interchange/interchange_dialogs.h"
#include "interchange/z3_dialog.h"

#include <QLineEdit>

#include <filesystem>

#include "posting/batch_fixture.h"
#include "support/file_text.h"

namespace talvera::testing {
namespace {

// The fixture adds nothing to BatchTest; the tests rely on its data_ directory and on messages_,
// which records the message numbers shown, their texts and the control ids given focus.
class InterchangeDialogsTest : public BatchTest {};

TEST_F(InterchangeDialogsTest, ImportRefusesASeparatorCodeBeyond255) {
  DatimpDialog dialog(nullptr);
  // Choosing the other-separator option makes the ASCII code field count; 300 is beyond a byte, so
  // accept stops on that field, moves focus to it and leaves the dialog unaccepted with result 0.
  dialog.SetChecked(datimp::kOther, true);
  dialog.SetFieldText(datimp::kAsciiCode, "300");
  dialog.SetFieldText(datimp::kPath, data_ / "import.txt");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{766});
  EXPECT_EQ(messages_.focused.back(), datimp::kAsciiCode);
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(InterchangeDialogsTest, ImportOfCostCentresEndsWithItsMessage) {
  // One cost-centre line with CR LF is written before the dialog reads the file; the run ends with
  // exactly one message and imported() reports true.
  Put(data_ / "kost.txt", "310;Lager;Lager Nord\r\n");
  DatimpDialog dialog(nullptr);
  dialog.SetChecked(datimp::kKostenstellen, true);
  dialog.SetFieldText(datimp::kPath, data_ / "kost.txt");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{406});
  EXPECT_TRUE(dialog.imported());
}

TEST_F(InterchangeDialogsTest, ExportRefusesDatesInTheWrongOrder) {
  DatexpDialog dialog(nullptr);
  dialog.SetChecked(datexp::kBuchungen, true);
  // From lies after To, so accept must stop before the export opens its path; the missing file
  // after the run shows this.
  dialog.SetFieldText(datexp::kFrom, "31.03.2026");
  dialog.SetFieldText(datexp::kTo, "01.03.2026");
  dialog.SetFieldText(datexp::kPath, data_ / "buchungen.txt");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{86});
  EXPECT_FALSE(std::filesystem::exists(data_ / "buchungen.txt"));
}

TEST_F(InterchangeDialogsTest, AuditExportChecksTheYearAndWritesIntoANewDirectory) {
  {
    Z3ExportDialog dialog(nullptr);
    // A two-digit year is refused before anything touches the disk, so the directory the second
    // run must create does not exist yet.
    dialog.SetFieldText(z3export::kYear, "26");
    dialog.SetFieldText(z3export::kDirectory, data_ / "pruefung");
    dialog.accept();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{8});
    EXPECT_EQ(messages_.focused.back(), z3export::kYear);
    EXPECT_FALSE(std::filesystem::exists(data_ / "pruefung"));
  }
  // Clearing drops the first attempt's messages, so the second run's single summary message is
  // checked alone.
  messages_.Clear();
  Z3ExportDialog dialog(nullptr);
  dialog.SetFieldText(z3export::kYear, "2026");
  dialog.SetFieldText(z3export::kDirectory, data_ / "pruefung");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("Journalsätze des Geschäftsjahres 2026"), std::string::npos)
      << messages_.shown[0].text;
  // index.xml inside the new directory shows that accept created the missing directory and wrote
  // the export there.
  EXPECT_TRUE(std::filesystem::exists(data_ / "pruefung/index.xml"));
}

}  // namespace
}  // namespace talvera::testing
