/*
 * Lets the user pick a month from twelve radio buttons and type a year, with both preselected from
 * ProposedPostingMonth. On confirm the choice goes through ChoosePostingMonth, which fills month_
 * for the caller to read through month().
 */
#include "posting/posting_month_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/message.h"

namespace talvera {

PostingMonthDialog::PostingMonthDialog(QWidget* parent)
    : TalviDialog(parent, "BUCPERIODE", "Buchungsmonat") {
  using namespace bucperiode;
  setProperty("helpContext", 3053);
  static const char* const kMonths[] = {"&Januar", "&Februar", "&März",     "&April",   "Ma&i",      "J&uni",
                                        "Ju&li",   "Au&gust",  "&September", "&Oktober", "&November", "&Dezember"};
  auto* grid = new QGridLayout;
  for (int m = 0; m < 12; ++m)
    grid->addWidget(Register(kFirstMonth + m, new QRadioButton(QString::fromUtf8(kMonths[m]), this)), m % 6, m / 6);
  outer_->insertLayout(0, grid);
  // The month the user posted in last time, not today's.
  int month = 0, year = 0;
  ProposedPostingMonth(month, year);
  // Proposed month 1..12 maps to the button kFirstMonth + month - 1.
  SetChecked(kFirstMonth + month - 1, true);
  AddEdit(kYear, "&Jahr:", 4)->setText(QString::number(year));
  AddButtons();
}

bool PostingMonthDialog::Confirm() {
  using namespace bucperiode;
  int month = 0;
  // The last checked button wins, and month stays 0 when none is checked.
  for (int m = 0; m < 12; ++m)
    if (Checked(kFirstMonth + m)) month = m + 1;
  bool ok = false;
  int year = QString::fromStdString(FieldText(kYear)).trimmed().toInt(&ok);
  // An unreadable year, or one outside 1980..2079, shows message 8 at the year field and keeps the
  // dialog open.
  if (!ok || year < 1980 || year > 2079) {
    ShowMessage(8, kYear);
    return false;
  }
  // month_ is written only when the check passes, and a refusal is shown here.
  CheckResult r = ChoosePostingMonth(month, year, month_);
  if (!r) {
    ShowRefusal(r);
    return false;
  }
  return true;
}

}  // namespace talvera
