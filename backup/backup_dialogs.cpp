/*
 * Checks the fields of the three dialogs, remembers the chosen directory per Mandant, and hands
 * the work to the backup, restore or rebuild functions under a progress window. Confirm returning
 * false keeps a dialog open for correction; true ends it, and saved() or restored() then tell
 * whether the work finished. Backup and restore by year share AskForMedium, a callback the copying
 * code calls to get the directory of the next medium. RunBalanceRebuildWithProgress runs the
 * rebuild for the reorganisation dialog and after a restore.
 */
#include "backup/backup_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "backup/balance_reorganisation.h"
#include "backup/mandant_archive.h"
#include "backup/year_backup.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/target_directory.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {
namespace {

// The remembered directory is kept per Mandant number, so backup and restore of one Mandant share
// it and each Mandant has its own.
std::string BackupPathKey() { return MandantKey("Sicherungspfad", CurrentMandant().number); }

// Blanks at both ends of a typed path are dropped before the empty check, so a path of blanks
// counts as empty.
std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The directory of the next medium: after the message (64 when a medium is
// full while saving, 209 with the number while restoring) the user names
// it; nothing when either is cancelled. The question comes only between
// two files, with no transaction of the record store open.
MediumQuestion AskForMedium(QWidget* parent, int message) {
  // The callback gets the number of the medium wanted, but only the insert-disk message shows it.
  // Declining the message and cancelling the directory choice both give nothing.
  return [parent, message](int number) -> std::optional<std::string> {
    bool asked = message == msg::kInsertBackupDisk ? ShowMessage(message, 0, std::to_string(number))
                                                   : ShowMessage(message);
    if (!asked) return std::nullopt;
    QString chosen = ChoosePath(parent, {PathChoice::Mode::kDirectory, "Sicherungsdiskette wählen", {}, {}, {}}, {});
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
  };
}

}  // namespace

// Fields are registered under the tqsichern ids, which Confirm reads back through Edit, Combo and
// Checked.
BackupDialog::BackupDialog(QWidget* parent) : TalviDialog(parent, "TQSICHERN", "SICHERN") {
  using namespace tqsichern;
  auto* path = Register(kPath, new QLineEdit(this));
  path->setText(QString::fromStdString(RememberedTarget(BackupPathKey())));
  auto* row = new QHBoxLayout;
  row->addWidget(path, 1);
  row->addWidget(Register(
      kChoose, MakeChooseButton(this, kChoose, path, {PathChoice::Mode::kDirectory, "Sicherungsverzeichnis wählen", {}, BackupPathKey(), {}})));
  AddRow("&Verzeichnis:", row);
  QComboBox* years = AddCombo(kYear, "&Sicherungsjahr:", false);
  const MandantValues& m = CurrentMandant();
  // Only years that exist are offered, so an empty current or previous year is skipped. Each item
  // shows the fiscal-year label and carries the raw year string as data, which Confirm passes on.
  for (const char* year : {m.currentYear, m.previousYear})
    if (year[0]) years->addItem(QString::fromStdString(FiscalYearLabel(year)), QString(year));
  AddCheck(kWholeMandant, "Ganzen &Mandanten als eine Datei sichern (.tar.zst)");
  // Saving the whole Mandant takes every year, so the year choice is disabled while the box is
  // checked.
  connect(Check(kWholeMandant), &QCheckBox::toggled, this, [this](bool on) { EnableField(tqsichern::kYear, !on); });
  AddButtons();
}

bool BackupDialog::Confirm() {
  using namespace tqsichern;
  std::string path = Trimmed(Edit(kPath)->text());
  if (path.empty()) {
    ShowMessage(msg::kMarkedFieldEmpty, kPath);
    return false;
  }
  // The path is remembered before anything is written, so it stays even when the backup fails.
  RememberTarget(BackupPathKey(), path);
  if (Checked(kWholeMandant)) {
    ProgressDialog progress(this, ProgressKind::kCopy);
    progress.show();
    // An empty result from the archive writer counts as not saved, and then the dialog stays open.
    saved_ = !WriteMandantArchive(path, &progress).empty();
    return saved_;
  }
  std::string year = Combo(kYear)->currentData().toString().toStdString();
  ShowMessage(msg::kBackupStarting);
  // When the directory already holds files the user may agree to delete them, and only a failed
  // deletion stops here. Declining leaves the files and the backup goes ahead.
  if (TargetHoldsFiles(path) && ShowMessage(msg::kAskDeleteOtherFiles, 0, path) && !RemoveEarlierBackup(path)) {
    ShowMessage(msg::kBackupDiskError);
    return false;
  }
  ProgressDialog progress(this, ProgressKind::kCopy);
  progress.show();
  // A full medium asks for the next one (64) instead of failing.
  BackupOutcome outcome = BackupYear({path, year, AskForMedium(this, msg::kBackupDiskFull), FreeSpace}, &progress);
  progress.hide();
  // saved() is true only for kDone, so a run that ends in any other way closes the dialog with
  // saved() false unless it was refused.
  saved_ = outcome == BackupOutcome::kDone;
  // A refused path stays for correction; anything else ends the dialog.
  return outcome != BackupOutcome::kRefused;
}

RestoreDialog::RestoreDialog(QWidget* parent) : TalviDialog(parent, "TQHOLEN", "HOLEN") {
  using namespace tqholen;
  auto* path = Register(kPath, new QLineEdit(this));
  path->setText(QString::fromStdString(RememberedTarget(BackupPathKey())));
  auto* row = new QHBoxLayout;
  row->addWidget(path, 1);
  row->addWidget(Register(
      kChoose, MakeChooseButton(this, kChoose, path, {PathChoice::Mode::kDirectory, "Sicherung wählen", {}, BackupPathKey(), {}})));
  AddRow("&Verzeichnis:", row);
  AddButtons();
}

bool RestoreDialog::Confirm() {
  using namespace tqholen;
  std::string path = Trimmed(Edit(kPath)->text());
  if (path.empty()) {
    ShowMessage(msg::kMarkedFieldEmpty, kPath);
    return false;
  }
  std::error_code ec;
  // A regular file is taken as a Mandant archive, anything else as a year-backup directory; an
  // error from the check counts as not a file.
  bool archive = std::filesystem::is_regular_file(path, ec);
  // For an archive the directory holding it is remembered, not the file, so both choosers open
  // there next time: /b/m1.tar.zst remembers /b.
  RememberTarget(BackupPathKey(), archive ? std::filesystem::path(path).parent_path().string() : path);
  ProgressDialog progress(this, ProgressKind::kCopy);
  RestoreOutcome r;
  if (archive) {
    const MandantValues& m = CurrentMandant();
    // The question names both years when a previous year exists, as "2025 und 2026", else the
    // current year alone. Declining keeps the dialog open.
    std::string years = m.previousYear[0] ? std::string(m.previousYear) + " und " + m.currentYear : m.currentYear;
    if (!ShowMessage(msg::kAskReplaceYear, 0, years)) return false;
    progress.show();
    r = RestoreMandantArchive(path, &progress);
  } else {
    progress.show();
    r = RestoreYear({path, AskForMedium(this, msg::kInsertBackupDisk)}, &progress);
  }
  progress.hide();
  restored_ = r.status == BackupOutcome::kDone;
  // The rebuild is offered only after a finished restore that reports stale balances; it then
  // rebuilds all kinds, the previous year included.
  if (restored_ && r.balancesStale && ShowMessage(msg::kAskReorganiseAfterRestore))
    RunBalanceRebuildWithProgress(this, kRebuildAllKinds, true);
  // The dialog stays open only when the restore was refused without damage; a refused restore that
  // left damage closes it.
  return r.status != BackupOutcome::kRefused || !r.damage.empty();
}

BalanceReorganisationDialog::BalanceReorganisationDialog(QWidget* parent)
    : TalviDialog(parent, "REORGSALDEN", "SALDEN REORGANISIEREN") {
  using namespace reorgsalden;
  BeginGroup("Art");
  AddCheck(kAll, "a&lle");
  AddCheck(kSachkonten, "&Sachkonten");
  AddCheck(kKreditoren, "&Kreditoren");
  AddCheck(kDebitoren, "&Debitoren");
  AddCheck(kCostCentres, "Kostens&tellen");
  EndGroup();
  AddCheck(kPreviousYear, "auch im &Vorjahr");
  // The previous-year box can be used only when the Mandant has a previous year.
  EnableField(kPreviousYear, CurrentMandant().previousYear[0] != '\0');
  // Toggling alle checks or unchecks all four kinds at once; unchecking one kind afterwards leaves
  // alle checked.
  connect(Check(kAll), &QCheckBox::toggled, this, [this](bool on) {
    for (int id : {kSachkonten, kKreditoren, kDebitoren, kCostCentres}) SetChecked(id, on);
  });
  AddButtons();
}

bool BalanceReorganisationDialog::Confirm() {
  using namespace reorgsalden;
  unsigned kinds = 0;
  const std::pair<int, unsigned> boxes[] = {{kSachkonten, kRebuildSachkonten},
                                            {kKreditoren, kRebuildKreditoren},
                                            {kDebitoren, kRebuildDebitoren},
                                            {kCostCentres, kRebuildCostCentres}};
  // Each checked box adds its bit, and a checked alle adds all four. Example: Kreditoren and
  // Debitoren give kRebuildKreditoren | kRebuildDebitoren.
  for (auto [id, kind] : boxes)
    if (Checked(id) || Checked(kAll)) kinds |= kind;
  // With no kind chosen the message points at alle and the dialog stays open.
  if (kinds == 0) {
    ShowMessage(msg::kChooseAccountKind, kAll);
    return false;
  }
  // The dialog closes after the run whether it succeeded or not; the closing message tells which.
  RunBalanceRebuildWithProgress(this, kinds, Checked(kPreviousYear));
  return true;
}

// The progress window lives only for this call and is hidden before the final message. The result
// is returned for callers that need it.
bool RunBalanceRebuildWithProgress(QWidget* parent, unsigned kinds, bool previousYear) {
  ProgressDialog progress(parent, ProgressKind::kBalanceReorganisation);
  progress.show();
  BalanceRebuildResult r = RebuildBalances({kinds, previousYear}, &progress);
  progress.hide();
  ShowMessage(r.ok ? msg::kBalancesReorganised : msg::kBalancesNotReorganised);
  return r.ok;
}

}  // namespace talvera
