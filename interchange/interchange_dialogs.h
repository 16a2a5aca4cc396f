// The dialogs of the text import and export and of the cost export:
// DATIMP ("DATEN IMPORTIEREN", with the progress window IMPINFO), DATEXP
// ("DATEN EXPORTIEREN") and KOSTEXPORT ("KOSTENRECHNUNGS-EXPORT"). Each
// collects its choices, checks them and hands them to the Qt-free work
// (datimp.h, datexp.h, kostexport.h); the one message of the run is shown
// at its end.
#pragma once

#include "widgets/dialog_kit.h"

namespace talvera {

namespace datimp {
enum : int {
  kSachkonten = 101, kBuchungen, kKreditoren, kDebitoren, kStapel, kKostenstellen,
  kResetBalances = 111,
  kTab = 121, kSemicolon, kOther, kAsciiCode,
  kAnsi = 131, kOem, kUtf8,
  kPath = 141, kChoose, kCheckOnly = 151,
};
}

namespace datexp {
enum : int {
  kYear = 101,
  kKreditoren = 111, kDebitoren, kSachkonten, kBuchungen, kGuv, kAktiva, kPassiva, kKostenstellen,
  kFrom = 121, kTo,
  kTab = 131, kSemicolon, kAnsi = 141, kOem, kUtf8, kBlank = 151,
  kPath = 161, kChoose,
};
}

namespace kostexport {
enum : int {
  kTable = 101, kJournal, kCostTypes,
  kOnlyPostedCentres = 111, kAllPnl, kOnlyNew = 121, kAll, kExact,
  kFrom = 131, kTo,
  kPeriod = 141, kYear = 142,
  kTab = 151, kSemicolon, kAnsi = 161, kOem,
  kPath = 171, kChoose,
};
}

class DatimpDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DatimpDialog(QWidget* parent);
  // Whether anything may have changed in the books (the lists refresh).
  bool imported() const { return imported_; }

 protected:
  bool Confirm() override;

 private:
  bool imported_ = false;
};

class DatexpDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DatexpDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

class KostexportDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit KostexportDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

}  // namespace talvera
