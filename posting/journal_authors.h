// Who wrote each journal record. The journal record has no field for it;
// the year's side file bunutzer keeps the users in runs of posting numbers
// (core/layouts/bunutzer.h).
#pragma once

#include <map>
#include <string>

namespace talvera {

// Notes the author (ChangeAuthor(): the user logged in, else the system
// user of a script) of a journal record of the chain just inserted, its
// posting number filled, in the caller's transaction. Adds a run only when
// the author differs from the previous record's. Books without the file
// (kept before it) are left as they are.
bool NoteJournalAuthor(const void* journalRecord);
// Makes the working year's file for books kept before it, outside any
// posting (with the start of the chain); true when it is there.
bool StartJournalAuthors();

// The working year's runs: first posting number -> user.
using JournalAuthors = std::map<long, std::string>;
bool ReadJournalAuthors(JournalAuthors& authors);

// The user who wrote the record with this posting number; empty for a
// record written before users were kept.
std::string AuthorOf(const JournalAuthors& authors, long postingNo);

}  // namespace talvera
