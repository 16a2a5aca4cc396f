// A direct-debit mandate of a Debitor and the sequence type its next
// collection is sent with. The state moves on only when a file with the
// collection has been written (see AfterCollection), so a collection that
// never reached the bank leaves the mandate as it was.
#pragma once

#include <string>
#include <variant>

#include "payments/sepa_xml.h"

namespace talvera::payments {

enum class MandateState { kUnused, kUsed, kEnded };

struct Mandate {
  std::string id;          // mandate reference, up to 35 characters
  std::string signedOn;    // YYYY-MM-DD
  DebitScheme scheme = DebitScheme::kCore;
  bool recurrent = true;   // false: a one-off mandate
  MandateState state = MandateState::kUnused;
  std::string lastCollection;  // YYYY-MM-DD, empty while unused
};

enum class MandateRefusal {
  kEnded,    // one-off mandate used, or the final collection was made
  kExpired,  // no collection for 36 months: the mandate has lapsed
  kNotYetSigned,
};

// The sequence type of a collection on `collectionDate` (YYYY-MM-DD);
// `last` asks for the final collection of a recurrent mandate.
std::variant<DebitSequence, MandateRefusal> SequenceOf(const Mandate& mandate, const std::string& collectionDate,
                                                        bool last = false);

// The mandate after a collection with `sequence` on `collectionDate` went
// into a file.
Mandate AfterCollection(Mandate mandate, DebitSequence sequence, const std::string& collectionDate);

// German text for a refusal.
const char* MandateRefusalText(MandateRefusal refusal);

}  // namespace talvera::payments
