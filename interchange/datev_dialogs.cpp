/*
 * Qt dialogs on TalviDialog that read and check their fields, then hand them to the DATEV export
 * functions. DatevExportDialog holds the adviser's identification and the directory. Each of its
 * three export buttons runs ReadIdentity and opens a DatevPartDialog that carries copies of both.
 * Its Confirm builds a KneExport and runs ExportKne. DatevExtfDialog and DatevBalancesDialog work
 * from their own fields. Chosen directories are remembered under settings keys, and the
 * Abrechnungsnummer is kept per Mandant and advanced after a postings export.
 */
#include "interchange/datev_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "core/layouts/bat.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/target_directory.h"
#include "core/today.h"
#include "interchange/datev_balances.h"
#include "interchange/datev_extf_export.h"
#include "interchange/datev_kne_export.h"
#include "interchange/datev_settings.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {

namespace {

// The DATEVEXP and DATEVEXTF dialogs share this key, so a directory chosen in one is offered in
// the other.
constexpr char kExportPathKey[] = "DATEVExpPfad";
constexpr char kBalancesPathKey[] = "DATEVKsalPfad";
constexpr char kAbrNrKey[] = "AbrNr";

// Digits greater than zero with at most `digits` of them (message 132).
bool ReadPositive(TalviDialog& d, int id, std::size_t digits, long& out) {
  std::string text = d.FieldText(id);
  bool ok = !text.empty() && text.size() <= digits;
  out = 0;
  for (char c : text) {
    // After the first non-digit `ok` stays false and `out` stops growing.
    ok = ok && c >= '0' && c <= '9';
    if (ok) out = out * 10 + (c - '0');
  }
  // Empty or too long text is refused, and so are "0" and "000"; with 4 digits allowed, "0042"
  // gives 42.
  if (!ok || out <= 0) {
    ShowMessage(msg::kDigitsAboveZero, id);
    return false;
  }
  return true;
}

bool Required(TalviDialog& d, int id) {
  if (!d.FieldText(id).empty()) return true;
  ShowMessage(msg::kMarkedFieldEmpty, id);
  return false;
}

// A typed date as DDPPYY; the message of the date readers when it is wrong.
bool ReadDate(TalviDialog& d, int id, char* out) {
  // Zero-filled and fed at most 10 bytes, so the text handed to ParseDate is always
  // NUL-terminated.
  char buffer[32] = "";
  std::string text = d.FieldText(id);
  if (text.empty() || text.size() > 10) {
    ShowMessage(msg::kMarkedFieldEmpty, id);
    return false;
  }
  std::memcpy(buffer, text.data(), text.size());
  int result = ParseDate(buffer);
  if (result != kDateOk) {
    // The day and month results get their own messages; any other failure is reported as a bad
    // year.
    ShowMessage(result == kBadDay ? msg::kBadDay : result == kBadMonth ? msg::kBadMonth : msg::kBadYear, id);
    return false;
  }
  // Callers pass 11-byte buffers, so copying 7 bytes fits.
  std::memcpy(out, buffer, 7);
  return true;
}

// The directory of the DATEV exports, as last chosen, with the chooser beside it.
QHBoxLayout* ExportDirectoryRow(QWidget* dialog, QLineEdit* path, int chooseId) {
  // The field starts with the remembered target for the shared key, given the settings'
  // datevExpPfad.
  path->setText(QString::fromStdString(RememberedTarget(kExportPathKey, CurrentSettings().datevExpPfad)));
  auto* row = new QHBoxLayout;
  row->addWidget(path);
  row->addWidget(MakeChooseButton(dialog, chooseId, path,
                                  {PathChoice::Mode::kDirectory, "Verzeichnis für den DATEV-Export", {}, kExportPathKey, {}}));
  return row;
}

// The setting is kept under a key made from the Mandant's number, with 1 passed as the default.
int AbrNr() { return ReadNumberSetting(MandantKey(kAbrNrKey, CurrentMandant().number), 1); }

// Bookings still waiting in a batch (pending or recurring).
bool BatchBookingsWaiting() {
  // Any record in kSlotBat counts. The slot is closed right after the lookup, and a store failure
  // counts as nothing waiting.
  std::vector<char> r(layouts::bat::kLayout.recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotBat);
  CloseSlot(kSlotBat);
  return ok && found;
}

}  // namespace

