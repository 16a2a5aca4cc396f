// Creating a Mandant: its master record, its first year directory with the
// file set of the chosen chart, and its per-Mandant settings.
#pragma once

#include <string>

namespace talvera {

// Control ids of the creation dialog; validation messages focus them.
namespace mandanlegen {
enum : int {
  kMonth = 101, kYear, kName, kTaxOffice, kTaxNumber, kVatId,
  kAccrual = 111, kCash,
  kSkr03 = 121, kSkr04, kRlg, kBasic, kChangeSpecial,
  // The company master's further fields, which the dialog leaves to
  // "Firmenstammdaten" and the command line takes at once.
  kNameExtra = 131, kStreet, kTown, kPhone, kTaxOfficeStreet, kTaxOfficeTown, kFederalState,
};
}

struct NewMandant {
  std::string year;         // as typed: "1996", or "96" for 1996
  int startMonth = 1;       // first month of the fiscal year, 1..12
  std::string name;         // UTF-8, up to 40 characters
  std::string taxOffice;    // up to 25
  std::string taxNumber;    // up to 15
  std::string vatId;        // up to 15
  bool cashBasis = false;   // Istversteuerung
  char chart = '3';         // '3', '4', 'A' or 'G'
  // The rest of the company master; empty (none) from the dialog.
  std::string nameExtra;        // up to 40
  std::string street, town;     // up to 30 each; town with its postcode
  std::string phone;            // up to 20
  std::string taxOfficeStreet, taxOfficeTown;  // up to 30 each
  int federalState = 0;         // 0 none, 1..16 (FederalStateName)
};

// Whether the data drive has room for a new Mandant (more than 1023 KB
// free); message 74 when not.
bool RoomForNewMandant();

// Checks the input (messages 8, 7, 504, 511, 505, 506 at their fields, a
// text longer than its field 4220, an unknown Bundesland 1), writes
// the master record, creates the year directory and the file set and
// writes the settings; message 510 at the end. `number` gets the new
// Mandant's number. A failed file set takes the master record away again.
bool CreateMandant(const NewMandant& input, int* number);

// The year as typed: two digits mean 19xx; 1984..2074, else 0.
int ParseFoundingYear(const std::string& text);

}  // namespace talvera
