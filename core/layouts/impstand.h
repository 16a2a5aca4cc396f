// impstand: how far the imports of text files have come, in the current-year
// directory. One record per import file (by its path): the import renames
// the file to a temporary name, reads it line by line and, in the same
// transaction as every line that changes the books, records the number of
// that line here. A run killed at any moment is taken up again at the line
// after the last one recorded, so no line is posted twice or lost. The file
// appears with the first import; a year change carries it into the new
// year.
//
//   Off  Width  Field
//     0     33  first 32 hex digits of the SHA-256 of the import file's path
//    33     65  SHA-256 of the content read, 64 lower-case hex digits
//    98     81  temporary file the content is read from, without directory
//   179     81  file the unprocessed rest went to at a stop, without directory
//   260      4  int32 state: 1 running, 2 stopping (rest not yet written),
//               3 stopped, 4 complete
//   264      4  int32 number of the last line dealt with (from 1)
//   268      4  int32 lines stored
//   272      4  int32 lines rejected (written to the error file)
//   276      4  int32 size of the error file after the last line dealt with
//   280     11  day the run began, DD.MM.YYYY
//   291    181  import file path as given (cut)
//   472     40  reserved
//   512         record length
//
// K0 the path hash (unique): a new run of the same file takes its record over.
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::impstand {

inline constexpr Field kPathKey = Text("path_key", 0, 33);
inline constexpr Field kContentHash = Text("content_hash", 33, 65);
inline constexpr Field kTemporaryName = Text("temporary_name", 98, 81);
inline constexpr Field kRestName = Text("rest_name", 179, 81);
inline constexpr Field kState = Int32("state", 260);
inline constexpr Field kLastLine = Int32("last_line", 264);
inline constexpr Field kStored = Int32("stored", 268);
inline constexpr Field kRejected = Int32("rejected", 272);
inline constexpr Field kErrorFileSize = Int32("error_file_size", 276);
inline constexpr Field kStartedOn = Text("started_on", 280, 11);
inline constexpr Field kPath = Text("path", 291, 181);

inline constexpr Field kFields[] = {
    kPathKey, kContentHash, kTemporaryName, kRestName, kState,         kLastLine,
    kStored,  kRejected,    kErrorFileSize, kStartedOn, kPath,         Reserved(472, 40),
};

enum State : int { kRunning = 1, kStopping = 2, kStopped = 3, kComplete = 4 };

inline constexpr KeySegment kK0[] = {{kPathKey}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}};

inline constexpr const char* kFiles[] = {"impstand"};
inline constexpr Layout kLayout{"impstand", kFiles, 512, kFields, kKeys, {}};

}  // namespace talvera::layouts::impstand
