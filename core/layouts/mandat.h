// mandat: the direct-debit mandate of a Debitor, in the current-year
// directory (a mandate outlives the fiscal year). One record per Debitor
// account; its state moves on in the same transaction that marks a
// collection as exported.
//
//   Off  Width  Field
//     0      8  Debitor account number
//     8     36  mandate reference, up to 35 characters
//    44     11  date of signature YYYY-MM-DD
//    55      2  int16 scheme: 0 CORE, 1 B2B
//    57      2  int16 1 recurrent, 0 one-off
//    59      2  int16 state: 0 unused, 1 used, 2 ended
//    61     11  date of the last collection YYYY-MM-DD, blank while unused
//    72     56  reserved
//   128         record length
//
// K0 Debitor account (unique).
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::mandat {

inline constexpr Field kAccountNo = Account("account_no", 0);
inline constexpr Field kReference = Text("reference", 8, 36);
inline constexpr Field kSignedOn = Text("signed_on", 44, 11);
inline constexpr Field kScheme = Int16("scheme", 55);
inline constexpr Field kRecurrent = Int16("recurrent", 57);
inline constexpr Field kState = Int16("state", 59);
inline constexpr Field kLastCollection = Text("last_collection", 61, 11);

inline constexpr Field kFields[] = {
    kAccountNo, kReference, kSignedOn, kScheme, kRecurrent, kState, kLastCollection, Reserved(72, 56),
};

inline constexpr KeySegment kK0[] = {{kAccountNo}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}};

inline constexpr const char* kFiles[] = {"mandat"};
inline constexpr Layout kLayout{"mandat", kFiles, 128, kFields, kKeys, {}};

}  // namespace talvera::layouts::mandat
