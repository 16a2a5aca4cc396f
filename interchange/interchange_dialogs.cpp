/*
 * Builds the three interchange dialogs and, on confirmation, turns their controls into a request
 * for the text import, the text export or the cost export. Each constructor lays out groups of
 * radio buttons and checks, a path field with a choose button beside it, and the defaults. Each
 * Confirm reads the controls back and checks them in order, returning false with the faulty field
 * focused. It then remembers the chosen directory under a settings key, runs the work and shows
 * the run's single message. The import runs under a progress window: its cancel state is the stop
 * question, and its counters take the line and rejected counts.
 */
#include "interchange/interchange_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/settings.h"
#include "interchange/datexp.h"
#include "interchange/datimp.h"
#include "interchange/kostexport.h"
#include "posting/select_batch.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {
namespace {

// Directory key shared by DATIMP and DATEXP; KOSTEXPORT remembers its directory separately under
// kCostExportKey.
constexpr char kImpExpKey[] = "ImpExpPfad";
constexpr char kCostExportKey[] = "KostExport";

// The remembered directory with the default name in it.
QString StartPath(const char* key, const std::string& name) {
  // With no remembered directory the bare name is shown. Example: "/data" and "KOSTEN.TXT" give
  // "/data/KOSTEN.TXT"; with an empty name the field shows "/data/".
  std::string dir = ReadSetting(key);
  return QString::fromStdString(dir.empty() ? name : dir + "/" + name);
}

// The path field with "Aus&wahl..." beside it.
void AddPathRow(TalviDialog* d, QLineEdit* field, int chooseId, PathChoice choice,
                const std::function<void(int, QLayout*)>& addRow) {
  auto* line = new QHBoxLayout;
  line->addWidget(field, 1);
  line->addWidget(MakeChooseButton(d, chooseId, field, std::move(choice)));
  // The callers ignore the id and put the row under the label "Date&i:".
  addRow(chooseId, line);
}

// ANSI is asked first, then OEM; when neither is checked the result is UTF-8.
CodePage CodePageOf(const TalviDialog& d, int ansi, int oem) {
  if (d.Checked(ansi)) return CodePage::kWindows1252;
  if (d.Checked(oem)) return kOemCodePage;
  return CodePage::kUtf8;
}

// A typed date as DDPPYY; false (message shown, field focused) when wrong.
bool ReadDate(const std::string& typed, int control, std::string& out) {
  // The typed text is copied into a 24-byte buffer, cut to 23 characters, because ParseDate works
  // on a char buffer; out takes the buffer as ParseDate leaves it.
  char date[24] = "";
  std::snprintf(date, sizeof date, "%s", typed.c_str());
  switch (ParseDate(date)) {
    case kDateOk: out = date; return true;
    case kBadDay: ShowMessage(msg::kBadDay, control); return false;
    case kBadMonth: ShowMessage(msg::kBadMonth, control); return false;
    // Every result other than ok, bad day or bad month is reported as a bad year.
    default: ShowMessage(msg::kBadYear, control); return false;
  }
}

}  // namespace

// ---- DATIMP ----------------------------------------------------------------------

DatimpDialog::DatimpDialog(QWidget* parent) : TalviDialog(parent, "DATIMP", "Daten importieren") {
  using namespace datimp;
  BeginColumns();
  BeginGroup("&Datenart");
  // The data-kind radio ids run from kSachkonten (101) to kKostenstellen (106); Confirm maps the
  // same ids to ImportKind.
  for (auto [id, label] : {std::pair{kSachkonten, "Sachkonten"}, {kBuchungen, "Buchungsbelege"},
                           {kKreditoren, "Kreditoren"}, {kDebitoren, "Debitoren"},
                           {kStapel, "Stapelbuchungen"}, {kKostenstellen, "Kostenstellen"}})
    AddRadio(id, QString::fromUtf8(label));
  EndGroup();
  BeginGroup("&Trennzeichen");
  AddRadio(kTab, "Tabulator");
  AddRadio(kSemicolon, "Semikolon");
  AddRadio(kOther, "sonstiger");
  // The three-character ASCII code is read only when "sonstiger" is checked.
  AddEdit(kAsciiCode, "ASCII-Code:", 3);
  EndGroup();
  BeginGroup("&Zeichensatz");
  AddRadio(kAnsi, "Windows (ANSI)");
  AddRadio(kOem, "DOS (OEM)");
  AddRadio(kUtf8, "UTF-8");
  EndGroup();
  EndColumns();
  AddCheck(kResetBalances, "&Kontensalden auf Null setzen");
  AddCheck(kCheckOnly, QString::fromUtf8("nur &prüfen (nur die Fehlerdatei schreiben)"));
  QLineEdit* path = new QLineEdit(this);
  Register(kPath, path);
  path->setText(StartPath(kImpExpKey, ""));
  PathChoice choice{PathChoice::Mode::kOpenFile, QString::fromUtf8("Importdatei auswählen"), {PathFilter::kText},
                    kImpExpKey, {}};
  AddPathRow(this, path, kChoose, choice, [this](int, QLayout* l) { AddRow("Date&i:", l); });
  // Defaults: Buchungsbelege, semicolon, ANSI.
  SetChecked(kBuchungen, true);
  SetChecked(kSemicolon, true);
  SetChecked(kAnsi, true);
  AddButtons();
}

