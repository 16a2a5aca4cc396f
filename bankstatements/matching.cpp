/*
 * Proposes how one bank booking settles Debitor and Kreditor open items. MatchBooking tries three
 * bases in order: document numbers in the booking's texts, then an amount that pays an item off,
 * then the known counterparty. ReadCandidates gathers the open items of both kinds and one known
 * party per account. It leaves the party IBAN empty, so the party is then recognised by name only.
 * SettlementRuns turns an accepted proposal into lists of settled items grouped by personal
 * account.
 */
#include "bankstatements/matching.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/code_pages.h"


namespace talvera::bankstatements {
namespace {

using openitems::OpenItem;

// Magnitude comparisons below ignore sign, since Kreditor amounts are negated.
Money Abs(Money m) { return m.IsNegative() ? -m : m; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string Normalized(std::string_view text) {
  std::string out = CollapseSpaces(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The booking's amount as the item counts it: money received pays a
// Debitor's invoice, money paid a Kreditor's.
Money ItemValue(const CandidateItem& candidate, Money bankAmount) {
  return candidate.personalKind == openitems::kKreditor ? -bankAmount : bankAmount;
}

// The item counts only when the value and the outstanding amount are both non-zero and have the
// same sign.
bool SignFits(const CandidateItem& candidate, Money bankAmount) {
  Money value = ItemValue(candidate, bankAmount);
  const Money& outstanding = candidate.item.outstanding;
  return !value.IsZero() && !outstanding.IsZero() && value.IsNegative() == outstanding.IsNegative();
}

// The settlement of the item by the whole booking; `fits` when it pays the
// item off, in full or with the discount allowed on that date.
ProposedSettlement SettlementOf(const CandidateItem& candidate, Money value, const std::string& date,
                                bool& fits) {
  const OpenItem& item = candidate.item;
  ProposedSettlement s{candidate.personalKind, item.id, item.account, value, Money(), Money()};
  // Otherwise the payment keeps the full value set above.
  if (Abs(value) > Abs(item.outstanding)) s.payment = item.outstanding;  // the rest stays unassigned
  if (Abs(value) < Abs(item.outstanding)) s.discount = openitems::ProposedDiscount(item, date, value);
  s.remainder = item.outstanding - s.payment - s.discount;
  fits = Abs(value) <= Abs(item.outstanding) && s.remainder.IsZero();
  if (!fits) s.discount = Money();  // a part payment keeps the discount for later
  s.remainder = item.outstanding - s.payment - s.discount;
  return s;
}

// The voucher number may appear in the purpose or in the end-to-end id.
bool ReferenceHit(const IncomingBooking& booking, const OpenItem& item) {
  return ContainsReference(booking.purpose, item.voucherNo) ||
         ContainsReference(booking.endToEndId, item.voucherNo);
}

// The IBAN, compared without blanks and in upper case, is tried first. Otherwise the normalised
// name must match exactly one party.
const KnownParty* PartyOf(const IncomingBooking& booking, const std::vector<KnownParty>& parties) {
  std::string iban = WithoutBlanks(booking.counterpartyIban);
  if (!iban.empty())
    for (const KnownParty& party : parties)
      if (WithoutBlanks(party.iban) == iban) return &party;
  std::string name = Normalized(booking.counterpartyName);
  if (name.empty()) return nullptr;
  const KnownParty* found = nullptr;
  for (const KnownParty& party : parties) {
    if (Normalized(party.name) != name) continue;
    if (found) return nullptr;  // two accounts of that name: no guess
    found = &party;
  }
  return found;
}

// The party and the item must agree on personal kind and, blanks aside, on account.
bool OfParty(const CandidateItem& candidate, const KnownParty* party) {
  return party && candidate.personalKind == party->personalKind &&
         WithoutBlanks(candidate.item.account) == WithoutBlanks(party->account);
}

// Converts the payments back to the bank's sign before subtracting. E.g. Kreditor, bank -500.00,
// payments 400.00: unassigned is -500.00 - (-400.00) = -100.00.
void Settle(MatchProposal& proposal, const std::vector<ProposedSettlement>& settlements, Money bankAmount,
            int personalKind) {
  proposal.settlements = settlements;
  // Without settlements the kind and account found through the party stay.
  proposal.personalKind = settlements.empty() ? proposal.personalKind : settlements.front().personalKind;
  if (!settlements.empty()) proposal.account = settlements.front().account;
  Money taken;
  for (const ProposedSettlement& s : settlements) taken = taken + s.payment;
  proposal.unassigned = bankAmount - (personalKind == openitems::kKreditor ? -taken : taken);
}

}  // namespace

// Compares normalised text and accepts a hit only on word boundaries, e.g. "4711" is found in
// "rechnung 4711/2026" but not in "147110". An edge of the word that is no letter or digit needs
// no boundary there.
bool ContainsReference(const std::string& text, const std::string& word) {
  std::string needle = Normalized(word);
  if (needle.empty()) return false;
  std::string haystack = Normalized(text);
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
    bool startsAlone = at == 0 || !IsWordChar(haystack[at - 1]) || !IsWordChar(needle.front());
    std::size_t end = at + needle.size();
    bool endsAlone = end == haystack.size() || !IsWordChar(haystack[end]) || !IsWordChar(needle.back());
    if (startsAlone && endsAlone) return true;
  }
  return false;
}

MatchProposal MatchBooking(const IncomingBooking& booking, const std::string& paymentDate,
                           const std::vector<CandidateItem>& items, const std::vector<KnownParty>& parties) {
  MatchProposal proposal;
  // Until a settlement is set, the whole amount is unassigned.
  proposal.unassigned = booking.amount;
  const KnownParty* party = PartyOf(booking, parties);
  if (party) {
    proposal.personalKind = party->personalKind;
    proposal.account = party->account;
  }

  // Every basis below only considers items whose sign fits the booking.
  std::vector<const CandidateItem*> fitting;
  for (const CandidateItem& candidate : items)
    if (SignFits(candidate, booking.amount)) fitting.push_back(&candidate);

  // 1. Document numbers in the purpose: one item, or several that the
  // booking pays together exactly.
  std::vector<const CandidateItem*> named;
  for (const CandidateItem* c : fitting)
    if (ReferenceHit(booking, c->item)) named.push_back(c);
  if (!named.empty()) {
    proposal.basis = MatchBasis::kReference;
    std::vector<const CandidateItem*> paidOff;
    for (const CandidateItem* c : named) {
      bool fits = false;
      SettlementOf(*c, ItemValue(*c, booking.amount), paymentDate, fits);
      if (fits) paidOff.push_back(c);
    }
    // Chosen when exactly one named item is paid off, or when only one item is named at all; exact
    // says whether it was paid off.
    if (paidOff.size() == 1 || named.size() == 1) {
      const CandidateItem* c = paidOff.size() == 1 ? paidOff.front() : named.front();
      bool fits = false;
      ProposedSettlement s = SettlementOf(*c, ItemValue(*c, booking.amount), paymentDate, fits);
      Settle(proposal, {s}, booking.amount, c->personalKind);
      proposal.exact = fits;
      return proposal;
    }
    // Several named items of one kind: paid together when their outstanding
    // amounts add up to the booking.
    Money total;
    bool oneKind = true;
    for (const CandidateItem* c : named) {
      total = total + c->item.outstanding;
      oneKind = oneKind && c->personalKind == named.front()->personalKind;
    }
    // Several named items of one kind are settled in full together only when their outstanding
    // amounts sum to the booking's value.
    if (oneKind && total == ItemValue(*named.front(), booking.amount)) {
      std::vector<ProposedSettlement> all;
      for (const CandidateItem* c : named)
        all.push_back({c->personalKind, c->item.id, c->item.account, c->item.outstanding, Money(), Money()});
      Settle(proposal, all, booking.amount, named.front()->personalKind);
      proposal.exact = true;
      return proposal;
    }
    // Otherwise the named items are offered for the user to choose, and nothing is settled.
    for (const CandidateItem* c : named) proposal.alternatives.push_back(c->item.id);
    return proposal;
  }

  // 2. The amount, in full or less the discount; several such items are
  // told apart by the counterparty.
  std::vector<std::pair<const CandidateItem*, ProposedSettlement>> byAmount;
  for (const CandidateItem* c : fitting) {
    bool fits = false;
    ProposedSettlement s = SettlementOf(*c, ItemValue(*c, booking.amount), paymentDate, fits);
    if (fits) byAmount.push_back({c, s});
  }
  // The counterparty narrows several amount hits, but only when some of them are its own;
  // otherwise all stay.
  if (byAmount.size() > 1 && party) {
    std::vector<std::pair<const CandidateItem*, ProposedSettlement>> ofParty;
    for (const auto& hit : byAmount)
      if (OfParty(*hit.first, party)) ofParty.push_back(hit);
    if (!ofParty.empty()) byAmount = ofParty;
  }
  if (byAmount.size() == 1) {
    proposal.basis = MatchBasis::kAmount;
    Settle(proposal, {byAmount.front().second}, booking.amount, byAmount.front().first->personalKind);
    return proposal;
  }
  if (byAmount.size() > 1) {
    proposal.basis = MatchBasis::kAmount;
    for (const auto& hit : byAmount) proposal.alternatives.push_back(hit.first->item.id);
    return proposal;
  }

  // 3. The counterparty alone: its only open item is proposed as a part
  // payment; with several, the user chooses.
  if (party) {
    proposal.basis = MatchBasis::kParty;
    std::vector<const CandidateItem*> own;
    for (const CandidateItem* c : fitting)
      if (OfParty(*c, party)) own.push_back(c);
    if (own.size() == 1) {
      bool fits = false;
      ProposedSettlement s = SettlementOf(*own.front(), ItemValue(*own.front(), booking.amount), paymentDate, fits);
      Settle(proposal, {s}, booking.amount, own.front()->personalKind);
    } else {
      for (const CandidateItem* c : own) proposal.alternatives.push_back(c->item.id);
    }
  }
  return proposal;
}

// One party is made per kind and account, from the first item seen, with its name converted from
// Windows-1252 to UTF-8.
bool ReadCandidates(std::vector<CandidateItem>& items, std::vector<KnownParty>& parties) {
  items.clear();
  parties.clear();
  std::set<std::pair<int, std::string>> seen;
  for (int kind : {openitems::kDebitor, openitems::kKreditor}) {
    std::vector<OpenItem> read;
    // On a read failure false is returned, and what was gathered so far stays in both lists.
    if (!openitems::ReadOpenItems(kind, "", read)) return false;
    for (OpenItem& item : read) {
      if (seen.insert({kind, item.account}).second) {
        std::string name = ConvertText(item.accountName, CodePage::kWindows1252, CodePage::kUtf8);
        parties.push_back({kind, item.account, CollapseSpaces(name), ""});
      }
      items.push_back({kind, std::move(item)});
    }
  }
  return true;
}

// Looks each settlement's item up by kind and id; a settlement without its item adds nothing. The
// map orders the runs by personal kind, then account, one run per account.
std::vector<std::vector<openitems::SettledItem>> SettlementRuns(const MatchProposal& proposal,
                                                                const std::vector<CandidateItem>& items,
                                                                const std::string& paymentDate,
                                                                const std::string& bankAccount,
                                                                const std::string& documentNo) {
  std::map<std::pair<int, std::string>, std::vector<openitems::SettledItem>> byAccount;
  for (const ProposedSettlement& s : proposal.settlements) {
    for (const CandidateItem& c : items) {
      if (c.personalKind != s.personalKind || c.item.id != s.itemId) continue;
      openitems::Payment payment;
      payment.date = paymentDate;
      payment.documentNo = documentNo;
      payment.bankAccount = bankAccount;
      payment.payment = s.payment;
      payment.discount = s.discount;
      byAccount[{s.personalKind, c.item.account}].push_back({c.item, payment});
      break;
    }
  }
  std::vector<std::vector<openitems::SettledItem>> runs;
  for (auto& [key, run] : byAccount) runs.push_back(std::move(run));
  return runs;
}

}  // namespace talvera::bankstatements
