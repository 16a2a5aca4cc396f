// Settling open items: the postings a run of one account's payments makes,
// and the run itself, which changes the items and stores or posts the
// postings in one transaction.
//
// One run gives line 1.. the payments, one line per bank account, then one
// discount line per discount account with the tax of that account's rate
// class (net from gross). Credit notes count against the invoices: a line's
// amount is invoices minus credit notes, and when the credit notes are the
// larger, debit and credit change places. A currency payment worth more
// or less at home than the part of the item it settles adds a line between
// the bank account and the gain (WGewinn) or loss (WVerlust) account. Ten
// lines make a posting; the next lines start a new one with the same header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/booking.h"
#include "openitems/open_item.h"

#include "openitems/payment.h"
#include "posting/posting_engine.h"

namespace talvera::openitems {

// The postings of one account's run. False when an item with a discount
// has no discount account (`voucherOut` then names its voucher, 769), or a
// currency difference has no gain or loss account (429 shown).
bool BuildSettlementBookings(int personalKind, const std::vector<SettledItem>& run,
                             std::vector<Booking>& out, std::string* voucherOut = nullptr);

enum class SettlementMode {
  kBatch,    // stored in batch 14 (Debitoren) or 15 (Kreditoren)
  kPostNow,  // posted at once, current fiscal year only
};

struct SettlementOptions {
  // The postings' text; empty: "OP-Ausgleich".
  std::string text;
  // kPostNow: receives what was posted (for the entry dialog's list).
  std::vector<PostResult>* posted = nullptr;
  // The transfer entry follows each payment posting, as after a confirmed
  // booking; the order then rides with the posting into the batch or the
  // transfer file.
  bool offerTransfer = false;
  // Runs inside the first successful run's transaction, after its postings
  // (the mark of the bank statement line the settlement comes from); false
  // takes that run back.
  std::function<bool()> withinTransaction;
};

// Settles one account's run: each item is re-read and must be unchanged
// (730), gets its remainder as the new outstanding amount or, at zero, is
// deleted; the postings are stored or posted in the same transaction. False
// after a shown message, with nothing changed.
bool SettleRun(int personalKind, const std::vector<SettledItem>& run, SettlementMode mode,
               const SettlementOptions& options = {});

// Settles every run of a card, one account at a time: a failed run is
// shown and changes nothing, the others go on. Returns the number of runs
// that failed.
int SettleCard(int personalKind, const PendingPayments& payments, SettlementMode mode,
               const SettlementOptions& options = {});

}  // namespace talvera::openitems
