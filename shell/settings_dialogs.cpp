/*
 * Provides three settings dialogs: EINST for general use, EINSTBUCH for posting and BSSCHRIFT for
 * the screen font. Each shows the current settings in its controls. On confirmation it validates
 * the fields, copies them into the in-memory settings and writes each one to the stored settings.
 * The general and posting dialogs take a snapshot of their log-relevant values before and after
 * the change and give both to LogChangedSettings when the main files are open. A log failure only
 * brings a notice; the saved settings stay. The font dialog refills its size list and redraws its
 * sample on each face or size change, and calls its callback after saving.
 */
#include "shell/settings_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "core/amount.h"
#include "core/change_log.h"
#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "widgets/font_choice.h"

namespace talvera {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The general settings that change how amounts are read and taxed, as the
// change log names them.
SettingValues GeneralPostingSettings() {
  const Settings& s = CurrentSettings();
  auto flag = [](bool on) { return std::string(on ? "ja" : "nein"); };
  // The four travel rates are added as "Reisekostensteuersatz 1" to "4", so the log sees a change
  // to any one of them.
  SettingValues values = {{"Land", s.land},
                          {"Währung", s.waehrung},
                          {"Österreichische Version", flag(s.austria)},
                          {"Betragseingabe ohne Komma", flag(s.ohneKomma)}};
  for (int i = 0; i < 4; ++i) values.push_back({"Reisekostensteuersatz " + std::to_string(i + 1), s.reise[i]});
  return values;
}

}  // namespace

// ---- EINST ---------------------------------------------------------------

GeneralSettingsDialog::GeneralSettingsDialog(QWidget* parent, std::function<void(int)> runCommand)
    : TalviDialog(parent, "EINST", "Bedienung"), runCommand_(std::move(runCommand)) {
  using namespace einst;
  const Settings& s = CurrentSettings();
  AddEdit(kLand, "&Land:", 3)->setText(Q(s.land));
  AddEdit(kWaehrung, "&Währung:", 3)->setText(Q(s.waehrung));
  AddCheck(kSicherungsabfrage, "Sicherungsab&frage")->setChecked(s.sFrage);
  AddCheck(kAustria, "&Österreichische Version")->setChecked(s.austria);
  AddCheck(kDatevObe, "&DATEV-Export mit OBE")->setChecked(s.datevObe);
  BeginGroup("&Standardsortierung");
  AddRadio(kSortKontoNr, "Konto-Nr.")->setChecked(s.sortKnr);
  AddRadio(kSortKuerzel, "Kürzel")->setChecked(!s.sortKnr);
  EndGroup();
  AddCheck(kOhneKomma, "Betragseingabe mit 2 fixen &Nachkommastellen ohne Komma")
      ->setChecked(s.ohneKomma);
  AddEdit(kTextverarbeitung, "&Textverarbeitung:", 63)->setText(Q(s.textverarbeitung));
  AddCheck(kSetzeJahr, "&Jahr an Zeitraum-Auswahl anpassen")->setChecked(s.setzeJahr);
  AddCheck(kToggle, "<+> und <ENTER> &vertauschen (+ wie OK, ENTER wie TAB)")
      ->setChecked(s.toggle);
  AddCheck(kLeerListe, "L&isten beim Aufruf nicht gleich füllen")->setChecked(s.leerListe);
  BeginGroup("&Reisekostensteuersätze");
  // The rate edits take consecutive ids from kReise1, and Confirm relies on that when it reads
  // kReise1 + i.
  for (int i = 0; i < 4; ++i)
    AddEdit(kReise1 + i, QString("%1. Satz:").arg(i + 1), 5)->setText(Q(s.reise[i]));
  EndGroup();
  AddButtons();
}

