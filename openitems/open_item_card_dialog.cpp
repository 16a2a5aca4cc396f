/*
 * A dialog lists the open items of one personal kind through a paged model. The user sorts,
 * filters and enters a payment and a discount per item. Entered payments collect in payments_,
 * which the model holds by reference to fill its payment and discount columns. Nothing is written
 * until the card is left: opened alone, it asks and settles them as a batch; opened from a posting
 * with a SettlementRequest, it posts them at once against that booking. The item buttons open
 * further dialogs and reload the list after each accepted change.
 */
#include "openitems/open_item_card_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <set>

#include "accounts/bank_connections.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "core/cp1252.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/today.h"
#include "widgets/dialog_look.h"
#include "openitems/dunning_dialog.h"
#include "openitems/dunning_mark_dialog.h"
#include "openitems/item_text.h"
#include "openitems/open_item_dialog.h"
#include "openitems/settlement.h"

namespace talvera {
namespace {

using namespace opkartei;
using openitems::ItemOrder;
using openitems::OpenItem;
using openitems::Payment;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The column order must match kHeads and kWidths; every column from kAmountColumn on is
// right-aligned.
enum Column {
  kAccountColumn, kNameColumn, kVoucherColumn, kValueColumn, kDiscountDateColumn, kDueColumn,
  kAmountColumn, kOutstandingColumn, kPaymentColumn, kDiscountColumn, kLevelColumn, kColumns,
};
constexpr const char* kHeads[kColumns] = {"Konto",    "Name",     "Belegnr.", "Valuta",  "Sk.-T.", "Termin",
                                          "Betrag",   "Ausstand", "Zahlung",  "Skonto",  "Mk"};
// Widths are in average character widths; Build adds 12 pixels to each.
constexpr int kWidths[kColumns] = {8, 20, 10, 9, 9, 9, 12, 12, 12, 10, 3};

// Amounts are typed as magnitudes; a credit note's payment is negative.
Money WithSignOf(const OpenItem& item, Money typed) {
  // Typed 50,00 against an item outstanding -119,00 gives -50,00, and against 119,00 it gives
  // 50,00. A typed -50,00 is made positive first. An item with zero outstanding gets a positive
  // amount.
  Money m = typed.IsNegative() ? -typed : typed;
  return item.outstanding.IsNegative() ? -m : m;
}

// Shows the amount without its sign, matching how amounts are typed.
std::string Magnitude(Money m) { return openitems::ShownMoney(m.IsNegative() ? -m : m); }

// Older data may hold the payments of a settlement that was never posted
// (this program keeps them in the card). One pass over the items clears
// them; it runs at the first opening of a card in a Mandant's year, so
// that later openings read only the first page.
void ClearStaleFieldsOnce(int personalKind) {
  // The set lives for the whole process. The key joins kind, Mandant number and working year, and
  // is stored only after a successful sweep, so a failed sweep is tried again at the next opening.
  static std::set<std::string> cleared;
  std::string key = std::to_string(personalKind) + "/" + std::to_string(CurrentMandant().number) + "/" + WorkingYear();
  if (cleared.count(key)) return;
  if (openitems::ClearStaleSettlementFields(personalKind)) cleared.insert(key);
}

}  // namespace

// ---- The list ---------------------------------------------------------------

OpenItemListModel::OpenItemListModel(int personalKind, const openitems::PendingPayments& payments, QObject* parent)
    : PagedTableModel(openitems::kItemPageRows, parent), personalKind_(personalKind), payments_(payments) {}

// Order and filter are kept so Reload can rebuild the same list; the model restarts with a fresh
// ItemPages, dropping its rows.
bool OpenItemListModel::Fill(ItemOrder order, const openitems::ItemFilter& filter) {
  order_ = order;
  filter_ = filter;
  return Restart(std::make_unique<openitems::ItemPages>(personalKind_, order, filter));
}

// The count RowsToKeep gives is taken before Fill restarts the model, and rows are read again up
// to it. The list therefore does not fall back to its first page after a change.
bool OpenItemListModel::Reload() {
  int wanted = RowsToKeep();
  return Fill(order_, filter_) && ReadUpTo(wanted);
}

// The whole row is repainted because the payment and discount columns come from payments_, not
// from the row.
void OpenItemListModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }

int OpenItemListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Rows past those read give nothing. The payment column is empty without a pending payment, and
// the discount column is also empty when the discount is zero. A dunning level of -1 shows as "-".
QVariant OpenItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const OpenItem& i = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::TextAlignmentRole && index.column() >= kAmountColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const Payment* p = payments_.Find(i.id);
  switch (index.column()) {
    case kAccountColumn: return Q(openitems::TrimmedText(i.account));
    case kNameColumn: return Q(Cp1252ToUtf8(i.accountName));
    case kVoucherColumn: return Q(Cp1252ToUtf8(i.voucherNo));
    case kValueColumn: return Q(openitems::ShownDate(i.valueDate, false));
    case kDiscountDateColumn: return Q(openitems::ShownDate(i.discountDate, false));
    case kDueColumn: return Q(openitems::ShownDate(i.dueDate, false));
    case kAmountColumn: return Q(openitems::ShownMoney(i.amount));
    case kOutstandingColumn: return Q(openitems::ShownMoney(i.outstanding));
    case kPaymentColumn: return p ? Q(openitems::ShownMoney(p->payment)) : QVariant();
    case kDiscountColumn: return p && !p->discount.IsZero() ? Q(openitems::ShownMoney(p->discount)) : QVariant();
    case kLevelColumn: return i.dunningLevel < 0 ? QString("-") : QString::number(i.dunningLevel);
  }
  return {};
}

QVariant OpenItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
  return QString::fromUtf8(kHeads[section]);
}

// ---- The card ---------------------------------------------------------------

OpenItemCard::OpenItemCard(QWidget* parent, OpenItemCardOptions options)
    : TalviDialog(parent, options.personalKind == openitems::kDebitor ? "OPDEB" : "OPKRED",
                  options.personalKind == openitems::kDebitor ? "OP-KARTEI DEBITOREN" : "OP-KARTEI KREDITOREN"),
      options_(std::move(options)) {
  // The model must exist before Build, which hands it to the table.
  setSizeGripEnabled(true);
  model_ = new OpenItemListModel(options_.personalKind, payments_, this);
  Build();
  // The sweep runs before the first fill so the list reads the cleared records.
  ClearStaleFieldsOnce(options_.personalKind);
  // From a posting, the account filter, date, document, bank and booking amount come from the
  // request. A bank account not in the combo leaves it unselected.
  if (FromPostingDialog()) {
    const SettlementRequest& r = options_.payment;
    SetFieldText(kFilterAccount, openitems::TrimmedText(r.account));
    SetFieldText(kPayDate, openitems::ShownDate(r.date));
    SetFieldText(kPayDocument, Cp1252ToUtf8(r.voucherNo));
    int bank = Combo(kPayBank)->findData(Q(r.bankAccount));
    if (bank >= 0) Combo(kPayBank)->setCurrentIndex(bank);
    SetFieldText(kBookingAmount, openitems::ShownMoney(r.amount));
  } else {
    // On a standalone card, the payment date starts at today.
    SetFieldText(kPayDate, DayToday().text);
  }
  FillList();
  ShowSums();
}

