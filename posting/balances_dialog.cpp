/*
 * Shows the balances of the accounts that a booking touches, one grid row per account with its
 * number, name and amount. ReadBookingBalances gathers the lines from the booking's first row, and
 * the dialog is built from those lines. Whenever no balance can be had, the reader shows the same
 * message and returns false.
 */
#include "posting/balances_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/message.h"
#include "core/message_numbers.h"
#include "widgets/dialog_look.h"

namespace talvera {

namespace {
}

BalancesDialog::BalancesDialog(QWidget* parent, const std::vector<AccountBalanceLine>& accounts,
                               const std::string& date)
    : TalviDialog(parent, "BUCSAL", "Salden per") {
  setWindowTitle(QString::fromUtf8("Salden per ") + QString::fromStdString(date));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Konto", this), 0, 0);
  grid->addWidget(new QLabel("Bezeichnung", this), 0, 1);
  grid->addWidget(new QLabel("Soll", this), 0, 2, Qt::AlignRight);
  grid->addWidget(new QLabel("Haben", this), 0, 3, Qt::AlignRight);
  int row = 1;
  for (const AccountBalanceLine& a : accounts) {
    grid->addWidget(new QLabel(QString::fromStdString(a.number), this), row, 0);
    grid->addWidget(new QLabel(QString::fromStdString(a.name), this), row, 1);
    // The amount is the balance text up to its first space. If the balance starts with a space,
    // the amount is empty and shows as 0,00.
    std::string amount = a.balance.substr(0, a.balance.find(' '));
    // Side 'H' puts the amount under Haben; any other side, including none, puts it under Soll.
    int column = a.side == 'H' ? 3 : 2;
    grid->addWidget(new QLabel(QString::fromStdString(amount.empty() ? "0,00" : amount), this), row, column,
                    Qt::AlignRight);
    ++row;
  }
  grid->setColumnMinimumWidth(2, fontMetrics().averageCharWidth() * 14);
  grid->setColumnMinimumWidth(3, fontMetrics().averageCharWidth() * 14);
  outer_->insertLayout(0, grid);
  auto* box = new QDialogButtonBox(this);
  auto* ok = Register(kIdOkButton, AddStandardButton(box, QDialogButtonBox::Ok, QDialogButtonBox::AcceptRole, true));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  outer_->addWidget(box);
}

bool ReadBookingBalances(const BookingListEntry& entry, std::vector<AccountBalanceLine>& out) {
  out.clear();
  if (entry.rows.empty()) return false;
  const BookingListRow& first = entry.rows.front();
  // Debit, credit and tax account of the first row are looked up in that order, and empty numbers
  // are skipped. A read error stops at once with the message and false.
  for (const std::string* number : {&first.debit, &first.credit, &first.taxAccount}) {
    if (number->empty()) continue;
    AccountBalanceLine line;
    if (!ReadAccountBalance(*number, line)) {
      ShowMessage(msg::kBalancesUnavailable);
      return false;
    }
    // An account that reads without error but is not found adds no line; with no line at all, the
    // same message and false follow.
    if (line.found) out.push_back(line);
  }
  if (out.empty()) {
    ShowMessage(msg::kBalancesUnavailable);
    return false;
  }
  return true;
}

}  // namespace talvera
