// What a bank statement says, read from any of the formats banks deliver
// (camt.053, MT940, QIF): one list of incoming bookings that the take-over
// and the matching work on, whatever file it came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"

namespace talvera::bankstatements {

// One line of the statement. Dates are ISO ("2026-03-15"); texts UTF-8.
struct IncomingBooking {
  std::string bookingDate;
  std::string valueDate;
  Money amount;               // money received positive, money paid negative
  std::string currency;       // "EUR"
  std::string counterpartyName;
  std::string counterpartyIban;
  std::string purpose;        // remittance lines joined by a blank
  std::string endToEndId;     // empty when the bank says NOTPROVIDED
  std::string mandateId;
  std::string bankTransactionCode;
  std::string bankReference;  // the bank's own reference of the entry
  std::string documentNo;     // the file's own number (a QIF "N" line)
  std::string category;       // a QIF category or split category
  std::string address;        // the counterparty's first address line
};

struct StatementBalance {
  std::string date;
  Money amount;
};

struct BankStatement {
  std::string statementId;
  std::string accountIban;    // or the bank's account number where no IBAN is given
  std::string currency;
  std::optional<StatementBalance> opening, closing;
  std::vector<IncomingBooking> bookings;
};

// A decimal amount as banks write it: digits, at most two decimals after
// `decimalPoint`, an optional leading '-'. Nothing for anything else, for
// more than two decimals and for amounts the books cannot hold.
std::optional<Money> ParseStatementAmount(std::string_view text, char decimalPoint);

// Blanks and line breaks at both ends removed, inner runs of white space
// made one blank.
std::string CollapseSpaces(std::string_view text);

}  // namespace talvera::bankstatements
