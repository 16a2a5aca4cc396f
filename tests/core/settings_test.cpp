/*
 * Checks how settings are read from the program's ini file and from WIN.INI by ReadSettings and
 * ReadMandantSettings, and how the Write helpers store them. Each test writes whole ini texts
 * through Ini and WinIni, reads them, and checks the values that CurrentSettings and
 * CurrentMandantSettings hold from the last read. A Mandant's own keys carry the Mandant number
 * minus one as a suffix: Mandant 3 reads Belnr2, Mandant 2 reads Belnr1, and Mandant 1 reads the
 * plain Belnr.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/mandant_values.h"
#include "core/profile.h"
#include "core/settings.h"
#include "support/temp_dir.h"

using namespace talvera;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // std::ofstream truncates the file, so each call replaces the whole ini text.
  void Ini(const std::string& text) { std::ofstream(TalviIniPath()) << text; }
  void WinIni(const std::string& text) { std::ofstream(WinIniPath()) << text; }
  talvera::testing::TempSettingsDir dir_;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsSet) {
  ReadSettings();
  const Settings& s = CurrentSettings();
  EXPECT_EQ(s.mandant, 1);
  EXPECT_EQ(s.waehrung, "EUR");  // a new installation keeps its books in euro
  EXPECT_EQ(s.textverarbeitung, "WRITE");
  EXPECT_EQ(s.mahn2, 14);
  EXPECT_EQ(s.mahn3, 14);
  EXPECT_EQ(s.reise[3], "0,00");
  EXPECT_EQ(s.grafikfarben, 2314);
  EXPECT_EQ(s.true3D, "0,0,0,0");
  EXPECT_EQ(s.abrNr, 1);
  EXPECT_EQ(s.sDecimal, ",");
  EXPECT_FALSE(s.incBelnr);
  EXPECT_FALSE(s.mahnAnsi);
  EXPECT_FALSE(s.transAus);
}

TEST_F(SettingsTest, FlagsNumbersAndSpecialRules) {
  Ini("[TALVI]\nIncBelnr=J\nKG=ja\nLassen=\nExport=J\nOP_Kartei=12\nMahn2=21\n"
      "Fontgr=12\nSakoÜberw=J\nWaehrung=EUR\nMahnAnsi=J\n");
  WinIni("[intl]\nsCurrency=ATS\nsDecimal=.\n[WINISAM]\nTRANSAUS=JA\n");
  ReadSettings();
  const Settings& s = CurrentSettings();
  EXPECT_TRUE(s.incBelnr);
  // "ja" is enough to turn KG on. The empty value of Lassen leaves it off.
  EXPECT_TRUE(s.kg);  // any non-empty value is on
  EXPECT_FALSE(s.lassen);
  EXPECT_EQ(s.exportKind, 3);  // "J" means both kinds
  EXPECT_EQ(s.opKartei, 12);
  EXPECT_EQ(s.mahn2, 21);
  EXPECT_EQ(s.fontgr, 1);  // without "Font" the size is ignored
  EXPECT_TRUE(s.sakoUeberw);
  EXPECT_TRUE(s.mahnAnsi);
  EXPECT_EQ(s.waehrung, "EUR");
  EXPECT_EQ(s.sDecimal, ".");
  EXPECT_TRUE(s.transAus);

  Ini("[TALVI]\nFont=Courier\nFontgr=12\nExport=2\n");
  WinIni("[intl]\nsCurrency=ATS\n");
  ReadSettings();
  EXPECT_EQ(CurrentSettings().fontgr, 12);
  EXPECT_EQ(CurrentSettings().exportKind, 2);
  // This time the ini has no Waehrung key, so the value is taken from sCurrency in WIN.INI.
  EXPECT_EQ(CurrentSettings().waehrung, "ATS");  // the currency of WIN.INI is the default
}

TEST_F(SettingsTest, MandantKeysCarryTheSuffix) {
  Ini("[TALVI]\nBelnr=1\nBelnr2=R-77\nEUST2=   1588\nBuchungssperre2=010117\nAb02=   4730\n");
  // Mandant 3 reads the keys with suffix 2, so Belnr2, EUST2, Buchungssperre2 and Ab02 are used,
  // and the plain Belnr is ignored.
  ReadMandantSettings(3);
  const MandantSettings& m = CurrentMandantSettings();
  EXPECT_EQ(m.belnr, "R-77");
  EXPECT_EQ(m.eust, "   1588");
  EXPECT_EQ(m.buchungssperre, "010117");
  EXPECT_EQ(m.ab[0], "   4730");
  ReadMandantSettings(1);
  EXPECT_EQ(CurrentMandantSettings().belnr, "1");
  EXPECT_EQ(MandantKey("Belnr", 2), "Belnr1");

  // This copies Mandant 3's EUST2 to Mandant 5's EUST4. The stored value "   1588" reads back as
  // "1588", without its leading spaces.
  CopyMandantSetting("EUST", 3, 5);
  EXPECT_EQ(ReadSetting("EUST4"), "1588");
}

// "Belegnummer erhöhen" is the Mandant's own once it has the key; a Mandant
// from before keeps the global key it was posted with.
TEST_F(SettingsTest, IncBelnrIsTheMandantsOwnElseTheGlobalKey) {
  struct Row {
    const char* name;
    const char* ini;
    bool on;
  } rows[] = {
      {"own key on, global off", "[TALVI]\nIncBelnr=\nIncBelnr2=J\n", true},
      {"own key off, global on", "[TALVI]\nIncBelnr=J\nIncBelnr2=\n", false},
      {"no own key, global on", "[TALVI]\nIncBelnr=J\nIncBelnr1=\n", true},
      {"neither key", "[TALVI]\n", false},
  };
  // Once the Mandant's own key is present, it decides, even when empty. IncBelnr1 belongs to
  // Mandant 2, so for Mandant 3 the global key applies.
  for (const Row& r : rows) {
    Ini(r.ini);
    ReadSettings();
    ReadMandantSettings(3);
    EXPECT_EQ(CurrentSettings().incBelnr, r.on) << r.name;
  }
}

TEST_F(SettingsTest, PostingMonthIsKeptPerMandant) {
  Ini("[TALVI]\n");
  // CurrentMandant is shared state, so the number is set for this test and put back to 1 at the
  // end.
  CurrentMandant().number = 3;
  // Month 3 and year 2026 are stored as "03.2026" under the suffix of Mandant 3, which is 2.
  RememberPostingMonth(3, 2026);
  EXPECT_EQ(ReadSetting("BuchMonat2"), "03.2026");
  ReadMandantSettings(3);
  EXPECT_EQ(CurrentMandantSettings().buchMonat, "03.2026");
  ReadMandantSettings(1);
  EXPECT_EQ(CurrentMandantSettings().buchMonat, "");
  CurrentMandant().number = 1;
}

TEST_F(SettingsTest, ReportFontsAndNumbers) {
  WriteReportFont("Kontenplan", "Courier New", 10);
  ReportFont f = ReadReportFont("Kontenplan");
  EXPECT_EQ(f.face, "Courier New");
  EXPECT_EQ(f.size, 10);
  // The size is stored under the report name followed by "gr".
  EXPECT_EQ(ReadSetting("Kontenplangr"), "10");
  WriteReportFont("Kontenplan", "", 0);
  EXPECT_EQ(ReadReportFont("Kontenplan").size, 0);
  WriteNumberSetting("AbrNr", 7);
  EXPECT_EQ(ReadSetting("AbrNr"), "7");
  WriteFlagSetting("SFrage", true);
  // A true flag is stored as "J".
  EXPECT_EQ(ReadSetting("SFrage"), "J");
  WriteFlagSetting("SFrage", false);
  EXPECT_FALSE(ReadFlagSetting("SFrage"));
}

}  // namespace
