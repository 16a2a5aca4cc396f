/*
 * Shows the payment proposal dialog for Kreditor items due by a date. Propose reads the open
 * items, builds the proposal and marks what earlier orders already pay. ShowProposal lists the
 * proposal as checkable rows. Confirm stores transfer orders for the ticked rows through the
 * chosen bank and, if the box is checked, settles those items at once. Rows map to proposal_ by
 * index, so the list must keep proposal_'s order. The gallery constructor skips every read and
 * store.
 */
#include "payments/payment_proposal_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <cstring>

#include "core/amount.h"
#include "core/field_readers.h"
#include "core/message.h"
#include "core/period_date.h"
#include "core/today.h"
#include "openitems/item_text.h"
#include "openitems/open_item.h"
#include "payments/proposal_orders.h"
#include "payments/transfer_orders_dialog.h"

namespace talvera::payments {
namespace {

using namespace zahlvorschlag;

constexpr const char* kTitle = "Zahlungsvorschlag";

// The eight columns are in the same order as the tab-separated fields of ProposalLine.
std::vector<ListColumn> ProposalColumns() {
  return {{"Kreditor", 8, true}, {"Beleg", 10},         {"Fällig", 10},         {"Offen", 14, true},
          {"Skonto", 12, true},  {"Skonto bis", 10},    {"Zahlbetrag", 14, true}, {"Auftrag", 10}};
}

std::string Shown(Money m) { return openitems::ShownMoney(m); }

// Anything that is not six characters, such as an empty discountUntil, shows as an empty cell.
std::string ShownDate(const std::string& ddppyy) {
  if (ddppyy.size() != 6) return {};
  char out[16] = {};
  FormatDate(ddppyy.c_str(), out, true);
  return out;
}

// A string of spaces becomes empty: the first erase removes it all, and npos + 1 wraps to 0 for
// the second.
std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

// A zero discount leaves its cell empty; "vorhanden" appears only for items an earlier order pays.
std::string ProposalLine(const ProposedPayment& p) {
  return Trimmed(p.item.account) + '\t' + Trimmed(p.item.voucherNo) + '\t' + ShownDate(p.item.dueDate) + '\t' +
         Shown(p.item.outstanding) + '\t' + (p.discount.IsZero() ? std::string() : Shown(p.discount)) + '\t' +
         ShownDate(p.discountUntil) + '\t' + Shown(p.payment) + '\t' + (p.ordered ? "vorhanden" : "");
}

PaymentProposalDialog::PaymentProposalDialog(QWidget* parent)
    : TalviDialog(parent, "ZAHLVORSCHLAG", kTitle) {
  // Only the bank list is read here; Build's call to Propose reads the items.
  ListBankConnections(banks_);
  Build();
}

// sample_ is set in the initializer list, before Build runs, so Build shows the given proposal
// instead of reading anything.
PaymentProposalDialog::PaymentProposalDialog(QWidget* parent, std::vector<BankConnection> banks,
                                             std::vector<ProposedPayment> proposal)
    : TalviDialog(parent, "ZAHLVORSCHLAG", kTitle), sample_(true), banks_(std::move(banks)),
      proposal_(std::move(proposal)) {
  Build();
}

void PaymentProposalDialog::Build() {
  // Up to 10 characters of today's text are copied into a zeroed buffer, so the result stays
  // terminated. payDate_ is set only when ParseDate accepts it, and otherwise stays empty.
  char today[16] = {};
  std::strncpy(today, DayToday().text, 10);
  if (ParseDate(today) == kDateOk) payDate_ = today;

  QComboBox* bank = AddCombo(kBank, "&Bankkonto:", false);
  for (const BankConnection& b : banks_) bank->addItem(BankChoiceText(b));
  QLineEdit* due = Register(kDueBy, new QLineEdit(this));
  due->setMaxLength(10);
  // The due field starts with the pay date as ShownDate gives it, which is empty when payDate_ is
  // not six characters.
  due->setText(QString::fromStdString(ShownDate(payDate_)));
  auto* row = new QHBoxLayout;
  row->addWidget(due);
  QPushButton* show = Register(kShow, new QPushButton("An&zeigen", this));
  row->addWidget(show);
  row->addStretch();
  AddRow("&Fällig bis:", row);
  QListWidget* list = AddList(kList, "&Posten:", ProposalColumns());
  // Sorting stays off because ShowProposal and Ticked match list row i to proposal_[i].
  list->setSortingEnabled(false);
  AddCheck(kSettleNow, "Posten &sofort ausgleichen");
  AddButtons();
  connect(show, &QPushButton::clicked, this, [this] { Propose(); });
  if (sample_) ShowProposal();
  else Propose();
}

bool PaymentProposalDialog::Propose() {
  char due[16] = {};
  // An unreadable due date leaves the current proposal and list as they are.
  if (!ReadDateField(*this, kDueBy, due)) return false;
  std::vector<openitems::OpenItem> items;
  if (!openitems::ReadOpenItems(openitems::kKreditor, {}, items)) {
    ShowTextBox("Die offenen Posten der Kreditoren können nicht gelesen werden.", kTitle, BoxStyle::kExclamationOk);
    return false;
  }
  // The proposal is always rebuilt from every open Kreditor item, so earlier ticks are lost on
  // each Anzeigen.
  proposal_ = ProposePayments(items, due, payDate_);
  if (!MarkOrdered(proposal_)) {
    ShowTextBox("Die gespeicherten Überweisungsaufträge können nicht gelesen werden.", kTitle,
                BoxStyle::kExclamationOk);
    // Without the ordered marks, items an earlier order already pays would start ticked and could
    // be ordered twice, so the list is emptied instead.
    proposal_.clear();
  }
  ShowProposal();
  return true;
}

void PaymentProposalDialog::ShowProposal() {
  std::vector<std::string> lines;
  for (const ProposedPayment& p : proposal_) lines.push_back(ProposalLine(p));
  QListWidget* list = List(kList);
  FillList(list, lines, true);
  // Every due item starts ticked, unless an earlier proposal's order pays it
  // already: the user takes out what is not to be paid.
  for (int row = 0; row < list->count() && row < static_cast<int>(proposal_.size()); ++row) {
    list->item(row)->setFlags(list->item(row)->flags() | Qt::ItemIsUserCheckable);
    list->item(row)->setCheckState(proposal_[static_cast<std::size_t>(row)].ordered ? Qt::Unchecked : Qt::Checked);
  }
}

// The result holds copies of the proposal entries whose rows are checked, in list order.
std::vector<ProposedPayment> PaymentProposalDialog::Ticked() const {
  std::vector<ProposedPayment> picked;
  QListWidget* list = List(kList);
  for (int row = 0; row < list->count() && row < static_cast<int>(proposal_.size()); ++row)
    if (list->item(row)->checkState() == Qt::Checked) picked.push_back(proposal_[static_cast<std::size_t>(row)]);
  return picked;
}

bool PaymentProposalDialog::Confirm() {
  const int bankIndex = Combo(kBank)->currentIndex();
  // An empty bank list gives index -1, which this check rejects.
  if (bankIndex < 0 || bankIndex >= static_cast<int>(banks_.size())) {
    ShowTextBox("Wählen Sie ein Bankkonto.", kTitle, BoxStyle::kExclamationOk);
    FocusControl(kBank);
    return false;
  }
  const std::vector<ProposedPayment> picked = Ticked();
  if (picked.empty()) {
    ShowTextBox("Es ist kein Posten zur Zahlung gewählt.", kTitle, BoxStyle::kExclamationOk);
    FocusControl(kList);
    return false;
  }
  // The gallery accepts the dialog without storing or settling anything.
  if (sample_) return true;
  // The chosen account is passed on as a number; the proposal functions look its record form up
  // again from it.
  const long bank = std::strtol(banks_[static_cast<std::size_t>(bankIndex)].account, nullptr, 10);
  std::string why;
  if (!StoreProposedOrders(bank, picked, &why)) {
    // The generic text is shown when StoreProposedOrders failed without giving a reason.
    ShowTextBox(why.empty() ? "Die Überweisungsaufträge können nicht gespeichert werden." : why, kTitle,
                BoxStyle::kExclamationOk);
    return false;
  }
  const std::string made = std::to_string(picked.size()) + " Überweisungsaufträge angelegt.";
  // The orders stand; a failed settlement leaves the items open for the
  // bank statement or the open-item card, so the dialog closes either way.
  if (Checked(kSettleNow) && SettleProposedNow(bank, picked, payDate_) != 0) {
    ShowTextBox(made + " Nicht alle Posten konnten ausgeglichen werden.", kTitle, BoxStyle::kExclamationOk);
    return true;
  }
  ShowTextBox(made, kTitle, BoxStyle::kInfoOk);
  return true;
}

}  // namespace talvera::payments
