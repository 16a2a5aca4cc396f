/*
 * Reads an account's balances from a dBase export row: opening, closing and twelve period totals,
 * each as debit and credit. It compares them with the balances stored in a general-ledger or
 * personal account record, or posts them. Opening amounts become opening postings on day 1 of
 * period 1 against the carry-forward account. Period totals are posted on each period's last day,
 * and closing amounts in closing mode on the last day of period 12, both against 9090. Zero
 * amounts are never posted.
 */
#include "bankstatements/version2_balances.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/booking.h"
#include "core/cp1252.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/text_helpers.h"
#include "posting/opening_posting.h"
#include "posting/posting_engine.h"

namespace talvera::bankstatements {
namespace {

constexpr int kPeriods = 12;

// ("SOLL", 3) gives "SOLL03".
std::string PeriodColumn(const char* prefix, int period) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, period);
  return name;
}

Money StoredAmount(const void* record, const layouts::Field& field) {
  // A stored amount that does not parse is read as zero.
  return Money::FromText(layouts::FieldBytes(record, field)).value_or(Money());
}

struct Fields {
  layouts::Field openingDebit, openingCredit, closingDebit, closingCredit, periodDebit, periodCredit;
};

Fields FieldsOf(int kind) {
  namespace s = layouts::sako;
  namespace p = layouts::personal;
  // Any kind other than kSachkonto is read with the personal account layout.
  if (kind == kSachkonto)
    return {s::kOpeningDebit, s::kOpeningCredit, s::kClosingDebit, s::kClosingCredit, s::kPeriodDebit,
            s::kPeriodCredit};
  return {p::kOpeningDebit, p::kOpeningCredit, p::kClosingDebit, p::kClosingCredit, p::kPeriodDebit,
          p::kPeriodCredit};
}

// The mandant's current year minus 1980, the year index the period dates and names take.
int YearIndex() { return std::atoi(CurrentMandant().currentYear) - 1980; }

std::string LastDayOf(int period) {
  char date[7];
  // DaysInPeriod supplies the day number, so the date is that period's last day.
  MakePeriodDate(date, DaysInPeriod(period, YearIndex()), period, YearIndex());
  return date;
}

// The counter account of the period and closing values: the totals
// carry-forward account of the charts (Summenvortragskonto), so that 9000
// keeps only opening balances and its period totals stay those of the
// year's own carry-forward postings.
constexpr char kTotalsCarryForwardAccount[] = "   9090";

// One line: the account on `side` (0 debit), `counter` on the other.
Booking TakeOverBooking(const std::string& account, int kind, int side, Money amount, const std::string& date,
                        const char* voucher, const char* counter) {
  Booking b;
  b.postingDate = b.voucherDate = date;
  b.voucherNo = voucher;
  b.text = Utf8ToCp1252("Saldenübernahme");
  b.noOpenItem = true;
  BookingLine l;
  // Side 0 puts the account with its own kind on the debit. Side 1 with 300.00 debits the counter
  // account as kSachkonto and credits the account.
  l.debitAccount = side == 0 ? account : counter;
  l.creditAccount = side == 0 ? counter : account;
  l.debitKind = side == 0 ? kind : kSachkonto;
  l.creditKind = side == 0 ? kSachkonto : kind;
  l.gross = l.net = amount;
  b.lines.push_back(l);
  return b;
}

bool Posted(const PostResult& result, int& message) {
  if (result.ok()) return true;
  message = result.message;
  return false;
}

}  // namespace

// Blank text is zero. An optional sign, one dot and digits follow, and digits past the cent must
// be zeros. " -12.5 " gives -1250 cents and "3.140" gives 314, while "3.145", "." and "1.2.3" are
// refused.
std::optional<Money> Version2Amount(const std::string& text) {
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) return Money();
  bool negative = text[i] == '-';
  if (negative || text[i] == '+') ++i;
  long long cents = 0;
  int digits = 0, decimals = -1;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (decimals >= 0 && ++decimals > 2) {
      if (c != '0') return std::nullopt;  // beyond the cent: only zeros
      continue;
    }
    // At most 15 digits, so the cents stay far inside long long even after the scaling below.
    if (++digits > 15) return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  if (digits == 0) return std::nullopt;
  // Fewer than two decimals are scaled up: "12.5" holds 125, and one multiplication makes 1250.
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) cents *= 10;
  Money amount = Money::FromCents(negative ? -cents : cents);
  // Amounts outside Money's range are refused like non-numbers.
  if (!amount.Fits()) return std::nullopt;
  return amount;
}

