#include "openitems/settlement.h"

#include <cstdio>
#include <cstring>

#include "core/layouts/bat_booking.h"
#include "core/layouts/bat.h"
#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/tax_rates.h"
#include "posting/batch_bookings.h"
#include "posting/batch_headers.h"
#include "posting/payment_followups.h"
#include "posting/posting_engine.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;
constexpr int kSachkonto = 2;
constexpr int kDebitorBatch = 14, kKreditorBatch = 15;

// Sums kept in the order their keys first appear.
struct Group {
  std::string key;
  Money sum;
  std::string rate;
};
void AddTo(std::vector<Group>& groups, const std::string& key, Money amount, const std::string& rate) {
  for (Group& g : groups)
    if (g.key == key) {
      g.sum = g.sum + amount;
      return;
    }
  groups.push_back({key, amount, rate});
}

// The rate class of a discount account: the six accounts are, for
// Kreditoren and then Debitoren, zero/other, reduced and standard rate.
// One account may stand for several classes; the higher rate class wins.
int DeductionClass(int personalKind, const std::string& account) {
  const MandantSettings& s = CurrentMandantSettings();
  int base = personalKind == kKreditor ? 0 : 3;
  for (int which = 2; which >= 0; --which)
    if (s.ab[base + which] == account) return which == 2 ? 2 : which == 1 ? 4 : 0;
  return 0;
}

// A line between the general-ledger account and the personal account. A
// Debitor's money goes to the ledger account's debit, a Kreditor's to its
// credit; a negative sum changes the sides.
BookingLine LedgerLine(int personalKind, const std::string& ledger, const std::string& personal, Money sum) {
  bool ledgerDebit = (personalKind == kDebitor) != sum.IsNegative();
  BookingLine l;
  l.debitAccount = ledgerDebit ? ledger : personal;
  l.creditAccount = ledgerDebit ? personal : ledger;
  l.debitKind = ledgerDebit ? kSachkonto : personalKind;
  l.creditKind = ledgerDebit ? personalKind : kSachkonto;
  l.gross = l.net = sum.IsNegative() ? -sum : sum;
  return l;
}

bool DiscountLine(int personalKind, const Group& g, const std::string& personal, BookingLine& out) {
  out = LedgerLine(personalKind, g.key, personal, g.sum);
  int taxClass = DeductionClass(personalKind, g.key);
  if (taxClass == 0 || g.rate.empty()) return true;
  AmountText gross, net;
  if (!out.gross.ToText(gross) || !AmountNetFromGross(net, gross, g.rate.c_str())) return false;
  std::optional<Money> n = Money::FromText(net);
  if (!n) return false;
  out.net = *n;
  out.rate = g.rate;
  out.taxClass = taxClass;
  // The tax goes with the discount account's side.
  out.taxSide = out.debitKind == kSachkonto ? 2 : 1;
  return true;
}

KeyValue IdKey(long id) {
  char r[op::kLayout.recordLength] = {};
  layouts::SetNumber(r, op::kId, id);
  return KeyValue(layouts::FieldBytes(r, op::kId), 4);
}

// Re-reads the item and writes its new state; 0 or the message number.
int ApplyPayment(int slot, const SettledItem& s) {
  char r[op::kLayout.recordLength];
  bool found = false;
  if (!GetEqual(r, IdKey(s.item.id), found, slot)) return msg::kOpenItemUnreadable;
  OpenItem now;
  if (!found || !ItemFromRecord(r, now) || now.outstanding != s.item.outstanding)
    return msg::kOpenItemChangedMeanwhile;
  Money remainder = Remainder(now, s.payment);
  if (remainder.IsZero()) return Delete(slot) ? 0 : msg::kOpenItemUnreadable;
  AmountText text;
  if (!remainder.ToText(text)) return msg::kOpenItemUnreadable;
  layouts::SetRawText(r, op::kOutstanding, text);
  layouts::SetRawText(r, op::kRemainder, text);
  if (!(now.paidTotal + s.payment.payment).ToText(text)) return msg::kOpenItemUnreadable;
  layouts::SetRawText(r, op::kPaidTotal, text);
  layouts::SetRawText(r, op::kPayment, kZeroAmount);
  layouts::SetNumber(r, op::kSelected, 0);
  return Update(r, slot) ? 0 : msg::kOpenItemUnreadable;
}

std::string YearOf(const std::string& date) {
  return date.size() == 6 ? std::to_string(1980 + std::atoi(date.c_str() + 4)) : std::string();
}

