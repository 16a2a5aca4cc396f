// The postings of a date range as the DATEV formats hand them on: one row
// per journal record, seen from its debit account (Konto) against its
// credit account (Gegenkonto), with the gross amount signed (a storno is
// negative: its account is credited).
//
// Left out: the records on the collective accounts (the personal account
// carries the posting), the carry-forward balances of the year's start
// (the adviser carries balances forward himself; opening postings are
// exported), records of amount zero, and the reverse-charge record of an
// EG or § 13b purchase on an automatic account, whose tax the adviser's
// automatic account computes again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "interchange/datev_format.h"

namespace talvera::datev {

struct PostingRow {
  std::string account;        // digits
  std::string contraAccount;  // digits
  bool accountPersonal = false, contraPersonal = false;
  long long cents = 0;        // gross; > 0 the account is debited
  // Tax of the row as the formats need it.
  int rateClass = 0;          // 2 standard, 4 reduced, other classes as posted; 0 untaxed
  bool inputTax = false;
  bool automatic = false;     // the net amount stands on an account with a tax key
  bool lifted = false;        // untaxed on an automatic account: the automatic tax is lifted
  CalendarDay date;           // posting date
  std::string voucher;        // Windows-1252, without blanks at the ends
  std::string text;
  std::string costCentre1, costCentre2;
};

// Reads the postings whose posting dates lie from `first` to `last`
// (DDPPYY, one fiscal year, the record store on that year's files). False
// with a German `error` when a record cannot be exported; nothing is
// written by the caller then.
bool ReadPostingRows(const char* first, const char* last, std::vector<PostingRow>& rows, std::string& error);
// The same row by row, as they are read: `visit` returns false (with
// `error` set) to stop.
bool ForEachPostingRow(const char* first, const char* last,
                       const std::function<bool(const PostingRow&, std::string& error)>& visit, std::string& error);

// Names a row in messages: "Beleg AR1001 vom 02.03.2026".
std::string RowName(const PostingRow& row);

}  // namespace talvera::datev
