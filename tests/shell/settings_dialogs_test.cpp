/*
 * Drives the three settings dialogs through accept(). Bad input must be refused with its message
 * number, with focus set on the faulty field and nothing written. Good input must be written both
 * to the settings INI and to the in-memory settings. Each test starts from an INI that holds only
 * the data path, and Ini reads the file back whole so that exact output can be compared.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <fstream>
#include <sstream>

#include "core/message_recorder.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "shell/settings_dialogs.h"
#include "support/temp_dir.h"

using namespace talvera;

namespace {

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is written before ReadSettings so every test reads the same known settings.
    std::ofstream(TalviIniPath()) << "[TALVI]\nPfad=/daten\n";
    ReadSettings();
    SetMandantNumber(1);
    ReadMandantSettings(1);
  }
  // One test switches to Mandant 3; resetting here keeps the next test on Mandant 1.
  void TearDown() override { SetMandantNumber(1); }
  static std::string Ini() {
    std::ifstream in(TalviIniPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  talvera::testing::TempSettingsDir dir_;
  MessageRecorder messages_;
};

TEST_F(SettingsDialogTest, EinstRefusesABadTravelRateAndFocusesIt) {
  GeneralSettingsDialog dialog(nullptr);
  // This rate is refused with message 15, so the dialog stays open.
  dialog.Edit(einst::kReise2)->setText("100,00");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].number, 15);
  EXPECT_EQ(messages_.focused, std::vector<int>{einst::kReise2});
  EXPECT_EQ(Ini(), "[TALVI]\nPfad=/daten\n");  // nothing written
}

TEST_F(SettingsDialogTest, EinstWritesItsKeys) {
  int requested = 0;
  GeneralSettingsDialog dialog(nullptr, [&](int command) { requested = command; });
  dialog.Edit(einst::kWaehrung)->setText("EUR");
  dialog.SetChecked(einst::kAustria, true);
  dialog.SetChecked(einst::kSortKontoNr, true);
  // Rates are stored as two digits, a comma and two decimals: "7" becomes "07,00", and rates left
  // blank are written as "00,00".
  dialog.Edit(einst::kReise1)->setText("7");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Austrian rules without an import-VAT account: message 402 offers its dialog.
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{402});
  // Message 402 passes the import-VAT account command to the callback instead of opening the
  // dialog itself.
  EXPECT_EQ(requested, kCommandImportVatAccount);
  EXPECT_EQ(Ini(),
            "[TALVI]\nPfad=/daten\nLand=\nWaehrung=EUR\nSFrage=\nAustria=J\nDatev-OBE=\n"
            "SortKnr=J\nOhneKomma=\nTextverarbeitung=WRITE\nSetzeJahr=\nToggle=\nLeerListe=\n"
            "Reise1=07,00\nReise2=00,00\nReise3=00,00\nReise4=00,00\n");
  EXPECT_TRUE(CurrentSettings().austria);
  EXPECT_EQ(CurrentSettings().reise[0], "07,00");
}

TEST_F(SettingsDialogTest, EinstBuchChecksDaysAndLockDate) {
  // The Mandant number is set before the dialog is built, so it reads and writes that Mandant's
  // values.
  SetMandantNumber(3);
  PostingSettingsDialog dialog(nullptr);
  // "1a" is not a number of days and is refused with 3; once it is fixed, the impossible lock date
  // is refused with 6. Each refusal focuses its own field.
  dialog.Edit(einstbuch::kMahn2)->setText("1a");
  dialog.accept();
  dialog.Edit(einstbuch::kMahn2)->setText("21");
  dialog.Edit(einstbuch::kBuchungssperre)->setText("32.01.2026");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{3, 6}));
  EXPECT_EQ(messages_.focused, (std::vector<int>{einstbuch::kMahn2, einstbuch::kBuchungssperre}));

  dialog.Edit(einstbuch::kBuchungssperre)->setText("01.03.2026");
  dialog.SetChecked(einstbuch::kOpDebitoren, true);
  dialog.SetChecked(einstbuch::kOpKreditoren, true);
  dialog.SetChecked(einstbuch::kLastschriften, true);
  dialog.SetChecked(einstbuch::kIncBelnr, true);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The lock date is stored in this compact form, under the Mandant's own key only.
  EXPECT_EQ(ReadSetting("Buchungssperre2"), "010346");
  EXPECT_EQ(ReadSetting("Buchungssperre"), "");
  // The Mandant's own: the others keep theirs.
  EXPECT_EQ(ReadSetting("IncBelnr2"), "J");
  EXPECT_EQ(ReadSetting("IncBelnr", "none"), "none");
  EXPECT_EQ(ReadSetting("OP_Kartei"), "12");
  EXPECT_EQ(ReadSetting("Mahn2"), "21");
  EXPECT_EQ(ReadSetting("Export"), "2");
  EXPECT_EQ(CurrentMandantSettings().buchungssperre, "010346");
}

TEST_F(SettingsDialogTest, BsSchriftChecksFaceAndSize) {
  bool rebuilt = false;
  ScreenFontDialog dialog(nullptr, [&] { rebuilt = true; });
  QComboBox* face = dialog.Combo(bsschrift::kFace);
  QComboBox* size = dialog.Combo(bsschrift::kSize);
  ASSERT_GT(face->count(), 0) << "no fonts on this machine";
  // An empty face gives 5, an unknown face 37 and an unlisted size 38; the rebuild callback runs
  // only when the input is accepted.
  face->setCurrentText("");
  dialog.accept();
  face->setCurrentText("Keine Schrift Dieses Namens");
  dialog.accept();
  face->setCurrentIndex(0);
  size->setCurrentText("999");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{5, 37, 38}));
  EXPECT_FALSE(rebuilt);

  // With a listed face and size accepted, both are saved as their combo texts and the screen is
  // rebuilt.
  size->setCurrentIndex(0);
  dialog.accept();
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(ReadSetting("Font"), face->itemText(0).toStdString());
  EXPECT_EQ(ReadSetting("Fontgr"), size->itemText(0).toStdString());
}

}  // namespace
