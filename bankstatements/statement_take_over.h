// A read statement taken over into the books without a screen: every
// booking with its fingerprint, its date in the books and the proposal of
// the matching, then, one booking at a time, the confirmed settlement of
// its open items or a posting on the clearing account, each in one
// transaction together with the mark that it was taken over.
#pragma once

#include <string>
#include <vector>

#include "bankstatements/balance_check.h"
#include "bankstatements/incoming_booking.h"
#include "bankstatements/matching.h"

namespace talvera::bankstatements {

struct StatementLine {
  IncomingBooking booking;
  std::string fingerprint;
  std::string date;  // DDPPYY; empty when the date lies outside the open years
  MatchProposal proposal;
  bool takenBefore = false;
};

struct StatementPlan {
  std::vector<StatementLine> lines;
  BalanceCheck balances;
};

// Matches every booking of `statement` against the open items and checks
// its balances against `bankAccount` ("   1200") in the books. False with a
// German text in `error` after a store failure.
bool PlanStatement(const BankStatement& statement, const std::string& bankAccount, StatementPlan& plan,
                   std::string& error);

enum class TakeOver {
  kSettled,       // open items settled (an overpayment on the clearing account)
  kCleared,       // posted on the clearing account
  kTakenBefore,   // marked in an earlier run: nothing done
  kLeft,          // no exact match and no clearing account: nothing done
  kFailed,        // refused or a store failure: nothing done, `error` says why
};

// Takes over line `index` of the plan: an exact proposal settles its
// items, anything else goes whole to `clearingAccount` (empty: left for
// the screen). The match is made anew against the open items as they are
// now, so a line never settles an item an earlier line settled. Outside
// any transaction.
TakeOver TakeOverLine(const StatementPlan& plan, std::size_t index, const std::string& bankAccount,
                      const std::string& clearingAccount, std::string& error);

// The document number of a line's postings: the bank's or the file's own
// number when it fits, else "KA" with the day, month and line number.
std::string VoucherOf(const StatementLine& line, std::size_t index);

}  // namespace talvera::bankstatements
