// The one table of a Mandant's record files: what each file of a year
// directory is to the program. Creating a Mandant, converting old data,
// taking data over, the year change, backup and restore read it, so a file
// added to the Mandant (a side file beside an old one) is added here once
// and every one of them knows it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace talvera {

enum class FileRole {
  // Belongs to its fiscal year and stays in the year's directory as the
  // archive: the current and every earlier year have one.
  kYearFile,
  // Exists only in the current year's directory; a year change moves it
  // into the new year.
  kYearIndependent,
};

// How a new Mandant gets the file.
enum class FileOrigin {
  kEmpty,     // created empty (with the rows its layout gives a new file)
  kChart,     // copied from the chart template of the data root
  kOnDemand,  // created by the code that first needs it
};

struct MandantFile {
  const char* name;        // "sako": <year directory>/sako.btr
  FileRole role;
  FileOrigin origin;
  // The data version from which a year directory has the file (for the year
  // directories the file's role puts it in): older data lack it until
  // converted, and a backup of older data may lack it. 0: every version.
  int sinceVersion;
  // A file the program added beside the files of the original set; it may
  // be missing from a directory of any version (code that needs it makes
  // it), so backup and restore take it when it is there.
  bool sideFile;
  // The file whose records it extends (its records name theirs): it goes
  // wherever that file goes. Empty for none.
  const char* companion;
  // Year change: the year file is built anew from the closing figures
  // (accounts, journal, cost centres) instead of copied.
  bool carriedForward;
};

// Every record file of a year directory, in the order a new Mandant's files
// are made (a failure leaves the files before it for the next try).
std::span<const MandantFile> MandantFiles();

// The row of a file name ("sako"); nullptr for a name not in the table.
const MandantFile* FindMandantFile(const std::string& name);

// The files a year directory holds: the year files, and in the current
// year's directory the year-independent ones too.
std::vector<const MandantFile*> FilesOfYear(bool currentYear);

// Whether a directory of data version `dataVersion` may lack the file
// (conversion creates it, restore does without it).
bool MayBeMissing(const MandantFile& file, int dataVersion);

}  // namespace talvera