// Lays out the sort radios, the filters, the table and the item buttons, then the payment area and
// the footer. Register ties each widget to its id, which Edit, Combo, Radio and EnableField look
// up later.
void OpenItemCard::Build() {
  outer_->setSizeConstraint(QLayout::SetDefaultConstraint);
  auto* orders = new QHBoxLayout;
  struct Order {
    int id;
    const char* text;
    ItemOrder order;
  };
  for (Order o : {Order{kSortDiscount, "S&kontoterm./Kontonr.", ItemOrder::kDiscount},
                  Order{kSortDue, "&Termin/Kontonr.", ItemOrder::kDue},
                  Order{kSortAccount, "Kontonr./&Valuta", ItemOrder::kAccount},
                  Order{kSortVoucher, "&Belegnummer", ItemOrder::kVoucher}}) {
    auto* radio = Register(o.id, new QRadioButton(QString::fromUtf8(o.text), this));
    orders->addWidget(radio);
    connect(radio, &QRadioButton::clicked, this, [this, order = o.order] { SetSortOrder(order); });
  }
  orders->addStretch();
  AddRow("Sortierung:", orders);

  auto* filters = new QHBoxLayout;
  struct Filter {
    int id;
    const char* label;
    int width;
  };
  for (Filter f : {Filter{kFilterAccount, "Kontonr.", 8}, Filter{kFilterVoucher, "Belegnr.", 10},
                   Filter{kFilterOutstanding, "Ausstand", 14}}) {
    filters->addWidget(new QLabel(QString::fromUtf8(f.label), this));
    auto* edit = Register(f.id, new QLineEdit(this));
    // The field takes at most its width in characters and is drawn three characters wider.
    edit->setMaxLength(f.width);
    edit->setMinimumWidth(fontMetrics().averageCharWidth() * (f.width + 3));
    filters->addWidget(edit);
  }
  auto* fill = Register(kFill, new QPushButton("&Liste", this));
  // Not auto-default, so Enter in a field triggers the default OK button that takes the payment,
  // not a reread of the list.
  fill->setAutoDefault(false);
  connect(fill, &QPushButton::clicked, this, [this] { FillList(); });
  filters->addWidget(fill);
  filters->addStretch();
  AddRow("Filter:", filters);

  table_ = Register(kList, new QTableView(this));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows it has not shown.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  int c = fontMetrics().averageCharWidth(), total = 0;
  for (int i = 0; i < kColumns; ++i) {
    table_->setColumnWidth(i, kWidths[i] * c + 12);
    total += kWidths[i] * c + 12;
  }
  // The minimum width covers all columns plus 24 pixels, capped at 1100; the minimum height is
  // twelve rows.
  table_->setMinimumSize(std::min(total + 24, 1100), table_->verticalHeader()->defaultSectionSize() * 12);
  outer_->addWidget(table_, 1);
  // Moving the current row refreshes the payment area and the buttons.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrentItem(); });

  auto* buttons = new QHBoxLayout;
  struct Button {
    int id;
    const char* text;
    bool (OpenItemCard::*action)();
  };
  for (Button b : {Button{kNew, "OP &neu...", &OpenItemCard::NewItem},
                   Button{kDelete, "OP l&öschen", &OpenItemCard::DeleteItem},
                   Button{kChange, "OP &ändern...", &OpenItemCard::ChangeItem},
                   Button{kDun, "&Mahnen...", &OpenItemCard::Dun},
                   Button{kDunningMark, "Mahnkennzi&ffer...", &OpenItemCard::DunningMark},
                   Button{opkartei::kEnd, "OP-&Ende", &OpenItemCard::Leave}}) {
    auto* button = Register(b.id, new QPushButton(QString::fromUtf8(b.text), this));
    button->setAutoDefault(false);
    buttons->addWidget(button);
    // The bool each action returns is dropped here.
    connect(button, &QPushButton::clicked, this, [this, action = b.action] { (this->*action)(); });
  }
  outer_->addLayout(buttons);
  BuildPaymentArea();
  BuildFooter();
  // setChecked emits no clicked signal, so this marks the starting order without filling the list;
  // the constructor fills it.
  Radio(kSortAccount)->setChecked(true);
  UpdateButtons();
}

// banks_ gets the accounts in the same order as the combo entries, because EnterPayment turns the
// combo index into a banks_ index. The combo must therefore keep its insertion order.
void OpenItemCard::BuildPaymentArea() {
  BeginColumns(2);
  BeginGroup("aktueller OP");
  AddEdit(kPayDate, "&Datum:", 10);
  AddEdit(kPayDocument, "Zahlungsbele&gnr.:", 10);
  QComboBox* bank = AddCombo(kPayBank, "B&ankkonto:", false);
  std::vector<BankConnection> connections;
  ListBankConnections(connections);
  for (const BankConnection& b : connections) {
    std::string number = openitems::TrimmedText(b.account);
    bank->addItem(Q(number + "  " + b.bankName), Q(std::string(b.account)));
    banks_.push_back(b.account);
  }
  // No bank is preselected; EnterPayment refuses until one is chosen.
  bank->setCurrentIndex(-1);
  AddEdit(kPayAmount, "&Zahlung:", 14);
  AddEdit(kPayDiscount, "&Skontobetrag:", 14);
  EndGroup();
  BeginGroup("");
  for (int id : {kShownAmount, kShownOutstanding, kShownRemainder}) {
    QLineEdit* e = AddEdit(id, id == kShownAmount ? "Betrag:" : id == kShownOutstanding ? "Ausstand:" : "Restbetrag:", 14);
    e->setReadOnly(true);
  }
  // OK takes the payment and keeps the card open: the standard button in
  // the role of the other actions.
  auto* box = new QDialogButtonBox(this);
  auto* ok = Register(kIdOkButton, AddStandardButton(box, QDialogButtonBox::Ok, QDialogButtonBox::ActionRole, true));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { EnterPayment(); });
  form_->addRow(box);
  EndGroup();
  EndColumns();
  // textEdited fires only on typing, not on SetFieldText, so showing a stored payment does not
  // replace its discount with a proposal.
  connect(Edit(kPayAmount), &QLineEdit::textEdited, this, [this] { ProposeDiscount(); });
  connect(Edit(kPayDate), &QLineEdit::editingFinished, this, [this] { ProposeDiscount(); });
}

