/*
 * Compares a statement's balances with the books and turns the result into German lines.
 * CheckBalances fills a BalanceCheck, and BalanceDifferences reads only that struct, so it expects
 * a check built by CheckBalances. GermanAmount formats the differences for those lines.
 */
#include "bankstatements/balance_check.h"

namespace talvera::bankstatements {

BalanceCheck CheckBalances(const BankStatement& statement, Money booksBalance) {
  BalanceCheck check;
  for (const IncomingBooking& booking : statement.bookings)
    check.entriesTotal = check.entriesTotal + booking.amount;
  check.hasOpening = statement.opening.has_value();
  check.hasClosing = statement.closing.has_value();
  // For example, an opening balance of 100,00 against a books balance of 90,00 gives +10,00.
  // Without an opening balance this difference stays default-constructed.
  if (check.hasOpening) check.openingDifference = statement.opening->amount - booksBalance;
  // The closing difference is computed only when both balances exist. For example, opening 100,00
  // with entries 50,00 and −20,00 (total 30,00) and closing 130,00 gives 0; a closing of 125,00
  // gives −5,00.
  if (check.hasOpening && check.hasClosing)
    check.closingDifference = statement.closing->amount - (statement.opening->amount + check.entriesTotal);
  return check;
}

std::vector<std::string> BalanceDifferences(const BalanceCheck& check) {
  std::vector<std::string> lines;
  if (!check.hasOpening) lines.push_back("Der Kontoauszug nennt keinen Anfangssaldo.");
  if (!check.hasClosing) lines.push_back("Der Kontoauszug nennt keinen Schlusssaldo.");
  if (check.hasOpening && !check.openingDifference.IsZero())
    lines.push_back("Der Anfangssaldo weicht um " + GermanAmount(check.openingDifference) +
                    " vom Saldo des Bankkontos in der Buchhaltung ab.");
  if (check.hasOpening && check.hasClosing && !check.closingDifference.IsZero())
    lines.push_back("Anfangssaldo und Umsätze ergeben nicht den Schlusssaldo (Differenz " +
                    GermanAmount(check.closingDifference) + ").");
  return lines;
}

std::string GermanAmount(Money amount) {
  AmountDisplayText text = {};
  // An amount that cannot be turned into text yields "?". Otherwise AmountFormat rewrites the text
  // in place before it is returned.
  if (!amount.ToText(text)) return "?";
  AmountFormat(text);
  return text;
}

}  // namespace talvera::bankstatements
