/*
 * Collects the lines of a split booking and hands them back as one booking record. The fixed side
 * (one account and gross amount) is typed or carried over at the top, and the other side is
 * entered one line at a time below it. Edits on the fixed side reach split_ through
 * FixedSideEdited, and each line is checked and stored by split_.AddLine. Edits to a line's
 * account, amount, rate or net choice re-run ProposeLineTax. The shared flag taxTyped_ decides
 * whether the tax field holds the user's amount or a proposal. Confirm has split_ fill a fresh
 * record, which becomes lines_ only on success.
 */
#include "posting/split_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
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

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/bat.h"
#include "core/settings.h"
#include "posting/tax_proposal.h"
#include "widgets/copy_target.h"
#include "widgets/dialog_look.h"

namespace talvera {
namespace {

namespace bat = layouts::bat;
namespace line_ = layouts::bat_line;
using namespace split_dialog;

// Copies the raw amount into the display buffer, bounded by its size, then formats it in place
// with AmountFormatQuiet.
std::string Shown(const char* amount) {
  AmountDisplayText shown;
  CopyLimited(shown, amount, sizeof shown);
  AmountFormatQuiet(shown);
  return shown;
}

// Also true for an empty string, since find_first_not_of then returns npos.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A rate field's text that reads as no rate: empty, or zero.
bool AmountIsZeroText(const std::string& rate) {
  RateText parsed;
  // Text that fails to parse also counts as no rate, so ProposeLineTax shows the tax as "0,00" and
  // disables it.
  return Blank(rate) || !ParseAmountText(rate, kRateWidth, false, parsed) || AmountIsZero(parsed);
}

// Strips only leading spaces, so trailing ones stay; a string of spaces only becomes empty.
std::string Trim(const char* s) {
  std::string t(s);
  std::size_t b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b);
}

}  // namespace

