// The hash chain over a year's journal: every journal record carries the
// SHA-256 of its content chained to the hash of the record written before
// it in the same year, so that a record changed, removed or put in outside
// the program breaks the chain from that record on.
//
// Two marks are set on a journal record after it was posted and are no
// change of its content: the storno mark (bube::kCancelled in the flags)
// and the cost export's mark (bit 16 of the cost-centre kind). The hash
// leaves them out; everything else of the record counts, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"

namespace talvera {

// The hash of a journal record (bube layout) chained to `previousHash`
// (empty for the year's first record): 64 lower-case hex digits.
std::string JournalChainHash(std::string_view previousHash, const void* journalRecord);

// The records of a year in the order they were written (posting number,
// not the journal key: a back-dated posting gets a key among the earlier
// ones) and the hashes stored with them: the index of the first record
// whose stored hash does not fit, none when the chain holds. A record without a hash does not fit; a hash without its
// record (the last records removed) breaks the chain where they were.
std::optional<std::size_t> FirstBrokenLink(const std::vector<std::vector<char>>& records,
                                           const std::vector<std::string>& storedHashes);

// Whether a journal record is a link of the chain. The carry-forward
// records (Saldovortragsbuchungen) are not: they follow the previous year's
// balances and are rewritten or removed whenever a previous-year booking
// moves one, and the totals check holds them against those balances. The
// opening postings are links like every posting.
bool IsChained(const void* journalRecord);

// The link of a journal record just inserted (its posting number filled),
// in the caller's transaction, when the working year's chain exists; books
// whose chain was never started are left as they are.
bool ChainJournalRecord(const void* journalRecord);
// Inserts a journal record, its link and its author (journal_authors.h):
// the one way new journal records are written.
bool InsertChained(void* journalRecord);

// Whether the working year has a chain (the side file buhash).
bool JournalChainStarted();

// Starts the working year's chain over its journal as it stands now, for
// books kept before the chain existed. False when the chain exists already
// or the store failed; nothing is written then.
bool StartJournalChain();

// Verifies the working year's chain: one German line for the first record
// that does not fit (named by its journal key, posting number and voucher).
// A year whose chain was never started has nothing to verify and no
// finding: its books are not wrong, they are older (JournalChainStarted
// tells). False when the store failed. `progress` follows the records
// read; when the user stops it the check ends with false and no finding.
bool CheckJournalChain(std::vector<std::string>& findings, ProgressObserver* progress = nullptr);

// The check when a Mandant is opened: the working year's chain is read
// whole, with a progress window the user may stop. At 100,000 bookings that
// takes about three seconds; a "verified up to here" mark would save them
// but let a change before the mark pass, and the mark could itself be
// edited. A record that does not fit is shown in a box, naming it; the
// Mandant opens all the same, so that its books can be looked into, printed
// and restored. True when the chain holds, was never started, or the user
// stopped the check.
bool CheckJournalChainAtOpen(ProgressObserver* progress);

}  // namespace talvera