DatevExportDialog::DatevExportDialog(QWidget* parent, bool obe)
    : TalviDialog(parent, obe ? "DATEVEXP2" : "DATEVEXP", "DATEV-Export"), obe_(obe) {
  using namespace datevexp;
  // Only the adviser and client numbers are filled in from the kept identification; the other
  // fields start empty.
  datev::DatevIdentity kept = datev::ReadDatevIdentity();
  AddEdit(kIdentifier, "&Datenträgernr.:", 3);
  AddEdit(kAdviserName, "Berater&name:", 9);
  AddEdit(kAdviser, "Beratern&r.:", 7)->setText(QString::fromStdString(kept.adviser));
  AddEdit(kClient, "&Mandant:", 5)->setText(QString::fromStdString(kept.client));
  AddEdit(kKontrollzahl, "Kontroll&zahl:", 8);
  AddEdit(kDfvKz, "D&FV-KZ:", 2);
  AddEdit(kPassword, "&Passwort:", 4)->setEchoMode(QLineEdit::Password);
  AddRow("&Verzeichnis:", ExportDirectoryRow(this, Register(kPath, new QLineEdit(this)), kChoosePath));
  for (auto [id, text] : {std::pair{kAccounts, "&Konten..."}, std::pair{kPostings, "&Buchungen..."},
                          std::pair{kEvaluations, "Aus&wertungen..."}}) {
    // The id is captured by value, so each lambda tells Open which export was chosen.
    int button = id;
    connect(AddButton(id, text), &QPushButton::clicked, this, [this, button] { Open(button); });
  }
  connect(AddButton(2, "S&chließen"), &QPushButton::clicked, this, [this] { reject(); });
  // The EXTF dialog opens without ReadIdentity, since it has fields of its own.
  connect(AddButton(kExtf, "DATEV-Format (&EXTF)..."), &QPushButton::clicked, this, [this] {
    DatevExtfDialog extf(this);
    extf.exec();
  });
}

bool DatevExportDialog::ReadIdentity(datev::KneIdentity& out) {
  using namespace datevexp;
  // The checks run in order and stop at the first refusal, so one message is shown at a time.
  if (!Required(*this, kIdentifier) || !Required(*this, kAdviserName)) return false;
  long adviser = 0, client = 0;
  if (!ReadPositive(*this, kAdviser, 7, adviser) || !ReadPositive(*this, kClient, 5, client)) return false;
  // The Kontrollzahl is checked against the adviser and client numbers read just before.
  if (!datev::KontrollzahlFits(FieldText(kKontrollzahl), adviser, client)) {
    ShowMessage(msg::kKontrollzahlWrong, kKontrollzahl);
    return false;
  }
  // The DFV-KZ must be exactly two characters; anything else is reported as an empty marked field.
  if (FieldText(kDfvKz).size() != 2) {
    ShowMessage(msg::kMarkedFieldEmpty, kDfvKz);
    return false;
  }
  if (!Required(*this, kPath)) return false;
  // The braced order must match the members of KneIdentity.
  out = {FieldText(kIdentifier), FieldText(kAdviserName), adviser, client, FieldText(kDfvKz), FieldText(kPassword)};
  return true;
}

void DatevExportDialog::Open(int button) {
  datev::KneIdentity identity;
  if (!ReadIdentity(identity)) return;
  std::string directory = FieldText(datevexp::kPath);
  // The directory is remembered before the sub-dialog opens, even if that dialog is then
  // cancelled.
  RememberTarget(kExportPathKey, directory);
  datev::KneKind kind = button == datevexp::kAccounts   ? datev::KneKind::kAccounts
                        : button == datevexp::kPostings ? datev::KneKind::kPostings
                                                        : datev::KneKind::kEvaluations;
  // The question is asked only for postings; answering no returns to this dialog.
  if (kind == datev::KneKind::kPostings && BatchBookingsWaiting() && !ShowMessage(msg::kAskExportDespiteBatches))
    return;
  DatevPartDialog part(this, kind, identity, directory, obe_);
  part.exec();
}

