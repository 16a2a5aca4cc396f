#include "bankstatements/statement_import_command.h"

#include <QDialog>

#include <memory>

#include "bankstatements/bank_statement_dialogs.h"
#include "bankstatements/balance_check.h"
#include "bankstatements/book_date.h"
#include "bankstatements/taken_over.h"
#include "bankstatements/taken_over_marks.h"
#include "core/record_store.h"
#include "posting/batch_dialog.h"
#include "posting/booking_controls.h"
#include "posting/booking_list_dialog_view.h"
#include "posting/posting_dialog.h"
#include "posting/posting_lock.h"
#include "users/login_state.h"
#include "users/rights.h"

namespace talvera {
namespace {

using bankstatements::IncomingBooking;

// The booking's fields in the entry dialog: the bank account on the debit
// side of money received, on the credit side of money paid; the other
// account is the user's to give.
void Prefill(PostingDialog& dialog, const IncomingBooking& b, const std::string& bankAccount) {
  std::string date = b.bookingDate.size() == 10
                         ? b.bookingDate.substr(8, 2) + "." + b.bookingDate.substr(5, 2) + "." + b.bookingDate.substr(0, 4)
                         : b.bookingDate;
  dialog.SetFieldText(buclau::kDate, date);
  dialog.SetFieldText(buclau::kDocumentNumber, b.documentNo.empty() ? b.bankReference : b.documentNo);
  Money magnitude = b.amount.IsNegative() ? -b.amount : b.amount;
  std::string amount = bankstatements::GermanAmount(magnitude);
  dialog.SetFieldText(buclau::kGross, amount.substr(amount.find_first_not_of(' ')));
  dialog.SetFieldText(buclau::kText, b.counterpartyName.empty() ? b.purpose : b.counterpartyName);
  std::size_t start = bankAccount.find_first_not_of(' ');
  std::string bank = start == std::string::npos ? std::string() : bankAccount.substr(start);
  dialog.SetFieldText(b.amount.IsNegative() ? buclau::kCredit : buclau::kDebit, bank);
}

PostingMonth MonthOf(const IncomingBooking& b) {
  PostingMonth month;
  std::string date;
  if (!bankstatements::BookDateOf(b.bookingDate, date)) return month;
  month.period = (date[2] - '0') * 10 + (date[3] - '0');
  month.yearIndex = (date[4] - '0') * 10 + (date[5] - '0');
  return month;
}

// Opens the entry for the booking; true when the user confirmed at least
// one booking there. Posted directly, the first booking carries the mark
// in its own transaction: the mark and the posting are in the books
// together or not at all.
bool CompleteBooking(QWidget* parent, const IncomingBooking& b, int batch, const std::string& bankAccount,
                     const std::string& fingerprint) {
  std::unique_ptr<PostingDialog> dialog;
  if (batch > 0) {
    bool mayPost = CurrentLogin().rights & kRightPost;
    dialog.reset(MakeBatchDialog(parent, batch, MonthOf(b), mayPost));
    if (!dialog) return false;
  } else {
    if (!bankstatements::PrepareTakenOverMarks()) return false;
    PostingDialogOptions o;
    o.user = CurrentLogin().userName;
    o.month = MonthOf(b);
    o.withFirstPosting = [fingerprint, bankAccount] {
      return bankstatements::WriteTakenOverMark(fingerprint, "Kontoauszug" + bankAccount);
    };
    dialog = std::make_unique<PostingDialog>(parent, std::move(o));
  }
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  if (!dialog->Start()) return false;
  Prefill(*dialog, b, bankAccount);
  dialog->exec();
  return dialog->list()->model()->DialogEntries() > 0;
}

// The mark of a booking stored in a batch: the batch keeps it, not yet
// posted, so the mark follows in a transaction of its own.
void MarkStoredInBatch(const std::string& fingerprint, const std::string& bankAccount) {
  if (!bankstatements::PrepareTakenOverMarks()) return;
  StoreTransaction transaction;
  if (transaction.began() && bankstatements::WriteTakenOverMark(fingerprint, "Kontoauszug" + bankAccount))
    transaction.Commit();
}

// Whether the booking is marked as taken over; a read failure counts as not.
bool Marked(const std::string& fingerprint) {
  bool marked = false;
  return bankstatements::ReadTakenOverMark(fingerprint, marked) && marked;
}

}  // namespace

void RunStatementImport(QWidget* parent) {
  QifImportDialog import(parent);
  if (import.exec() != QDialog::Accepted || import.bookings().empty()) return;
  const BankConnection bank = import.bank();
  const std::vector<IncomingBooking>& bookings = import.bookings();
  std::vector<std::string> prints = bankstatements::Fingerprints(bank.account, bookings);
  std::vector<bool> taken(bookings.size(), false);
  for (std::size_t i = 0; i < bookings.size(); ++i) {
    bool marked = false;
    if (bankstatements::ReadTakenOverMark(prints[i], marked)) taken[i] = marked;
  }
  BookingTakeOverDialog dialog(parent, bankstatements::TakeOverList(bookings, taken), bank.importBatch,
                        [parent, &bank, &prints](std::size_t index, const IncomingBooking& b, int batch) {
                          const std::string& print = prints.at(index);
                          if (!CompleteBooking(parent, b, batch, bank.account, print)) return false;
                          if (batch > 0) MarkStoredInBatch(print, bank.account);
                          return Marked(print);
                        });
  dialog.exec();
}

}  // namespace talvera