// Under cash-basis taxation a customer invoice's VAT waits on the interim
// account until it is paid. The discount line's tax is booked there too
// and so reduces it; the payment's share moves to the rate's output-tax
// account, one line per rate. After the settlement nothing of the settled
// part remains on the interim account.
bool CashBasisTransfer(const std::vector<SettledItem>& run, const Booking& header, std::vector<Booking>& out) {
  const MandantValues& m = CurrentMandant();
  std::vector<Group> rates;
  for (const SettledItem& s : run)
    if (!s.payment.payment.IsZero() && s.item.taxRate.find_first_not_of("0, ") != std::string::npos)
      AddTo(rates, s.item.taxRate, s.payment.payment, s.item.taxRate);
  Booking b = header;
  b.text = "USt-Umbuchung Istversteuerung";
  b.noCashBasisTax = true;
  for (const Group& g : rates) {
    if (g.sum.IsZero()) continue;
    RateRecord record;
    if (!RateRecordForRate(g.rate.c_str(), header.voucherDate.c_str(), record)) return false;
    AmountText gross, net;
    Money magnitude = g.sum.IsNegative() ? -g.sum : g.sum;
    if (!magnitude.ToText(gross) || !AmountNetFromGross(net, gross, g.rate.c_str())) return false;
    std::optional<Money> n = Money::FromText(net);
    if (!n) return false;
    Money tax = g.sum.IsNegative() ? *n - magnitude : magnitude - *n;
    BookingLine l;
    bool fromInterim = !tax.IsNegative();
    l.debitAccount = fromInterim ? m.cashBasisAccount : record.outputTaxAccount;
    l.creditAccount = fromInterim ? record.outputTaxAccount : m.cashBasisAccount;
    l.debitKind = l.creditKind = kSachkonto;
    l.gross = l.net = fromInterim ? tax : -tax;
    if (!l.gross.IsZero()) b.lines.push_back(l);
  }
  if (!b.lines.empty()) out.push_back(b);
  return true;
}

// The gain or loss of currency payments: per bank account the money's
// value at home against the part of the items it settles, and on the
// personal account the discount's value on the payment date (what the
// discount line charged) against its part of the items. A Debitor who pays
// more at home than the item's part is a gain; a Kreditor paid more is a loss.
bool CurrencyLines(int personalKind, const std::vector<SettledItem>& valuedRun, std::vector<BookingLine>& out) {
  const std::string& personal = valuedRun.front().item.account;
  std::vector<Group> differences;
  for (const SettledItem& s : valuedRun) {
    const Payment& p = s.payment;
    if (p.homeValue) AddTo(differences, p.bankAccount, *p.homeValue - p.payment, {});
    if (p.discountHomeValue) AddTo(differences, personal, *p.discountHomeValue - p.discount, {});
  }
  const MandantSettings& settings = CurrentMandantSettings();
  for (const Group& g : differences) {
    if (g.sum.IsZero()) continue;
    bool gain = (personalKind == kDebitor) != g.sum.IsNegative();
    const std::string& account = gain ? settings.wGewinn : settings.wVerlust;
    if (account.find_first_not_of(' ') == std::string::npos) {
      ShowMessage(msg::kCurrencyGainAccountsMissing);
      return false;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%7s", account.substr(account.find_first_not_of(' ')).c_str());
    int kind = g.key == personal ? personalKind : kSachkonto;
    BookingLine l;
    l.debitAccount = gain ? g.key : number;
    l.creditAccount = gain ? number : g.key;
    l.debitKind = gain ? kind : kSachkonto;
    l.creditKind = gain ? kSachkonto : kind;
    l.gross = l.net = g.sum.IsNegative() ? -g.sum : g.sum;
    out.push_back(l);
  }
  return true;
}

}  // namespace

