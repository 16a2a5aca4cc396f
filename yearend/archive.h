// The archive: year directories of the open Mandant older than its open
// years, kept as they were at their year change, opened for viewing only.
// While an archived year is open, dates must lie in it (postable_year.h)
// and the commands that change data are disabled.
#pragma once

#include <string>
#include <vector>

namespace talvera {

// The archived years ("1993", ascending): year directories of the Mandant
// named by four digits, from 1980 up to the current year, other than the
// current and the previous year.
std::vector<std::string> ArchivedYears();

// Opens an archived year for viewing: its files become the working year's
// and the view mode begins. When they cannot be opened: message 78, and the
// current year is open again.
bool OpenArchiveYear(const std::string& year);

// Ends the view mode and opens the current year again; false when its files
// do not open (the caller asks message 69).
bool CloseArchiveYear();

}  // namespace talvera
