/*
 * Tests SequenceOf, which picks the sequence type of a mandate's next collection or refuses it
 * with a reason. It also tests AfterCollection, which moves the mandate's state on once a
 * collection has been made.
 */
#include "payments/mandate.h"

#include <gtest/gtest.h>

namespace talvera::payments {
namespace {

using Outcome = std::variant<DebitSequence, MandateRefusal>;

// The 36 months run from the last collection once the mandate is used, else from signing. Used on
// 2026-01-15, it still holds on 2029-01-15 and has expired a day later. Unused since 2025-03-01,
// it has expired by 2028-03-02.
TEST(Mandate, SequenceOfTheNextCollection) {
  const Mandate fresh{.id = "M-1", .signedOn = "2025-03-01"};
  Mandate used = fresh;
  used.state = MandateState::kUsed;
  used.lastCollection = "2026-01-15";
  Mandate oneOff = fresh;
  oneOff.recurrent = false;
  Mandate ended = used;
  ended.state = MandateState::kEnded;
  struct Row {
    const char* name;
    Mandate mandate;
    const char* date;
    bool last;
    Outcome outcome;
  };
  const Row rows[] = {
      {"ErsteLastschrift", fresh, "2026-12-15", false, DebitSequence::kFirst},
      {"Folgelastschrift", used, "2026-12-15", false, DebitSequence::kRecurring},
      {"LetzteLastschrift", used, "2026-12-15", true, DebitSequence::kFinal},
      {"Einmalmandat", oneOff, "2026-12-15", false, DebitSequence::kOneOff},
      {"Verbraucht", ended, "2026-12-15", false, MandateRefusal::kEnded},
      {"VorUnterschrift", fresh, "2025-02-28", false, MandateRefusal::kNotYetSigned},
      {"Genau36MonateGilt", used, "2029-01-15", false, DebitSequence::kRecurring},
      {"Nach36MonatenVerfallen", used, "2029-01-16", false, MandateRefusal::kExpired},
      {"UnbenutztVerfaelltAbUnterschrift", fresh, "2028-03-02", false, MandateRefusal::kExpired},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SequenceOf(row.mandate, row.date, row.last), row.outcome);
  }
}

TEST(Mandate, StateMovesOnWithTheCollection) {
  Mandate m{.id = "M-1", .signedOn = "2025-03-01"};
  // A first collection makes the mandate used, so the next one is recurring; after a final one,
  // any further collection is refused as ended.
  m = AfterCollection(m, DebitSequence::kFirst, "2026-01-15");
  EXPECT_EQ(m.state, MandateState::kUsed);
  EXPECT_EQ(SequenceOf(m, "2026-02-15"), Outcome(DebitSequence::kRecurring));
  m = AfterCollection(m, DebitSequence::kFinal, "2026-02-15");
  EXPECT_EQ(SequenceOf(m, "2026-03-15"), Outcome(MandateRefusal::kEnded));
}

}  // namespace
}  // namespace talvera::payments
