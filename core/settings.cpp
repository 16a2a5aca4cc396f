/*
 * Keeps the preferences in two process-wide objects and moves them between memory and the [TALVI]
 * section of TALVI.INI. ReadSettings fills Settings from one snapshot each of TALVI.INI and
 * WIN.INI, resetting every field first. ReadMandantSettings fills MandantSettings for one Mandant
 * and also overwrites Settings::incBelnr, so it has to run after ReadSettings, or that value is
 * lost. The raw Read and Write helpers go to the file on every call, so a caller that writes a key
 * must update the copy in memory itself, as RememberPostingMonth does.
 */
#include "core/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/mandant_values.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/text_helpers.h"

namespace talvera {
namespace {

// HOME when it is set and non-empty, else "." (the working directory); it serves as the default of
// the backup and export paths.
std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : ".";
}

// "Export": a number, or a value beginning with "J" for both kinds.
int ExportKindOf(const std::string& v) {
  // A value beginning with "J" or "j" gives 3; anything else goes through atoi, so "2" gives 2 and
  // a non-number such as "N" gives 0.
  if (!v.empty() && (v[0] == 'J' || v[0] == 'j')) return 3;
  return std::atoi(v.c_str());
}

}  // namespace

// A function-local static, created on the first call and shared by every caller; the same holds
// for the Mandant settings below.
Settings& CurrentSettings() {
  static Settings settings;
  return settings;
}

MandantSettings& CurrentMandantSettings() {
  static MandantSettings settings;
  return settings;
}

std::string ReadSetting(std::string_view key, std::string_view defaultValue) {
  return ProfileGetString(TalviIniPath(), kTalviSection, key, defaultValue);
}

bool ReadFlagSetting(std::string_view key) { return !ReadSetting(key).empty(); }

int ReadNumberSetting(std::string_view key, int defaultValue) {
  return ProfileGetInt(TalviIniPath(), kTalviSection, key, defaultValue);
}

bool WriteSetting(std::string_view key, std::string_view value) {
  return ProfileWriteString(TalviIniPath(), kTalviSection, key, value);
}

// Off writes an empty value, which ReadFlagSetting reads as off.
void WriteFlagSetting(std::string_view key, bool on) { WriteSetting(key, on ? "J" : ""); }

void WriteNumberSetting(std::string_view key, long long number) {
  WriteSetting(key, std::to_string(number));
}

std::string MandantKey(std::string_view key, int mandantNumber) {
  return std::string(key) + MandantSuffixOf(mandantNumber);
}

// An empty value is copied too, so the new Mandant's key is emptied when the old Mandant has none.
void CopyMandantSetting(std::string_view key, int oldMandant, int newMandant) {
  std::string value = ReadSetting(MandantKey(key, oldMandant));
  WriteSetting(MandantKey(key, newMandant), value);
}

void ReadSettings() {
  // Both files are read once; every key is then looked up in memory.
  ProfileSnapshot talvi(TalviIniPath());
  ProfileSnapshot win(WinIniPath());
  auto str = [&](std::string_view key, std::string_view def = "") { return talvi.Get(kTalviSection, key, def); };
  auto flag = [&](std::string_view key) { return !str(key).empty(); };
  auto num = [&](std::string_view key, int def) { return talvi.GetInt(kTalviSection, key, def); };
  Settings& s = CurrentSettings();
  // The reset also undoes the incBelnr that ReadMandantSettings set; after reading again, the open
  // Mandant's settings must be read again as well.
  s = Settings{};
  s.pfad = str("Pfad");
  s.mandant = num("Mandant", 1);
  s.land = str("Land");
  // The currency falls back to [intl] sCurrency of WIN.INI, then to "EUR", so the struct's own
  // default never survives this line.
  s.waehrung = str("Waehrung", win.Get("intl", "sCurrency", "EUR"));
  s.sFrage = flag("SFrage");
  s.austria = flag("Austria");
  s.datevObe = flag("Datev-OBE");
  s.sortKnr = flag("SortKnr");
  s.ohneKomma = flag("OhneKomma");
  s.textverarbeitung = str("Textverarbeitung", "WRITE");
  s.setzeJahr = flag("SetzeJahr");
  s.toggle = flag("Toggle");
  s.leerListe = flag("LeerListe");
  // Keys Reise1 to Reise4 go into reise[0] to reise[3].
  for (int i = 0; i < 4; ++i) s.reise[i] = str("Reise" + std::to_string(i + 1), "0,00");

  s.incBelnr = flag(keys::kIncBelnr);
  s.kg = flag("KG");
  s.lassen = flag("Lassen");
  s.ntb = flag("NTB");
  s.keinePeri = flag("KeinePeri");
  s.kr = flag("KR");
  s.kostPflicht = flag("KostPflicht");
  s.opKartei = num("OP_Kartei", 0);
  s.mahn2 = num("Mahn2", 14);
  s.mahn3 = num("Mahn3", 14);
  s.mahnAnsi = flag("MahnAnsi");
  s.opAufloesen = flag("OPAufloesen");
  s.exportKind = ExportKindOf(str("Export"));
  s.verwButxt = flag("VerwButxt");
  s.sakoUeberw = flag("SakoÜberw");
  // A negative day count is clamped to 0.
  s.ueberwTage = std::max(0, num("ÜberwTage", 0));

  s.font = str("Font");
  // Fontgr counts only when a font is set; without one the size stays 1 even when the key is
  // present.
  s.fontgr = s.font.empty() ? 1 : num("Fontgr", 1);
  s.drucker = str("Drucker");
  s.formOffX = num("FormOffX", 0);
  s.formOffY = num("FormOffY", 0);
  s.grafikart = num("Grafikart", 0);
  s.grafikfarben = num("Grafikfarben", 2314);
  s.true3D = str("True3D", "0,0,0,0");
  s.aufbau = flag("Aufbau");
  s.hotline = flag("Hotline");

  // A diskette drive is a directory here; the home directory stands in for it.
  s.sicherungspfad = str("Sicherungspfad", Home());
  s.impExpPfad = str("ImpExpPfad");
  s.datevExpPfad = str("DATEVExpPfad", Home());
  s.datevKsalPfad = str("DATEVKsalPfad");
  s.abrNr = num("AbrNr", 1);
  s.uebExpPfad = str("UebExpPfad", Home());
  s.kostExport = str("KostExport");
  s.qifPfad = str("QIFPfad");
  s.qifDatei = str("QIFDatei");

  s.sDecimal = win.Get("intl", "sDecimal", ",");
  s.defaultPrinter = win.Get("windows", "device", "");
  // Only the exact text "JA" turns this on; "ja" or "J" does not.
  s.transAus = win.Get("WINISAM", "TRANSAUS", "") == "JA";
}

