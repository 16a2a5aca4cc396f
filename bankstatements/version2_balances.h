// The balances of an account in a version 2.0 dBase file and how they come
// into the books.
//
// Columns (numeric, "." as decimal point, blank is zero; a file without
// them has no balances):
//   EBSOLL, EBHABEN              opening debit and credit
//   ABSOLL, ABHABEN              closing debit and credit (closing postings)
//   SOLL01..SOLL12, HABEN01..HABEN12
//                                debit and credit of the fiscal periods 1..12
//
// A new account gets them as postings of the current fiscal year with the
// text "Saldenübernahme": opening values as opening postings against the
// carry-forward account 9000 (EB mark, into the account's opening balance),
// period values as postings on the last day of their period and closing
// values as closing postings on the last day of the year, both against the
// totals carry-forward account 9090 (Summenvortragskonto), never 9000,
// whose period totals would no longer be its own. A chart without 9090
// refuses them: the account is then not created (a warning says why). So the
// account's stored figures are the imported ones, and the books stay
// balanced: every amount is on both sides. Personal accounts move their
// collective account as every posting does; their period values make no
// open items.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "bankstatements/dbase_file.h"
#include "core/money.h"

namespace talvera::bankstatements {

struct Version2Balances {
  Money openingDebit, openingCredit, closingDebit, closingCredit;
  std::array<Money, 12> periodDebit{}, periodCredit{};

  bool operator==(const Version2Balances&) const = default;
};

// A dBase numeric text ("1234.56", "-0.5", blank) as an amount; nothing
// for anything else, more than two decimals that are not zeros included.
std::optional<Money> Version2Amount(const std::string& text);

// The record's balances; the warning text for the first column that holds
// no amount, empty when all are read.
std::string ReadVersion2Balances(const DbaseTable& table, const DbaseRecord& record, Version2Balances& out);

// The stored figures of an account record (kind 2 Sachkonto, 4 or 8 person).
Version2Balances StoredBalances(const void* accountRecord, int kind);

// The warning for the first difference between imported and stored
// figures (opening, closing, then period by period), empty when they agree.
std::string BalanceDifference(const Version2Balances& imported, const Version2Balances& stored);

// Posts the balances of a new account (right-aligned number) in the
// current fiscal year, in the caller's transaction. On a refused posting
// returns false with the engine's first message number in `message`
// (0 for a record-store failure).
bool PostVersion2Balances(const std::string& account, int kind, const Version2Balances& balances, int& message);

}  // namespace talvera::bankstatements
