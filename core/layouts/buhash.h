// buhash: the hash chain of a year's journal, beside bube in the year
// directory. One record per journal record, written in the transaction that
// writes the journal record: the SHA-256 of its content chained to the hash
// of the record written before it (posting/journal_chain.h). A new Mandant
// and every year change start the year with an empty file; books from before
// the chain lack the file until the chain is started for them.
//
//   Off  Width  Field
//     0      4  int32 posting number of the journal record (its order of writing)
//     4     11  journal key of the record
//    15     65  chain hash, 64 lower-case hex digits
//    80         record length
//
// K0 posting number (unique): the order of the chain; K1 journal key.
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::buhash {

inline constexpr Field kPostingNo = Int32("posting_no", 0);
inline constexpr Field kPostingKey = Text("posting_key", 4, 11);
inline constexpr Field kHash = Text("hash", 15, 65);

inline constexpr Field kFields[] = {kPostingNo, kPostingKey, kHash};

inline constexpr KeySegment kK0[] = {{kPostingNo}};
inline constexpr KeySegment kK1[] = {{kPostingKey, 10}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}, {kK1}};

inline constexpr const char* kFiles[] = {"buhash"};
inline constexpr Layout kLayout{"buhash", kFiles, 80, kFields, kKeys, {}};

}  // namespace talvera::layouts::buhash