DatevPartDialog::DatevPartDialog(QWidget* parent, datev::KneKind kind, datev::KneIdentity identity,
                                 std::string directory, bool obe)
    : TalviDialog(parent,
                  kind == datev::KneKind::kAccounts   ? "DAKONTEN"
                  : kind == datev::KneKind::kPostings ? "DABUCH"
                                                      : "DAAUSWERT",
                  kind == datev::KneKind::kAccounts   ? "Konten exportieren"
                  : kind == datev::KneKind::kPostings ? "Buchungen exportieren"
                                                      : "Auswertungen anfordern"),
      kind_(kind), identity_(std::move(identity)), directory_(std::move(directory)), obe_(obe) {
  // The accounts export shows three checkboxes. The others show a start date and the
  // Abrechnungsnummer, and postings also get an end date.
  if (kind == datev::KneKind::kAccounts) {
    AddCheck(dakonten::kSachkonten, "Sachkonten");
    AddCheck(dakonten::kDebitoren, "Debitoren");
    AddCheck(dakonten::kKreditoren, "Kreditoren");
  } else {
    AddEdit(dabuch::kFrom, "&vom:", 10)->setText(DayToday().text);
    if (kind == datev::KneKind::kPostings) AddEdit(dabuch::kTo, "bis &zum:", 10)->setText(DayToday().text);
    AddEdit(dabuch::kAbrNr, "Abrechnun&gsnr.:", 4)->setText(QString::number(AbrNr()));
  }
  AddButtons();
}

bool DatevPartDialog::Confirm() {
  datev::KneExport request;
  request.identity = identity_;
  request.directory = directory_;
  request.obe = obe_;
  request.kind = kind_;
  if (kind_ == datev::KneKind::kAccounts) {
    // The bits are Sachkonten 2, Kreditoren 4 and Debitoren 8; Sachkonten with Debitoren gives 10.
    request.accountKinds = (Checked(dakonten::kSachkonten) ? 2u : 0u) | (Checked(dakonten::kDebitoren) ? 8u : 0u) |
                           (Checked(dakonten::kKreditoren) ? 4u : 0u);
    if (request.accountKinds == 0) {
      ShowMessage(msg::kChooseFirst);
      return false;
    }
  } else {
    // `last` stays "" for evaluations, which take only a start date, checked against the postable
    // year.
    char first[11] = "", last[11] = "";
    if (!ReadDate(*this, dabuch::kFrom, first)) return false;
    if (kind_ == datev::KneKind::kPostings) {
      if (!ReadDate(*this, dabuch::kTo, last) || !CheckDateRange(first, last, dabuch::kFrom)) return false;
    } else if (!CheckPostableYear(first, dabuch::kFrom)) {
      return false;
    }
    long abrNr = 0;
    if (!ReadPositive(*this, dabuch::kAbrNr, 4, abrNr)) return false;
    request.first = first;
    request.last = last;
    request.abrNr = static_cast<int>(abrNr);
  }
  // The answer about the initialised disk is passed on to the export; the next message only
  // informs.
  request.initialised = ShowMessage(msg::kAskDiskInitialised);
  ShowMessage(msg::kInsertDatevDisk);
  ProgressDialog progress(this, ProgressKind::kDatevExport, "");
  progress.show();
  std::string file;
  bool done = datev::ExportKne(request, file);
  progress.hide();
  // The number is advanced only after a postings export succeeds: 7 used means 8 is offered next
  // time.
  if (done && kind_ == datev::KneKind::kPostings)
    WriteNumberSetting(MandantKey(kAbrNrKey, CurrentMandant().number), request.abrNr + 1);
  return done;
}

DatevExtfDialog::DatevExtfDialog(QWidget* parent) : TalviDialog(parent, "DATEVEXTF", "DATEV-Format (EXTF)") {
  using namespace datevextf;
  // The dates start as today; the three identification fields come from the kept identification.
  datev::DatevIdentity kept = datev::ReadDatevIdentity();
  AddEdit(kFrom, "&Von:", 10)->setText(DayToday().text);
  AddEdit(kTo, "&Bis:", 10)->setText(DayToday().text);
  AddEdit(kAdviser, "Berater&nummer:", 7)->setText(QString::fromStdString(kept.adviser));
  AddEdit(kClient, "&Mandantennummer:", 5)->setText(QString::fromStdString(kept.client));
  AddEdit(kAccountLength, "Sachkonten&länge:", 1)->setText(QString::fromStdString(kept.accountLength));
  AddCheck(kMasterData, "&Stammdaten mitschreiben");
  AddRow("Ver&zeichnis:", ExportDirectoryRow(this, Register(kPath, new QLineEdit(this)), kChoosePath));
  AddButtons();
}