void ReadMandantSettings(int mandantNumber) {
  MandantSettings& m = CurrentMandantSettings();
  m = MandantSettings{};
  ProfileSnapshot talvi(TalviIniPath());
  auto read = [&](std::string_view key) { return talvi.Get(kTalviSection, MandantKey(key, mandantNumber), ""); };
  // The profile drops the blanks account numbers are aligned with.
  auto account = [&](std::string_view key) {
    std::string v = read(key);
    // A value shorter than kAccountNoWidth gets leading blanks up to that width; an empty value
    // stays empty and a longer one is kept as it is.
    if (!v.empty() && v.size() < kAccountNoWidth) v.insert(0, kAccountNoWidth - v.size(), ' ');
    return v;
  };
  m.eust = account(keys::kEust);
  m.wGewinn = account(keys::kWGewinn);
  m.wVerlust = account(keys::kWVerlust);
  m.buchungssperre = read(keys::kBuchungssperre);
  m.festschreibung = read(keys::kFestschreibung);
  m.belnr = read(keys::kBelnr);
  m.buchMonat = read(keys::kBuchMonat);
  // A Mandant created before the key was kept per Mandant has none: the
  // global key it was posted with stays its setting.
  std::string own = MandantKey(keys::kIncBelnr, mandantNumber);
  bool hasOwn = talvi.Has(kTalviSection, own);
  // Has decides which key is used, so a Mandant key that is present but empty means off and does
  // not fall back to the global key.
  CurrentSettings().incBelnr = !talvi.Get(kTalviSection, hasOwn ? own : keys::kIncBelnr, "").empty();
  // Keys Ab0 to Ab5, each with the Mandant suffix, go into ab[0] to ab[5].
  for (int i = 0; i < 6; ++i) m.ab[i] = account(std::string(keys::kAb) + std::to_string(i));
}

void RememberPostingMonth(int calendarMonth, int calendarYear) {
  char text[16];
  // Month 3 gives "03." followed by the year in four digits; 16 bytes hold this with room to
  // spare.
  std::snprintf(text, sizeof text, "%02d.%04d", calendarMonth, calendarYear);
  CurrentMandantSettings().buchMonat = text;
  // The key is written for the Mandant CurrentMandant() reports, not for a number passed in.
  WriteSetting(MandantKey(keys::kBuchMonat, CurrentMandant().number), text);
}

ReportFont ReadReportFont(std::string_view kindTitle) {
  ReportFont f;
  f.face = ReadSetting(kindTitle);
  f.size = ReadNumberSetting(std::string(kindTitle) + "gr", 0);
  return f;
}

void WriteReportFont(std::string_view kindTitle, std::string_view face, int size) {
  WriteSetting(kindTitle, face);
  // A size of 0 or less is written as an empty value.
  WriteSetting(std::string(kindTitle) + "gr", size > 0 ? std::to_string(size) : std::string());
}

}  // namespace talvera
