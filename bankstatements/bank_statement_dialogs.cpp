/*
 * Builds the two bank-statement dialogs. The import dialog lists the Mandant's bank connections
 * and stores the last path per Mandant and the last file name per Mandant and account. On
 * confirmation it reads the file and keeps the chosen connection and the bookings of every
 * statement in it. The take-over dialog shows one booking of a TakeOverList at a time and steps
 * through it with previous and next. It hands the current booking and the chosen batch number to
 * the caller's function, and marks the booking taken only when that function succeeds. Ending it,
 * by OK or by cancel, may ask first while bookings wait.
 */
#include "bankstatements/bank_statement_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "bankstatements/balance_check.h"
#include "bankstatements/statement_file.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "posting/batch_headers.h"
#include "posting/select_batch.h"
#include "widgets/dialog_look.h"
#include "widgets/path_chooser.h"

namespace talvera {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }


// "2026-03-05" as "05.03.2026".
std::string ShownDate(const std::string& iso) {
  // Any other length is returned unchanged. A ten-character text is cut at fixed positions without
  // its separators being checked.
  if (iso.size() != 10) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

std::string Bare(const std::string& account) {
  // Only leading blanks go: "  1200" becomes "1200", an all-blank account becomes empty, and
  // trailing blanks stay. The bare form serves both the list rows and the settings key.
  std::size_t b = account.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : account.substr(b);
}

std::string PathKey(int mandant) { return MandantKey("QIFPfad", mandant); }
std::string FileKey(int mandant, const std::string& account) {
  // The file name is remembered per account: the account's bare number is appended to the
  // Mandant's key after an underscore.
  return MandantKey("QIFDatei", mandant) + "_" + Bare(account);
}

// The message of a file that could not be read: the table's own for QIF,
// the reader's text for the other formats.
void ShowReadError(const bankstatements::StatementFile& file, const std::string& path) {
  using bankstatements::QifFailure;
  // For a QIF file the reader's failure kind chooses the message. kNone falls through to the
  // handling shared with the other formats.
  if (file.format == bankstatements::StatementFormat::kQif) {
    switch (file.qif.failure) {
      case QifFailure::kUnreadable: ShowMessage(msg::kQifUnreadable); return;
      case QifFailure::kNotQif: ShowMessage(msg::kQifBadFormat); return;
      case QifFailure::kBadLine: ShowMessage(msg::kQifBadLine, 0, file.qif.lineText); return;
      case QifFailure::kNone: break;
    }
  }
  // A file that does not exist gets the not-opened message with its path. Any other error shows
  // the reader's own text.
  if (!std::filesystem::exists(path)) {
    ShowMessage(msg::kFileNotOpened, 0, path);
    return;
  }
  ShowTextBox(file.error, kProductName, BoxStyle::kExclamationOk);
}

}  // namespace

// ---- QIFIMPORT ------------------------------------------------------------

QifImportDialog::QifImportDialog(QWidget* parent, std::vector<BankConnection> banks, bool read)
    : TalviDialog(parent, "QIFIMPORT", "QIF-Import"), banks_(std::move(banks)) {
  using namespace qifimport;
  // The store is read only when no connections were passed and `read` is set. Rows are added in
  // the order of banks_, so a row index is an index into banks_; FillFields and Confirm rely on
  // that.
  if (banks_.empty() && read) ListBankConnections(banks_);
  QListWidget* list = AddList(kBankList, "&Bankkonto:", {{"Konto", 8, true}, {"Bank", 28}, {"IBAN", 27}});
  for (const BankConnection& b : banks_)
    list->addItem(Q(Bare(b.account) + "\t" + b.bankName + "\t" + b.iban));
  FitListToEntries(list);
  auto* path = Register(kPath, new QLineEdit(this));
  auto* file = Register(kFile, new QLineEdit(this));
  form_->addRow("&Pfad:", path);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file, 1);
  auto* choose = Register(kChoose, new QPushButton("Aus&wahl...", this));
  fileRow->addWidget(choose);
  AddRow("&Datei:", fileRow);
  AddButtons();
  // The path field starts from the stored path of the Mandant. The file field stays as it is until
  // a row is chosen.
  path->setText(Q(ReadSetting(PathKey(CurrentMandant().number))));
  connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) { FillFields(row); });
}

void QifImportDialog::FillFields(int row) {
  // Out-of-range rows, such as −1 for no selection, are ignored. An empty stored name leaves the
  // file field as it was.
  if (row < 0 || row >= static_cast<int>(banks_.size())) return;
  std::string last = ReadSetting(FileKey(CurrentMandant().number, banks_[row].account));
  if (!last.empty()) Edit(qifimport::kFile)->setText(Q(last));
}