bool GeneralSettingsDialog::Confirm() {
  using namespace einst;
  // The travel rates first: the first bad one gets the message and the focus.
  std::string rates[4];
  for (int i = 0; i < 4; ++i) {
    // A rate field that is empty or holds only blanks is stored as "0,00" without being read as an
    // amount.
    if (FieldText(kReise1 + i).find_first_not_of(' ') == std::string::npos) {
      rates[i] = "0,00";
      continue;
    }
    RateText rate;
    // Returning false keeps the dialog open. No setting has been touched yet, because all
    // assignments come after this loop.
    if (!ReadAmountField(*this, kReise1 + i, rate, kRateWidth)) return false;
    rates[i] = rate;
  }
  // The snapshot must be taken before the assignments below, or the log would compare the new
  // values with themselves.
  const SettingValues before = GeneralPostingSettings();
  Settings& s = CurrentSettings();
  s.land = FieldText(kLand);
  s.waehrung = FieldText(kWaehrung);
  s.sFrage = Checked(kSicherungsabfrage);
  s.austria = Checked(kAustria);
  s.datevObe = Checked(kDatevObe);
  s.sortKnr = Checked(kSortKontoNr);
  s.ohneKomma = Checked(kOhneKomma);
  s.textverarbeitung = FieldText(kTextverarbeitung);
  s.setzeJahr = Checked(kSetzeJahr);
  s.toggle = Checked(kToggle);
  s.leerListe = Checked(kLeerListe);
  for (int i = 0; i < 4; ++i) s.reise[i] = rates[i];

  // Some stored key names differ from the field labels: "Waehrung" has no umlaut, and the rates go
  // to "Reise1" to "Reise4".
  WriteSetting("Land", s.land);
  WriteSetting("Waehrung", s.waehrung);
  WriteFlagSetting("SFrage", s.sFrage);
  WriteFlagSetting("Austria", s.austria);
  WriteFlagSetting("Datev-OBE", s.datevObe);
  WriteFlagSetting("SortKnr", s.sortKnr);
  WriteFlagSetting("OhneKomma", s.ohneKomma);
  WriteSetting("Textverarbeitung", s.textverarbeitung);
  WriteFlagSetting("SetzeJahr", s.setzeJahr);
  WriteFlagSetting("Toggle", s.toggle);
  WriteFlagSetting("LeerListe", s.leerListe);
  for (int i = 0; i < 4; ++i) WriteSetting("Reise" + std::to_string(i + 1), s.reise[i]);
  if (MainFilesOpen() && !LogChangedSettings(before, GeneralPostingSettings()))
    ShowTextBox("Die Einstellungen sind gespeichert, aber das Änderungsprotokoll konnte sie nicht aufnehmen.",
                "Einstellungen", BoxStyle::kExclamationOk);

  // With the Austrian flag on and an empty eust setting for the Mandant, the user is asked. Only
  // on consent, and only if a command runner was given, is the import-VAT-account command run. The
  // dialog closes with true either way.
  if (s.austria && CurrentMandantSettings().eust.empty() &&
      ShowMessage(msg::kAskImportVatAccount) && runCommand_)
    runCommand_(kCommandImportVatAccount);
  return true;
}

// ---- EINSTBUCH -----------------------------------------------------------

PostingSettingsDialog::PostingSettingsDialog(QWidget* parent)
    : TalviDialog(parent, "EINSTBUCH", "Buchen") {
  using namespace einstbuch;
  const Settings& s = CurrentSettings();
  AddCheck(kIncBelnr, "&Belegnummer erhöhen")->setChecked(s.incBelnr);
  AddCheck(kKg, "Buchungser&fassung mit Konto / Gegenkonto")->setChecked(s.kg);
  AddCheck(kLassen, "&letzte Buchung stehen lassen")->setChecked(s.lassen);
  AddCheck(kNtb, "&Personenkontenname als Buchungstext")->setChecked(s.ntb);
  AddCheck(kKeinePeri, "keine Pe&riodenauswahl")->setChecked(s.keinePeri);
  AddCheck(kKr, "&Kostenrechnung aktivieren")->setChecked(s.kr);
  AddCheck(kKostPflicht, "Kostenstellen&pflicht bei GuV-Buchungen")->setChecked(s.kostPflicht);
  BeginColumns();
  BeginGroup("&OPs erzeugen");
  // opKartei is a bit set: 8 stands for Debitoren and 4 for Kreditoren, so 12 ticks both boxes.
  AddCheck(kOpDebitoren, "Debitoren")->setChecked(s.opKartei & 8);
  AddCheck(kOpKreditoren, "Kreditoren")->setChecked(s.opKartei & 4);
  AddEdit(kMahn2, "&2. Mahnung nach Tagen:", 2)->setText(QString::number(s.mahn2));
  AddEdit(kMahn3, "&3. Mahnung nach Tagen:", 2)->setText(QString::number(s.mahn3));
  AddCheck(kOpAufloesen, "OP-Ausgleichsbuchungen auflösen")->setChecked(s.opAufloesen);
  EndGroup();
  BeginGroup("Über&weisungen");
  // exportKind is a bit set: 1 stands for Gutschriften and 2 for Lastschriften.
  AddCheck(kGutschriften, "Gutschriften")->setChecked(s.exportKind & 1);
  AddCheck(kLastschriften, "Lastschriften")->setChecked(s.exportKind & 2);
  AddCheck(kVerwButxt, "Buchungstext statt Belegnummer")->setChecked(s.verwButxt);
  AddCheck(kSakoUeberw, "auch bei Sachkontenbuchungen")->setChecked(s.sakoUeberw);
  EndGroup();
  EndColumns();
  char shown[11] = "";
  FormatDate(CurrentMandantSettings().buchungssperre.c_str(), shown, true);
  AddEdit(kBuchungssperre, "B&uchungssperre vor dem:", 10)->setText(shown);
  AddButtons();
}