// Returns false only for a wrong separator code or an empty path. Otherwise it returns true,
// whatever the import's outcome, and also when no batch is chosen.
bool DatimpDialog::Confirm() {
  using namespace datimp;
  using interchange::ImportKind;
  interchange::ImportRequest r;
  // When several are checked the last one in this list wins; when none is, r.kind keeps its
  // default.
  for (auto [id, kind] : {std::pair{kSachkonten, ImportKind::kSachkonten}, {kBuchungen, ImportKind::kBuchungen},
                          {kKreditoren, ImportKind::kKreditoren}, {kDebitoren, ImportKind::kDebitoren},
                          {kStapel, ImportKind::kStapel}, {kKostenstellen, ImportKind::kKostenstellen}})
    if (Checked(id)) r.kind = kind;
  // The tab and semicolon choice is taken first; "sonstiger" below overrides it.
  r.separator = Checked(kTab) ? '\t' : ';';
  if (Checked(kOther)) {
    std::string code = FieldText(kAsciiCode);
    char* end = nullptr;
    // Base 10. The check below rejects empty text, trailing characters ("59x" leaves end at 'x')
    // and values SeparatorCodeAllowed refuses. Leading blanks and a sign are accepted by strtol
    // and left to that check.
    long value = std::strtol(code.c_str(), &end, 10);
    if (code.empty() || *end != '\0' || !interchange::SeparatorCodeAllowed(value)) {
      ShowMessage(msg::kBadSeparatorCode, kAsciiCode);
      return false;
    }
    r.separator = static_cast<unsigned char>(value);
  }
  r.codePage = CodePageOf(*this, kAnsi, kOem);
  r.resetBalances = Checked(kResetBalances);
  r.checkOnly = Checked(kCheckOnly);
  r.path = FieldText(kPath);
  // The path is checked after the separator, so a bad code is reported first.
  if (r.path.empty()) {
    ShowMessage(msg::kFieldEmpty, kPath);
    return false;
  }
  // The directory is remembered before the import runs, so it is kept even when the import fails.
  WriteSetting(kImpExpKey, DirectoryOfChoice(PathChoice::Mode::kOpenFile, r.path));
  if (r.kind == ImportKind::kStapel) {
    // A result of zero or less means no batch was chosen. Confirm then ends without importing and
    // without showing a message, and imported_ keeps its value.
    r.batch = SelectBatch(this, -CurrentMandant().number);
    if (r.batch <= 0) return true;  // no batch chosen: nothing is imported
  }
  ProgressDialog progress(this, ProgressKind::kImport);
  progress.show();
  ProgressStarted(&progress, 0);
  // The first callback tells the import whether the window was cancelled. The second sets counter
  // 0 to the line number and counter 1 to the rejected count, and advances the bar to the line.
  ImportOutcome o = interchange::ImportTextFile(
      r, [&progress] { return progress.cancelled(); },
      [&progress](long line, long rejected) {
        ProgressCounter(&progress, 0, line);
        ProgressCounter(&progress, 1, rejected);
        ProgressAdvanced(&progress, line);
      });
  progress.hide();
  // Any run that started counts, even a stopped one or one with every line rejected; a check-only
  // run never counts.
  imported_ = !r.checkOnly && o.end != ImportOutcome::kNotStarted;
  ShowMessage(o.message);
  return true;
}

// ---- DATEXP ----------------------------------------------------------------------

