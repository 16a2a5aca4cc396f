// budatei: the booking files taken into the books, in the current-year
// directory. One record per posting of a file, written in the same
// transaction as the file's bookings, so that the books and this list
// never disagree: a file posted once is recognised by its content when it
// comes again. The file appears with the first file posted; a year change
// carries it into the new year.
//
//   Off  Width  Field
//     0     65  SHA-256 of the file's bytes, 64 lower-case hex digits
//    65     11  day it was posted, DD.MM.YYYY
//    76      4  int32 number of bookings
//    80      4  int32 number of booking lines
//    84     81  file name as given, without its directory (cut)
//   165     91  reserved
//   256         record length
//
// K0 the first 32 hex digits of the hash (duplicates: a file posted again
// on purpose gets a record of its own, in posting order).
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::budatei {

inline constexpr Field kHash = Text("hash", 0, 65);
inline constexpr Field kPostedOn = Text("posted_on", 65, 11);
inline constexpr Field kBookings = Int32("bookings", 76);
inline constexpr Field kLines = Int32("lines", 80);
inline constexpr Field kFileName = Text("file_name", 84, 81);

inline constexpr Field kFields[] = {
    kHash, kPostedOn, kBookings, kLines, kFileName, Reserved(165, 91),
};

inline constexpr int kKeyLength = 32;
inline constexpr KeySegment kK0[] = {{kHash, kKeyLength}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = false}};

inline constexpr const char* kFiles[] = {"budatei"};
inline constexpr Layout kLayout{"budatei", kFiles, 256, kFields, kKeys, {}};

}  // namespace talvera::layouts::budatei
