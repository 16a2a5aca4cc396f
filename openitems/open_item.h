// One open item as a value, read from and written back to its opdebi or
// opkred record. Amounts are signed: a credit note's are negative.
#pragma once

#include <string>
#include <vector>

#include "core/money.h"

namespace talvera::openitems {

constexpr int kDebitor = 8;
constexpr int kKreditor = 4;

struct OpenItem {
  long id = 0;
  std::string account;        // right-aligned, seven places
  std::string voucherNo;
  std::string valueDate;      // DDPPYY
  std::string dueDate;        // DDPPYY
  std::string discountDate;   // DDPPYY
  std::string accountName, purpose;  // as the record keeps them (Windows-1252)
  Money amount, outstanding, discountAmount, paidTotal;
  std::string taxRate;        // "19,00"
  std::string discountAccount;
  std::string discountPercent;  // "02,00"
  int discountDays = 0, paymentDays = 0;
  std::string bankAccount;
  std::string currency;
  // A currency item: `amount` and the other amounts are in the home
  // currency, `foreignAmount` is the item's amount in `currency`.
  Money foreignAmount;
  bool creditNote = false;
  int dunningLevel = 0;
  int reminder2Days = 0, reminder3Days = 0;
};

int OpenItemSlot(int personalKind);

// Reads a record's fields; false when an amount is no amount text.
bool ItemFromRecord(const void* record, OpenItem& out);
// The items of one kind in key order K1 (account, value date, voucher);
// `account` empty: all accounts. False after a store failure.
bool ReadOpenItems(int personalKind, const std::string& account, std::vector<OpenItem>& out);

// Deletes one item ("OP löschen"); false when it is gone or the store
// failed (the caller shows 104).
bool DeleteOpenItem(int personalKind, long id);

// Stores an item's dunning mark (MAHNKZ): its level (-1 not dunned) and its
// own reminder days. False when it cannot be read or written (730).
bool StoreDunningMark(int personalKind, long id, int level, int reminder2Days, int reminder3Days);

// Sets `selected` and `payment` back in every item where older data left an
// unfinished settlement behind; such a settlement was never posted.
bool ClearStaleSettlementFields(int personalKind);

}  // namespace talvera::openitems