DatexpDialog::DatexpDialog(QWidget* parent) : TalviDialog(parent, "DATEXP", "Daten exportieren") {
  using namespace datexp;
  // The previous year is listed only when its first character is set. The current year comes last
  // and is preselected.
  QComboBox* years = AddCombo(kYear, QString::fromUtf8("Geschäfts&jahr:"), false);
  const MandantValues& m = CurrentMandant();
  if (m.previousYear[0]) years->addItem(QString::fromLatin1(m.previousYear));
  years->addItem(QString::fromLatin1(m.currentYear));
  years->setCurrentIndex(years->count() - 1);
  BeginGroup("&Datenart");
  for (auto [id, label] : {std::pair{kKreditoren, "Kreditoren"}, {kDebitoren, "Debitoren"},
                           {kSachkonten, "Sachkonten"}, {kBuchungen, "Buchungen:"}, {kGuv, "GuV Aufbau"},
                           {kAktiva, "Bilanz-Aktiva Aufbau"}, {kPassiva, "Bilanz-Passiva Aufbau"},
                           {kKostenstellen, "Kostenstellen"}})
    AddRadio(id, QString::fromUtf8(label));
  // These dates are used only when Buchungen is chosen.
  AddEdit(kFrom, "&von:", 10);
  AddEdit(kTo, "&bis:", 10);
  EndGroup();
  BeginColumns();
  BeginGroup("&Trennzeichen");
  AddRadio(kTab, "Tabulator");
  AddRadio(kSemicolon, "Semikolon");
  EndGroup();
  BeginGroup("&Zeichensatz");
  AddRadio(kAnsi, "Windows (ANSI)");
  AddRadio(kOem, "DOS (OEM)");
  AddRadio(kUtf8, "UTF-8");
  EndGroup();
  EndColumns();
  AddCheck(kBlank, "&Leerzeichen nach dem Feldtrenner");
  QLineEdit* path = new QLineEdit(this);
  Register(kPath, path);
  path->setText(StartPath(kImpExpKey, ""));
  PathChoice choice{PathChoice::Mode::kSaveFile, QString::fromUtf8("Exportdatei wählen"), {PathFilter::kText},
                    kImpExpKey, "txt"};
  AddPathRow(this, path, kChoose, choice, [this](int, QLayout* l) { AddRow("Date&i:", l); });
  // Defaults: Sachkonten, semicolon, ANSI.
  SetChecked(kSachkonten, true);
  SetChecked(kSemicolon, true);
  SetChecked(kAnsi, true);
  AddButtons();
}

// True only when the export reports kDataExported; any other message keeps the dialog's answer
// false.
bool DatexpDialog::Confirm() {
  using namespace datexp;
  using interchange::ExportKind;
  interchange::ExportRequest r;
  for (auto [id, kind] : {std::pair{kKreditoren, ExportKind::kKreditoren}, {kDebitoren, ExportKind::kDebitoren},
                          {kSachkonten, ExportKind::kSachkonten}, {kBuchungen, ExportKind::kBuchungen},
                          {kGuv, ExportKind::kGuvAufbau}, {kAktiva, ExportKind::kAktivaAufbau},
                          {kPassiva, ExportKind::kPassivaAufbau}, {kKostenstellen, ExportKind::kKostenstellen}})
    if (Checked(id)) r.kind = kind;
  r.year = FieldText(kYear);
  // The dates are parsed only for Buchungen and only when at least one field is filled. Both are
  // then parsed, "von" first, and the first bad one stops Confirm.
  if (r.kind == ExportKind::kBuchungen && (!FieldText(kFrom).empty() || !FieldText(kTo).empty())) {
    if (!ReadDate(FieldText(kFrom), kFrom, r.from) || !ReadDate(FieldText(kTo), kTo, r.to)) return false;
  }
  r.file.separator = Checked(kTab) ? '\t' : ';';
  r.file.codePage = CodePageOf(*this, kAnsi, kOem);
  r.file.blankAfterSeparator = Checked(kBlank);
  r.path = FieldText(kPath);
  if (r.path.empty()) {
    ShowMessage(msg::kFieldEmpty, kPath);
    return false;
  }
  // The user chose the name in the save dialog, which asked about a file there.
  r.file.replace = true;
  WriteSetting(kImpExpKey, DirectoryOfChoice(PathChoice::Mode::kSaveFile, r.path));
  int message = interchange::ExportTextFile(r);
  // The two date-range errors focus "von"; any other message focuses no control (0).
  int control = message == msg::kFirstDateAfterSecond || message == msg::kDatesNotInOneFiscalYear ? kFrom : 0;
  ShowMessage(message, control);
  return message == msg::kDataExported;
}

// ---- KOSTEXPORT ------------------------------------------------------------------

