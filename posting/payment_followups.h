// What follows a confirmed payment in the entry dialog, between posting the
// previous booking and keeping the new one pending: for a bank posting
// against a customer or vendor whose open-item card is on, the settlement
// of its open items; otherwise, in ordinary mode without currency, the
// entry of a bank transfer, whose record is embedded into the booking.
//
// The settlement card and the transfer entry live above this folder
// (openitems/, payments/), so they install themselves here; without them
// nothing follows. The two bits of the "Export" setting are read as the
// settings dialog shows them, 1 for transfers ("Gutschriften", the bank
// account is credited) and 2 for direct debits ("Lastschriften", the bank
// account is debited), "J" meaning both; the posting dialog's own
// description has the two the other way round.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/booking.h"
#include "posting/posting_engine.h"

namespace talvera {

// A bank posting against a personal account whose items are to be settled.
struct SettlementRequest {
  int personalKind = 0;      // 8 Debitor, 4 Kreditor
  std::string account;       // the personal account, right-aligned
  std::string bankAccount;   // the general-ledger bank account
  Money amount;              // the booking's amount (foreign with a currency)
  std::string date, voucherNo, text;
  // Runs inside the settlement's transaction, as PostingOptions'
  // withinTransaction does for the booking it replaces (the mark of a bank
  // statement line taken over): the settlement and the mark are in the
  // books together or not at all.
  std::function<bool()> withinTransaction;
};

// The request a confirmed booking makes, or false when it makes none: a
// line books a bank account (one of `bank`) with a positive amount against
// a Debitor or Kreditor whose open-item card is switched on ("OP_Kartei"
// bit 8 for Debitoren, 4 for Kreditoren). False also when the bank file
// cannot be read.
bool SettlementRequestOf(const Booking& booking, SettlementRequest& out);

enum class FollowUp {
  kCancelled,  // the user stays with the booking in the fields
  kKeep,       // the booking waits as usual
  kSettled,    // the settlement replaced the booking and is posted
};

struct FollowUpResult {
  FollowUp what = FollowUp::kKeep;
  // kSettled: the bookings posted, with their first journal records'
  // numbers, for the dialog's list.
  std::vector<PostResult> posted;
};

// Opens the open-item card for the request, settles and posts at once.
using SettlementCard = std::function<FollowUpResult(const SettlementRequest&)>;
void InstallSettlementCard(SettlementCard card);

// A bank posting for which a transfer order may be entered: in ordinary
// mode without currency, a line with a positive amount between a bank
// account and a Debitor or Kreditor (any account with "SakoÜberw"), the
// bank credited for a transfer (bit 1 of "Export"), debited for a direct
// debit (bit 2).
struct TransferRequest {
  std::string bankAccount;   // right-aligned
  int counterKind = 0;       // 8 Debitor, 4 Kreditor, 2 Sachkonto
  std::string counterAccount;
  bool debit = false;        // a direct debit (the bank is debited)
  Money amount;
  std::string voucherNo, text;
};
bool TransferRequestOf(const Booking& booking, PostingMode mode, TransferRequest& out);

// Opens the transfer entry for the request; true with the order's record
// in `transfer` when the user confirmed one.
using TransferEntry = std::function<bool(const TransferRequest&, std::array<char, Booking::kTransferSize>& transfer)>;
void InstallTransferEntry(TransferEntry entry);

// Offers the transfer entry for a booking that makes a transfer request: a
// confirmed booking without settlement, or the payment of a settlement. The
// order is embedded into its `transfer`; true when the user entered one.
bool OfferTransferEntry(Booking& booking, PostingMode mode);

// Offers the follow-ups for a confirmed booking (a transfer is embedded
// into its `transfer`); `withinTransaction` goes with a settlement that
// replaces the booking.
FollowUpResult OfferPaymentFollowUps(Booking& booking, PostingMode mode,
                                     std::function<bool()> withinTransaction = {});

}  // namespace talvera
