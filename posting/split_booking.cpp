/*
 * Collects split-booking lines into a booking record, pairing a fixed account with up to kMaxLines
 * accounts on the other side. LineAccounts resolves both accounts and gets the tax proposal, and
 * LineAmounts derives gross, net and tax. AddLine writes a line into a copy of record_ that
 * replaces it only when the shared tax and cost-centre checks pass. Recount keeps sum_ equal to
 * the lines' gross total after every add and removal. Finish reconciles that sum with the fixed
 * gross and copies the lines and the split kind into the caller's booking.
 */
#include "posting/split_booking.h"

#include <cstdlib>
#include <cstring>

#include "core/amount.h"
#include "core/layouts/bat.h"
#include "core/message_numbers.h"
#include "core/text_helpers.h"
#include "posting/tax_proposal.h"

namespace talvera {
namespace {

namespace bat = layouts::bat;
namespace line_ = layouts::bat_line;

// Byte stride of one line in the record. RemoveLine shifts lines by it, so it has to match the
// line layout.
constexpr int kLineBytes = 94;

bool IsPersonal(int kind) { return kind == kDebitor || kind == kKreditor; }

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// c starts at 0 before the conversion writes it.
long long Cents(const char* amount) {
  long long c = 0;
  AmountToCents(amount, &c);
  return c;
}

}  // namespace

SplitBooking::SplitBooking(SplitKind kind, std::string fixedAccount, std::string fixedGross,
                           std::string documentDate, EntryContext context)
    : kind_(kind),
      fixedAccount_(std::move(fixedAccount)),
      fixedGross_(std::move(fixedGross)),
      documentDate_(std::move(documentDate)),
      context_(context),
      record_(bat::kLayout.recordLength) {
  // record_ is sized to the full record and initialised from its layout before any line exists.
  layouts::InitRecord(bat::kLayout, record_.data());
}

void SplitBooking::SetFixedSide(std::string account, std::string gross) {
  fixedAccount_ = std::move(account);
  fixedGross_ = std::move(gross);
}

CheckResult SplitBooking::CheckFixedAccount(AccountRef& fixed) const {
  // In one-debit-many-credit the fixed account is the debit side, so an unknown fixed account is
  // named as a debit account there and as a credit account otherwise.
  bool fixedIsDebit = kind_ == SplitKind::kOneDebitManyCredit;
  int control = split_dialog::kFixedAccount;
  if (Blank(fixedAccount_)) return CheckResult::Refuse(msg::kFieldEmpty, control);
  // Message 0 means resolving failed and the failure was already reported.
  if (!ResolveAccountText(fixedAccount_, fixed)) return CheckResult::Refuse(0, control);
  if (!fixed.found()) return CheckResult::Refuse(fixedIsDebit ? msg::kNoSuchDebitAccount : msg::kNoSuchCreditAccount, control);
  return CheckResult::Pass();
}

CheckResult SplitBooking::LineAccounts(const std::string& account, LineFigures& out) const {
  using namespace split_dialog;
  AccountRef fixed, other;
  // The fixed account is resolved again for every line, so a change made through SetFixedSide
  // takes effect at once.
  if (CheckResult r = CheckFixedAccount(fixed); !r) return r;
  bool fixedIsDebit = kind_ == SplitKind::kOneDebitManyCredit;
  if (!ResolveAccountText(account, other)) return CheckResult::Refuse(0, kAccount);
  if (!other.found()) return CheckResult::Refuse(fixedIsDebit ? msg::kNoSuchCreditAccount : msg::kNoSuchDebitAccount, kAccount);
  if (std::strcmp(fixed.number, other.number) == 0) return CheckResult::Refuse(msg::kSplitAccountsEqual, kAccount);
  // Puts the fixed and other accounts on the debit and credit sides according to the split kind.
  out.debit = fixedIsDebit ? fixed : other;
  out.credit = fixedIsDebit ? other : fixed;
  // The tax the entry dialog proposes for the same two accounts.
  if (!ProposeTax(out.debit, out.credit, documentDate_.c_str(), out.proposal)) return CheckResult::Refuse(0, kAccount);
  return CheckResult::Pass();
}

// Amount, rate and tax: the missing one of gross and net is computed.
CheckResult SplitBooking::LineAmounts(const SplitLineInput& in, LineFigures& out) const {
  using namespace split_dialog;
  AmountText amount;
  if (!ParseAmountText(in.amount, kAmountWidth, true, amount)) return CheckResult::Refuse(msg::kAmountFormat, kAmount);
  if (AmountIsZero(amount)) return CheckResult::Refuse(msg::kAmountZero, kAmount);
  // A blank rate falls back to the rate proposed for the two accounts.
  if (!ParseAmountText(Blank(in.rate) ? std::string(out.proposal.rate) : in.rate, kRateWidth, false, out.rate))
    return CheckResult::Refuse(msg::kBadPercentage, kRate);
  bool taxTyped = !Blank(in.tax);
  // Tax starts at zero. A typed tax overwrites it, and an untyped one is computed below.
  std::strcpy(out.tax, kZeroAmount);
  if (taxTyped && !ParseAmountText(in.tax, kAmountWidth, true, out.tax))
    return CheckResult::Refuse(msg::kAmountFormat, kTax);
  // The invoice's own tax: none under a § 13b rate.
  const char* invoiceRate = RateSplitsGross(out.proposal.taxClass) ? out.rate : kZeroRate;
  // Without an invoice rate any nonzero tax is refused, typed or not.
  if (AmountIsZero(invoiceRate) && !AmountIsZero(out.tax)) return CheckResult::Refuse(msg::kTaxWithoutRate, kTax);
  // With a net amount, tax comes from the net at the rate unless it was typed, and gross = net +
  // tax. With a gross amount, SplitGross supplies net and tax unless tax was typed. Net is then
  // set to gross − tax in every case, e.g. gross 119,00 with typed tax 19,00 gives net 100,00.
  if (in.amountIsNet) {
    std::strcpy(out.net, amount);
    if (!taxTyped && !AmountPercentOf(out.tax, out.net, invoiceRate)) return CheckResult::Refuse(msg::kAmountFormat, kAmount);
    if (!AmountAdd(out.gross, out.net, out.tax)) return CheckResult::Refuse(msg::kAmountFormat, kAmount);
  } else {
    std::strcpy(out.gross, amount);
    if (!taxTyped && !SplitGross(out.gross, invoiceRate, out.net, out.tax))
      return CheckResult::Refuse(msg::kAmountFormat, kAmount);
    AmountSubtract(out.net, out.gross, out.tax);
  }
  // Magnitudes are compared, so negative bookings are checked the same way.
  if (std::llabs(Cents(out.tax)) > std::llabs(Cents(out.gross))) return CheckResult::Refuse(msg::kTaxExceedsGross, kTax);
  return CheckResult::Pass();
}

bool SplitBooking::ProposeLine(const SplitLineInput& in, SplitLineProposal& out) const {
  // out is reset first, so found stays false when the accounts do not resolve.
  out = SplitLineProposal{};
  LineFigures f;
  // Accounts still missing or unknown propose nothing; message 0 means the
  // record store failed, which it has reported.
  if (CheckResult r = LineAccounts(in.account, f); !r) return r.message != 0;
  out.found = true;
  out.rate = RateForDisplay(f.proposal.rate);
  out.rateEnabled = f.proposal.rateEnabled;
  out.taxEnabled = RateSplitsGross(f.proposal.taxClass);
  // While the amount cannot be read, tax stays empty but the rate and enable flags are still
  // proposed.
  if (LineAmounts(in, f)) {
    AmountDisplayText shown;
    CopyLimited(shown, f.tax, sizeof shown);
    AmountFormatQuiet(shown);
    out.tax = shown;
  }
  return true;
}

CheckResult SplitBooking::AddLine(const SplitLineInput& in) {
  using namespace split_dialog;
  // A booking that already holds kMaxLines lines refuses another.
  if (lines_ >= kMaxLines) return CheckResult::Refuse(msg::kSplitTooManyAccounts, kAccount);
  LineFigures f;
  if (CheckResult r = LineAccounts(in.account, f); !r) return r;
  if (CheckResult r = LineAmounts(in, f); !r) return r;
  const AccountRef& debit = f.debit;
  const AccountRef& credit = f.credit;

  // The line, checked like the single line of the entry dialog.
  std::vector<char> candidate = record_;
  void* b = candidate.data();
  int i = lines_;
  // F addresses a field inside line i of the record.
  auto F = [i](const layouts::Field& field) { return bat::kLine.In(i, field); };
  layouts::SetRawText(b, F(line_::kDebitAccount), debit.number);
  layouts::SetRawText(b, F(line_::kCreditAccount), credit.number);
  layouts::SetNumber(b, F(line_::kDebitKind), debit.kind);
  layouts::SetNumber(b, F(line_::kCreditKind), credit.kind);
  layouts::SetRawText(b, F(line_::kGross), f.gross);
  layouts::SetRawText(b, F(line_::kNet), f.net);
  layouts::SetRawText(b, F(line_::kRate), f.rate);
  CheckResult r = CheckLineTax(b, i, f.proposal, documentDate_.c_str(), debit, credit, f.rate);
  if (r) r = CheckLineCostCentres(b, i, in.costCentre1, in.costCentre2, in.costCentreKind, context_, debit, credit);
  // The shared checks report the entry dialog's control ids. These are mapped to this dialog's ids
  // so the message points at the right field.
  if (!r) {
    // The split dialog's own controls.
    if (r.control == buclau::kRate) r.control = kRate;
    if (r.control == buclau::kCostCentre1) r.control = kCostCentre1;
    if (r.control == buclau::kCostCentre2) r.control = kCostCentre2;
    return r;
  }
  record_ = std::move(candidate);
  ++lines_;
  Recount();
  return CheckResult::Pass();
}

bool SplitBooking::RemoveLine(int i) {
  if (i < 0 || i >= lines_) return false;
  char* first = layouts::FieldBytes(record_.data(), bat::kLine.At(0));
  std::memmove(first + i * kLineBytes, first + (i + 1) * kLineBytes,
               static_cast<std::size_t>(lines_ - i - 1) * kLineBytes);
  std::memset(first + (lines_ - 1) * kLineBytes, 0, kLineBytes);
  --lines_;
  Recount();
  return true;
}

void SplitBooking::Recount() {
  long long total = 0;
  for (int i = 0; i < lines_; ++i) total += Cents(layouts::FieldBytes(record_.data(), bat::kLine.In(i, line_::kGross)));
  AmountFromCents(sum_, total);
}

void SplitBooking::Remaining(char* out) const {
  AmountText fixed;
  if (!ParseAmountText(fixedGross_, kAmountWidth, true, fixed)) {
    std::strcpy(out, kZeroAmount);  // nothing to propose from
    return;
  }
  // For example, a fixed amount of 385,00 minus a sum of 270,00 leaves 115,00 for the next line.
  AmountSubtract(out, fixed, sum_);
}

CheckResult SplitBooking::Finish(void* booking) {
  using namespace split_dialog;
  AccountRef fixed;
  if (CheckResult r = CheckFixedAccount(fixed); !r) return r;
  // The fixed side is checked in order: account, then a non-blank amount, then a readable amount,
  // then at least one line.
  if (Blank(fixedGross_)) return CheckResult::Refuse(msg::kFieldEmpty, kFixedGross);
  AmountText total;
  if (!ParseAmountText(fixedGross_, kAmountWidth, true, total)) return CheckResult::Refuse(msg::kAmountFormat, kFixedGross);
  if (lines_ == 0) return CheckResult::Refuse(msg::kSplitNeedsDebitAndCredit, kAccount);

  // The sums: a cent of rounding goes to a taxed line, whose tax grows by it.
  std::vector<char> lines = record_;
  long long difference = Cents(total) - Cents(sum_);
  if (difference != 0) {
    int chosen = -1;
    long long largest = 0;
    bool negativeTotal = AmountIsNegative(total);
    for (int i = 0; i < lines_; ++i) {
      const char* gross = layouts::FieldBytes(lines.data(), bat::kLine.In(i, line_::kGross));
      const char* net = layouts::FieldBytes(lines.data(), bat::kLine.In(i, line_::kNet));
      long long g = Cents(gross);
      // Candidates are taxed lines (gross differs from net) whose sign matches the total. The
      // strict comparison keeps the first of equally large lines.
      if (g == Cents(net) || (g < 0) != negativeTotal) continue;
      if (chosen < 0 || std::llabs(g) > largest) {
        chosen = i;
        largest = std::llabs(g);
      }
    }
    // Any difference other than one cent, or a missing candidate, refuses. For example, a total of
    // 100,01 against a sum of 100,00 adds 0,01 to the chosen line's gross while its net stays, so
    // its tax grows.
    if (std::llabs(difference) != 1 || chosen < 0) return CheckResult::Refuse(msg::kSplitSumsDiffer, kAmount);
    char* gross = layouts::FieldBytes(lines.data(), bat::kLine.In(chosen, line_::kGross));
    AmountFromCents(gross, Cents(gross) + difference);
  }

  // Customers and vendors never together.
  bool debitor = fixed.kind == kDebitor, kreditor = fixed.kind == kKreditor;
  for (int i = 0; i < lines_; ++i) {
    int d = static_cast<int>(layouts::GetNumber(lines.data(), bat::kLine.In(i, line_::kDebitKind)));
    int c = static_cast<int>(layouts::GetNumber(lines.data(), bat::kLine.In(i, line_::kCreditKind)));
    debitor = debitor || d == kDebitor || c == kDebitor;
    kreditor = kreditor || d == kKreditor || c == kKreditor;
    if (IsPersonal(d) && d == c) return CheckResult::Refuse(msg::kSplitPersonalMix, kAccount);
  }
  if (debitor && kreditor) return CheckResult::Refuse(msg::kSplitPersonalMix, kAccount);

  // Only the line span and the split kind of booking are written. record_ itself is not changed by
  // Finish.
  std::memcpy(layouts::FieldBytes(booking, bat::kLine), layouts::FieldBytes(lines.data(), bat::kLine),
              static_cast<std::size_t>(bat::kLine.Span()));
  layouts::SetNumber(booking, bat::kSplitKind, static_cast<int>(kind_));
  return CheckResult::Pass();
}

}  // namespace talvera
