/*
 * Checks a booking draft from the entry dialog and builds its batch record step by step, stopping
 * at the first check that fails. CheckBooking runs the header steps: room, split, date, posting
 * lock and month, closing date, document number and text. For a booking without split it then runs
 * CheckLine, which resolves the accounts, amount, rate and tax and hands the written line to
 * CheckLineTax and CheckLineCostCentres. A refusal carries a message number and the control to
 * focus; message 0 only focuses that control (ShowRefusal). The control total adds up either a
 * booking's home amount or the gross amounts of its lines.
 */
#include "posting/booking_checks.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "posting/booking_currency.h"
#include "posting/festschreibung.h"
#include "core/tax_rates.h"

namespace talvera {
namespace {

namespace bat = layouts::bat;
namespace line_ = layouts::bat_line;
namespace sako = layouts::sako;
using namespace buclau;

// Free room must exceed this many kilobytes; exactly 100 free is refused.
constexpr long long kMinFreeKilobytes = 100;
// The list may hold 5000 entries; refusal starts at 5001.
constexpr int kMaxListEntries = 5000;
constexpr int kTextWidth = 35;

layouts::Field L(const layouts::Field& f) { return bat::kLine.In(0, f); }

bool SameAccount(const char* a, const char* b) { return std::strncmp(a, b, kAccountNoWidth) == 0; }

// An empty receivables or payables setting never matches.
bool IsCollective(const char* account) {
  const MandantValues& m = CurrentMandant();
  return (m.receivablesAccount[0] && SameAccount(account, m.receivablesAccount)) ||
         (m.payablesAccount[0] && SameAccount(account, m.payablesAccount));
}

// Text in the record's code page cut to `width` characters.
std::string CutText(const std::string& utf8, std::size_t width) {
  // Cut after conversion, so the width counts code-page bytes, one per character.
  std::string cp = Utf8ToCp1252(utf8);
  if (cp.size() > width) cp.resize(width);
  return cp;
}

// The date: parsed (a day alone in the posting month), in an open year, and
// that year selected.
CheckResult CheckDate(const BookingDraft& draft, const PostingMonth& month, char* date) {
  CopyLimited(date, draft.documentDate.c_str(), 16);
  // Any result other than a bad day or a bad month is reported as a bad year.
  switch (ParseEntryDate(date, month)) {
    case kDateOk: break;
    case kBadDay: return CheckResult::Refuse(msg::kBadDay, kDate);
    case kBadMonth: return CheckResult::Refuse(msg::kBadMonth, kDate);
    default: return CheckResult::Refuse(msg::kBadYear, kDate);
  }
  int year = YearOfDate(date);
  // Year 0 means the date lies in no fiscal year.
  if (year == 0) return CheckResult::Refuse(msg::kPostingDateOutsideYears, kDate);
  // Message 0: the refusal only focuses the date field.
  if (!SwitchWorkingYear(std::to_string(year))) return CheckResult::Refuse(0, kDate);
  return CheckResult::Pass();
}

// A refused posting month marks the text with the date the user typed, once.
void MarkLateDocument(BookingDraft& draft) {
  std::string mark = " v." + draft.documentDate;
  // A text already marked with this date is left alone, so repeated refusals do not add the mark
  // again.
  if (draft.text.find(mark) != std::string::npos) return;
  std::string cp = Utf8ToCp1252(draft.text);
  // A full-length text that already holds some " v." mark keeps it. Otherwise the mark is appended
  // and the whole text cut to 35 bytes, which may cut the mark short.
  if (cp.size() >= static_cast<std::size_t>(kTextWidth) && cp.find(" v.") != std::string::npos) return;
  draft.text = Cp1252ToUtf8(CutText(draft.text + mark, kTextWidth));
}

// The last day of the fiscal year a date belongs to.
void LastDayOfYear(const char* date, char* out) {
  // The characters at offsets 4 and 5 give the year index, e.g. "07" gives 7.
  int yearIndex = (date[4] - '0') * 10 + (date[5] - '0');
  MakePeriodDate(out, DaysInPeriod(12, yearIndex), 12, yearIndex);
}

CheckResult CheckAccount(const std::string& typed, int control, int missingMessage, AccountRef& out) {
  if (typed.find_first_not_of(' ') == std::string::npos)
    return CheckResult::Refuse(msg::kFieldEmpty, control);
  if (!ResolveAccountText(typed, out)) return CheckResult::Refuse(0, control);
  if (!out.found()) return CheckResult::Refuse(missingMessage, control);
  return CheckResult::Pass();
}

// The class a typed rate stands for at the document date, as the engine
// will resolve it.
bool ClassOfRateAt(const char* rate, const char* date, int& rateClass) {
  RatesInForceGuard keep;
  if (!RatesInForce(date)) return false;
  const RatesInForceValue& r = CurrentRatesInForce();
  // Compared as exact strings with the rates in force at the date; a non-zero rate that matches
  // neither is kOtherRate.
  if (std::strcmp(rate, r.standard) == 0) rateClass = kStandardRate;
  else if (std::strcmp(rate, r.reduced) == 0) rateClass = kReducedRate;
  else if (AmountIsZero(rate)) rateClass = kZeroRateClass;
  else rateClass = kOtherRate;
  return true;
}

}  // namespace

CheckResult CheckLineTax(void* b, int i, const TaxProposal& proposal, const char* date,
                         const AccountRef& debit, const AccountRef& credit, const char* rate) {
  auto F = [i](const layouts::Field& f) { return bat::kLine.In(i, f); };
  int taxSide = proposal.taxSide;
  int rateClass = proposal.taxClass;
  int index = proposal.rateIndex;
  // The class is looked up again only for a line with a tax side and a non-zero rate outside the
  // EC and reverse-charge classes. It also requires that the proposal has no class or that the
  // typed rate differs from it. For example, a proposal at the standard rate with the reduced rate
  // typed becomes kReducedRate.
  if (taxSide != 0 && rateClass != kEcRate && rateClass != kReverseChargeRate && !AmountIsZero(rate) &&
      (rateClass == 0 || std::strcmp(rate, proposal.rate) != 0)) {
    if (!ClassOfRateAt(rate, date, rateClass)) return CheckResult::Refuse(msg::kTaxAccountUnknown, kRate);
  }
  layouts::SetNumber(b, F(line_::kTaxSide), taxSide);
  layouts::SetNumber(b, F(line_::kTaxClass), rateClass);
  layouts::SetNumber(b, F(line_::kRateIndex), index);
  // The three fields are written first, so even an untaxed line records its side, class and index.
  if (taxSide == 0 || rateClass == 0) return CheckResult::Pass();
  // A zero rate of a taxing class posts no tax; an EG line still needs its
  // rate record for the reverse charge, and so does a § 13b line, whose
  // invoice carries no tax whatever its rate.
  bool reverseCharge = rateClass == kReverseChargeRate;
  // For reverse charge, untaxed means gross and net are equal byte for byte; for any other class,
  // a zero rate outside the zero-rate class.
  bool untaxed = reverseCharge ? std::strcmp(layouts::FieldBytes(b, F(line_::kGross)),
                                             layouts::FieldBytes(b, F(line_::kNet))) == 0
                               : AmountIsZero(rate) && rateClass != kZeroRateClass;
  if (untaxed && rateClass != kEcRate && !reverseCharge) return CheckResult::Pass();

  RateRecord record;
  // The zero-rate class needs no rate record; its line keeps the proposal's index.
  if (rateClass != kZeroRateClass) {
    bool found = false;
    if (!RateRecordAt(rateClass, date, record, found))
      return CheckResult::Refuse(msg::kTaxAccountUnknown, kRate);
    if (!found && reverseCharge) {
      char shown[11];
      FormatDate(date, shown, true);
      return CheckResult::Refuse(msg::kNoReverseChargeRate, kRate, shown);
    }
    if (!found) return CheckResult::Refuse(msg::kTaxAccountUnknown, kRate);
    // The index of the record in force at the date replaces the proposed one.
    layouts::SetNumber(b, F(line_::kRateIndex), record.index);
  }
  // Tax side 2 puts the net amount on the debit account and any other side puts it on credit; that
  // account must be an existing Sachkonto.
  const AccountRef& net = taxSide == 2 ? debit : credit;
  std::vector<char> account;
  bool found = false;
  if (net.kind != kSachkonto || !ReadAccountRecord(net.number, kSachkonto, account, found) || !found)
    return CheckResult::Refuse(msg::kTaxAccountUnknown, kRate);
  if (rateClass == kZeroRateClass || untaxed) return CheckResult::Pass();

  // The list shows the tax account the engine will use.
  int taxKey = static_cast<int>(layouts::GetNumber(account.data(), sako::kTaxKey));
  bool customerToLedger = debit.kind == kDebitor && credit.kind == kSachkonto;
  const MandantValues& m = CurrentMandant();
  const char* taxAccount = record.outputTaxAccount;
  // Input tax applies when the net account's tax key has the input bit, except for a Debitor
  // debited against a Sachkonto. Failing that, the cash-basis account applies when the mandant
  // uses cash basis and a Debitor is on either side. Otherwise output tax applies.
  if (!customerToLedger && (taxKey & kInputTaxBit)) taxAccount = record.inputTaxAccount;
  else if (m.cashBasis && (debit.kind == kDebitor || credit.kind == kDebitor)) taxAccount = m.cashBasisAccount;
  layouts::SetRawText(b, F(line_::kListTaxAccount), taxAccount);
  return CheckResult::Pass();
}

CheckResult CheckLineCostCentres(void* b, int i, const std::string& typed1, const std::string& typed2,
                                 int kind, const EntryContext& context, const AccountRef& debit,
                                 const AccountRef& credit) {
  // There are no cost centres without cost accounting, nor in a reclassification.
  if (!context.costAccounting || context.mode == PostingMode::kReclassification)
    return CheckResult::Pass();
  char centre[2][kAccountNoWidth + 1] = {"", ""};
  const std::string* typed[2] = {&typed1, &typed2};
  const int controls[2] = {kCostCentre1, kCostCentre2};
  for (int c = 0; c < 2; ++c) {
    if (typed[c]->find_first_not_of(' ') == std::string::npos) continue;
    bool exists = false;
    if (!CostCentreExists(*typed[c], exists)) return CheckResult::Refuse(0, controls[c]);
    if (!exists) return CheckResult::Refuse(msg::kCostCentreMissing, controls[c], *typed[c]);
    // Stored from its first non-space character, padded to account-number width.
    CopyLimited(centre[c], typed[c]->c_str() + typed[c]->find_first_not_of(' '), sizeof centre[c]);
    PadLeft(centre[c], kAccountNoWidth);
  }
  if (centre[0][0] && centre[1][0] && std::strcmp(centre[0], centre[1]) == 0)
    return CheckResult::Refuse(msg::kCostCentresEqual, kCostCentre2);
  // With no cost centre given, the line is refused only when one is required and a Sachkonto side
  // is of account class 8; an account that cannot be read counts as not class 8.
  if (!centre[0][0] && !centre[1][0]) {
    if (!context.costCentreRequired) return CheckResult::Pass();
    for (const AccountRef* a : {&debit, &credit}) {
      if (a->kind != kSachkonto) continue;
      std::vector<char> r;
      bool found = false;
      if (ReadAccountRecord(a->number, kSachkonto, r, found) && found &&
          layouts::GetNumber(r.data(), sako::kAccountClass) == 8)
        return CheckResult::Refuse(msg::kCostCentreRequired, kCostCentre1);
    }
    return CheckResult::Pass();
  }
  // Both fields are written once either is given; kind 2 stays 2 and any other kind becomes 1.
  layouts::SetRawText(b, bat::kLine.In(i, line_::kCostCentre1), centre[0]);
  layouts::SetRawText(b, bat::kLine.In(i, line_::kCostCentre2), centre[1]);
  layouts::SetNumber(b, bat::kLine.In(i, line_::kCostCentreKind), kind == 2 ? 2 : 1);
  return CheckResult::Pass();
}

namespace {

// Step 9: the single line of a booking without split.
CheckResult CheckLine(void* b, BookingDraft& draft, const EntryContext& context, const char* date) {
  AccountRef debit, credit;
  if (CheckResult r = CheckAccount(draft.debit, kDebit, msg::kNoSuchDebitAccount, debit); !r) return r;
  if (CheckResult r = CheckAccount(draft.credit, kCredit, msg::kNoSuchCreditAccount, credit); !r) return r;
  // The same account on both sides, compared over the account-number width.
  if (SameAccount(debit.number, credit.number))
    return CheckResult::Refuse(msg::kSameDebitAndCredit, kDebit);
  if (IsCollective(debit.number)) return CheckResult::Refuse(msg::kCollectiveAccountDirect, kDebit);
  if (IsCollective(credit.number)) return CheckResult::Refuse(msg::kCollectiveAccountDirect, kCredit);

  // The amount: in home currency, or the foreign amount converted at the
  // document date.
  AmountText gross;
  // With a currency, the typed foreign amount is parsed and converted at the document date. The
  // record stores the currency code and the home amount, and the draft shows the formatted home
  // amount.
  bool currency = draft.currencyEnabled;
  int amountControl = currency ? kForeignAmount : kGross;
  if (currency && draft.currency.find_first_not_of(' ') == std::string::npos)
    return CheckResult::Refuse(msg::kChooseCurrency, kCurrency);
  if (!ParseAmountText(currency ? draft.foreignAmount : draft.gross, kAmountWidth, true, gross))
    return CheckResult::Refuse(msg::kAmountFormat, amountControl);
  if (AmountIsZero(gross)) return CheckResult::Refuse(msg::kAmountZero, amountControl);
  if (currency) {
    AmountText home;
    std::string code = draft.currency.substr(draft.currency.find_first_not_of(' '));
    if (!ConvertToHome(code, date, gross, home)) return CheckResult::Refuse(0, kForeignAmount);
    layouts::SetText(b, bat::kCurrency, code);
    layouts::SetRawText(b, bat::kHomeAmount, home);
    AmountDisplayText shown;
    std::strcpy(shown, home);
    AmountFormat(shown);
    draft.homeAmount = shown;
  }

  // Rate and tax (none in a reclassification).
  RateText rate;
  AmountText tax, net;
  // The defaults are a zero rate and zero tax, kept in a reclassification so that net equals
  // gross.
  std::strcpy(rate, kZeroRate);
  std::strcpy(tax, kZeroAmount);
  bool reclassification = context.mode == PostingMode::kReclassification;
  if (!reclassification) {
    // An empty rate field takes the proposal's rate.
    const std::string& typedRate = draft.rate.empty() ? std::string(draft.proposal.rate) : draft.rate;
    if (!ParseAmountText(typedRate, kRateWidth, false, rate))
      return CheckResult::Refuse(msg::kBadPercentage, kRate);
    // Tax comes only from a non-zero rate of a class that splits the gross. A blank tax field is
    // split from the gross and a typed tax is parsed; otherwise tax stays zero.
    if (!AmountIsZero(rate) && RateSplitsGross(draft.proposal.taxClass)) {
      if (draft.tax.find_first_not_of(' ') == std::string::npos) {
        if (!SplitGross(gross, rate, net, tax)) return CheckResult::Refuse(msg::kAmountFormat, kTax);
      } else if (!ParseAmountText(draft.tax, kAmountWidth, true, tax)) {
        return CheckResult::Refuse(msg::kAmountFormat, kTax);
      }
    }
    // Tax must carry the gross amount's sign, e.g. a gross of -119.00 with a tax of 19.00 is
    // refused.
    if (!AmountIsZero(tax) && AmountIsNegative(tax) != AmountIsNegative(gross))
      return CheckResult::Refuse(msg::kTaxSignDiffers, kTax);
    long long taxCents = 0, grossCents = 0;
    AmountToCents(tax, &taxCents);
    AmountToCents(gross, &grossCents);
    // Compared in cents by absolute value, so a tax equal to the gross passes.
    if ((taxCents < 0 ? -taxCents : taxCents) > (grossCents < 0 ? -grossCents : grossCents))
      return CheckResult::Refuse(msg::kTaxExceedsGross, kTax);
  }
  AmountSubtract(net, gross, tax);

  layouts::SetRawText(b, L(line_::kDebitAccount), debit.number);
  layouts::SetRawText(b, L(line_::kCreditAccount), credit.number);
  layouts::SetNumber(b, L(line_::kDebitKind), debit.kind);
  layouts::SetNumber(b, L(line_::kCreditKind), credit.kind);
  layouts::SetRawText(b, L(line_::kGross), gross);
  layouts::SetRawText(b, L(line_::kNet), net);
  layouts::SetRawText(b, L(line_::kRate), rate);
  layouts::SetNumber(b, L(line_::kJournalByte), draft.journalByte);
  if (!reclassification) {
    // Runs after the line fields are written, since CheckLineTax reads gross and net back from the
    // record.
    if (CheckResult r = CheckLineTax(b, 0, draft.proposal, date, debit, credit, rate); !r) return r;
  }
  return CheckLineCostCentres(b, 0, draft.costCentre1, draft.costCentre2, draft.costCentreKind,
                              context, debit, credit);
}

}  // namespace

CheckResult CheckBooking(BookingDraft& draft, const EntryContext& context, void* b) {
  // 1. Room on the data drive and in the list.
  if (FreeDiskKilobytes(DataRoot()) <= kMinFreeKilobytes) return CheckResult::Refuse(msg::kDiskBelow100KB, 0);
  if (context.listEntries > kMaxListEntries) return CheckResult::Refuse(context.listFullMessage, 0);

  // 2. A split whose box is no longer checked is dropped.
  bool withSplit = draft.splitChecked && draft.split.size() == bat::kLayout.recordLength;
  // The split record is used only when its box is checked and the record has the full length;
  // otherwise the record starts fresh.
  if (withSplit) std::memcpy(b, draft.split.data(), bat::kLayout.recordLength);
  else layouts::InitRecord(bat::kLayout, b);
  // Cleared so that a home amount from an earlier check is not shown for this one.
  draft.homeAmount.clear();

  // 3. Date; 4. posting lock; 5. posting month; 6. closing date.
  char date[16];
  // Only an ordinary booking passes its posting month to the date parser; every other mode passes
  // an empty one.
  PostingMonth month = context.mode == PostingMode::kOrdinary ? context.month : PostingMonth{};
  if (CheckResult r = CheckDate(draft, month, date); !r) return r;
  // The engine would refuse it too; said here it marks the date field, and
  // before the posting lock's question, which could not open the period.
  if (CheckResult r = CheckFestschreibung(date, draft.documentNumber); !r) {
    r.control = kDate;
    return r;
  }
  // The posting-lock question runs only when the context asks for it.
  if (context.checkLock) {
    if (CheckResult r = CheckPostingLock(date, context.lockAnswer, draft.documentNumber, kDate); !r)
      return r;
  }
  if (context.mode == PostingMode::kOrdinary && context.month.chosen() && !context.month.Holds(date)) {
    MarkLateDocument(draft);
    return CheckResult::Refuse(msg::kDateOutsidePostingMonth, kDate);
  }
  // A closing booking is moved to the last day of its fiscal year. The message is shown, and the
  // check goes on with the new date, which is also written back to the draft.
  if (context.mode == PostingMode::kClosing) {
    char last[7];
    LastDayOfYear(date, last);
    if (std::strcmp(date, last) != 0) {
      ShowMessage(msg::kClosingOnLastDay, kDate);
      std::strcpy(date, last);
      char shown[11];
      FormatDate(last, shown, false);
      draft.documentDate = shown;
    }
  }

  // 7. Dates and document number; 8. text.
  layouts::SetRawText(b, bat::kPostingDate, date);
  // The voucher date is the same checked date as the posting date.
  layouts::SetRawText(b, bat::kVoucherDate, date);
  if (draft.documentNumber.find_first_not_of(' ') == std::string::npos)
    return CheckResult::Refuse(msg::kFieldEmpty, kDocumentNumber);
  layouts::SetText(b, bat::kVoucherNo, draft.documentNumber);
  // A reclassification prefixes "UB " and cuts the text to 32 bytes, so the field stays at 35.
  if (context.mode == PostingMode::kReclassification)
    layouts::SetRawText(b, bat::kText, "UB " + CutText(draft.text, kTextWidth - 3));
  else
    layouts::SetRawText(b, bat::kText, CutText(draft.text, kTextWidth));

  // 9. The line of a booking without split.
  if (withSplit) return CheckResult::Pass();
  // Only a booking without split reaches CheckLine; a split booking's lines came with its split
  // record and are not checked here.
  return CheckLine(b, draft, context, date);
}

CheckResult CheckBooking(BookingDraft& draft, const EntryContext& context, Booking& booking) {
  std::vector<char> record(bat::kLayout.recordLength);
  CheckResult result = CheckBooking(draft, context, record.data());
  // The checks write only amounts they computed; one that does not read
  // back is refused rather than handed on as a guess.
  if (result && !layouts::DecodeBooking(record.data(), booking))
    return CheckResult::Refuse(msg::kBookingNotPosted, 0);
  return result;
}

bool AddToControlTotal(char* total, const Booking& booking) {
  // Converts the amount to text and adds it to the total in place; false when either step fails.
  auto add = [total](Money amount) {
    AmountText text;
    return amount.ToText(text) && AmountAddInPlace(total, text);
  };
  // A foreign-currency booking adds its home amount once instead of its lines.
  if (!booking.currency.empty()) return add(booking.homeAmount);
  for (const BookingLine& line : booking.lines) {
    // The lines end at the first one without a debit account.
    if (line.debitAccount.empty()) break;
    if (!add(line.gross)) return false;
  }
  return true;
}

bool AddToControlTotal(char* total, const void* booking) {
  // The same rule applied to the raw record: the currency field decides, and the lines stop at an
  // empty debit account.
  if (layouts::FieldBytes(booking, bat::kCurrency)[0] != '\0')
    return AmountAddInPlace(total, layouts::FieldBytes(booking, bat::kHomeAmount));
  for (int i = 0; i < bat::kLineCount; ++i) {
    if (layouts::FieldBytes(booking, bat::kLine.In(i, line_::kDebitAccount))[0] == '\0') break;
    if (!AmountAddInPlace(total, layouts::FieldBytes(booking, bat::kLine.In(i, line_::kGross)))) return false;
  }
  return true;
}

void ShowRefusal(const CheckResult& result) {
  if (result.passed) return;
  // Message 0 only focuses the control, and only when a control is named.
  if (result.message == 0) {
    if (result.control) FocusControl(result.control);
  } else if (result.argument.empty()) {
    ShowMessage(result.message, result.control);
  } else {
    ShowMessage(result.message, result.control, std::string_view(result.argument));
  }
}

}  // namespace talvera
