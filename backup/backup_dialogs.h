// The dialogs of backup, restore and the balance reorganisation: TQSICHERN,
// TQHOLEN and REORGSALDEN. They are thin: the work is in year_backup.h,
// mandant_archive.h and balance_reorganisation.h.
#pragma once

#include "widgets/dialog_kit.h"

namespace talvera {

namespace tqsichern {
enum : int { kPath = 101, kChoose = 102, kYear = 103, kWholeMandant = 104 };
}
namespace tqholen {
enum : int { kPath = 101, kChoose = 102 };
}
namespace reorgsalden {
enum : int { kAll = 101, kSachkonten = 102, kKreditoren = 103, kDebitoren = 104, kCostCentres = 105, kPreviousYear = 106 };
}

// "Sichern": the directory (remembered as Sicherungspfad of the Mandant),
// the year to save, or the whole Mandant as one archive file. Files of an
// earlier backup in the directory are deleted when the user agrees (905);
// other files are never touched.
class BackupDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit BackupDialog(QWidget* parent);
  bool saved() const { return saved_; }

 protected:
  bool Confirm() override;

 private:
  bool saved_ = false;
};

// "Holen": a backup directory (the first medium) or an archive file. After
// a restore whose carried figures no longer agree with the other year, the
// balance reorganisation "auch im Vorjahr" is offered (906).
class RestoreDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit RestoreDialog(QWidget* parent);
  bool restored() const { return restored_; }

 protected:
  bool Confirm() override;

 private:
  bool restored_ = false;
};

// "Salden reorganisieren": the kinds of account ("alle" chooses them all)
// and "auch im Vorjahr"; the run shows REORGINFO and ends with 522 or 732.
class BalanceReorganisationDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit BalanceReorganisationDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

// Runs the rebuild under its progress window and says how it ended.
bool RunBalanceRebuildWithProgress(QWidget* parent, unsigned kinds, bool previousYear);

}  // namespace talvera
