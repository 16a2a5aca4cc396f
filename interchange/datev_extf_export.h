// The EXTF export of the open Mandant: the booking batch of a date range
// (one file; the range must lie in one fiscal year) and, when asked for,
// the master data of the Sachkonten, Debitoren and Kreditoren. Every row
// is checked as the batch is written under a temporary name (the batch of
// a large year never lies in memory whole); the files are put in place
// together once all are whole, so that a refused or failed export leaves
// the target directory as it was.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talvera::datev {

struct ExtfRequest {
  std::string from, to;       // DD.MM.YYYY
  std::string directory;      // where the files go; must exist
  bool masterData = false;
  // The booking batch is written whenever this much of it is formatted.
  std::size_t pieceBytes = std::size_t{4} << 20;
};

struct ExtfResult {
  std::vector<std::string> files;  // paths written
  int rows = 0;                    // booking lines in the batch
};

// False with a German `error` (empty when a message of the program has
// said why already: a date outside the open years).
bool ExportExtf(const ExtfRequest& request, ExtfResult& result, std::string& error);

// The booking batch in memory, every row checked: what ExportExtf writes.
// False with `error` as ExportExtf.
bool BuildExtfBatch(const ExtfRequest& request, std::string& bytes, int& rows, std::string& error);

// The names of the files of an export.
std::string BatchFileName(const std::string& fromYmd, const std::string& toYmd);
inline constexpr char kAccountNamesFile[] = "EXTF_Kontenbeschriftungen.csv";
inline constexpr char kPersonsFile[] = "EXTF_Debitoren_Kreditoren.csv";

}  // namespace talvera::datev