KostexportDialog::KostexportDialog(QWidget* parent) : TalviDialog(parent, "KOSTEXPORT", "Kostenrechnungs-Export") {
  using namespace kostexport;
  // Each check is placed under the radio it refines: the two table checks under kTable, and the
  // "only new" and "Tagesgenau" checks with the dates under kJournal.
  BeginGroup("&Exportart");
  AddRadio(kTable, "Tabelle (BAB)");
  AddCheck(kOnlyPostedCentres, "nur bebuchte KoSt.");
  AddCheck(kAllPnl, "mit allen GuV-Konten");
  AddRadio(kJournal, "Kostenjournal");
  AddCheck(kOnlyNew, "nur neue Buchungen");
  AddCheck(kExact, "Tagesgenau");
  AddEdit(kFrom, "&vom:", 10);
  AddEdit(kTo, "bis &zum:", 10);
  AddRadio(kCostTypes, "Kostenarten");
  EndGroup();
  QComboBox* period = AddCombo(kPeriod, "Zeit&raum:", false);
  // Item data: periods 1 to 12, quarters 13 to 16 (12 + q, so "2. Quartal" is 14) and the fiscal
  // year 17. Confirm sends this data, not the index.
  for (int p = 1; p <= 12; ++p) period->addItem(QString::fromUtf8("%1. Periode").arg(p), p);
  for (int q = 1; q <= 4; ++q) period->addItem(QString::fromUtf8("%1. Quartal").arg(q), 12 + q);
  period->addItem(QString::fromUtf8("Geschäftsjahr"), 17);
  period->setCurrentIndex(period->count() - 1);
  QComboBox* years = AddCombo(kYear, "&Jahr:", false);
  const MandantValues& m = CurrentMandant();
  if (m.previousYear[0]) years->addItem(QString::fromLatin1(m.previousYear));
  years->addItem(QString::fromLatin1(m.currentYear));
  years->setCurrentIndex(years->count() - 1);
  BeginColumns();
  BeginGroup("&Trennzeichen");
  AddRadio(kTab, "Tabulator");
  AddRadio(kSemicolon, "Semikolon");
  EndGroup();
  BeginGroup("Zeichen&satz");
  AddRadio(kAnsi, "Windows (ANSI)");
  AddRadio(kOem, "DOS (OEM)");
  EndGroup();
  EndColumns();
  QLineEdit* path = new QLineEdit(this);
  Register(kPath, path);
  // Default file KOSTEN.TXT in the remembered cost-export directory.
  path->setText(StartPath(kCostExportKey, "KOSTEN.TXT"));
  PathChoice choice{PathChoice::Mode::kSaveFile, QString::fromUtf8("Exportdatei wählen"), {PathFilter::kText},
                    kCostExportKey, "txt"};
  AddPathRow(this, path, kChoose, choice, [this](int, QLayout* l) { AddRow("Date&i:", l); });
  // Defaults: Kostenarten, only new postings, semicolon, ANSI.
  SetChecked(kCostTypes, true);
  SetChecked(kOnlyNew, true);
  SetChecked(kSemicolon, true);
  SetChecked(kAnsi, true);
  AddButtons();
}

bool KostexportDialog::Confirm() {
  using namespace kostexport;
  using interchange::CostExportKind;
  interchange::CostExportRequest r;
  // Table is asked first, then journal; otherwise cost types.
  r.kind = Checked(kTable) ? CostExportKind::kTable : Checked(kJournal) ? CostExportKind::kJournal
                                                                         : CostExportKind::kCostTypes;
  r.onlyPostedCentres = Checked(kOnlyPostedCentres);
  r.allPnlAccounts = Checked(kAllPnl);
  r.onlyNew = Checked(kOnlyNew);
  // Dates are read only for a day-exact journal. Otherwise r.from stays empty and the journal
  // filters postings by period.
  if (r.kind == CostExportKind::kJournal && Checked(kExact)) {
    if (!ReadDate(FieldText(kFrom), kFrom, r.from) || !ReadDate(FieldText(kTo), kTo, r.to)) return false;
    // Any non-zero result of CompareDates is reported as the first date lying after the second.
    if (CompareDates(r.from.c_str(), r.to.c_str())) {
      ShowMessage(msg::kFirstDateAfterSecond, kFrom);
      return false;
    }
  }
  r.period = Combo(kPeriod)->currentData().toInt();
  r.year = FieldText(kYear);
  r.separator = Checked(kTab) ? '\t' : ';';
  r.codePage = CodePageOf(*this, kAnsi, kOem);
  r.path = FieldText(kPath);
  if (r.path.empty()) {
    ShowMessage(msg::kFieldEmpty, kPath);
    return false;
  }
  WriteSetting(kCostExportKey, DirectoryOfChoice(PathChoice::Mode::kSaveFile, r.path));
  int message = interchange::ExportCosts(r);
  ShowMessage(message);
  return message == msg::kDataExported;
}

}  // namespace talvera