void QifImportDialog::Choose() {
  using namespace qifimport;
  PathChoice choice{PathChoice::Mode::kOpenFile, "QIF-Datei auswählen", {PathFilter::kQif}, {}, "qif"};
  // The chooser starts at path and file joined. The chosen path is then split back into directory
  // and file name.
  std::filesystem::path current = std::filesystem::path(FieldText(kPath)) / FieldText(kFile);
  QString chosen = ChoosePath(this, choice, Q(current.string()));
  if (chosen.isEmpty()) return;
  std::filesystem::path p(chosen.toStdString());
  Edit(kPath)->setText(Q(p.parent_path().string()));
  Edit(kFile)->setText(Q(p.filename().string()));
}

bool QifImportDialog::Confirm() {
  using namespace qifimport;
  int row = List(kBankList)->currentRow();
  // The checks run in order: a bank row, then a path, then a file name. Each failure marks its
  // control and keeps the dialog open.
  if (row < 0 || row >= static_cast<int>(banks_.size())) {
    ShowMessage(msg::kChooseFromList, kBankList);
    return false;
  }
  std::string dir = FieldText(kPath), name = FieldText(kFile);
  if (dir.empty()) {
    ShowMessage(msg::kMarkedFieldEmpty, kPath);
    return false;
  }
  if (name.empty()) {
    ShowMessage(msg::kMarkedFieldEmpty, kFile);
    return false;
  }
  // Only a name without any extension gets ".qif": "auszug" becomes "auszug.qif", while
  // "auszug.txt" stays as typed.
  if (std::filesystem::path(name).extension().empty()) name += ".qif";
  int mandant = CurrentMandant().number;
  // Both settings are written before the file is read, so they are kept even when reading fails.
  WriteSetting(PathKey(mandant), dir);
  WriteSetting(FileKey(mandant, banks_[row].account), name);
  std::string path = (std::filesystem::path(dir) / name).string();
  bankstatements::StatementFile file = bankstatements::ReadStatementFile(path);
  // A non-empty error text counts as failure, and returning false keeps the dialog open for
  // another try.
  if (!file.error.empty()) {
    ShowReadError(file, path);
    return false;
  }
  chosen_ = banks_[row];
  // Clearing first keeps a repeated confirmation from doubling the bookings. The bookings of all
  // statements are joined in file order.
  bookings_.clear();
  for (const bankstatements::BankStatement& s : file.statements)
    bookings_.insert(bookings_.end(), s.bookings.begin(), s.bookings.end());
  return true;
}

// ---- BUCHUEBER ------------------------------------------------------------

BookingTakeOverDialog::BookingTakeOverDialog(QWidget* parent, bankstatements::TakeOverList list, int importBatch,
                               TakeOverFn takeOver)
    : TalviDialog(parent, "BUCHUEBER", "Buchungsübernahme"), list_(std::move(list)), takeOver_(std::move(takeOver)) {
  using namespace buchueber;
  // Each display field is a label that can be selected with the mouse, so its text can be copied
  // but not edited.
  auto display = [this](int id, const QString& label) {
    auto* shown = Register(id, new QLabel(this));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->addRow(label, shown);
  };
  BeginGroup("");
  display(kDate, "Datum:");
  display(kDocument, "Belegnr.:");
  display(kAmount, "Betrag:");
  display(kParty, "Gegenseite:");
  display(kPurpose, "Verwendungszweck:");
  EndGroup();
  auto* counters = new QHBoxLayout;
  for (auto [id, label] : {std::pair{kPosition, "Buchung:"}, {kCount, "von:"}, {kTaken, "übernommen:"}}) {
    counters->addWidget(new QLabel(QString::fromUtf8(label), this));
    counters->addWidget(Register(id, new QLabel(this)));
    counters->addSpacing(12);
  }
  counters->addStretch(1);
  form_->addRow(counters);

  BeginGroup("Übernahme");
  auto* direct = AddRadio(kDirect, "&direkt");
  auto* batch = AddRadio(kBatch, "&Stapel");
  auto* batchRow = new QHBoxLayout;
  auto* combo = Register(kBatchChoice, new QComboBox(this));
  auto* choose = Register(kChoose, new QPushButton("Aus&wahl...", this));
  batchRow->addWidget(combo, 1);
  batchRow->addWidget(choose);
  AddRow("Stape&lname:", batchRow);
  EndGroup();

  auto* previous = AddButton(kPrevious, "<< &Zurück");
  auto* next = AddButton(kNext, "&Weiter >>");
  auto* take = AddButton(kTakeOver, "&Übernehmen");
  AddButtons();

  // With an import batch above zero, the batch mode is preselected and its combo and choice button
  // are enabled. Toggling the batch radio enables or disables both of them together.
  FillBatches(importBatch);
  (importBatch > 0 ? batch : direct)->setChecked(true);
  combo->setEnabled(importBatch > 0);
  choose->setEnabled(importBatch > 0);
  connect(batch, &QRadioButton::toggled, this, [combo, choose](bool on) {
    combo->setEnabled(on);
    choose->setEnabled(on);
  });
  connect(choose, &QPushButton::clicked, this, [this] {
    int chosen = SelectBatch(this, -CurrentMandant().number);
    // Only a positive result refills the combo and selects that batch; otherwise the combo is left
    // as it was.
    if (chosen > 0) FillBatches(chosen);
  });
  connect(previous, &QPushButton::clicked, this, [this] {
    // Each move is followed by ShowCurrent, which refreshes the fields and enables the buttons for
    // the new position.
    list_.Previous();
    ShowCurrent();
  });
  connect(next, &QPushButton::clicked, this, [this] {
    list_.Next();
    ShowCurrent();
  });
  connect(take, &QPushButton::clicked, this, [this] { TakeOverCurrent(); });
  ShowCurrent();
}