// The four footer fields are read-only; Rest is filled only on a card opened from a posting.
void OpenItemCard::BuildFooter() {
  auto* footer = new QHBoxLayout;
  for (auto [id, label] : {std::pair{kBookingAmount, "Buchungsbetrag"}, std::pair{kRest, "Rest"},
                           std::pair{kCount, "Bearb. OPs"}, std::pair{kSum, "OP-Summe"}}) {
    footer->addWidget(new QLabel(QString::fromUtf8(label), this));
    auto* e = Register(id, new QLineEdit(this));
    e->setReadOnly(true);
    e->setMinimumWidth(fontMetrics().averageCharWidth() * (id == kCount ? 6 : 14));
    footer->addWidget(e);
  }
  footer->addStretch();
  outer_->addLayout(footer);
}

int OpenItemCard::CurrentRow() const {
  QModelIndex i = table_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// An out-of-range row is refused and the selection left as is, so asking for row -1 on an empty
// list does nothing.
bool OpenItemCard::SelectRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return false;
  table_->setCurrentIndex(model_->index(row, 0));
  return true;
}

void OpenItemCard::SetSortOrder(ItemOrder order) {
  order_ = order;
  FillList();
}

// A bad outstanding filter is refused before the model is touched, so the old list stays. After
// the fill the first row becomes current. ShowCurrentItem runs even for an empty list, so the
// payment fields are cleared.
bool OpenItemCard::FillList() {
  openitems::ItemFilter filter{FieldText(kFilterAccount), FieldText(kFilterVoucher), FieldText(kFilterOutstanding)};
  if (!openitems::TrimmedText(filter.outstanding).empty() && !openitems::TypedMoney(filter.outstanding, true)) {
    ShowMessage(msg::kAmountFormat, kFilterOutstanding);
    return false;
  }
  bool ok = model_->Fill(order_, filter);
  if (model_->rowCount() > 0) SelectRow(0);
  ShowCurrentItem();
  return ok;
}

// The remainder shown is Remainder of the pending payment when there is one, else the outstanding
// amount.
void OpenItemCard::ShowCurrentItem() {
  int row = CurrentRow();
  if (row < 0) {
    for (int id : {kShownAmount, kShownOutstanding, kShownRemainder, kPayAmount, kPayDiscount}) SetFieldText(id, "");
    UpdateButtons();
    return;
  }
  const OpenItem& item = model_->Item(row);
  const Payment* p = payments_.Find(item.id);
  SetFieldText(kShownAmount, openitems::ShownMoney(item.amount));
  SetFieldText(kShownOutstanding, openitems::ShownMoney(item.outstanding));
  SetFieldText(kPayAmount, p ? Magnitude(p->payment) : "");
  SetFieldText(kPayDiscount, p ? Magnitude(p->discount) : "");
  SetFieldText(kShownRemainder, openitems::ShownMoney(p ? openitems::Remainder(item, *p) : item.outstanding));
  UpdateButtons();
}

// A bad date or amount leaves the fields as they are. The typed amount is unsigned and takes the
// item's sign. If the proposal is 2,00 for 100,00 paid on 119,00 outstanding, the remainder shown
// is 17,00.
void OpenItemCard::ProposeDiscount() {
  int row = CurrentRow();
  if (row < 0) return;
  const OpenItem& item = model_->Item(row);
  std::optional<std::string> date = openitems::TypedDate(FieldText(kPayDate));
  std::optional<Money> typed = openitems::TypedMoney(FieldText(kPayAmount), false);
  if (!date || !typed) return;
  Money payment = WithSignOf(item, *typed);
  Money discount = openitems::ProposedDiscount(item, *date, payment);
  SetFieldText(kPayDiscount, Magnitude(discount));
  SetFieldText(kShownRemainder, openitems::ShownMoney(item.outstanding - payment - discount));
}