bool DatevExtfDialog::Confirm() {
  using namespace datevextf;
  char first[11] = "", last[11] = "";
  if (!ReadDate(*this, kFrom, first) || !ReadDate(*this, kTo, last) || !Required(*this, kPath)) return false;
  std::string error;
  // Only a non-empty error text is shown, and either way the dialog stays open.
  auto refuse = [&error] {
    // Empty: a message of the program has said why already.
    if (!error.empty()) ShowTextBox(error, kProductName, BoxStyle::kExclamationOk);
    return false;
  };
  // On refusal, `error` may carry an explanation for refuse to show.
  if (!datev::TakeGivenDatevIdentity({FieldText(kAdviser), FieldText(kClient), FieldText(kAccountLength)},
                                     "geben Sie sie in den Feldern Beraternummer und Mandantennummer an.", error))
    return refuse();
  std::string directory = FieldText(kPath);
  RememberTarget(kExportPathKey, directory);
  datev::ExtfRequest request{FieldText(kFrom), FieldText(kTo), directory, Checked(kMasterData)};
  datev::ExtfResult result;
  // The export reports no steps: the wait cursor shows that it works.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool done = datev::ExportExtf(request, result, error);
  QApplication::restoreOverrideCursor();
  if (!done) return refuse();
  // The box shows the row count, then one written file per line.
  std::string written = std::to_string(result.rows) + " Buchungszeilen exportiert nach:";
  for (const std::string& file : result.files) written += "\n" + file;
  ShowTextBox(written, kProductName, BoxStyle::kInfoOk);
  return true;
}

DatevBalancesDialog::DatevBalancesDialog(QWidget* parent)
    : TalviDialog(parent, "DATEVKSAL", "Sachkontensalden-Export") {
  using namespace datevksal;
  // The year starts as the Mandant's current year.
  AddEdit(kYear, "&Jahr:", 4)->setText(CurrentMandant().currentYear);
  AddEdit(kReceivables, "&Forderungen:", 7);
  AddEdit(kPayables, "&Verbindlichkeiten:", 7);
  QLineEdit* file = Register(kFile, new QLineEdit(this));
  file->setText(QString::fromStdString(RememberedTarget(kBalancesPathKey, CurrentSettings().datevKsalPfad)));
  auto* row = new QHBoxLayout;
  row->addWidget(file);
  row->addWidget(MakeChooseButton(this, kChooseFile, file,
                                  {PathChoice::Mode::kSaveFile, "Datei für die Kontensalden", {PathFilter::kText},
                                   kBalancesPathKey, "txt"}));
  AddRow("&Datei:", row);
  AddButtons();
}

bool DatevBalancesDialog::Confirm() {
  using namespace datevksal;
  const MandantValues& m = CurrentMandant();
  std::string year = FieldText(kYear);
  // Only the current or the previous year selects a slot. The previousYear[0] test keeps an empty
  // previous year from matching an empty field.
  int slot = year == m.currentYear ? kSlotSako : (m.previousYear[0] && year == m.previousYear) ? kSlotSakoPrevious : -1;
  if (slot < 0) {
    ShowMessage(msg::kBadYear, kYear);
    return false;
  }
  // The two replacement numbers are checked before the file is required; each message points at
  // its own field.
  if (!datev::AcceptCollectiveReplacement(FieldText(kReceivables), true, kReceivables) ||
      !datev::AcceptCollectiveReplacement(FieldText(kPayables), false, kPayables) || !Required(*this, kFile))
    return false;
  datev::BalanceExport request{slot, FieldText(kReceivables), FieldText(kPayables), FieldText(kFile)};
  return datev::ExportAccountBalances(request);
}

}  // namespace talvera