SplitDialog::SplitDialog(QWidget* parent, SplitKind kind, const std::string& fixedAccount,
                         const std::string& fixedGross, const std::string& documentDate,
                         const EntryContext& context)
    : TalviDialog(parent, kind == SplitKind::kOneDebitManyCredit ? "SPLIT_1N" : "SPLIT_N1",
                  kind == SplitKind::kOneDebitManyCredit ? "Habensplitbuchung" : "Sollsplitbuchung"),
      split_(kind, fixedAccount, fixedGross, documentDate, context),
      oneDebit_(kind == SplitKind::kOneDebitManyCredit) {
  bool oneDebit = oneDebit_;
  AddHeading(oneDebit ? "Soll" : "Haben");
  // Typed here when the entry dialog had none; the entry dialog takes them back.
  QLineEdit* fixed = AddEdit(kFixedAccount, "Konto:", 8);
  fixed->setText(QString::fromStdString(fixedAccount));
  TrackCopyTarget(fixed);
  AddEdit(kFixedGross, "&Bruttobetrag:", 15)->setText(QString::fromStdString(fixedGross));
  // Filled and shown or hidden by ShowHint.
  auto* hint = Register(kHint, new QLabel(this));
  hint->setWordWrap(true);
  form_->addRow(hint);
  AddHeading(oneDebit ? "Haben" : "Soll");
  TrackCopyTarget(AddEdit(kAccount, "Konto:", 8));
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(Register(kGrossChoice, new QRadioButton("Brutto", this)));
  kindRow->addWidget(Register(kNetChoice, new QRadioButton("&Netto", this)));
  kindRow->addStretch();
  AddRow("", kindRow);
  SetChecked(kGrossChoice, true);
  AddEdit(kAmount, "Betra&g:", 15);
  AddEdit(kRate, "S&teuer-%:", 5);
  AddEdit(kTax, "St&euerbetrag:", 15);
  // Cost centres are offered only when the kr setting is on and the entry is not a
  // reclassification; hidden fields are still read by ReadLine.
  bool costs = CurrentSettings().kr && context.mode != PostingMode::kReclassification;
  AddEdit(kCostCentre1, "Kost. &1:", 7)->setVisible(costs);
  AddEdit(kCostCentre2, "Kost. &2:", 7)->setVisible(costs);
  auto* costKind = new QHBoxLayout;
  costKind->addWidget(Register(kFixed, new QRadioButton("fix", this)));
  costKind->addWidget(Register(kVariable, new QRadioButton("variabel", this)));
  costKind->addStretch();
  SetChecked(kFixed, true);
  // Two independent choices: gross or net, fixed or variable costs.
  for (auto [a, b] : {std::pair{kGrossChoice, kNetChoice}, std::pair{kFixed, kVariable}}) {
    auto* group = new QButtonGroup(this);
    group->addButton(Radio(a));
    group->addButton(Radio(b));
  }
  SetChecked(kGrossChoice, true);
  if (costs) AddRow("", costKind);
  else {
    Radio(kFixed)->hide();
    Radio(kVariable)->hide();
  }
  // Hiding an edit leaves its form label visible, so the labels are hidden separately.
  if (!costs) {
    form_->labelForField(Edit(kCostCentre1))->hide();
    form_->labelForField(Edit(kCostCentre2))->hide();
  }
  QListWidget* list = AddList(kList, "", {{"Konto", 8, true}, {"Brutto", 13, true}, {"Netto", 13, true},
                                          {"Satz", 6, true}, {"Kost. 1", 8, false}, {"Kost. 2", 8, false}});
  list->setMinimumWidth(560);
  auto* sum = Register(kSum, new QLabel("0,00", this));
  form_->addRow("Summe:", sum);
  auto* box = new QDialogButtonBox(this);
  auto* take = Register(kTakeOver, box->addButton("&Übernehmen", QDialogButtonBox::ActionRole));
  auto* back = Register(kTakeBack, box->addButton("&Rückgängig", QDialogButtonBox::ActionRole));
  auto* ok = Register(kIdOkButton, AddStandardButton(box, QDialogButtonBox::Ok, QDialogButtonBox::AcceptRole, true));
  auto* discard = Register(kDiscard, box->addButton("&Verwerfen", QDialogButtonBox::RejectRole));
  outer_->addWidget(box);
  // Enter adds the typed line; OK is kept from becoming the default when it gets the focus, so
  // Enter never finishes the split by accident.
  take->setDefault(true);
  ok->setAutoDefault(false);
  connect(take, &QPushButton::clicked, this, [this] { TakeOver(); });
  connect(back, &QPushButton::clicked, this, [this] { RemoveLine(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(discard, &QPushButton::clicked, this, &QDialog::reject);
  InstallKeypadPlus(this, false);
  setTabOrder(Edit(kFixedAccount), Edit(kFixedGross));
  setTabOrder(Edit(kFixedGross), Edit(kAccount));
  setTabOrder(Edit(kAccount), Edit(kAmount));
  setTabOrder(Edit(kAmount), Edit(kRate));
  setTabOrder(Edit(kRate), Edit(kTax));

  for (int id : {kFixedAccount, kFixedGross})
    connect(Edit(id), &QLineEdit::textChanged, this, [this] { FixedSideEdited(); });
  // Leaving the fixed account re-proposes rate and tax from scratch, because the proposal depends
  // on that account.
  connect(Edit(kFixedAccount), &QLineEdit::editingFinished, this, [this] { ProposeLineTax(true); });
  // Only a changed account re-proposes; clearing the flag means leaving it again untouched keeps a
  // rate the user typed.
  connect(Edit(kAccount), &QLineEdit::editingFinished, this, [this] {
    if (Edit(kAccount)->isModified()) ProposeLineTax(true);
    Edit(kAccount)->setModified(false);
  });
  // textEdited fires only on typing, so the amount set by ProposeRemaining leaves taxTyped_ as it
  // is.
  connect(Edit(kAmount), &QLineEdit::textEdited, this, [this] {
    taxTyped_ = false;
    ProposeLineTax(false);
  });
  connect(Edit(kRate), &QLineEdit::editingFinished, this, [this] {
    if (!Edit(kRate)->isModified()) return;
    Edit(kRate)->setModified(false);
    taxTyped_ = false;
    ProposeLineTax(false);
  });
  // A typed tax sticks: later proposals leave it, and ReadLine passes it on to split_.
  connect(Edit(kTax), &QLineEdit::textEdited, this, [this] { taxTyped_ = true; });
  // Fires on both check and uncheck, so switching either way re-proposes the tax for the other
  // amount kind.
  connect(Radio(kNetChoice), &QRadioButton::toggled, this, [this] {
    taxTyped_ = false;
    ProposeLineTax(false);
  });

  // Fills the amount with what the fixed gross still lacks before the first line is typed.
  ProposeRemaining();
  ShowHint();
  // The first thing missing gets the focus.
  int first = Blank(fixedAccount) ? kFixedAccount : Blank(fixedGross) ? kFixedGross : kAccount;
  Edit(first)->setFocus();
}

SplitLineInput SplitDialog::ReadLine() const {
  SplitLineInput in;
  in.account = FieldText(kAccount);
  in.amount = FieldText(kAmount);
  in.amountIsNet = Checked(kNetChoice);
  in.rate = FieldText(kRate);
  // An empty tax lets split_ work it out; only a typed one is passed.
  in.tax = taxTyped_ ? FieldText(kTax) : std::string();
  in.costCentre1 = FieldText(kCostCentre1);
  in.costCentre2 = FieldText(kCostCentre2);
  // Variable costs are coded 2, fixed costs 1.
  in.costCentreKind = Checked(kVariable) ? 2 : 1;
  return in;
}

void SplitDialog::ProposeLineTax(bool afresh) {
  SplitLineInput in = ReadLine();
  // Dropping rate and tax makes the proposal start from the account's own rate, not the one shown.
  if (afresh) {
    in.rate.clear();
    taxTyped_ = false;
    in.tax.clear();
  }
  SplitLineProposal p;
  // When the proposal fails or finds nothing, the fields keep what they show.
  if (!split_.ProposeLine(in, p) || !p.found) return;
  if (afresh) {
    SetFieldText(kRate, p.rate);
    EnableField(kRate, p.rateEnabled);
  }
  if (taxTyped_) return;
  // For example, with rate "0,00" the tax becomes "0,00" and is disabled, even when the proposal
  // allows a tax.
  bool taxed = p.taxEnabled && !AmountIsZeroText(FieldText(kRate));
  SetFieldText(kTax, taxed ? p.tax : std::string("0,00"));
  EnableField(kTax, taxed);
}

void SplitDialog::FixedSideEdited() {
  split_.SetFixedSide(FieldText(kFixedAccount), FieldText(kFixedGross));
  // A proposal the user has not changed follows the new amount.
  if (FieldText(kAmount).empty() || FieldText(kAmount) == proposedAmount_) ProposeRemaining();
  ShowHint();
}

// What the fixed side lacks, said where it is to be typed.
void SplitDialog::ShowHint() {
  bool account = Blank(FieldText(kFixedAccount)), gross = Blank(FieldText(kFixedGross));
  std::string missing;
  if (account) missing = oneDebit_ ? "das Sollkonto" : "das Habenkonto";
  // With both blank the hint names "das Sollkonto und den Bruttobetrag" (or the Habenkonto).
  if (account && gross) missing += " und ";
  if (gross) missing += "den Bruttobetrag";
  SetFieldText(kHint, missing.empty() ? std::string()
                                      : "Tragen Sie bitte oben noch " + missing + " der Buchung ein.");
  Control(kHint)->setVisible(!missing.empty());
}

bool SplitDialog::TakeOver() {
  CheckResult r = split_.AddLine(ReadLine());
  if (!r) {
    ShowRefusal(r);
    // The focus moves to the control the refusal names, if there is one.
    if (QWidget* w = Control(r.control)) w->setFocus();
    return false;
  }
  // The amount is not cleared here because ProposeRemaining rewrites it; the fixed side stays as
  // typed.
  for (int id : {kAccount, kRate, kTax, kCostCentre1, kCostCentre2}) Edit(id)->clear();
  for (int id : {kRate, kTax}) EnableField(id, true);
  taxTyped_ = false;
  FillList();
  ProposeRemaining();
  Edit(kAccount)->setFocus();
  return true;
}

bool SplitDialog::RemoveLine() {
  QListWidget* list = List(kList);
  int row = list->currentRow();
  // currentRow is -1 when no row is selected; a refusal from split_ leaves the list as it is.
  if (row < 0 || !split_.RemoveLine(row)) return false;
  FillList();
  ProposeRemaining();
  return true;
}

void SplitDialog::FillList() {
  std::vector<std::string> lines;
  for (int i = 0; i < split_.lineCount(); ++i) {
    // Maps a line field to the i-th line slot of the booking record.
    auto F = [i](const layouts::Field& f) { return bat::kLine.In(i, f); };
    const void* r = split_.record();
    std::string debit = Trim(layouts::FieldBytes(r, F(line_::kDebitAccount)));
    std::string credit = Trim(layouts::FieldBytes(r, F(line_::kCreditAccount)));
    // Each row shows the account of the many-account side, since the fixed account is the same for
    // all lines.
    const std::string& other = oneDebit_ ? credit : debit;
    lines.push_back(other + "\t" + Shown(layouts::FieldBytes(r, F(line_::kGross))) + "\t" +
                    Shown(layouts::FieldBytes(r, F(line_::kNet))) + "\t" +
                    RateForDisplay(layouts::FieldBytes(r, F(line_::kRate))) + "\t" +
                    Trim(layouts::FieldBytes(r, F(line_::kCostCentre1))) + "\t" +
                    Trim(layouts::FieldBytes(r, F(line_::kCostCentre2))));
  }
  // Qualified so that it reaches the free list helper, not this member.
  talvera::FillList(List(kList), lines, true);
  SetFieldText(kSum, Shown(split_.sum()));
}

void SplitDialog::ProposeRemaining() {
  AmountText rest;
  split_.Remaining(rest);
  // A zero remainder leaves the amount empty, and FixedSideEdited treats an empty amount like an
  // untouched proposal.
  proposedAmount_ = AmountIsZero(rest) ? std::string() : Shown(rest);
  SetFieldText(kAmount, proposedAmount_);
}

bool SplitDialog::Confirm() {
  // A fresh record laid out per the booking layout each time; lines_ changes only when Finish
  // succeeds, so a refused OK keeps the earlier result.
  std::vector<char> record(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, record.data());
  CheckResult r = split_.Finish(record.data());
  if (!r) {
    ShowRefusal(r);
    if (QWidget* w = Control(r.control)) w->setFocus();
    return false;
  }
  lines_ = std::move(record);
  return true;
}

}  // namespace talvera
