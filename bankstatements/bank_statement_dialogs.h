// The dialogs of the bank statements: QIFIMPORT ("QIF-IMPORT") chooses the
// bank account and the file and reads it; BUCHUEBER
// ("BUCHUNGSÜBERNAHME") steps through the bookings read and hands each to
// the entry of current postings or to a batch. What is read and stepped
// through is the Qt-free statement_file and take_over_list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "accounts/bank_connections.h"
#include "bankstatements/incoming_booking.h"
#include "bankstatements/take_over_list.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace qifimport {
enum : int { kBankList = 101, kPath = 102, kFile = 103, kChoose = 104 };
}

class QifImportDialog : public TalviDialog {
  Q_OBJECT
 public:
  // `banks`: the Mandant's bank accounts (read from the store when empty
  // and `read` is set).
  QifImportDialog(QWidget* parent, std::vector<BankConnection> banks = {}, bool read = true);
  // After "&Ok": the bank account chosen and the bookings read.
  const BankConnection& bank() const { return chosen_; }
  const std::vector<bankstatements::IncomingBooking>& bookings() const { return bookings_; }

 protected:
  bool Confirm() override;

 private:
  void Choose();
  void FillFields(int row);

  std::vector<BankConnection> banks_;
  BankConnection chosen_;
  std::vector<bankstatements::IncomingBooking> bookings_;
};

namespace buchueber {
enum : int {
  kDate = 101, kDocument = 102, kAmount = 103, kParty = 104, kPurpose = 105,
  kPosition = 106, kCount = 107, kTaken = 108,
  kDirect = 110, kBatch = 111, kBatchChoice = 112, kChoose = 113,
  kPrevious = 120, kNext = 121, kTakeOver = 122,
};
}

class BookingTakeOverDialog : public TalviDialog {
  Q_OBJECT
 public:
  // Takes over booking `index` of the list: directly (batch 0) or into
  // `batch`; true when the user completed it there.
  using TakeOverFn =
      std::function<bool(std::size_t index, const bankstatements::IncomingBooking& booking, int batch)>;
  // `importBatch`: the bank's import batch, preselected (0: direct).
  BookingTakeOverDialog(QWidget* parent, bankstatements::TakeOverList list, int importBatch, TakeOverFn takeOver);

  const bankstatements::TakeOverList& list() const { return list_; }
  // "&Übernehmen": 912 first for a booking taken over already.
  bool TakeOverCurrent();

 protected:
  // Ending while bookings wait asks 916, by "OK" and by "Abbrechen" alike.
  bool Confirm() override;
  void reject() override;

 private:
  void ShowCurrent();
  void FillBatches(int select);

  bankstatements::TakeOverList list_;
  TakeOverFn takeOver_;
};

}  // namespace talvera
