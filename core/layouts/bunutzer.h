// bunutzer: who wrote the journal records, beside bube in the year
// directory. The journal itself has no room for a user, so the users are
// kept here in runs: a record names the first journal record (by posting
// number) a user wrote after someone else; the records after it, up to the
// next run, are the same user's. Written in the transaction that writes the
// journal record. A new Mandant and every year change start the year with
// an empty file; books from before it get the file with their next posting,
// and their earlier records have no user.
//
//   Off  Width  Field
//     0      4  int32 posting number of the run's first journal record
//     4     31  user name (or the system user a script ran as)
//    35      5  reserved
//    40         record length
//
// K0 posting number (unique).
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::bunutzer {

inline constexpr Field kFirstPostingNo = Int32("first_posting_no", 0);
inline constexpr Field kWho = Text("who", 4, 31);

inline constexpr Field kFields[] = {kFirstPostingNo, kWho, Reserved(35, 5)};

inline constexpr KeySegment kK0[] = {{kFirstPostingNo}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}};

inline constexpr const char* kFiles[] = {"bunutzer"};
inline constexpr Layout kLayout{"bunutzer", kFiles, 40, kFields, kKeys, {}};

}  // namespace talvera::layouts::bunutzer
