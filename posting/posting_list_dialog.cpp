/*
 * Builds the posting list on top of the booking search. The search fills the list, and
 * SelectionRead turns each filter it reads into one or two heading lines kept in heading_. The
 * print button feeds every line of every found booking into the journal report builder and hands
 * the built report to the printer. A print therefore carries the heading of the selection read
 * most recently. A gallery helper fills the dialog with sample rows.
 */
#include "posting/posting_list_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/amount.h"
#include "core/field_readers.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/today.h"
#include "reports/account_values.h"
#include "reports/journal_report.h"
#include "reports/print_list_box.h"
#include "reports/print_report.h"
#include "reports/printer_dialogs.h"
#include "reports/report.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

// Strips leading spaces only and keeps trailing ones, e.g. "  4210" becomes "4210". An empty or
// all-blank string gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

BookingListDialog::BookingListDialog(QWidget* parent)
    : BookingSearchDialog(parent, "BUCLISTE", "Buchungsliste", false) {
  using namespace bucliste;
  setProperty("helpContext", 3001);
  list_->setMinimumWidth(520);
  InstallListBoxPrinting(list_);
  auto* box = new QDialogButtonBox(this);
  // Register ties each button to its control id and returns it, so the connections below use the
  // same pointers.
  auto* font = Register(kFont, box->addButton("Schri&ft...", QDialogButtonBox::ActionRole));
  auto* print = Register(kPrint, box->addButton("&Drucken", QDialogButtonBox::ActionRole));
  // The close button has the cancel id and the reject role and is wired to reject, because Confirm
  // has nothing to check in this dialog.
  auto* close = Register(kIdCancelButton, box->addButton("Be&enden", QDialogButtonBox::RejectRole));
  outer_->addWidget(box);
  // The font is chosen for the same report kind that PrintBookings prepares and prints with.
  connect(font, &QPushButton::clicked, this, [this] { ChooseReportFont(this, kReportBuchungsliste); });
  connect(print, &QPushButton::clicked, this, [this] { PrintBookings(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds the heading from scratch on every read. The first line always names the date range, and
// the second line appears only when an account or a gross amount was filtered. An empty first date
// falls back to the Mandant's first day, and an empty last date falls back to today's text.
void BookingListDialog::SelectionRead(const JournalFilter& f) {
  heading_.clear();
  // One buffer serves both dates, so each result is copied into a string before the next
  // FormatDate call overwrites it.
  char text[11];
  std::string from, to;
  if (!f.firstDate.empty()) {
    FormatDate(f.firstDate.c_str(), text, true);
    from = text;
  } else {
    FormatDate(CurrentMandant().firstDay, text, true);
    from = text;
  }
  if (!f.lastDate.empty()) {
    FormatDate(f.lastDate.c_str(), text, true);
    to = text;
  } else {
    to = DayToday().text;
  }
  std::string first = "von: " + from + "  bis: " + to;
  if (!f.voucherPrefix.empty()) first += "  Beleg-Nr.: " + f.voucherPrefix;
  heading_.push_back(first);
  std::string second;
  // Joins the parts with two spaces and puts none before the first, e.g. "Sollkonto: 4210" becomes
  // "Sollkonto: 4210  Habenkonto: 1200".
  auto append = [&](const std::string& part) { second += (second.empty() ? "" : "  ") + part; };
  if (!f.debitAccount.empty()) append("Sollkonto: " + Trim(f.debitAccount));
  if (!f.creditAccount.empty()) append("Habenkonto: " + Trim(f.creditAccount));
  if (!f.gross.empty()) {
    long long cents = 0;
    // The filter's gross text is converted to cents so that it is shown in display form rather
    // than as typed.
    AmountToCents(f.gross.c_str(), &cents);
    append("Bruttobetrag: " + DisplayAmount(cents));
  }
  if (!second.empty()) heading_.push_back(second);
}

// Returns false after a message when nothing was found, when a report is still printing, or when
// the print font cannot be prepared. Otherwise it returns PrintReport's result.
bool BookingListDialog::PrintBookings() {
  if (Bookings().empty()) {
    ShowMessage(msg::kNoBookingsSelected);
    return false;
  }
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  if (!PreparePrintFont(kReportBuchungsliste)) return false;
  JournalReportOptions o;
  // The page length comes from the current printer so the builder can break pages, and the heading
  // lines become the subtitles.
  o.linesPerPage = CurrentPrinterMetrics().linesPerPage;
  o.title = "Buchungsliste";
  o.subtitles = heading_;
  // The builder pulls lines through this callback, visiting every line of every booking in order.
  // A false from visit stops the walk at once and is passed back.
  int lines = BuildJournalReportOf(o, [this](const std::function<bool(const JournalLine&)>& visit) {
    for (const JournalBooking& b : Bookings())
      for (const JournalLine& l : b.lines)
        if (!visit(l)) return false;
    return true;
  });
  // A count of zero or less means no report was built, so nothing reaches the printer.
  if (lines <= 0) {
    ShowMessage(msg::kBookingListFailed);
    return false;
  }
  // The built report for this kind is taken together with its line count and printed with the
  // dialog as parent.
  return PrintReport(this, TakeBuiltReportToPrint(kReportBuchungsliste, lines));
}

namespace gallery {

// The rows are tab-separated text added straight to the list widget instead of being found by a
// search. The dialog has the given parent as its Qt parent.
QDialog* SampleBookingListDialog(QWidget* parent) {
  auto* d = new BookingListDialog(parent);
  d->SetFieldText(bucliste::kFrom, "01.03.26");
  d->SetFieldText(bucliste::kTo, "31.03.26");
  auto* list = d->List(bucliste::kList);
  list->addItem("10.03.26\tK-1\t4210\t70000\t230,00\tMiete Lieferant");
  list->addItem("15.03.26\tB-1\t4210\t1200\t40,00\tKontogebühren");
  list->addItem("20.03.26\tZ-1\t1200\t10000\t115,00\tZahlung Meier");
  return d;
}

}  // namespace gallery

}  // namespace talvera
