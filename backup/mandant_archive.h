// The whole Mandant as one archive file: both open years with the
// year-independent and side files, and the Mandant's company master entry,
// as "TALVERA-<Mandant>-<JJJJ-MM-TT>.tar.zst" with its manifest, written
// to any directory (a USB stick, a share) for scheduled backups, and
// restored the same safe way as a year backup: verified in a staging
// directory, then every year replaced in one transaction after the checks.
#pragma once

#include <functional>
#include <string>

#include "backup/year_backup.h"

namespace talvera {

// The archive's file name for the open Mandant and today.
std::string MandantArchiveName();

// Writes the archive of the open Mandant into `directory` (made when
// missing) from one snapshot; its path, or "" after a failure (shown).
std::string WriteMandantArchive(const std::string& directory, ProgressObserver* progress);

// Restores an archive into the data root: the Mandant it holds (created
// when the root does not know it) gets its master entry and years back.
// Refuses files that are not archives of this program (786) or are damaged
// (788), books that fail the checks (795), and a Mandant another process
// has open (791). Afterwards the restored Mandant is the open one.
// `mayReplace` (may be empty), asked with the archive's Mandant number once
// the archive is verified and before anything is replaced, refuses the
// restore with false (a caller that must log the user in first).
RestoreOutcome RestoreMandantArchive(const std::string& file, ProgressObserver* progress,
                                     const std::function<bool(int mandant)>& mayReplace = {});

}  // namespace talvera
