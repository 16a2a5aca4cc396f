/*
 * Two dialogs for opening postings. The first shows a notice with Continue and Cancel. The second
 * reads an entry from its fields and keeps it pending as a bat booking record through
 * PendingBooking. It lists it in italics and posts it when the next entry is confirmed or the
 * dialog ends. ConfirmEntry, TakeBack and End all work on that single pending entry: the list's
 * last line is always the pending one, and `ending_` stops the dialog from ending twice. The copy
 * target is registered while the account field has focus, and the destructor undoes the filter,
 * the connection and the registration.
 */
#include "posting/opening_posting_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

#include "core/amount.h"
#include "core/field_readers.h"
#include "core/layouts/bat.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/today.h"
#include "posting/booking_list.h"
#include "widgets/copy_target.h"
#include "widgets/dialog_look.h"

namespace talvera {
namespace {

using namespace bucero;

// ReadEntry cuts the user's text to this width.
constexpr int kTextWidth = 32;  // the record's text is "EB " and this

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Account numbers are stored right-aligned; an all-blank string gives an empty string.
std::string TrimLeft(const std::string& s) {
  std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The amount is copied into a display buffer, limited to its size, and formatted in place.
std::string Shown(const std::string& amount) {
  AmountDisplayText shown;
  CopyLimited(shown, amount.c_str(), sizeof shown);
  AmountFormatQuiet(shown);
  return shown;
}

// An empty date shows as an empty string instead of being formatted.
std::string ShownDate(const std::string& date) {
  char shown[11] = "";
  if (!date.empty()) FormatDate(date.c_str(), shown, false);
  return shown;
}

// One line of the list: date, account, the amount under its side, text.
QString ListLine(const OpeningEntry& e) {
  // The fields are tab-separated in the order of the list's columns; the amount fills the Soll
  // column for side 0 and the Haben column for side 1, and the other one stays empty.
  std::string amount = Shown(e.amount);
  return Q(ShownDate(e.date) + "\t" + TrimLeft(e.account) + "\t" + (e.side == 0 ? amount : "") + "\t" +
           (e.side == 1 ? amount : "") + "\t" + e.text);
}

}  // namespace

// ---- BUCEROMSG ----------------------------------------------------------------

OpeningNoticeDialog::OpeningNoticeDialog(QWidget* parent)
    : TalviDialog(parent, "BUCEROMSG", QString::fromUtf8("Eröffnungsbuchungen")) {
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon::fromTheme("dialog-information").pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* text = new QLabel(QString::fromUtf8("Sie wissen, dass Eröffnungsbuchungen neutral behandelt werden, also "
                                            "keinen Einfluss auf die GuV haben."),
                          this);
  text->setWordWrap(true);
  text->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  row->addWidget(text, 1);
  form_->addRow(row);
  auto* box = new QDialogButtonBox(this);
  // Continue accepts and Cancel rejects; Confirm returning true lets the caller go on to the entry
  // dialog.
  auto* next = Register(buceromsg::kContinue, box->addButton("&Weiter...", QDialogButtonBox::AcceptRole));
  auto* cancel = Register(buceromsg::kCancel, AddStandardButton(box, QDialogButtonBox::Cancel, QDialogButtonBox::RejectRole, true));
  next->setDefault(true);
  connect(next, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  outer_->addWidget(box);
}

// ---- BUCERO -------------------------------------------------------------------

OpeningPostingDialog::OpeningPostingDialog(QWidget* parent, std::string user)
    : TalviDialog(parent, "BUCERO", QString::fromUtf8("Eröffnungsbuchungen")),
      pending_(std::move(user), PostOpeningBooking, kOpeningRecoveryBatch) {
  setProperty("helpContext", 3014);
  // The date field starts with today's date and keeps the last one used, because ConfirmEntry does
  // not clear it.
  AddEdit(kDate, "B&eldat:", 10)->setText(Q(DayToday().text));
  auto* accountRow = new QHBoxLayout;
  auto* account = Register(kAccount, new QLineEdit(this));
  account->setMaxLength(7);
  account->setMaximumWidth(fontMetrics().averageCharWidth() * 9 + 16);
  auto* name = Register(kAccountName, new QLabel(this));
  name->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
  accountRow->addWidget(account);
  accountRow->addWidget(name, 1);
  AddRow("K&nr.:", accountRow);
  auto* amountRow = new QHBoxLayout;
  auto* debit = Register(kDebit, new QRadioButton("Soll", this));
  auto* credit = Register(kCredit, new QRadioButton("Haben", this));
  auto* amount = Register(kAmount, new QLineEdit(this));
  amount->setMaxLength(15);
  amount->setMaximumWidth(fontMetrics().averageCharWidth() * 16 + 16);
  debit->setChecked(true);
  amountRow->addWidget(amount);
  amountRow->addWidget(debit);
  amountRow->addWidget(credit);
  amountRow->addStretch();
  AddRow("Ne&ttobetrag:", amountRow);
  AddEdit(kText, "Buchungste&xt:", kTextWidth);
  // Click focus only, so tabbing through the fields never stops in the list.
  AddList(kList, "", {{"Datum", 8}, {"Konto", 7, true}, {"Soll", 13, true}, {"Haben", 13, true}, {"Text", 32}})
      ->setFocusPolicy(Qt::ClickFocus);

  auto* box = new QDialogButtonBox(this);
  auto* ok = Register(kOk, AddStandardButton(box, QDialogButtonBox::Ok, QDialogButtonBox::ActionRole, true));
  auto* back = Register(kTakeBack, box->addButton("&Rückgängig", QDialogButtonBox::ActionRole));
  auto* end = Register(kEnd, box->addButton("&Beenden", QDialogButtonBox::ActionRole));
  // Enter confirms the entry; the other buttons are not auto-default, so Enter cannot trigger them
  // after they were clicked.
  ok->setDefault(true);
  back->setAutoDefault(false);
  end->setAutoDefault(false);
  outer_->addWidget(box);
  connect(ok, &QPushButton::clicked, this, [this] { ConfirmEntry(); });
  connect(back, &QPushButton::clicked, this, [this] { TakeBack(); });
  connect(end, &QPushButton::clicked, this, [this] { End(); });
  connect(account, &QLineEdit::editingFinished, this, [this] { ShowAccountName(); });
  // The filter registers the account field as copy target when it gets focus.
  account->installEventFilter(this);
  setTabOrder(Control(kDate), account);
  setTabOrder(account, amount);
  setTabOrder(amount, debit);
  setTabOrder(debit, Control(kText));
  setTabOrder(Control(kText), ok);
}

OpeningPostingDialog::~OpeningPostingDialog() {
  // The filter, the editingFinished connection and the copy-target registration are removed first,
  // so none of them reaches the dialog after it is gone.
  Edit(kAccount)->removeEventFilter(this);
  disconnect(Edit(kAccount), nullptr, this, nullptr);
  UnregisterCopyTarget(Edit(kAccount));
}

void OpeningPostingDialog::Start() {
  // Only a recovered entry that stays pending gets a list line, in italics like one confirmed
  // here.
  if (OfferRecoveredBooking(pending_) == RecoveredBooking::kPending) AddPendingLine();
}

// "&Kopieren" of an account window writes into the account field.
bool OpeningPostingDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched == Edit(kAccount)) RegisterCopyTarget(Edit(kAccount));
  return TalviDialog::eventFilter(watched, event);
}

void OpeningPostingDialog::ShowAccountName() {
  AccountBalanceLine line;
  std::string typed = TrimLeft(FieldText(kAccount));
  // A blank field or an account that cannot be read or is not found clears the name.
  bool known = !typed.empty() && ReadAccountBalance(typed, line) && line.found;
  SetFieldText(kAccountName, known ? line.name : std::string());
}

bool OpeningPostingDialog::ReadEntry(OpeningEntry& e) {
  char date[11];
  // The checks run in field order, and each failure shows its message at the field and returns
  // false. `e` is only written once all checks have passed.
  if (!ReadDateField(*this, kDate, date)) return false;
  if (YearOfDate(date) == 0) {
    ShowMessage(msg::kDateOutsidePostableYears, kDate);
    return false;
  }
  char account[16];
  AccountKind kind = kNoAccount;
  if (!ReadAccountField(*this, kAccount, account, kind, msg::kNoSuchAccount, true)) return false;
  // The carry-forward account is the other side of every entry; the
  // collective accounts get their opening balances through the Debitoren
  // and Kreditoren, so that they keep agreeing with them.
  if (std::strcmp(account, kCarryForwardAccount) == 0) {
    ShowMessage(msg::kSameDebitAndCredit, kAccount);
    return false;
  }
  const MandantValues& m = CurrentMandant();
  if (std::strcmp(account, m.receivablesAccount) == 0 || std::strcmp(account, m.payablesAccount) == 0) {
    ShowMessage(msg::kCollectiveAccountDirect, kAccount);
    return false;
  }
  char amount[32];
  // The amount is read with its sign; a negative amount flips the open item's side in the posting.
  if (!ReadSignedAmountField(*this, kAmount, amount, kAmountWidth)) return false;
  if (AmountIsZero(amount)) {
    ShowMessage(msg::kAmountZero, kAmount);
    return false;
  }
  e.date = date;
  e.account = account;
  e.kind = kind;
  e.side = Checked(kCredit) ? 1 : 0;
  e.amount = amount;
  // The kind comes from ReadAccountField, and the side from the Haben radio button.
  e.text = FieldText(kText).substr(0, kTextWidth);
  return true;
}

bool OpeningPostingDialog::PostPending() {
  // With nothing pending, there is nothing to post and the caller may go on.
  if (!pending_.has()) return true;
  PostResult result = pending_.Post({});
  ShowPostMessages(result);
  // On failure the entry stays pending and its line keeps its italics, so the user can take it
  // back or try again.
  if (!result.ok()) {
    ShowMessage(msg::kBookingNotPosted);
    return false;
  }
  // The entry is in the books now: its line loses the pending look.
  QListWidget* list = List(kList);
  // The pending entry is always the list's last line, added by AddPendingLine.
  if (list->count() > 0) {
    QFont font = list->item(list->count() - 1)->font();
    font.setItalic(false);
    list->item(list->count() - 1)->setFont(font);
  }
  return true;
}

// The pending entry is the last line, in italics until it is posted.
void OpeningPostingDialog::AddPendingLine() {
  QListWidget* list = List(kList);
  // The line is rebuilt from the kept record, so it shows what will actually be posted.
  list->addItem(ListLine(OpeningEntryOfBooking(pending_.record())));
  QListWidgetItem* item = list->item(list->count() - 1);
  QFont font = item->font();
  font.setItalic(true);
  item->setFont(font);
  list->setCurrentItem(item);
}

bool OpeningPostingDialog::ConfirmEntry() {
  OpeningEntry e;
  // The new entry is read before the old one is posted: a mistyped entry leaves the previous one
  // pending. Posting before Keep makes sure there is never more than one pending entry.
  if (!ReadEntry(e)) return false;
  if (!PostPending()) return false;
  std::vector<char> booking(layouts::bat::kLayout.recordLength);
  OpeningEntryToBooking(e, booking.data());
  // If Keep fails, the fields keep their input, while the previous entry is already posted.
  if (!pending_.Keep(booking.data())) return false;
  AddPendingLine();
  // The date stays for the next entry.
  for (int id : {kAccount, kAmount, kText, kAccountName}) SetFieldText(id, "");
  Edit(kAccount)->setFocus();
  return true;
}

void OpeningPostingDialog::ShowEntry(const OpeningEntry& e) {
  SetFieldText(kDate, ShownDate(e.date));
  SetFieldText(kAccount, TrimLeft(e.account));
  // Checking one radio button unchecks the other, since they share a parent.
  SetChecked(e.side == 1 ? kCredit : kDebit, true);
  SetFieldText(kAmount, Shown(e.amount));
  SetFieldText(kText, e.text);
  ShowAccountName();
}

bool OpeningPostingDialog::TakeBack() {
  if (!pending_.has()) return false;
  std::vector<char> back;
  if (!pending_.TakeBack(back)) return false;
  QListWidget* list = List(kList);
  // The last line belongs to the pending entry and is deleted together with it; its data goes back
  // into the fields for changing.
  delete list->takeItem(list->count() - 1);
  ShowEntry(OpeningEntryOfBooking(back.data()));
  Edit(kAccount)->setFocus();
  return true;
}

bool OpeningPostingDialog::End() {
  // `ending_` is set only after a successful post, so a close that follows done() ends at once
  // instead of posting again.
  if (ending_) return true;
  // If the pending entry cannot be posted, the dialog stays open.
  if (!PostPending()) return false;
  ending_ = true;
  QDialog::done(QDialog::Accepted);
  return true;
}

bool OpeningPostingDialog::Confirm() {
  // The result of ConfirmEntry is not passed on; this always returns false.
  ConfirmEntry();
  return false;
}

// Esc goes through End as well, so a pending entry is posted before the dialog closes.
void OpeningPostingDialog::reject() { End(); }

void OpeningPostingDialog::closeEvent(QCloseEvent* event) {
  // The window stays open when End fails to post the pending entry.
  if (ending_ || End()) {
    event->accept();
    return;
  }
  event->ignore();
}

QDialog* OpeningPostingDialogSample(QWidget* parent) {
  auto* d = new OpeningPostingDialog(parent, "");
  d->SetFieldText(kDate, "01.01.26");
  d->SetFieldText(kAccount, "1200");
  d->SetFieldText(kAccountName, "Bank");
  d->SetFieldText(kAmount, "12.500,00");
  d->SetFieldText(kText, "Bankguthaben");
  QListWidget* list = d->List(kList);
  list->addItem("01.01.26\t1000\t1.250,00\t\tKassenbestand");
  list->addItem("01.01.26\t10000\t4.760,00\t\tRechnung 97");
  list->addItem("01.01.26\t70000\t\t2.380,00\tRechnung L-12");
  // The third line, the last one, is set in italics like a pending entry.
  QFont font = list->item(2)->font();
  font.setItalic(true);
  list->item(2)->setFont(font);
  return d;
}

}  // namespace talvera