namespace {

// The settings of this dialog that decide how bookings are made, as the
// change log names them.
SettingValues PostingRelevantSettings() {
  const Settings& s = CurrentSettings();
  auto flag = [](bool on) { return std::string(on ? "ja" : "nein"); };
  char lock[11] = "";
  const std::string& stored = CurrentMandantSettings().buchungssperre;
  // An empty stored lock date is logged as an empty value rather than passed to FormatDate.
  if (!stored.empty()) FormatDate(stored.c_str(), lock, true);
  return {{"Buchungssperre bis", lock},
          {"Belegnummer erhöhen", flag(s.incBelnr)},
          {"Personenkontenname als Buchungstext", flag(s.ntb)},
          {"Kostenrechnung aktivieren", flag(s.kr)},
          {"Kostenstellenpflicht bei GuV-Buchungen", flag(s.kostPflicht)},
          {"OP-Kartei Debitoren", flag(s.opKartei & 8)},
          {"OP-Kartei Kreditoren", flag(s.opKartei & 4)},
          {"OP-Ausgleichsbuchungen auflösen", flag(s.opAufloesen)}};
}

}  // namespace

bool PostingSettingsDialog::Confirm() {
  using namespace einstbuch;
  // The snapshot is taken before any validation or assignment, so the log compares the stored
  // state with the new one.
  const SettingValues before = PostingRelevantSettings();
  for (int id : {kMahn2, kMahn3}) {
    // Both dunning fields must pass the digit check before anything is stored. The message gets
    // the field id of the first failure.
    if (!IsDigitsOnly(FieldText(id).c_str())) {
      ShowMessage(msg::kDigitsOnly, id);
      return false;
    }
  }
  std::string lockDate;
  // A blank lock-date field leaves lockDate empty, which clears the lock for this Mandant when it
  // is written below.
  if (FieldText(kBuchungssperre).find_first_not_of(' ') != std::string::npos) {
    PeriodDate date;
    if (!ReadDateField(*this, kBuchungssperre, date)) return false;
    lockDate = date;
  }
  Settings& s = CurrentSettings();
  s.incBelnr = Checked(kIncBelnr);
  s.kg = Checked(kKg);
  s.lassen = Checked(kLassen);
  s.ntb = Checked(kNtb);
  s.keinePeri = Checked(kKeinePeri);
  s.kr = Checked(kKr);
  s.kostPflicht = Checked(kKostPflicht);
  s.opKartei = (Checked(kOpDebitoren) ? 8 : 0) | (Checked(kOpKreditoren) ? 4 : 0);
  std::string mahn2 = FieldText(kMahn2), mahn3 = FieldText(kMahn3);
  // A blank dunning field defaults to 14 days; otherwise the checked digits are converted, so "21"
  // gives 21.
  s.mahn2 = mahn2.find_first_not_of(' ') == std::string::npos ? 14 : std::stoi(mahn2);
  s.mahn3 = mahn3.find_first_not_of(' ') == std::string::npos ? 14 : std::stoi(mahn3);
  s.opAufloesen = Checked(kOpAufloesen);
  s.exportKind = (Checked(kGutschriften) ? 1 : 0) | (Checked(kLastschriften) ? 2 : 0);
  s.verwButxt = Checked(kVerwButxt);
  s.sakoUeberw = Checked(kSakoUeberw);
  CurrentMandantSettings().buchungssperre = lockDate;

  // The lock date and the increment flag are stored under keys that carry the Mandant suffix. The
  // other keys below are shared by all Mandanten.
  WriteSetting(keys::kBuchungssperre + MandantSuffix(), lockDate);
  // Per Mandant, as the lock date: the other Mandanten keep theirs.
  WriteFlagSetting(keys::kIncBelnr + MandantSuffix(), s.incBelnr);
  WriteFlagSetting("KG", s.kg);
  WriteFlagSetting("Lassen", s.lassen);
  WriteFlagSetting("NTB", s.ntb);
  WriteFlagSetting("KeinePeri", s.keinePeri);
  WriteFlagSetting("KR", s.kr);
  WriteFlagSetting("KostPflicht", s.kostPflicht);
  WriteNumberSetting("OP_Kartei", s.opKartei);
  WriteNumberSetting("Mahn2", s.mahn2);
  WriteNumberSetting("Mahn3", s.mahn3);
  WriteFlagSetting("OPAufloesen", s.opAufloesen);
  WriteNumberSetting("Export", s.exportKind);
  WriteFlagSetting("VerwButxt", s.verwButxt);
  WriteFlagSetting("SakoÜberw", s.sakoUeberw);
  // Without an open Mandant there are no books whose log could take them.
  if (MainFilesOpen() && !LogChangedSettings(before, PostingRelevantSettings()))
    ShowTextBox("Die Einstellungen sind gespeichert, aber das Änderungsprotokoll konnte sie nicht aufnehmen.",
                "Einstellungen", BoxStyle::kExclamationOk);
  return true;
}

