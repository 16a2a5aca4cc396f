// The closing figures of a year's accounts, as the year change carries them:
// which fields an account layout keeps them in, and the turnovers and the
// balance they add up to.
#pragma once

#include <string>
#include <vector>

#include "core/layouts/layout.h"

namespace talvera::yearend {

// The fields of one account layout (sako, or the personal accounts).
struct AccountFields {
  layouts::Field account, unposted, openingDebit, openingCredit, periodDebit, periodCredit, closingDebit,
      closingCredit, prevDebit, prevCredit, prevBalance, prevSide, postingCount;
};
const AccountFields& SachkontoFields();
const AccountFields& PersonalFields();

// A closed year of one account: the turnovers of its twelve periods and its
// closing postings, and its balance with the opening balance (debit positive).
struct ClosingFigures {
  long long debit = 0, credit = 0, balance = 0;
  bool anyAmount = false;  // an opening balance or a turnover that is not zero
};
ClosingFigures FiguresOf(const char* record, const AccountFields& f);

// Amount fields as cents.
long long CentsOf(const char* record, const layouts::Field& field);
bool SetCents(char* record, const layouts::Field& field, long long cents);

// Every record of a record file in the order of its first key, read through
// the scratch slot. False when the store failed (it has reported it).
bool ReadAllRecords(const std::string& path, std::vector<std::vector<char>>& out);

// "   1200" for "1200": account numbers as the records hold them.
std::string AccountKey(const std::string& number);
// "1200" for "   1200".
std::string Trimmed(const std::string& account);

}  // namespace talvera::yearend
