// One booking as a value: the header, up to ten lines and the options every
// way of entering a booking hands to the posting engine. Records of the
// batch file (bat) hold the same booking in bytes; layouts/bat_booking.h
// turns one into the other.
//
// Texts (dates, document number, accounts, cost centres, currency) are the
// record's texts in its code page: dates DDPPYY, account numbers right-
// aligned to seven places. Amounts are Money; the rate stays the percent
// text of amount.h ("19,00"), as the rate records give it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/money.h"

namespace talvera {

struct BookingLine {
  std::string debitAccount, creditAccount;
  std::string listTaxAccount;        // shown in the entry list only
  int debitKind = 0, creditKind = 0;  // 2 Sachkonto, 4 Kreditor, 8 Debitor; 0: looked up
  int taxSide = 0;                   // 0 none, 1 credit side, 2 debit side
  int taxClass = 0;
  int rateIndex = 0;                 // index of the rate record, -1: by date
  Money gross, net;
  std::string rate;                  // empty: none
  std::string costCentre1, costCentre2;
  int costCentreKind = 0;
  int journalByte = 0;               // handed to the line's journal record
  int dueDay = 0;                    // line 0 of a recurring booking: day it falls due

  bool operator==(const BookingLine&) const = default;
};

struct Booking {
  static constexpr int kMaxLines = 10;
  static constexpr int kTransferSize = 256;

  long batchNo = 0;
  long id = 0;
  std::string postingDate, voucherDate, voucherNo;
  // At most kMaxLines; the engine posts them up to the first without a
  // debit account.
  std::vector<BookingLine> lines;
  std::string text;
  int splitKind = 0;       // 0: the engine decides
  std::string currency;    // empty: home currency
  Money homeAmount;        // with a currency: the booking's value at home
  std::string settlementReference;
  int journalByte = 0;
  bool skip = false;       // posted already: the engine does nothing
  bool noCashBasisTax = false;
  bool noOpenItem = false;
  std::string recoveryOwner;
  // An attached bank transfer (layout of ueberw), written when its amount is set.
  std::array<char, kTransferSize> transfer{};

  bool operator==(const Booking&) const = default;
};

}  // namespace talvera
