/*
 * Runs batch entry: the posting dialog is given a BatchTarget, so confirmed bookings go into the
 * batch, while this file keeps the list, the control total, the extra buttons and printing. Reload
 * rebuilds the list from the stored batch after each change and leaves out the booking marked for
 * correction; the model's reset, insert and remove signals then refresh the buttons. TakeBack,
 * TakeOver and PostSelected all end with Reload, and StoreOnEnd writes the total and document
 * number back to the header. A progress dialog counts the bookings posted during a run, and the
 * gallery samples build both dialogs without reading or writing.
 */
#include "posting/batch_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "core/amount.h"
#include "core/layouts/bat.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "core/today.h"
#include "posting/batch_target.h"
#include "posting/booking_list_dialog_view.h"
#include "posting/batch_report.h"
#include "reports/print_report.h"
#include "reports/printer_dialogs.h"
#include "reports/report.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"

namespace talvera {
namespace {

using namespace buclau;

std::string TitleOf(const BatchHeader& h, const PostingMonth& month) {
  std::string title = "Stapelbuchen - " + h.name;
  if (h.recurring) title += " [W]";
  // The period becomes a single bit: period 3 gives 1u << 2, which is 4.
  if (month.chosen()) title += " " + PeriodName(1u << (month.period - 1), month.yearIndex);
  return title;
}

PostingDialogOptions OptionsOf(const BatchDialogOptions& o) {
  PostingDialogOptions p;
  p.mode = PostingMode::kOrdinary;
  p.month = o.month;
  // The target carries the batch number; batch() later casts target_ back to BatchTarget.
  p.target = std::make_unique<BatchTarget>(o.header.number);
  p.sample = o.sample;
  p.resource = CurrentSettings().kg ? "BUCBATKG" : "BUCBAT";
  p.title = TitleOf(o.header, o.month);
  p.geometry = 2;
  return p;
}

}  // namespace

// ---- Progress ----------------------------------------------------------------

BatchRunProgressDialog::BatchRunProgressDialog(QWidget* parent)
    : ProgressDialog(parent, ProgressKind::kBatchRun) {
  // total_ is still 0 here, so the text reads "von 0" until Started sets it.
  ShowCount(0);
}

void BatchRunProgressDialog::ShowCount(long posted) {
  ShowStep("Verbucht: " + std::to_string(posted) + " von " + std::to_string(total_) + " Buchungen");
}

void BatchRunProgressDialog::Started(long total) {
  // total_ is set before the count is shown, so the step text names the new total.
  total_ = total;
  ShowCount(0);
  ProgressDialog::Started(total);
}

bool BatchRunProgressDialog::Advanced(long done) {
  ShowCount(done);
  return ProgressDialog::Advanced(done);
}

// ---- The batch dialog ---------------------------------------------------------

BatchPostingDialog::BatchPostingDialog(QWidget* parent, BatchDialogOptions options)
    : PostingDialog(parent, OptionsOf(options)), header_(std::move(options.header)), mayPost_(options.mayPost) {
  // The header keeps the batch's document number and control total.
  if (!header_.lastDocumentNumber.empty()) SetFieldText(kDocumentNumber, header_.lastDocumentNumber);
  long long cents = 0;
  // The stored control total is used only when it parses as an amount; otherwise total_ stays as
  // it was.
  if (!header_.controlTotal.empty() && AmountToCents(header_.controlTotal.c_str(), &cents))
    AmountFromCents(total_, cents);
  ShowTotal();

  // The extra buttons join the button box that holds the OK control.
  auto* box = qobject_cast<QDialogButtonBox*>(Control(kOk)->parentWidget());
  auto* takeOver = Register(bucbat::kTakeOver, box->addButton("&Übernehmen", QDialogButtonBox::ActionRole));
  auto* postOne = Register(bucbat::kPostSelected, box->addButton("&Verbuchen", QDialogButtonBox::ActionRole));
  auto* print = Register(bucbat::kPrint, box->addButton("&Drucken", QDialogButtonBox::ActionRole));
  auto* font = Register(bucbat::kFont, box->addButton("Schri&ft...", QDialogButtonBox::ActionRole));
  // None of them is auto-default, so Enter does not go to a focused action button.
  for (QPushButton* b : {takeOver, postOne, print, font}) b->setAutoDefault(false);
  // Without the posting right, the two posting buttons are hidden; Print and Font stay visible.
  takeOver->setVisible(mayPost_);
  postOne->setVisible(mayPost_);
  connect(takeOver, &QPushButton::clicked, this, [this] { TakeOver(); });
  connect(postOne, &QPushButton::clicked, this, [this] { PostSelected(); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(font, &QPushButton::clicked, this, [this] { ChooseReportFont(this, kReportStapel); });
  // The four buttons follow kEnd in tab order, in the order they were added.
  QWidget* previous = Control(kEnd);
  for (QWidget* w : std::initializer_list<QWidget*>{takeOver, postOne, print, font}) {
    setTabOrder(previous, w);
    previous = w;
  }
  BookingListModel* model = list()->model();
  connect(model, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

BatchTarget& BatchPostingDialog::batch() const { return static_cast<BatchTarget&>(*target_); }

void BatchPostingDialog::UpdateButtons() {
  // any is true when the list holds at least one booking.
  bool any = !list()->model()->entries().empty();
  EnableField(bucbat::kTakeOver, any);
  // A recurring booking moves on when posted: only the whole batch does.
  EnableField(bucbat::kPostSelected, any && !header_.recurring);
}

bool BatchPostingDialog::Reload() {
  std::vector<BatchRecord> records;
  bool ok = ListBatchBookings(header_.number, records);
  std::vector<BookingListEntry> entries;
  for (const BatchRecord& r : records) {
    // The booking marked for correction stays out of the list while it is in the fields.
    if (BatchBookingId(r.data()) == batch().marked()) continue;
    BookingListEntry e = EntryOfBatchBooking(r.data());
    e.fromThisDialog = true;
    entries.push_back(std::move(e));
  }
  list()->model()->SetEntries(std::move(entries));
  // The list is replaced even after a failed read, with whatever records were read; the read's
  // result is returned.
  return ok;
}

bool BatchPostingDialog::Start() {
  ShowTotal();
  // A sample reads nothing; the gallery fills its list.
  if (sample_) return true;
  bool ok = Reload();
  // More than kMaxBatchBookings entries shows the message and sets listBroken_, and from then on
  // TakeBack refuses.
  if (static_cast<int>(list()->model()->entries().size()) > kMaxBatchBookings) {
    ShowMessage(msg::kBatchListIncomplete);
    listBroken_ = true;
  }
  // Scrolls to the last row.
  if (!list()->model()->entries().empty())
    list()->scrollTo(list()->model()->index(list()->model()->rowCount() - 1, 0));
  return ok;
}

void BatchPostingDialog::AddToTotal(const void* booking, bool subtract) {
  AmountText amount;
  // AddToControlTotal starts from zero, so amount holds only this booking's share. That share is
  // then added to or subtracted from total_: a total of 1.690,00 minus a booking of 238,00 gives
  // 1.452,00.
  std::strcpy(amount, kZeroAmount);
  AddToControlTotal(amount, booking);
  AmountText result;
  if (subtract) AmountSubtract(result, total_, amount);
  else AmountAdd(result, total_, amount);
  std::strcpy(total_, result);
  ShowTotal();
}

bool BatchPostingDialog::TakeBack() {
  if (listBroken_) {
    ShowMessage(msg::kListIncomplete);
    return false;
  }
  // A marked booking means TakeBack was pressed again before confirming. The correction is given
  // up, the booking's amount goes back into the total, and the input saved before it returns.
  if (long marked = batch().marked()) {
    // Again before confirming: the booking stays as it was in the batch.
    BatchRecord original;
    bool found = false;
    batch().GiveUpCorrection();
    canRestore_ = false;
    // The amount is added back only when the booking can still be read.
    if (ReadBatchBooking(marked, original, found) && found) AddToTotal(original.data(), false);
    Reload();
    ShowDraft(undoInput_);
    Focus(kDate);
    return true;
  }
  int entry = list()->SelectedEntry();
  if (entry < 0) {
    ShowMessage(msg::kChooseFromList);
    return false;
  }
  long id = list()->model()->entries()[static_cast<std::size_t>(entry)].recordId;
  // The current input is read before the booking replaces it, and it is kept as undoInput_ only
  // once the take-back succeeded.
  BookingDraft input = ReadDraft();
  std::vector<char> back;
  if (!batch().TakeBackBooking(id, back)) return false;
  // Taking back subtracts the booking's share from the control total.
  AddToTotal(back.data(), true);
  Reload();
  undoInput_ = input;
  canRestore_ = true;
  ShowDraft(DraftFromBooking(back.data()));
  Focus(kDate);
  return true;
}

bool BatchPostingDialog::TakeOver() {
  if (list()->model()->entries().empty()) {
    ShowMessage(msg::kFinishBatchFirst);
    return false;
  }
  BatchRunProgressDialog progress(this);
  progress.show();
  // Passing the marked booking keeps it out of the run, so it stays in the batch.
  BatchRunResult r = TakeOverBatch(header_.number, batch().marked(), &progress);
  progress.hide();
  // Reload runs whatever the outcome, because a stopped or failed run may already have posted part
  // of the batch.
  Reload();
  if (!r.started || r.failed) return false;
  // remaining is counted only for a batch that is not recurring. The beep and message come only
  // for a run that was not stopped, where the batch is recurring or nothing is left in it.
  if (!r.stopped && (header_.recurring || r.remaining == 0)) {
    QApplication::beep();
    ShowMessage(msg::kAllBatchesPosted);
  }
  return true;
}

bool BatchPostingDialog::PostSelected() {
  int entry = list()->SelectedEntry();
  if (entry < 0) {
    ShowMessage(msg::kChooseFromList);
    return false;
  }
  // PostBatchBooking shows its own message when posting fails.
  bool posted = PostBatchBooking(list()->model()->entries()[static_cast<std::size_t>(entry)].recordId);
  Reload();
  return posted;
}

bool BatchPostingDialog::Print() {
  std::vector<BatchRecord> records;
  // A sample reads no records, so it ends with the empty-batch message.
  if (!sample_ && !ListBatchBookings(header_.number, records)) return false;
  if (records.empty()) {
    ShowMessage(msg::kBatchEmpty);
    return false;
  }
  // Only one report prints at a time.
  if (CurrentReport().printing) {
    ShowMessage(msg::kStillPrinting);
    return false;
  }
  if (!PreparePrintFont(kReportStapel)) return false;
  BatchReportOptions o;
  o.batchName = header_.name;
  o.date = DayToday().text;
  o.linesPerPage = CurrentPrinterMetrics().linesPerPage;
  // 0 means no bookings and -1 a buffer failure; either ends here without printing.
  int lines = BuildBatchReport(o, records);
  if (lines <= 0) return false;
  return PrintReport(this, TakeBuiltReportToPrint(kReportStapel, lines));
}

void BatchPostingDialog::StoreOnEnd() {
  StoreBatchHeaderValues(header_.number, total_, FieldText(kDocumentNumber));
}

BatchPostingDialog* MakeBatchDialog(QWidget* parent, int number, const PostingMonth& month, bool mayPost) {
  BatchDialogOptions o;
  bool found = false;
  // A read error returns nullptr with no message here; a missing header shows the unknown-type
  // message.
  if (!ReadBatchHeader(number, o.header, found)) return nullptr;
  if (!found) {
    ShowMessage(msg::kBatchTypeUnknown);
    return nullptr;
  }
  o.month = month;
  o.mayPost = mayPost;
  return new BatchPostingDialog(parent, std::move(o));
}

// ---- Gallery ----------------------------------------------------------------

QDialog* BatchPostingDialogSample(QWidget* parent) {
  BatchDialogOptions o;
  o.header.number = 17;
  o.header.name = "Monatliche Buchungen";
  // As a recurring batch, the sample keeps "&Verbuchen" disabled whatever its list holds.
  o.header.recurring = true;
  o.header.controlTotal = "000001690,00";
  o.header.lastDocumentNumber = "MI0012";
  o.month.period = DayToday().m;
  // yearIndex counts years from 1980: 2026 gives 46.
  o.month.yearIndex = DayToday().y - 1980;
  o.sample = true;
  auto* dialog = new BatchPostingDialog(parent, std::move(o));
  std::vector<BookingListEntry> entries;
  auto add = [&entries](long id, std::vector<BookingListRow> rows) {
    BookingListEntry e;
    e.recordId = id;
    e.fromThisDialog = true;
    e.rows = std::move(rows);
    entries.push_back(std::move(e));
  };
  add(1, {{"01.12.26", "MI0010", "4210", "1200", "", "1.190,00", "", "Miete Dezember"}});
  add(2, {{"01.12.26", "MI0011", "4360", "1200", "1576", "238,00", "38,00", "Versicherung"}});
  add(3, {{"15.12.26", "MI0012", "4500", "1200", "", "262,00", "", "Leasing Fahrzeug"}});
  // The rows are set directly, because Start returns before Reload for a sample.
  dialog->list()->model()->SetEntries(std::move(entries));
  return dialog;
}

QDialog* BatchRunProgressSample(QWidget* parent) {
  auto* dialog = new BatchRunProgressDialog(parent);
  dialog->setWindowModality(Qt::NonModal);
  // Started(5000) and then Advanced(1250) leave it showing "Verbucht: 1250 von 5000 Buchungen".
  dialog->Started(5000);
  dialog->Advanced(1250);
  return dialog;
}

}  // namespace talvera