// ---- BSSCHRIFT -----------------------------------------------------------

ScreenFontDialog::ScreenFontDialog(QWidget* parent, std::function<void()> fontChanged)
    : TalviDialog(parent, "BSSCHRIFT", "Bildschirmschriftart"),
      fontChanged_(std::move(fontChanged)) {
  using namespace bsschrift;
  const Settings& s = CurrentSettings();
  QComboBox* face = AddCombo(kFace, "&Schriftart:", true);
  face->addItems(FontFamilies());
  QComboBox* size = AddCombo(kSize, "&Größe:", true);
  auto* sample = Register(kSample, new QLabel("AaBbYyZz 1.234,56", this));
  form_->addRow("Muster:", sample);
  AddButtons();

  // Without a saved font, the system fixed font's family and point size are preselected.
  QString current = s.font.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family()
                                   : Q(s.font);
  face->setCurrentText(current);
  // The size list is filled for the chosen face before the size is set, so the preselected size
  // can match a listed entry.
  FillSizes();
  int currentSize = s.font.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSize()
                                   : s.fontgr;
  size->setCurrentText(QString::number(currentSize));
  // The connections are made after the initial values are set, so setting them does not trigger
  // the handlers; one ShowSample call at the end draws the first sample.
  connect(face, &QComboBox::currentTextChanged, this, [this] {
    FillSizes();
    ShowSample();
  });
  connect(size, &QComboBox::currentTextChanged, this, [this] { ShowSample(); });
  ShowSample();
}

// Rebuilds the size list for the current face and keeps the previous size text where it still
// applies. Faces without listed sizes fall back to the standard sizes.
void ScreenFontDialog::FillSizes() {
  QComboBox* size = Combo(bsschrift::kSize);
  QString keep = size->currentText();
  QList<int> sizes = QFontDatabase::pointSizes(Combo(bsschrift::kFace)->currentText());
  if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
  // Signals are blocked while the list is cleared and refilled, so the size handler does not
  // redraw the sample with an empty or passing size.
  size->blockSignals(true);
  size->clear();
  for (int s : sizes) size->addItem(QString::number(s));
  size->setCurrentText(keep);
  size->blockSignals(false);
}

void ScreenFontDialog::ShowSample() {
  // The sample label is found by its control name, since only the combos have accessors here.
  ShowFontSample(findChild<QLabel*>(ControlName(bsschrift::kSample)), Combo(bsschrift::kFace),
                 Combo(bsschrift::kSize));
}

bool ScreenFontDialog::Confirm() {
  using namespace bsschrift;
  QComboBox* face = Combo(kFace);
  QComboBox* size = Combo(kSize);
  // Under SizeRule::kListed the size must pass CheckFontChoice; otherwise the dialog stays open
  // and nothing is stored.
  if (!CheckFontChoice(face, kFace, size, kSize, SizeRule::kListed)) return false;
  Settings& s = CurrentSettings();
  s.font = face->currentText().toStdString();
  s.fontgr = size->currentText().toInt();
  WriteSetting("Font", s.font);
  WriteNumberSetting("Fontgr", s.fontgr);
  // The callback runs only after the new face and size are in both the in-memory and the stored
  // settings.
  if (fontChanged_) fontChanged_();
  return true;
}

}  // namespace talvera