void BookingTakeOverDialog::FillBatches(int select) {
  QComboBox* combo = Combo(buchueber::kBatchChoice);
  combo->clear();
  std::vector<BatchHeader> batches;
  ListBatches(batches);
  for (const BatchHeader& b : batches) combo->addItem(Q(b.name + " (" + std::to_string(b.number) + ")"), b.number);
  int index = combo->findData(select);
  // A number not in the list, such as 0 for direct take-over, selects the first batch instead.
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

void BookingTakeOverDialog::ShowCurrent() {
  using namespace buchueber;
  auto set = [this](int id, const std::string& text) { static_cast<QLabel*>(Control(id))->setText(Q(text)); };
  set(kCount, std::to_string(list_.size()));
  set(kTaken, std::to_string(list_.takenCount()));
  // An empty list clears the fields, shows position 0 and disables take-over.
  if (list_.empty()) {
    set(kPosition, "0");
    for (int id : {kDate, kDocument, kAmount, kParty, kPurpose}) set(id, "");
    EnableField(kTakeOver, false);
    return;
  }
  const bankstatements::IncomingBooking& b = list_.Current();
  set(kPosition, std::to_string(list_.position() + 1));
  set(kDate, ShownDate(b.bookingDate));
  set(kDocument, b.documentNo.empty() ? b.bankReference : b.documentNo);
  set(kAmount, bankstatements::GermanAmount(b.amount));
  set(kParty, b.counterpartyName);
  set(kPurpose, b.purpose);
  // For example, with three bookings at position 2 (shown as 3), Previous stays enabled and Next
  // is disabled.
  EnableField(kPrevious, list_.position() > 0);
  EnableField(kNext, list_.position() + 1 < list_.size());
}

bool BookingTakeOverDialog::TakeOverCurrent() {
  if (list_.empty()) return false;
  if (list_.CurrentNeedsQuestion() && !ShowMessage(msg::kAskTakeOverAgain)) return false;
  // Batch 0 means direct take-over. In batch mode, a missing or invalid selection reads as 0 or
  // less and is refused before the caller is asked.
  int batch = Checked(buchueber::kBatch) ? Combo(buchueber::kBatchChoice)->currentData().toInt() : 0;
  if (Checked(buchueber::kBatch) && batch <= 0) {
    ShowMessage(msg::kChooseFromList, buchueber::kBatchChoice);
    return false;
  }
  // A missing function or a failed take-over leaves the booking unmarked and the counters
  // unchanged.
  if (!takeOver_ || !takeOver_(list_.position(), list_.Current(), batch)) return false;
  list_.MarkCurrentTaken();
  ShowCurrent();
  return true;
}

// The question is asked only when the list reports that ending needs it. Answering no keeps the
// dialog open.
bool BookingTakeOverDialog::Confirm() { return !list_.EndingNeedsQuestion() || ShowMessage(msg::kAskEndTakeOver); }

void BookingTakeOverDialog::reject() {
  // Cancel goes through the same question as OK, so an accidental cancel does not drop waiting
  // bookings.
  if (Confirm()) TalviDialog::reject();
}

}  // namespace talvera
