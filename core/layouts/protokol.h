// protokol: the change log of a Mandant, in the current-year directory
// (a year change moves it on). One record per change of master data or
// parameters and per Festschreibung, written in the transaction of the
// change itself: who, when, what, the value before and after. Records are
// only ever added.
//
//   Off  Width  Field
//     0      4  int32 entry number, filled by the record manager
//     4     20  time of the change, YYYY-MM-DD HH:MM:SS
//    24     31  who made it (user name, or the system user of a script)
//    55     31  what was changed ("Konto", "Festschreibung", ...)
//    86     41  which object (account number, key, ...)
//   127    121  value before (empty for a new object)
//   248    121  value after (empty for a deleted object)
//   369     15  reserved
//   384         record length
//
// K0 entry number (unique); K1 time; K2 what.
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::protokol {

inline constexpr Field kEntryNo = AutoId("entry_no", 0);
inline constexpr Field kTime = Text("time", 4, 20);
inline constexpr Field kWho = Text("who", 24, 31);
inline constexpr Field kWhat = Text("what", 55, 31);
inline constexpr Field kObject = Text("object", 86, 41);
inline constexpr Field kBefore = Text("before", 127, 121);
inline constexpr Field kAfter = Text("after", 248, 121);

inline constexpr Field kFields[] = {kEntryNo, kTime, kWho, kWhat, kObject, kBefore, kAfter, Reserved(369, 15)};

inline constexpr KeySegment kK0[] = {{kEntryNo}};
inline constexpr KeySegment kK1[] = {{kTime}};
inline constexpr KeySegment kK2[] = {{kWhat}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}, {kK1}, {kK2}};

inline constexpr const char* kFiles[] = {"protokol"};
inline constexpr Layout kLayout{"protokol", kFiles, 384, kFields, kKeys, {}};

}  // namespace talvera::layouts::protokol
