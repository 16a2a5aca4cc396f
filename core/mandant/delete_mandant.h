// Deleting a Mandant: its master record and every one of its year directories.
#pragma once

namespace talvera {

// Asks message 95, lets the user in as an administrator (and asks the Fibu
// password when the Mandant has password protection), deletes the master
// record and then the year directories. True when the record is gone, also
// when a directory could not be removed (message 97 then).
bool DeleteMandant(int number);

// Before the books of Mandant `number` are replaced by an archive: asks
// message 200 with its open years and lets the user in as deleting it
// would, since the books that were there are gone afterwards. True at once
// when the data root does not know the Mandant (nothing is replaced).
bool MayReplaceMandant(int number);

}  // namespace talvera