bool BuildSettlementBookings(int personalKind, const std::vector<SettledItem>& run, std::vector<Booking>& out,
                             std::string* voucherOut) {
  if (run.empty()) return true;
  const std::string& personal = run.front().item.account;
  // Currency items count at the rate of the payment date.
  std::vector<SettledItem> valued = run;
  for (SettledItem& s : valued)
    if (!ValueAtPaymentDate(s.item, s.payment)) return false;
  std::vector<Group> payments, discounts;
  for (const SettledItem& s : valued) {
    if (!s.payment.payment.IsZero()) AddTo(payments, s.payment.bankAccount, s.payment.payment, {});
    if (s.payment.discount.IsZero()) continue;
    if (s.item.discountAccount.find_first_not_of(' ') == std::string::npos) {
      if (voucherOut) *voucherOut = s.item.voucherNo;
      return false;
    }
    AddTo(discounts, s.item.discountAccount, s.payment.discountHomeValue.value_or(s.payment.discount),
          s.item.taxRate);
  }
  std::vector<BookingLine> lines;
  for (const Group& g : payments)
    if (!g.sum.IsZero()) lines.push_back(LedgerLine(personalKind, g.key, personal, g.sum));
  for (const Group& g : discounts) {
    if (g.sum.IsZero()) continue;
    BookingLine l;
    if (!DiscountLine(personalKind, g, personal, l)) return false;
    lines.push_back(l);
  }
  if (!CurrencyLines(personalKind, valued, lines)) return false;
  Booking header;
  header.postingDate = header.voucherDate = run.front().payment.date;
  header.voucherNo = run.front().payment.documentNo;
  header.text = "OP-Ausgleich";
  // The settled items are the open items; the payment makes none of its own.
  header.noOpenItem = true;
  for (std::size_t i = 0; i < lines.size(); i += Booking::kMaxLines) {
    Booking b = header;
    std::size_t end = std::min(lines.size(), i + Booking::kMaxLines);
    b.lines.assign(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(end));
    out.push_back(b);
  }
  if (personalKind == kDebitor && CurrentMandant().cashBasis) return CashBasisTransfer(run, header, out);
  return true;
}

bool SettleRun(int personalKind, const std::vector<SettledItem>& run, SettlementMode mode,
               const SettlementOptions& options) {
  if (run.empty()) return true;
  std::vector<Booking> bookings;
  std::string voucher;
  if (!BuildSettlementBookings(personalKind, run, bookings, &voucher)) {
    // Without a voucher the failure (a rate without its record) was shown.
    if (!voucher.empty()) ShowMessage(msg::kOpenItemWithoutDeduction, 0, voucher);
    return false;
  }
  if (mode == SettlementMode::kPostNow && YearOf(run.front().payment.date) != CurrentMandant().currentYear) {
    ShowMessage(msg::kSettlementOnlyCurrentYear);
    return false;
  }
  if (mode == SettlementMode::kBatch && !EnsureSettlementBatches()) return false;
  // Asked before the transaction: no dialog waits while records are locked.
  if (options.offerTransfer)
    for (Booking& b : bookings) OfferTransferEntry(b, PostingMode::kOrdinary);
  int slot = OpenItemSlot(personalKind);
  SlotKeptOpen keep(slot);
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  for (const SettledItem& s : run)
    if (int message = ApplyPayment(slot, s)) {
      ShowMessage(message);
      return false;
    }
  const std::string& account = run.front().item.account;
  std::vector<PostResult> posted;
  for (Booking& b : bookings) {
    // The cash-basis transfer keeps its own text.
    if (!options.text.empty() && !b.noCashBasisTax) b.text = options.text;
    bool stored = false;
    if (mode == SettlementMode::kBatch) {
      char record[layouts::bat::kLayout.recordLength];
      layouts::InitRecord(layouts::bat::kLayout, record);
      long id = 0;
      stored = layouts::EncodeBooking(b, record) &&
               StoreBatchBooking(personalKind == kDebitor ? kDebitorBatch : kKreditorBatch, record, 0, id);
    } else {
      PostResult result = PostBooking(b, PostingOptions{});
      if (!result.ok()) ShowPostMessages(result);
      stored = result.ok();
      if (stored) posted.push_back(std::move(result));
    }
    if (!stored) {
      ShowMessage(msg::kSettlementNotCreated, 0, account);
      return false;
    }
  }
  if (options.withinTransaction && !options.withinTransaction()) {
    ShowMessage(msg::kSettlementNotCreated, 0, account);
    return false;
  }
  if (!transaction.Commit()) return false;
  if (options.posted) options.posted->insert(options.posted->end(), posted.begin(), posted.end());
  return true;
}

int SettleCard(int personalKind, const PendingPayments& payments, SettlementMode mode,
               const SettlementOptions& options) {
  int failed = 0;
  SettlementOptions o = options;
  for (const std::vector<SettledItem>& run : payments.Runs()) {
    if (!SettleRun(personalKind, run, mode, o)) ++failed;
    else o.withinTransaction = nullptr;  // it went with this run
  }
  return failed;
}

}  // namespace talvera::openitems