std::string ReadVersion2Balances(const DbaseTable& table, const DbaseRecord& record, Version2Balances& out) {
  out = {};
  std::string failed;
  auto read = [&](const std::string& column, Money& target) {
    // A missing column leaves its zero. After the first bad value no other column is read, and
    // that value's message is returned; an empty result means all were read.
    if (!failed.empty() || table.ColumnIndex(column) < 0) return;
    std::string text = table.Value(record, column);
    if (std::optional<Money> amount = Version2Amount(text))
      target = *amount;
    else
      failed = "Betrag '" + text + "' in Spalte " + column + " ist keine Zahl.";
  };
  read("EBSOLL", out.openingDebit);
  read("EBHABEN", out.openingCredit);
  read("ABSOLL", out.closingDebit);
  read("ABHABEN", out.closingCredit);
  for (int p = 1; p <= kPeriods; ++p) {
    read(PeriodColumn("SOLL", p), out.periodDebit[p - 1]);
    read(PeriodColumn("HABEN", p), out.periodCredit[p - 1]);
  }
  return failed;
}

Version2Balances StoredBalances(const void* record, int kind) {
  Fields f = FieldsOf(kind);
  Version2Balances b;
  b.openingDebit = StoredAmount(record, f.openingDebit);
  b.openingCredit = StoredAmount(record, f.openingCredit);
  b.closingDebit = StoredAmount(record, f.closingDebit);
  b.closingCredit = StoredAmount(record, f.closingCredit);
  for (int p = 0; p < kPeriods; ++p) {
    b.periodDebit[p] = StoredAmount(record, f.periodDebit.At(p));
    b.periodCredit[p] = StoredAmount(record, f.periodCredit.At(p));
  }
  return b;
}

std::string BalanceDifference(const Version2Balances& imported, const Version2Balances& stored) {
  // Opening values are checked first, then closing, then periods in order, and only the first
  // difference is reported.
  if (imported.openingDebit != stored.openingDebit || imported.openingCredit != stored.openingCredit)
    return "Unterschiedliche Eröffnungswerte von importierten und existierenden Daten!";
  if (imported.closingDebit != stored.closingDebit || imported.closingCredit != stored.closingCredit)
    return "Unterschiedliche Abschlußwerte von importierten und existierenden Daten!";
  for (int p = 0; p < kPeriods; ++p)
    if (imported.periodDebit[p] != stored.periodDebit[p] || imported.periodCredit[p] != stored.periodCredit[p])
      return "Unterschiedliche Salden im Monat " + PeriodName(1u << p, YearIndex()) +
             " von importierten und existierenden Daten!";
  return {};
}

bool PostVersion2Balances(const std::string& account, int kind, const Version2Balances& balances, int& message) {
  message = 0;
  char opening[7];
  MakePeriodDate(opening, 1, 1, YearIndex());
  for (int side : {0, 1}) {
    Money amount = side == 0 ? balances.openingDebit : balances.openingCredit;
    if (!amount.IsZero() &&
        !Posted(PostOpeningBooking(TakeOverBooking(account, kind, side, amount, opening, "EB", kCarryForwardAccount), {}), message))
      return false;
  }
  for (int p = 1; p <= kPeriods; ++p)
    for (int side : {0, 1}) {
      Money amount = side == 0 ? balances.periodDebit[p - 1] : balances.periodCredit[p - 1];
      if (!amount.IsZero() &&
          !Posted(PostBooking(TakeOverBooking(account, kind, side, amount, LastDayOf(p), "SALDEN", kTotalsCarryForwardAccount), {}), message))
        return false;
    }
  PostingOptions closing;
  // Closing mode, dated on the last day of period 12.
  closing.mode = PostingMode::kClosing;
  for (int side : {0, 1}) {
    Money amount = side == 0 ? balances.closingDebit : balances.closingCredit;
    if (!amount.IsZero() &&
        !Posted(PostBooking(TakeOverBooking(account, kind, side, amount, LastDayOf(kPeriods), "SALDEN", kTotalsCarryForwardAccount), closing),
                message))
      return false;
  }
  return true;
}

}  // namespace talvera::bankstatements
