// What the Mandant keeps for the DATEV-Format: the adviser's number, the
// client's number at the adviser and the length of the Sachkonten, as
// per-Mandant keys of TALVI.INI. The password of the diskette format is
// entered for each export and never kept.
#pragma once

#include <string>

namespace talvera::datev {

struct DatevIdentity {
  std::string adviser;       // Beraternummer, 1001..9999999
  std::string client;        // Mandantennummer, 1..99999
  std::string accountLength = "4";  // Sachkontenlänge, 4..8
};

// The keys of the open Mandant ("DatevBerater", "DatevMandant",
// "DatevKontenlaenge" with the Mandant suffix).
DatevIdentity ReadDatevIdentity();
// Checks and stores them; a value changed goes to the change log of the open
// books. False with a German `error`.
bool SaveDatevIdentity(const DatevIdentity& identity, std::string& error);

// Checks the three values; false with a German `error` naming the field.
bool CheckDatevIdentity(const DatevIdentity& identity, long& adviser, long& client, int& accountLength,
                        std::string& error);

// The values given with an export, before it starts: each one given (not
// empty) replaces the Mandant's and is stored. Refused when the adviser's or
// the client's number is missing even so; `howToGive` ends that message and
// tells where the user enters them. False with a German `error`.
bool TakeGivenDatevIdentity(const DatevIdentity& given, const std::string& howToGive, std::string& error);

}  // namespace talvera::datev
