/*
 * Lists and pays open items of debtors and creditors from the command line. Both commands read the
 * items kind by kind through ReadOpenItems. The list filters them by due date and prints
 * tab-separated rows with a total of the outstanding amounts. The payment finds exactly one item
 * by account and voucher, signs the typed amounts like that item, checks the payment and settles
 * it at once through SettleRun.
 */
#include "tools/cli/cli_open_items.h"

#include <cstdio>
#include <cstring>

#include "core/amount.h"
#include "core/period_date.h"
#include "openitems/item_text.h"
#include "openitems/open_item.h"
#include "openitems/payment.h"
#include "openitems/settlement.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using openitems::OpenItem;

std::string Trimmed(const std::string& s) {
  // Strips spaces only, from both ends; a string of nothing but spaces gives an empty string.
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string AccountKey(const std::string& typed) {
  char key[16];
  // Right-aligns the trimmed account in seven columns, so "1200" and " 1200 " both become "
  // 1200".
  std::snprintf(key, sizeof key, "%7s", Trimmed(typed).c_str());
  return key;
}

// DDPPYY of a typed date; false with a German reason.
bool ParseTypedDate(const std::string& typed, std::string& out, std::string& error) {
  char d[32] = {};
  std::strncpy(d, typed.c_str(), 10);
  // At most ten characters are copied and longer input is refused; `out` gets the buffer as
  // ParseDate leaves it.
  if (typed.size() > 10 || ParseDate(d) != kDateOk) {
    error = "Ungültiges Datum \"" + typed + "\".";
    return false;
  }
  out = d;
  return true;
}

std::string SortKey(const std::string& date) {
  char d[16] = {};
  std::strncpy(d, date.c_str(), sizeof d - 1);
  // The list compares these strings with >, so its due-date filter relies on ToSortDate making
  // string order follow date order.
  ToSortDate(d);
  return d;
}

// A non-negative typed amount; false with a German reason.
bool ParseTypedAmount(const std::string& typed, const char* what, Money& out, std::string& error) {
  char text[64] = {};
  std::strncpy(text, typed.c_str(), 20);
  std::optional<Money> m;
  if (typed.size() <= 20 && AmountParse(text, 12, false)) m = Money::FromText(text);
  if (!m) {
    error = std::string("Ungültiger ") + what + " \"" + typed + "\".";
    return false;
  }
  out = *m;
  return true;
}

std::string Shown(Money m) { return openitems::ShownMoney(m); }

std::string ShownDate(const std::string& date) {
  char out[11];
  FormatDate(date.c_str(), out, true);
  return out;
}

}  // namespace

int ListOpenItemsCli(int kind, const std::string& dueUntil, std::string& error) {
  std::string limit;
  if (!dueUntil.empty() && !ParseTypedDate(dueUntil, limit, error)) return kExitUsage;
  std::printf("Konto\tBeleg\tFällig\tBetrag\tAusstand\tMahnstufe\n");
  Money sum;
  for (int k : {openitems::kDebitor, openitems::kKreditor}) {
    // Kind 0 lists both debtors and creditors; any other value lists only the matching kind.
    if (kind != 0 && kind != k) continue;
    std::vector<OpenItem> items;
    if (!openitems::ReadOpenItems(k, {}, items)) {
      error = "Die offenen Posten können nicht gelesen werden.";
      return kExitRefused;
    }
    for (const OpenItem& i : items) {
      // Items due after the limit are skipped, and the OP-Summe adds only the outstanding amounts
      // of printed rows.
      if (!limit.empty() && SortKey(i.dueDate) > SortKey(limit)) continue;
      std::printf("%s\t%s\t%s\t%s\t%s\t%d\n", Trimmed(i.account).c_str(), Trimmed(i.voucherNo).c_str(),
                  ShownDate(i.dueDate).c_str(), Shown(i.amount).c_str(), Shown(i.outstanding).c_str(),
                  i.dunningLevel);
      sum = sum + i.outstanding;
    }
  }
  std::printf("OP-Summe\t\t\t\t%s\n", Shown(sum).c_str());
  return kExitOk;
}

int PayOpenItemCli(const CliPayment& typed, std::string& error) {
  openitems::Payment payment;
  Money amount, discount;
  if (!ParseTypedDate(typed.date, payment.date, error) ||
      !ParseTypedAmount(typed.amount, "Betrag", amount, error) ||
      (!typed.discount.empty() && !ParseTypedAmount(typed.discount, "Skontobetrag", discount, error)))
    return kExitUsage;
  std::string account = AccountKey(typed.account);
  std::vector<std::pair<int, OpenItem>> matching;
  for (int k : {openitems::kDebitor, openitems::kKreditor}) {
    std::vector<OpenItem> items;
    if (!openitems::ReadOpenItems(k, account, items)) {
      error = "Die offenen Posten können nicht gelesen werden.";
      return kExitRefused;
    }
    // Both kinds are searched, so if the same voucher is found on the debtor and the creditor
    // side, the call is refused as ambiguous.
    for (const OpenItem& i : items)
      if (Trimmed(i.voucherNo) == Trimmed(typed.voucher)) matching.emplace_back(k, i);
  }
  if (matching.size() != 1) {
    error = matching.empty() ? "Auf dem Konto " + Trimmed(account) + " gibt es keinen offenen Posten mit dem Beleg " +
                                   Trimmed(typed.voucher) + "."
                             : "Auf dem Konto " + Trimmed(account) + " gibt es mehrere offene Posten mit dem Beleg " +
                                   Trimmed(typed.voucher) + ".";
    return kExitRefused;
  }
  const auto& [kind, item] = matching.front();
  // Amounts are typed as magnitudes; a credit note's are negative.
  bool negative = item.outstanding.IsNegative();
  // For example, a credit note with outstanding -119,00 and a typed amount of 119,00 gives a
  // payment of -119,00; the discount is negated the same way.
  payment.payment = negative ? -amount : amount;
  payment.discount = negative ? -discount : discount;
  payment.documentNo = typed.voucher;
  payment.bankAccount = AccountKey(typed.bank);
  // An empty --bank would otherwise leave seven spaces from AccountKey; clearing it sends no bank
  // account.
  if (Trimmed(typed.bank).empty()) payment.bankAccount.clear();
  error = openitems::CheckPayment(item, payment);
  if (!error.empty()) return kExitRefused;
  // CheckPayment must find no reason before SettleRun posts at once; a failed settlement returns
  // kExitRefused with `error` left empty.
  if (!openitems::SettleRun(kind, {{item, payment}}, openitems::SettlementMode::kPostNow)) return kExitRefused;
  Money remainder = openitems::Remainder(item, payment);
  if (remainder.IsZero())
    std::printf("Der offene Posten %s ist ausgeglichen.\n", Trimmed(item.voucherNo).c_str());
  else
    std::printf("Der offene Posten %s hat noch einen Ausstand von %s.\n", Trimmed(item.voucherNo).c_str(),
                Shown(remainder).c_str());
  return kExitOk;
}

}  // namespace talvera::cli
