/*
 * Turns what an entry path typed into checked pieces of a booking, and turns a booking back into a
 * draft. Amounts are parsed into fixed-width amount texts. Both account fields are resolved and
 * their records read, and a customer, vendor or Sachkonto fills in the fields it implies. The tax
 * is then proposed at the document date. DraftFromBooking works the other way, refilling a draft
 * from a bat record that was taken back. EvaluateDraftAccounts ends with ProposeDraftTax when it
 * succeeds, so the draft's proposal follows the accounts it has just evaluated.
 */
#include "posting/booking_draft.h"

#include <cstring>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/account_balance.h"
#include "core/layouts/bat.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/period_date.h"
#include "core/today.h"

namespace talvera {

bool ParseAmountText(const std::string& typed, int width, bool allowSign, char* out) {
  char buffer[48];
  // Only texts of up to 46 bytes are copied, because AmountParse works in place in the 48-byte
  // buffer and the terminator must still fit.
  if (typed.size() >= sizeof buffer - 1) return false;
  std::strcpy(buffer, typed.c_str());
  if (!AmountParse(buffer, width, allowSign)) return false;
  // A negative zero is stored as zero.
  if (AmountIsZero(buffer)) buffer[width - 3] = ',';
  // Copies width characters plus the terminator, matching the width + 1 bytes that out holds; for
  // example, width 12 copies 13 bytes.
  CopyLimited(out, buffer, static_cast<std::size_t>(width) + 1);
  return true;
}

// Both accounts must resolve before a tax is proposed; if either lookup fails, no proposal is made
// and false is returned.
bool ProposeDraftTax(BookingDraft& draft, AccountRef& debit, AccountRef& credit) {
  if (!ResolveAccountText(draft.debit, debit) || !ResolveAccountText(draft.credit, credit))
    return false;
  char date[16];
  CopyLimited(date, draft.documentDate.empty() ? DayToday().text : draft.documentDate.c_str(),
              sizeof date);
  // A date that ParseDate rejects is replaced by today's date, so a half-typed date still gets a
  // proposal.
  if (ParseDate(date) != kDateOk) {
    CopyLimited(date, DayToday().text, sizeof date);
    ParseDate(date);
  }
  return ProposeTax(debit, credit, date, draft.proposal);
}

namespace {

namespace bat = layouts::bat;
namespace line_ = layouts::bat_line;
namespace sako = layouts::sako;
namespace personal = layouts::personal;

bool IsPersonal(int kind) { return kind == kDebitor || kind == kKreditor; }

// Drops leading spaces only and keeps trailing ones, so "  4711" gives "4711".
std::string Trimmed(const char* text) {
  std::string s(text);
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Formats a copy of the amount text for display and leaves the source amount untouched.
std::string Shown(const char* amount) {
  AmountDisplayText shown;
  CopyLimited(shown, amount, sizeof shown);
  AmountFormatQuiet(shown);
  return shown;
}

// Reads a found account's record and, when wanted, its balance for display.
bool Display(const AccountRef& a, std::vector<char>& record, AccountDisplay& out, bool withBalance) {
  out = AccountDisplay{};
  out.account = a;
  record.clear();
  // An account that was not found leaves the record and display empty but is no error; false comes
  // only from a failed read.
  if (!a.found()) return true;
  bool found = false;
  if (!ReadAccountRecord(a.number, a.kind, record, found)) return false;
  // A missing record, or no balance wanted, stops here with only the reference filled in.
  if (!found || !withBalance) return true;
  AmountText balance;
  char side = 0;
  // When no balance can be computed, the balance text stays empty instead of failing the whole
  // evaluation.
  if (layouts::AccountBalance(record.data(), a.kind, balance, &side))
    out.balance = Shown(balance) + " " + side;
  return true;
}

}  // namespace

bool EvaluateDraftAccounts(BookingDraft& draft, const EvaluationOptions& options,
                           AccountDisplay& debit, AccountDisplay& credit) {
  AccountRef d, c;
  if (!ResolveAccountText(draft.debit, d) || !ResolveAccountText(draft.credit, c)) return false;
  std::vector<char> debitRecord, creditRecord;
  if (!Display(d, debitRecord, debit, options.withBalances) || !Display(c, creditRecord, credit, options.withBalances))
    return false;

  // A customer or vendor: counter account, currency, text.
  draft.currencyEnabled = false;
  // The currency flag is reset first, so it stays on only while a personal account with a currency
  // is on either side. The debit side is handled before the credit side.
  for (int side = 0; side < 2; ++side) {
    const AccountDisplay& person = side == 0 ? debit : credit;
    const std::vector<char>& r = side == 0 ? debitRecord : creditRecord;
    if (!IsPersonal(person.account.kind) || r.empty()) continue;
    std::string& other = side == 0 ? draft.credit : draft.debit;
    std::string counter = Trimmed(layouts::FieldBytes(r.data(), personal::kCounterAccount));
    // The counter account fills the other field only when that field is blank, so a typed account
    // is never overwritten. The display of the filled-in account replaces the other side's
    // display, but its record is not kept for the cost-centre proposal below.
    if (other.find_first_not_of(' ') == std::string::npos && !counter.empty()) {
      other = counter;
      AccountRef found;
      std::vector<char> otherRecord;
      if (!ResolveAccountText(other, found) || !Display(found, otherRecord, side == 0 ? credit : debit, options.withBalances))
        return false;
    }
    std::string currency = layouts::GetText(r.data(), personal::kCurrency);
    if (!currency.empty()) {
      draft.currencyEnabled = true;
      // A currency already in the draft is kept; only an empty one takes the account's currency.
      if (draft.currency.empty()) draft.currency = currency;
    }
    // When both sides are personal accounts, the credit account's name ends up as the text,
    // because it is written last.
    if (options.textFromName) draft.text = person.account.name;
  }

  // A Sachkonto's cost centres, when none are typed.
  bool noCostCentres = draft.costCentre1.find_first_not_of(' ') == std::string::npos &&
                       draft.costCentre2.find_first_not_of(' ') == std::string::npos;
  // Runs only with cost accounting and while no cost centres are typed. The first Sachkonto side
  // that has any cost centre fills both fields and stops further proposals, so the debit side wins
  // over the credit side.
  for (int side = 0; side < 2 && options.costAccounting && noCostCentres; ++side) {
    const AccountDisplay& ledger = side == 0 ? debit : credit;
    const std::vector<char>& r = side == 0 ? debitRecord : creditRecord;
    if (ledger.account.kind != kSachkonto || r.empty()) continue;
    std::string cc1 = Trimmed(layouts::FieldBytes(r.data(), sako::kCostCentre1));
    std::string cc2 = Trimmed(layouts::FieldBytes(r.data(), sako::kCostCentre2));
    if (cc1.empty() && cc2.empty()) continue;
    draft.costCentre1 = cc1;
    draft.costCentre2 = cc2;
    // A cost behaviour of 2 gives kind 2; any other value gives kind 1.
    draft.costCentreKind = layouts::GetNumber(r.data(), sako::kCostBehaviour) == 2 ? 2 : 1;
    noCostCentres = false;
  }
  // ProposeDraftTax resolves the accounts again from the draft's texts, which now include any
  // counter account filled in above.
  AccountRef taxDebit, taxCredit;
  return ProposeDraftTax(draft, taxDebit, taxCredit);
}

// Reads the bat record field by field. The first line supplies the accounts, the tax proposal and
// the cost centres, and the lines are counted up to the first one with an empty debit account.
BookingDraft DraftFromBooking(const void* b) {
  BookingDraft d;
  char date[11];
  FormatDate(layouts::FieldBytes(b, bat::kVoucherDate), date, false);
  d.documentDate = date;
  d.documentNumber = layouts::GetText(b, bat::kVoucherNo);
  d.text = layouts::GetText(b, bat::kText);
  auto F = [](int i, const layouts::Field& f) { return bat::kLine.In(i, f); };
  d.debit = Trimmed(layouts::FieldBytes(b, F(0, line_::kDebitAccount)));
  d.credit = Trimmed(layouts::FieldBytes(b, F(0, line_::kCreditAccount)));
  int lines = 0;
  long long gross = 0;
  // Sums the gross of each line in cents and stops at the first empty debit account or after
  // kLineCount lines; for example, lines of 100,00 and 19,00 give 11900 cents.
  while (lines < bat::kLineCount && layouts::FieldBytes(b, F(lines, line_::kDebitAccount))[0] != '\0') {
    long long cents = 0;
    AmountToCents(layouts::FieldBytes(b, F(lines, line_::kGross)), &cents);
    gross += cents;
    ++lines;
  }
  AmountText sum;
  AmountFromCents(sum, gross);
  std::string code = layouts::GetText(b, bat::kCurrency);
  // With a currency, the summed lines are the foreign amount and the gross field takes the
  // record's home amount; without one, the sum is the gross.
  if (!code.empty()) {
    d.currencyEnabled = true;
    d.currency = code;
    d.foreignAmount = Shown(sum);
    d.gross = Shown(layouts::FieldBytes(b, bat::kHomeAmount));
  } else {
    d.gross = Shown(sum);
  }
  d.proposal.taxSide = static_cast<int>(layouts::GetNumber(b, F(0, line_::kTaxSide)));
  d.proposal.taxClass = static_cast<int>(layouts::GetNumber(b, F(0, line_::kTaxClass))) & 0xBF;
  d.proposal.rateIndex = static_cast<int>(layouts::GetNumber(b, F(0, line_::kRateIndex)));
  CopyLimited(d.proposal.rate, layouts::FieldBytes(b, F(0, line_::kRate)), sizeof d.proposal.rate);
  // The rate field is enabled only when the first line has a tax side.
  d.proposal.rateEnabled = d.proposal.taxSide != 0;
  // Rate and tax come back only for a single line. The tax is gross minus net and is left empty
  // when it is zero.
  if (lines == 1) {
    d.rate = RateForDisplay(layouts::FieldBytes(b, F(0, line_::kRate)));
    AmountText tax;
    AmountSubtract(tax, layouts::FieldBytes(b, F(0, line_::kGross)), layouts::FieldBytes(b, F(0, line_::kNet)));
    d.tax = AmountIsZero(tax) ? std::string() : Shown(tax);
  }
  d.costCentre1 = Trimmed(layouts::FieldBytes(b, F(0, line_::kCostCentre1)));
  d.costCentre2 = Trimmed(layouts::FieldBytes(b, F(0, line_::kCostCentre2)));
  d.costCentreKind = layouts::GetNumber(b, F(0, line_::kCostCentreKind)) == 2 ? 2 : 1;
  d.journalByte = static_cast<int>(layouts::GetNumber(b, F(0, line_::kJournalByte)));
  // A booking of several lines hands its whole record back as the draft's split, already checked,
  // so the split is used again on the next confirm.
  if (lines > 1) {
    const char* bytes = static_cast<const char*>(b);
    d.split.assign(bytes, bytes + bat::kLayout.recordLength);
    d.splitChecked = true;
  }
  return d;
}

}  // namespace talvera
