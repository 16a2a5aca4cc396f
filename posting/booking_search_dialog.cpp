/*
 * Lets the user pick posted bookings from a journal. The Auswahl fields are read and checked into
 * a JournalFilter, FindBookings fetches up to kListCapacity matches, and the list shows one line
 * per booking, with cancelled bookings struck through. The selection's dates can change the
 * working year, so the destructor switches back to the year saved at construction. Subclasses
 * learn of each accepted selection through SelectionRead before the search runs, and they read
 * results through Bookings or SelectedBookings, whose rows pair with bookings_ by index.
 */
#include "posting/booking_search_dialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "posting/posting_state.h"
#include "widgets/copy_target.h"

namespace talvera {
namespace {

using namespace booking_search;

// A booking a storno cancelled stays listed, struck through.
void MarkCancelled(QListWidgetItem* item) {
  QFont font = item->font();
  font.setStrikeOut(true);
  item->setFont(font);
  item->setToolTip("storniert");
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// The year current at opening is saved for the destructor, both account fields become copy
// targets, and "&Liste" is made the default button.
BookingSearchDialog::BookingSearchDialog(QWidget* parent, const QString& name, const QString& title,
                                         bool multiSelect)
    : TalviDialog(parent, name, title), yearBefore_(WorkingYear()) {
  AddHeading("Auswahl");
  AddEdit(kFrom, "&Von:", 8);
  AddEdit(kTo, "&Bis:", 8);
  AddEdit(kVoucher, "Beleg&nr.:", 8);
  TrackCopyTarget(AddEdit(kDebit, "&Soll:", 7));
  TrackCopyTarget(AddEdit(kCredit, "&Haben:", 7));
  AddEdit(kGross, "B&ruttobetr.:", 12);
  listButton_ = Register(kListButton, new QPushButton("&Liste", this));
  form_->addRow(listButton_);
  list_ = AddList(kList, "",
                  {{"Datum", 8}, {"Beleg", 8}, {"Soll", 7, true}, {"Haben", 7, true}, {"Brutto", 13, true},
                   {"Text", 30}});
  // The list keeps its default selection mode unless multiSelect asks for extended selection.
  if (multiSelect) list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(listButton_, &QPushButton::clicked, this, [this] { FillBookingList(); });
  listButton_->setDefault(true);
}

BookingSearchDialog::~BookingSearchDialog() {
  // Unregisters the copy targets that the constructor registered.
  for (int id : {kDebit, kCredit}) UnregisterCopyTarget(Edit(id));
  // Switches back only when a year was saved and the current year differs from it.
  if (!yearBefore_.empty() && WorkingYear() != yearBefore_) SwitchWorkingYear(yearBefore_);
}

// A date of the selection: empty is no condition; a date must lie in a year
// that can be posted to (or in the archived year being viewed).
bool BookingSearchDialog::ReadDate(int control, std::string& out) {
  out.clear();
  // A blank field sets no condition and passes.
  if (Blank(FieldText(control))) return true;
  char date[11];
  if (!ReadDateField(*this, control, date)) return false;
  // Without an archived year, the date must fall in a postable year. When an archive is being
  // viewed, the year computed from the date's fifth and sixth characters must equal the archive
  // year.
  bool inYear = ArchiveViewYear().empty()
                    ? YearOfDate(date) != 0
                    : std::to_string(1980 + (date[4] - '0') * 10 + (date[5] - '0')) == ArchiveViewYear();
  if (!inYear) {
    ShowMessage(msg::kPostingDateOutsideYears, control);
    return false;
  }
  out = date;
  return true;
}

bool BookingSearchDialog::ReadSelection(JournalFilter& f) {
  if (!ReadDate(kFrom, f.firstDate) || !ReadDate(kTo, f.lastDate)) return false;
  if (!f.firstDate.empty() && !f.lastDate.empty()) {
    // Any nonzero result of CompareDates is refused with the second-date message, and the To field
    // gets the focus.
    if (CompareDates(f.firstDate.c_str(), f.lastDate.c_str())) {
      ShowMessage(msg::kSecondDateBeforeFirst, kTo);
      return false;
    }
    // Both dates must agree in the same two characters that the archive check reads, so one search
    // does not span two years.
    if (f.firstDate.compare(4, 2, f.lastDate, 4, 2) != 0) {
      ShowMessage(msg::kDatesInDifferentYears, kTo);
      return false;
    }
  }
  // The dates choose the year whose journal is searched.
  const std::string& anyDate = !f.firstDate.empty() ? f.firstDate : f.lastDate;
  // Only the first non-empty date is checked against the postable years, and a failure focuses the
  // From field.
  if (!anyDate.empty() && !CheckPostableYear(anyDate.c_str(), kFrom)) return false;
  f.voucherPrefix = Utf8ToCp1252(FieldText(kVoucher));
  // Each non-blank account field is read and resolved; a refusal stops the whole selection.
  for (auto [control, target] : {std::pair{kDebit, &f.debitAccount}, {kCredit, &f.creditAccount}}) {
    if (Blank(FieldText(control))) continue;
    char account[16];
    AccountKind kind = kNoAccount;
    if (!ReadAccountField(*this, control, account, kind, msg::kNoSuchAccount, true)) return false;
    *target = account;
  }
  if (!Blank(FieldText(kGross))) {
    char gross[32];
    if (!ReadAmountField(*this, kGross, gross, kAmountWidth)) return false;
    f.gross = gross;
  }
  return true;
}

bool BookingSearchDialog::FillBookingList() {
  JournalFilter filter;
  if (!ReadSelection(filter)) return false;
  // SelectionRead runs after a valid selection and before the search, even when the search then
  // fails.
  SelectionRead(filter);
  bool more = false;
  std::vector<JournalBooking> found;
  // On a failed search, the previous list and bookings stay as they were.
  if (!FindBookings(filter, kListCapacity, found, more)) {
    ShowMessage(msg::kBookingListFailed);
    return false;
  }
  bookings_ = std::move(found);
  list_->clear();
  for (const JournalBooking& b : bookings_) {
    list_->addItem(QString::fromStdString(Cp1252ToUtf8(BookingListLine(b))));
    // A booking counts as cancelled when its first line carries the cancelled flag.
    if (b.lines.front().flags & posting::kCancelled) MarkCancelled(list_->item(list_->count() - 1));
  }
  // The found bookings are listed first; the message only follows when FindBookings reports more.
  if (more) ShowMessage(msg::kBookingListFull);
  if (list_->count() > 0) {
    // Where several can be chosen, nothing is chosen for the user.
    if (list_->selectionMode() == QAbstractItemView::ExtendedSelection)
      list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    else
      list_->setCurrentRow(0);
    list_->setFocus();
  }
  return true;
}

// Rows beyond bookings_ are ignored, so list items and bookings are paired by row index.
std::vector<JournalBooking> BookingSearchDialog::SelectedBookings() const {
  std::vector<JournalBooking> out;
  for (int row = 0; row < list_->count() && row < static_cast<int>(bookings_.size()); ++row)
    if (list_->item(row)->isSelected()) out.push_back(bookings_[static_cast<std::size_t>(row)]);
  return out;
}

}  // namespace talvera
