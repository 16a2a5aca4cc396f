// Which open items an incoming booking pays. The order of the evidence:
// the item's document number in the purpose or the end-to-end reference,
// then the amount (in full or less the cash discount the item allows on
// the payment date), then the counterparty's IBAN or name. The result is
// a proposal the user confirms, changes or refuses; only an `exact` one
// (document number and amount agree) may be posted without a question.
#pragma once

#include <string>
#include <vector>

#include "bankstatements/incoming_booking.h"
#include "openitems/open_item.h"
#include "openitems/payment.h"

namespace talvera::bankstatements {

// An open item of a Debitor (openitems::kDebitor) or Kreditor.
struct CandidateItem {
  int personalKind = openitems::kDebitor;
  openitems::OpenItem item;
};

// A person account with what identifies it on a statement.
struct KnownParty {
  int personalKind = openitems::kDebitor;
  std::string account;
  std::string name;
  std::string iban;
};

enum class MatchBasis { kNone, kReference, kAmount, kParty };

// One item settled by the booking; amounts signed as the item.
struct ProposedSettlement {
  int personalKind = openitems::kDebitor;
  long itemId = 0;
  std::string account;
  Money payment, discount, remainder;
};

struct MatchProposal {
  MatchBasis basis = MatchBasis::kNone;
  bool exact = false;
  // The person account the money belongs to, also where no item fits.
  int personalKind = 0;
  std::string account;
  std::vector<ProposedSettlement> settlements;
  // Items that would fit as well: the user must choose.
  std::vector<long> alternatives;
  // The part of the booking no item takes (signed as the bank's amount):
  // all of it when nothing matches, which goes to the clearing account.
  Money unassigned;
};

// `paymentDate` is the booking's date in the books' form (DDPPYY), for
// the discount period.
MatchProposal MatchBooking(const IncomingBooking& booking, const std::string& paymentDate,
                           const std::vector<CandidateItem>& items,
                           const std::vector<KnownParty>& parties);

// The open items of both kinds as candidates, and their accounts as the
// parties to recognise by name (IBANs of persons are not kept in the
// books). False after a store failure.
bool ReadCandidates(std::vector<CandidateItem>& items, std::vector<KnownParty>& parties);

// A confirmed proposal as the payments the open-item settlement posts:
// one run per person account (SettleRun takes one account at a time), each
// item with its payment and discount, dated `paymentDate` (DDPPYY), the
// money moving through `bankAccount`. Settlements whose item is not among
// `items` (it changed meanwhile) are left out; the caller compares counts.
std::vector<std::vector<openitems::SettledItem>> SettlementRuns(const MatchProposal& proposal,
                                                                const std::vector<CandidateItem>& items,
                                                                const std::string& paymentDate,
                                                                const std::string& bankAccount,
                                                                const std::string& documentNo);

// Whether `word` stands in `text` on its own (not inside a longer number
// or word), ignoring case; blanks around `word` in the item are ignored.
bool ContainsReference(const std::string& text, const std::string& word);

}  // namespace talvera::bankstatements
