// The DATEV dialogs: DATEVEXP (DATEVEXP2 with the OBE setting) with the
// adviser's identification and the three exports DAKONTEN, DABUCH and
// DAAUSWERT, DATEVEXTF for the DATEV-Format files a tax adviser imports,
// and DATEVKSAL for the balances of the Sachkonten. Thin: the work is in
// datev_kne_export.h, datev_extf_export.h and datev_balances.h.
#pragma once

#include "interchange/datev_kne.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace datevexp {
enum : int {
  kIdentifier = 281, kAdviserName = 282, kAdviser = 269, kClient = 270, kKontrollzahl = 123, kDfvKz = 274,
  kPassword = 124, kPath = 15059, kChoosePath = 15060, kAccounts = 301, kPostings = 302, kEvaluations = 303,
  kExtf = 304,
};
}
namespace dakonten {
enum : int { kSachkonten = 101, kDebitoren = 102, kKreditoren = 103 };
}
namespace dabuch {
enum : int { kFrom = 101, kTo = 102, kAbrNr = 103 };
}
namespace datevextf {
enum : int {
  kFrom = 101, kTo = 102, kAdviser = 103, kClient = 104, kAccountLength = 105, kMasterData = 106, kPath = 107,
  kChoosePath = 108,
};
}
namespace datevksal {
enum : int { kYear = 101, kReceivables = 102, kPayables = 103, kFile = 104, kChooseFile = 105 };
}

// The identification and the path; its buttons check them (messages 2,
// 132, 141) before a sub-dialog opens. The DATEV-Format button (kExtf)
// needs neither: that export has its own fields.
class DatevExportDialog : public TalviDialog {
  Q_OBJECT
 public:
  DatevExportDialog(QWidget* parent, bool obe);
  // Reads and checks the fields; false when one is refused (its message shown).
  bool ReadIdentity(datev::KneIdentity& out);

 protected:
  bool Confirm() override { return true; }

 private:
  void Open(int button);
  bool obe_;
};

// One export of the diskette format: the accounts (kAccounts), the
// postings of a date range (kPostings) or the request for evaluations.
class DatevPartDialog : public TalviDialog {
  Q_OBJECT
 public:
  DatevPartDialog(QWidget* parent, datev::KneKind kind, datev::KneIdentity identity, std::string directory, bool obe);

 protected:
  bool Confirm() override;

 private:
  datev::KneKind kind_;
  datev::KneIdentity identity_;
  std::string directory_;
  bool obe_;
};

// The DATEV-Format export: the booking batch of a date range and, when
// asked for, the master data, written by the function talvi-cli datev
// calls. The adviser's and the client's number and the Sachkonten length
// are the Mandant's; one changed here is kept for the next export.
class DatevExtfDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DatevExtfDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

class DatevBalancesDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DatevBalancesDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

}  // namespace talvera
