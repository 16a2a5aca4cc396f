// What one call of a VAT return puts out besides the screen, in the one
// order that leaves all of it or none: what each output needs from the
// company master is checked first, every file is written under a temporary
// name and all are renamed into place together, and only then is the
// period locked; when the lock cannot be stored, the files are taken back.
// The command line and the UStVA dialog both produce their output here.
#pragma once

#include <functional>
#include <string>

#include "core/mandant/company_master.h"
#include "core/staged_files.h"
#include "tax/ustva_computation.h"

namespace talvera {

struct UstvaOutputs {
  std::string uploadPath;  // the upload file for the portal; "" for none
  std::string formPath;    // the Kennzahlen sheet as PDF; "" for none
  // The user chose to go on with a form whose master data are incomplete
  // (messages 980/981); else the form needs them all.
  bool incompleteFormAccepted = false;
  // Writes the form buffer into a PDF file (the printing lives with Qt).
  std::function<bool(const std::string& path)> writeFormPdf;
  // Taken after the files are written, before they are placed: printing,
  // or a report into a temporary file it adds to the files. False (with
  // its German `error`, or "" when it has told the user) stops it all.
  std::function<bool(StagedFiles& files, std::string& error)> print;
  bool lock = true;  // the output locks the period (a list on the screen does not)
};

// The first field of the company master that the upload file (`upload`) or
// the form (`form`) needs and `master` lacks, as the sentence the user
// reads ("In den Firmenstammdaten fehlt die Postleitzahl der
// Firmenanschrift."); "" when nothing is missing.
std::string UstvaMissingMasterData(const CompanyMaster& master, bool upload, bool form);

// Puts out `outputs` of the return `ret` and locks its period. `created` is
// today's date (YYYYMMDD). False with a German `error` when one output
// cannot be made or the lock cannot be stored: then no file of this call
// is left, the files that were there before are as they were, and the lock
// has not moved (what was printed on paper cannot be taken back).
bool ProduceUstvaOutputs(const UstvaReturn& ret, const CompanyMaster& master, const std::string& created,
                         const UstvaOutputs& outputs, std::string& error);

}  // namespace talvera
