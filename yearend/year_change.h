// The year change: the next fiscal year opens with the closing figures of
// the current one carried forward, the year-independent files move into
// it, and the current year becomes the previous one, still open for
// postings; the year before that stays on disk as an archive year.
//
// The change is one record-store transaction over the data root and both
// year directories: a failure, a full disk or a killed process at any
// moment leaves either the old years or the new ones, never half of it.
// The new directory is made (with its empty records.db) before the
// transaction begins, because a database cannot join a running one; a
// directory left so by a killed change holds no record file and goes when
// the Mandant is next opened. Nobody else may use the Mandant meanwhile:
// the change holds it alone (mandant_lock.h).
//
// The opening figures and the carry-forward postings come from the posting
// engine's carry-forward (posting/carry_forward.h), the same functions that
// later carry a previous-year booking forward, so that the checks of the
// engine's invariants hold in both years afterwards.
#pragma once

#include "core/progress.h"

namespace talvera {

enum class YearChangeResult {
  kDone,          // the new year is the current one and its files are open
  kRefused,       // a check refused (its message was shown): nothing changed
  kFailed,        // the change failed (message 789): nothing changed, the old year is open again
  kReopenFailed,  // done, but the new year's files do not open (message 10): the program ends
};

// Changes the year of the open Mandant. The progress window shows the step
// and how far it is; the change cannot be stopped halfway.
YearChangeResult ChangeYear(ProgressObserver* progress);

}  // namespace talvera
