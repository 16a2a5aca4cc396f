/*
 * Decides whether a mandate may carry a collection on a given day, and with which sequence type.
 * After a collection has gone into a file, it moves the mandate's state on.
 */
#include "payments/mandate.h"

#include <chrono>

namespace talvera::payments {

namespace {

// YYYY-MM-DD compares as text; the lapse date is 36 months later.
std::string ThirtySixMonthsAfter(const std::string& date) {
  // "2023-05-17" gives "2026-05-17"; only the year changes, so month and day stay.
  return std::to_string(std::stoi(date.substr(0, 4)) + 3) + date.substr(4);
}

}  // namespace

std::variant<DebitSequence, MandateRefusal> SequenceOf(const Mandate& m, const std::string& collectionDate,
                                                        bool last) {
  if (m.state == MandateState::kEnded) return MandateRefusal::kEnded;
  if (collectionDate < m.signedOn) return MandateRefusal::kNotYetSigned;
  const std::string& since = m.lastCollection.empty() ? m.signedOn : m.lastCollection;
  // The check counts from the last collection, or from the signature while unused. Signed
  // "2023-05-17" with no collection yet, "2026-05-17" is still allowed but "2026-05-18" is
  // refused. A date that is not 10 characters long skips the check.
  if (since.size() == 10 && collectionDate > ThirtySixMonthsAfter(since)) return MandateRefusal::kExpired;
  if (!m.recurrent) return DebitSequence::kOneOff;
  if (m.state == MandateState::kUnused) return DebitSequence::kFirst;
  return last ? DebitSequence::kFinal : DebitSequence::kRecurring;
}

Mandate AfterCollection(Mandate m, DebitSequence sequence, const std::string& collectionDate) {
  m.lastCollection = collectionDate;
  m.state = sequence == DebitSequence::kOneOff || sequence == DebitSequence::kFinal ? MandateState::kEnded
                                                                                    : MandateState::kUsed;
  return m;
}

const char* MandateRefusalText(MandateRefusal refusal) {
  switch (refusal) {
    case MandateRefusal::kEnded: return "Das Mandat ist verbraucht; für weitere Lastschriften wird ein neues Mandat benötigt.";
    case MandateRefusal::kExpired: return "Das Mandat ist verfallen, da es 36 Monate nicht genutzt wurde.";
    case MandateRefusal::kNotYetSigned: return "Das Mandat ist zum Fälligkeitstag noch nicht unterschrieben.";
  }
  return "";
}

}  // namespace talvera::payments