// Rest is the booking amount less the entered payments: 500,00 booked with 300,00 entered leaves
// 200,00.
void OpenItemCard::ShowSums() {
  Money sum = payments_.Total();
  SetFieldText(kSum, openitems::ShownMoney(sum));
  SetFieldText(kCount, std::to_string(payments_.size()));
  if (FromPostingDialog()) {
    SetFieldText(kRest, openitems::ShownMoney(options_.payment.amount - sum));
  }
}

void OpenItemCard::UpdateButtons() {
  int row = CurrentRow();
  bool item = row >= 0;
  // An item with a payment entered is not changed under the payment.
  bool paid = item && payments_.Find(model_->Item(row).id);
  EnableField(kDelete, item && !paid);
  EnableField(kChange, item && !paid);
  EnableField(kDunningMark, item && options_.mayDun);
  // Dunning from the card is offered only for debitors, with mayDun, and not from a posting; new
  // items only on a standalone card.
  EnableField(kDun, options_.mayDun && options_.personalKind == openitems::kDebitor && !FromPostingDialog());
  EnableField(kNew, !FromPostingDialog());
}

// The checks run in this order: date, postable year, bank, amounts. The first failure shows its
// message at its field. Empty amount fields count as zero, and amounts are typed unsigned and
// given the item's sign. When both are zero, the item leaves the settlement. Otherwise a non-empty
// text from CheckPayment refuses the payment.
bool OpenItemCard::EnterPayment() {
  int row = CurrentRow();
  if (row < 0) {
    ShowMessage(msg::kChooseFirst, kList);
    return false;
  }
  OpenItem item = model_->Item(row);
  std::optional<std::string> date = openitems::TypedDate(FieldText(kPayDate));
  if (!date) {
    ShowMessage(msg::kMarkedFieldEmpty, kPayDate);
    return false;
  }
  // A year of 0 from YearOfDate is refused as not postable.
  if (YearOfDate(date->c_str()) == 0) {
    ShowMessage(msg::kYearNotPostable, kPayDate);
    return false;
  }
  int bank = Combo(kPayBank)->currentIndex();
  if (bank < 0 || bank >= static_cast<int>(banks_.size())) {
    ShowMessage(msg::kChooseBankWithConnection, kPayBank);
    return false;
  }
  auto amount = [this](int id) -> std::optional<Money> {
    if (openitems::TrimmedText(FieldText(id)).empty()) return Money();
    return openitems::TypedMoney(FieldText(id), false);
  };
  std::optional<Money> typedPayment = amount(kPayAmount), typedDiscount = amount(kPayDiscount);
  if (!typedPayment || !typedDiscount) {
    // With a valid payment the discount field is the bad one; otherwise the payment field is named
    // first.
    ShowMessage(msg::kAmountFormat, typedPayment ? kPayDiscount : kPayAmount);
    return false;
  }
  Payment p;
  p.date = *date;
  p.documentNo = Utf8ToCp1252(openitems::TrimmedText(FieldText(kPayDocument)));
  p.bankAccount = banks_[static_cast<std::size_t>(bank)];
  p.payment = WithSignOf(item, *typedPayment);
  p.discount = WithSignOf(item, *typedDiscount);
  if (p.payment.IsZero() && p.discount.IsZero()) {
    // A zero payment takes the item out of the settlement.
    payments_.Remove(item.id);
  } else {
    std::string why = openitems::CheckPayment(item, p);
    if (!why.empty()) {
      ShowTextBox(why, kProductName, BoxStyle::kExclamationOk);
      FocusControl(kPayAmount);
      return false;
    }
    payments_.Set(item, p);
  }
  model_->RowChanged(row);
  ShowCurrentItem();
  ShowSums();
  return true;
}

bool OpenItemCard::DeleteItem() {
  int row = CurrentRow();
  if (row < 0) {
    ShowMessage(msg::kChooseFirst, kList);
    return false;
  }
  // ShowMessage's result is taken as the user's answer; declining leaves the item.
  if (!ShowMessage(msg::kAskDeleteOpenItem)) return false;
  if (!openitems::DeleteOpenItem(options_.personalKind, model_->Item(row).id)) {
    ShowMessage(msg::kRecordNotDeleted);
    return false;
  }
  model_->Reload();
  // Deleting row 4 of five selects the new last row, 3. On an emptied list the row is -1 and
  // SelectRow refuses it.
  SelectRow(std::min(row, model_->rowCount() - 1));
  ShowCurrentItem();
  return true;
}

