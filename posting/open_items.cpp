// Open items of a committed booking: every invoice and every payment of a
// Debitor or Kreditor appears on the account's open-item card.
#include <cstring>

#include "core/layouts/bank.h"
#include "core/layouts/bat.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "posting/booking_lines.h"
#include "posting/posting_state.h"

namespace talvera::posting {
namespace {

namespace bat = layouts::bat;
namespace op = layouts::open_item;
namespace personal = layouts::personal;

// One open item to be made: the booking line it comes from, whether the Kreditor or Debitor sits
// on the debit side, whether it is a credit note (its amount written with '-'), and the
// home-currency amount it carries.
struct OpenItemLine {
  int line;
  int personalKind;
  bool personalOnDebit;
  bool credit;
  const char* amount;  // home currency
};

bool IsPersonal(int kind) { return kind == kKreditor || kind == kDebitor; }

// Several lines of one invoice to one account become one open item.
bool Mergeable(const PostedBooking& p) {
  // A single line never merges. All lines must share the first line's class byte, none may be
  // Sachkonto on both sides, and on each side that is personal the account must match the previous
  // line's.
  if (p.lineCount < 2) return false;
  for (int i = 0; i < p.lineCount; ++i) {
    const PostedLine& l = p.lines[i];
    if (l.classByte != p.lines[0].classByte) return false;
    if (l.debitKind == kSachkonto && l.creditKind == kSachkonto) return false;
    if (i == 0) continue;
    const PostedLine& prev = p.lines[i - 1];
    if (IsPersonal(l.debitKind) && std::strcmp(l.debit, prev.debit) != 0) return false;
    if (IsPersonal(l.creditKind) && std::strcmp(l.credit, prev.credit) != 0) return false;
  }
  return true;
}

// Which open item a line makes, if any.
bool OpenItemOf(const PostedLine& l, int i, const char* amount, OpenItemLine& out) {
  // The sign and the personal account's side together decide "credit". A Debitor on debit with
  // 100,00 is an invoice, and with -100,00 a credit note. A Debitor on credit with 100,00 is the
  // credit. A zero amount is never a credit. Two personal sides or two Sachkonten make no item,
  // and `out` is left untouched.
  bool negative = AmountIsNegative(amount);
  bool positive = !negative && !AmountIsZero(amount);
  if (l.debitKind == kDebitor && l.creditKind == kSachkonto) out = {i, kDebitor, true, negative, amount};
  else if (l.debitKind == kSachkonto && l.creditKind == kDebitor) out = {i, kDebitor, false, positive, amount};
  else if (l.debitKind == kSachkonto && l.creditKind == kKreditor) out = {i, kKreditor, false, negative, amount};
  else if (l.debitKind == kKreditor && l.creditKind == kSachkonto) out = {i, kKreditor, true, positive, amount};
  else return false;
  return true;
}

// Copies the amount with its terminator, then overwrites the sign position. Whatever sign the text
// had, the result reads '-' for a credit and ',' otherwise.
void SignedMagnitude(char* out, const char* amount, bool credit) {
  std::memcpy(out, amount, kAmountWidth + 1);
  out[kAmountSignPos] = credit ? '-' : ',';
}

// The deduction account of the line's class: Kreditoren use the first three
// of the six accounts, Debitoren the last three; each three are zero/other,
// reduced and standard rate.
int DeductionIndex(int personalKind, int classByte) {
  // Bit 2 wins over bit 4. A Kreditor line with class 6 gives 0 + 2 = 2; a Debitor line with class
  // 4 gives 3 + 1 = 4; class 0 gives the base alone.
  int base = personalKind == kKreditor ? 0 : 3;
  int which = (classByte & 2) ? 2 : (classByte & 4) ? 1 : 0;
  return base + which;
}
const std::string& DeductionAccount(int personalKind, int classByte) {
  return CurrentMandantSettings().ab[DeductionIndex(personalKind, classByte)];
}
// An empty string counts as empty too.
bool IsEmptyAccount(const std::string& account) { return account.find_first_not_of(' ') == std::string::npos; }

// The counter account when it is one of the Mandant's bank accounts, else
// the first bank account.
bool BankAccount(const char* counter, char* out) {
  namespace bank = layouts::bank;
  char r[bank::kLayout.recordLength];
  bool found = false;
  // Fails only on a store error. When the bank file holds no record at all, `out` is left as an
  // empty string.
  if (!GetEqual(r, KeyValue(counter, kAccountNoWidth + 1), found, kSlotBank)) return false;
  if (!found) {
    if (!GetFirstFound(r, found, kSlotBank)) return false;
    CloseSlot(kSlotBank);
  }
  out[0] = '\0';
  if (found) CopyLimited(out, layouts::FieldBytes(r, bank::kAccountNo), kAccountNoWidth + 1);
  return true;
}

int PaymentDays(int paymentDays, int discountDays) {
  // Payment days set on the account win. Otherwise the due date is at least two weeks away:
  // discount days 10 give 14, and discount days 20 give 20.
  if (paymentDays != 0) return paymentDays;
  return discountDays < 15 ? 14 : discountDays;
}

bool CreateOpenItem(const void* booking, const PostedLine& line, const OpenItemLine& item) {
  const char* accountNo = item.personalOnDebit ? line.debit : line.credit;
  const char* counter = item.personalOnDebit ? line.credit : line.debit;
  char account[personal::kLayout.recordLength];
  bool found = false;
  // A personal account that is not on file fails the item, as a store error does.
  if (!ReadAccount(item.personalKind, accountNo, account, found) || !found) return false;
  int slot = item.personalKind == kDebitor ? kSlotOpdebi : kSlotOpkred;

  // The next number after the highest one of the file.
  char r[op::kLayout.recordLength];
  if (!GetLastFound(r, found, slot)) return false;
  // An empty file starts the numbering at 1.
  long number = found ? layouts::GetNumber(r, op::kId) + 1 : 1;

  const std::string& deduction = DeductionAccount(item.personalKind, line.classByte);
  // Checked before anything is written, so a missing deduction account leaves no partial item.
  if (IsEmptyAccount(deduction)) {
    CloseSlot(slot);
    ShowMessage(msg::kDeductionAccountsMissing);
    return false;
  }
  layouts::InitRecord(op::kLayout, r);
  layouts::SetNumber(r, op::kId, number);
  layouts::SetRawText(r, op::kAccountNo, accountNo);
  layouts::SetRawText(r, op::kShortCode, layouts::FieldBytes(account, personal::kShortCode));
  layouts::SetRawText(r, op::kVoucherNo, layouts::FieldBytes(booking, bat::kVoucherNo));
  layouts::SetRawText(r, op::kAccountName, layouts::FieldBytes(account, personal::kName));
  layouts::SetRawText(r, op::kPurpose, layouts::FieldBytes(booking, bat::kText));
  layouts::SetNumber(r, op::kCreditNote, item.credit ? 1 : 0);

  // Dates: value date, due date and discount date, year-first.
  const char* documentDate = layouts::FieldBytes(booking, bat::kVoucherDate);
  // A credit note gets no discount and no payment term, so its value, due and discount dates all
  // equal the voucher date.
  int discountDays = item.credit ? 0 : static_cast<int>(layouts::GetNumber(account, personal::kDiscountDays));
  int paymentDays = item.credit ? 0
                                : PaymentDays(static_cast<int>(layouts::GetNumber(account, personal::kPaymentDays)),
                                              discountDays);
  PeriodDate value, due, discount;
  CopyLimited(value, documentDate, sizeof value);
  // When AddDays fails, the date falls back to the voucher date.
  if (!AddDays(documentDate, paymentDays, due)) CopyLimited(due, documentDate, sizeof due);
  if (!AddDays(documentDate, discountDays, discount)) CopyLimited(discount, documentDate, sizeof discount);
  // The dates are computed in voucher-date form and turned year-first only afterwards, since
  // AddDays reads the voucher's form.
  for (char* d : {value, due, discount}) ToSortDate(d);
  layouts::SetRawText(r, op::kValueDate, value);
  layouts::SetRawText(r, op::kDueDate, due);
  layouts::SetRawText(r, op::kDiscountDate, discount);

  // Amounts: the home-currency amount, the foreign one beside it.
  AmountText amount;
  SignedMagnitude(amount, item.amount, item.credit);
  const char* currency = layouts::FieldBytes(booking, bat::kCurrency);
  if (currency[0]) {
    AmountText foreign;
    SignedMagnitude(foreign, line.foreignAmount, item.credit);
    layouts::SetRawText(r, op::kCurrency, currency);
    layouts::SetRawText(r, op::kCurrencyAmount, foreign);
  }
  // A new item is wholly open: its amount, outstanding amount and remainder start equal.
  for (const layouts::Field& f : {op::kAmount, op::kOutstanding, op::kRemainder})
    layouts::SetRawText(r, f, amount);
  layouts::SetRawText(r, op::kTaxRate, layouts::FieldBytes(booking, bat::kLine.In(item.line, layouts::bat_line::kRate)));
  layouts::SetRawText(r, op::kDiscountAccount, deduction);
  char bank[kAccountNoWidth + 1];
  if (!BankAccount(counter, bank)) return false;
  layouts::SetRawText(r, op::kBankAccount, bank);

  const char* percent = layouts::FieldBytes(account, personal::kDiscountPercent);
  layouts::SetRawText(r, op::kDiscountPercent, percent[0] ? percent : kZeroRate);
  layouts::SetNumber(r, op::kDiscountDays, discountDays);
  layouts::SetNumber(r, op::kPaymentDays, paymentDays);
  // A discount amount is set only for a nonzero percentage with a discount term that differs from
  // the payment term. For a credit note both terms are 0, so none is set.
  if (percent[0] && !AmountIsZero(percent) && discountDays != paymentDays) {
    AmountText discountAmount;
    if (AmountPercentOf(discountAmount, amount, percent))
      layouts::SetRawText(r, op::kDiscountAmount, discountAmount);
  }
  // Credit notes are never dunned. An account with dunning key -1 excludes its items too.
  bool dunnable = !item.credit && layouts::GetNumber(account, personal::kDunningKey) != -1;
  layouts::SetNumber(r, op::kDunningLevel, dunnable ? 0 : -1);
  layouts::SetNumber(r, op::kReminder2Days, CurrentSettings().mahn2);
  layouts::SetNumber(r, op::kReminder3Days, CurrentSettings().mahn3);
  // The journal key of the line, so that a storno finds its open items.
  std::memcpy(layouts::FieldBytes(r, op::kSettlementData), line.journalKey, 10);

  // The slot is closed whether or not the insert succeeded.
  bool ok = Insert(r, slot);
  CloseSlot(slot);
  return ok;
}

}  // namespace

bool CreateOpenItemOfLine(const void* booking, const PostedLine& line, int lineIndex, int personalKind,
                          bool personalOnDebit, bool credit, const char* amount) {
  // Takes the item's choice from the caller and skips OpenItemOf's selection.
  return CreateOpenItem(booking, line, {lineIndex, personalKind, personalOnDebit, credit, amount});
}

unsigned MissingDeductionAccounts(const PostedBooking& posted) {
  // Selects lines exactly as CreateOpenItems does, so the mask names the accounts that posting
  // would need.
  bool merged = Mergeable(posted);
  AmountText sum = "000000000,00";
  // A merged booking checks only its first line, carrying the sum of all gross amounts.
  if (merged)
    for (int i = 0; i < posted.lineCount; ++i) AmountAddInPlace(sum, posted.lines[i].gross);
  unsigned missing = 0;
  int lines = merged ? 1 : posted.lineCount;
  for (int i = 0; i < lines; ++i) {
    const PostedLine& line = posted.lines[i];
    OpenItemLine item;
    if (!OpenItemOf(line, i, merged ? sum : line.gross, item)) continue;
    int index = DeductionIndex(item.personalKind, line.classByte);
    // Bit n stands for deduction account n. A standard-rate Kreditor line with account 2 blank
    // gives 1u << 2 = 4.
    if (IsEmptyAccount(CurrentMandantSettings().ab[index])) missing |= 1u << index;
  }
  return missing;
}

bool CreateOpenItems(void* booking, const PostedBooking& posted) {
  bool merged = Mergeable(posted);
  AmountText sum = "000000000,00";
  if (merged)
    for (int i = 0; i < posted.lineCount; ++i) AmountAddInPlace(sum, posted.lines[i].gross);
  int lines = merged ? 1 : posted.lineCount;
  for (int i = 0; i < lines; ++i) {
    const PostedLine& line = posted.lines[i];
    OpenItemLine item;
    if (!OpenItemOf(line, i, merged ? sum : line.gross, item)) continue;
    // Stops at the first failure. Items made by earlier lines are not taken back here.
    if (!CreateOpenItem(booking, line, item)) {
      ShowMessage(msg::kOpenItemsNotStored);
      return false;
    }
  }
  return true;
}

}  // namespace talvera::posting
