/*
 * Lists the bookings found by the inherited search and cancels the selected ones through
 * CancelSelectedBookings, asking for each booking first. The optional storno date is checked
 * before any booking is asked for. After at least one storno is posted, the list is filled again
 * and the same bookings are reselected by the key of their first journal line. StornoDialogSample
 * builds a filled dialog without searching.
 */
#include "posting/storno_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/field_readers.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"

namespace talvera {
namespace {

using namespace bucstorno;

}  // namespace

StornoDialog::StornoDialog(QWidget* parent)
    : BookingSearchDialog(parent, "BUCSTORNO", "Buchungen stornieren", true) {
  setProperty("helpContext", 2098);
  list_->setMinimumWidth(520);
  AddEdit(kStornoDate, "Stornodat&um:", 8);
  auto* box = new QDialogButtonBox(this);
  auto* cancel = Register(kCancel, box->addButton("S&tornieren", QDialogButtonBox::ActionRole));
  auto* close = Register(kIdCancelButton, box->addButton("Be&enden", QDialogButtonBox::RejectRole));
  cancel->setIcon(QIcon::fromTheme("edit-undo"));
  outer_->addWidget(box);
  connect(cancel, &QPushButton::clicked, this, [this] { CancelSelected(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool StornoDialog::CancelSelected() {
  // Reset first, so that lastRun() reports only this click, including the all-zero counts of an
  // early return.
  run_ = StornoRun{};
  std::string stornoDate;
  // Empty: each booking is cancelled on its own dates.
  if (FieldText(kStornoDate).find_first_not_of(' ') != std::string::npos) {
    char date[11];
    if (!ReadDateField(*this, kStornoDate, date)) return false;
    // A date that lies in no working year is refused before any booking is asked for.
    if (YearOfDate(date) == 0) {
      ShowMessage(msg::kPostingDateOutsideYears, kStornoDate);
      return false;
    }
    stornoDate = date;
  }
  std::vector<JournalBooking> selected = SelectedBookings();
  // Called even for an empty selection, because CancelSelectedBookings shows message 715 itself;
  // only afterwards does the empty check return false.
  run_ = CancelSelectedBookings(selected, stornoDate, StornoAsk::kEachBooking);
  if (selected.empty()) return false;
  // The list shows the books as they are now, stornos included, and the
  // selection stays on the bookings chosen: the first row is not chosen
  // for a second click.
  if (run_.posted > 0 && FillBookingList()) SelectAgain(selected);
  return true;
}

// Rows are matched by the key of each booking's first journal line, not by row index, because the
// refilled list also holds the new storno rows.
void StornoDialog::SelectAgain(const std::vector<JournalBooking>& bookings) {
  list_->clearSelection();
  bool first = true;
  for (int row = 0; row < list_->count() && row < static_cast<int>(Bookings().size()); ++row) {
    const std::string& key = Bookings()[static_cast<std::size_t>(row)].lines.front().key;
    for (const JournalBooking& b : bookings) {
      if (b.lines.front().key != key) continue;
      // NoUpdate keeps setCurrentRow from clearing the rows already selected; for matches in rows
      // 3 and 5, row 3 becomes current and both rows are selected.
      if (first) list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
      list_->item(row)->setSelected(true);
      first = false;
    }
  }
  if (QListWidgetItem* current = list_->currentItem()) list_->scrollToItem(current);
}

QDialog* StornoDialogSample(QWidget* parent) {
  auto* d = new StornoDialog(parent);
  // The rows are written directly: row 0 is struck through as cancelled, and rows 1 and 2 are
  // selected.
  d->SetFieldText(kFrom, "01.12.26");
  d->SetFieldText(kTo, "31.12.26");
  d->SetFieldText(kStornoDate, "15.12.26");
  QListWidget* list = d->List(kList);
  list->addItem("02.12.26\tRE0097\t1200\t8400\t119,00\tBarverkauf");
  list->addItem("03.12.26\tRE0098\t4210\t70000\t1.190,00\tMiete Dezember");
  list->addItem("04.12.26\tRE0099\t10000\tSplit\t464,00\tVerkauf");
  list->item(1)->setSelected(true);
  list->item(2)->setSelected(true);
  QFont struck = list->item(0)->font();
  struck.setStrikeOut(true);
  list->item(0)->setFont(struck);
  return d;
}

}  // namespace talvera