bool OpenItemCard::NewItem() {
  OpenItemDialog dialog(this, options_.personalKind, nullptr);
  if (dialog.exec() != QDialog::Accepted) return false;
  model_->Reload();
  ShowCurrentItem();
  return true;
}

bool OpenItemCard::ChangeItem() {
  int row = CurrentRow();
  if (row < 0) {
    ShowMessage(msg::kChooseFirst, kList);
    return false;
  }
  OpenItem item = model_->Item(row);
  OpenItemDialog dialog(this, options_.personalKind, &item);
  if (dialog.exec() != QDialog::Accepted) return false;
  model_->Reload();
  // The same row index is selected again; a changed sort key may have moved the item elsewhere.
  SelectRow(row);
  ShowCurrentItem();
  return true;
}

bool OpenItemCard::Dun() {
  if (!options_.mayDun) return false;
  DunningDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return false;
  model_->Reload();
  ShowCurrentItem();
  return true;
}

bool OpenItemCard::DunningMark() {
  int row = CurrentRow();
  if (!options_.mayDun || row < 0) return false;
  DunningMarkDialog dialog(this, options_.personalKind, model_->Item(row));
  if (dialog.exec() != QDialog::Accepted) return false;
  // The list is reread so the Mk column shows the level as stored.
  model_->Reload();
  SelectRow(row);
  return true;
}

// On a standalone card with payments, the answer decides: cancel keeps the card open, no drops the
// payments, yes settles them as a batch. From a posting, an unbalanced total needs confirmation.
// The payments are then posted at once with the booking's text and transaction flag, and what was
// posted goes to result_. A nonzero return keeps the card open after a reload.
bool OpenItemCard::SettleOnLeaving() {
  if (!FromPostingDialog()) {
    if (payments_.empty()) return true;
    ShowMessage(msg::kAskSettlementBatch);
    int answer = LastMessageResult();
    if (answer == kIdCancel) return false;
    if (answer == kIdNo) {
      // Nothing was written: the items are as they were.
      payments_.Clear();
      return true;
    }
    openitems::SettlementOptions settlement;
    settlement.offerTransfer = true;
    openitems::SettleCard(options_.personalKind, payments_, openitems::SettlementMode::kBatch, settlement);
    payments_.Clear();
    return true;
  }
  // A booking of 500,00 against 450,00 entered asks before leaving; declining keeps the card open.
  if (payments_.Total() != options_.payment.amount && !ShowMessage(msg::kAskLeaveCardUnbalanced)) return false;
  if (payments_.empty()) return true;  // the typed booking waits as usual
  openitems::SettlementOptions settlement;
  settlement.text = options_.payment.text;
  settlement.posted = &result_.posted;
  settlement.offerTransfer = true;
  settlement.withinTransaction = options_.payment.withinTransaction;
  if (openitems::SettleCard(options_.personalKind, payments_, openitems::SettlementMode::kPostNow, settlement) != 0) {
    // Nothing of the failed run was written; the payments stay to be corrected.
    model_->Reload();
    return false;
  }
  // Only a successful posting marks the result as settled for the caller.
  result_.what = FollowUp::kSettled;
  payments_.Clear();
  return true;
}

bool OpenItemCard::Leave() {
  // leaving_ keeps a second Leave or close from settling again once done() has been called.
  if (leaving_) return true;
  if (!SettleOnLeaving()) return false;
  leaving_ = true;
  QDialog::done(QDialog::Accepted);
  return true;
}

void OpenItemCard::closeEvent(QCloseEvent* event) {
  // Closing the window takes the same path as OP-Ende; a refused settlement keeps the card open.
  if (leaving_ || Leave()) {
    event->accept();
    return;
  }
  event->ignore();
}

// The card runs modally without a parent, and its result is read after exec returns.
FollowUpResult OpenSettlementCard(const SettlementRequest& request, bool mayDun) {
  OpenItemCardOptions options;
  options.personalKind = request.personalKind;
  options.payment = request;
  options.mayDun = mayDun;
  OpenItemCard card(nullptr, options);
  card.exec();
  return card.result();
}

QDialog* OpenItemCardSample(QWidget* parent) {
  OpenItemCardOptions options;
  return new OpenItemCard(parent, options);
}

}  // namespace talvera
