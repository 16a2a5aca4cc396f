/*
 * Decides what follows a confirmed payment booking: the settlement of open items or the entry of a
 * bank transfer. Both handlers are installed from outside into function-local statics, and nothing
 * follows while they are empty. A line qualifies only with a positive amount and a general-ledger
 * account found in the bank file. OfferPaymentFollowUps tries the settlement first and falls back
 * to the transfer entry.
 */
#include "posting/payment_followups.h"

#include "core/layouts/bank.h"
#include "core/layouts/layout.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera {
namespace {

// The kind values double as the bits of the "OP_Kartei" setting, which CardOn tests.
constexpr int kSachkonto = 2, kKreditor = 4, kDebitor = 8;

SettlementCard& InstalledCard() {
  static SettlementCard card;
  return card;
}

bool IsBankAccount(const std::string& account, bool& found) {
  found = false;
  // The return value tells whether the bank file could be read; `found` tells whether the account
  // is in it, looked up with an 8-character key.
  SlotKeptOpen keep(kSlotBank);
  char record[layouts::bank::kLayout.recordLength];
  return GetEqual(record, KeyValue(account.c_str(), 8), found, MakeFileId(kSlotBank, 0));
}

TransferEntry& InstalledEntry() {
  static TransferEntry entry;
  return entry;
}

bool CardOn(int personalKind) { return (CurrentSettings().opKartei & personalKind) != 0; }

}  // namespace

bool SettlementRequestOf(const Booking& booking, SettlementRequest& out) {
  for (const BookingLine& l : booking.lines) {
    // The first line that qualifies makes the request; later lines are not looked at.
    if (l.gross.IsZero() || l.gross.IsNegative()) continue;
    // A Debitor pays into the bank (bank debited), a Kreditor is paid from
    // it (bank credited).
    bool debitBank = l.debitKind == kSachkonto && l.creditKind == kDebitor;
    bool creditBank = l.creditKind == kSachkonto && l.debitKind == kKreditor;
    if (!debitBank && !creditBank) continue;
    int kind = debitBank ? kDebitor : kKreditor;
    const std::string& bank = debitBank ? l.debitAccount : l.creditAccount;
    bool found = false;
    // A bank file that cannot be read counts the same as no bank account, and the line is skipped.
    if (!CardOn(kind) || !IsBankAccount(bank, found) || !found) continue;
    out.personalKind = kind;
    out.account = debitBank ? l.creditAccount : l.debitAccount;
    out.bankAccount = bank;
    out.amount = l.gross;
    out.date = booking.voucherDate;
    out.voucherNo = booking.voucherNo;
    out.text = booking.text;
    return true;
  }
  return false;
}

void InstallSettlementCard(SettlementCard card) { InstalledCard() = std::move(card); }

bool TransferRequestOf(const Booking& booking, PostingMode mode, TransferRequest& out) {
  if (mode != PostingMode::kOrdinary || !booking.currency.empty()) return false;
  const Settings& s = CurrentSettings();
  for (const BookingLine& l : booking.lines) {
    if (l.gross.IsZero() || l.gross.IsNegative()) continue;
    // The credited-bank case is tried first, so a line that qualifies both ways becomes a
    // transfer, not a direct debit.
    for (bool bankDebited : {false, true}) {
      const std::string& bank = bankDebited ? l.debitAccount : l.creditAccount;
      const int bankKind = bankDebited ? l.debitKind : l.creditKind;
      const int counterKind = bankDebited ? l.creditKind : l.debitKind;
      // Bit 1 of exportKind allows the bank credited, bit 2 the bank debited.
      if (bankKind != kSachkonto || (s.exportKind & (bankDebited ? 2 : 1)) == 0) continue;
      // A Sachkonto counter account qualifies only when sakoUeberw is set.
      if (counterKind != kDebitor && counterKind != kKreditor && !(s.sakoUeberw && counterKind == kSachkonto))
        continue;
      bool found = false;
      if (!IsBankAccount(bank, found) || !found) continue;
      out = {bank, counterKind, bankDebited ? l.creditAccount : l.debitAccount, bankDebited, l.gross,
             booking.voucherNo, booking.text};
      return true;
    }
  }
  return false;
}

void InstallTransferEntry(TransferEntry entry) { InstalledEntry() = std::move(entry); }

bool OfferTransferEntry(Booking& booking, PostingMode mode) {
  TransferRequest transfer;
  // Without an installed transfer entry, no request is built and the bank file is not read.
  return InstalledEntry() && TransferRequestOf(booking, mode, transfer) && InstalledEntry()(transfer, booking.transfer);
}

FollowUpResult OfferPaymentFollowUps(Booking& booking, PostingMode mode, std::function<bool()> withinTransaction) {
  SettlementRequest request;
  // A settlement takes precedence; its result, including a cancellation, goes to the caller
  // unchanged.
  if (InstalledCard() && SettlementRequestOf(booking, request)) {
    request.withinTransaction = std::move(withinTransaction);
    return InstalledCard()(request);
  }
  // Without a settlement, the transfer order rides with the booking.
  OfferTransferEntry(booking, mode);
  // An empty result means FollowUp::kKeep, whether or not a transfer was entered.
  return {};
}

}  // namespace talvera
