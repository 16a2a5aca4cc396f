/*
 * Checks, writes and places the VAT return's outputs in a fixed order. CheckNeeds validates master
 * data and builds the upload data. WriteFiles then writes each requested file under a temporary
 * name from StagedFiles, the print callback runs, and PlaceThen receives the lock step as a
 * callback. The missing-field checks return only the first gap, as one German sentence.
 */
#include "tax/ustva_outputs.h"

#include <cctype>

#include "core/form_buffer.h"
#include "tax/ustva_form_sheet.h"
#include "tax/ustva_lock.h"
#include "tax/ustva_period.h"
#include "tax/ustva_upload_file.h"

namespace talvera {
namespace {

bool Blank(const std::string& s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Missing(const char* what) { return std::string("In den Firmenstammdaten fehlt ") + what + "."; }

// "PLZ / Ort": the form prints what is there; the upload file needs the
// postcode and the town each in its own element.
std::string MissingTown(const std::string& town, bool split, const char* whose) {
  const std::string of = std::string(" ") + whose;
  // A blank town reports postcode and town both missing. With split, SplitUstvaTown divides the
  // text, and each half must be non-empty.
  if (Blank(town)) return "In den Firmenstammdaten fehlen Postleitzahl und Ort" + of + ".";
  if (!split) return "";
  std::string postcode, name;
  SplitUstvaTown(town, postcode, name);
  if (postcode.empty()) return Missing(("die Postleitzahl" + of).c_str());
  if (name.empty()) return Missing(("der Ort" + of).c_str());
  return "";
}

std::string MissingForUpload(const CompanyMaster& m) {
  if (Blank(m.name)) return Missing("der Firmenname");
  if (Blank(m.street)) return Missing("die Straße der Firmenanschrift");
  return MissingTown(m.town, true, "der Firmenanschrift");
}

// The Bundesland and the six fields of the tax office's and the company's
// address block.
std::string MissingForForm(const CompanyMaster& m) {
  if (m.federalState == 0) return Missing("das Bundesland");
  if (Blank(m.taxOfficeStreet)) return Missing("die Straße des Finanzamts");
  std::string town = MissingTown(m.taxOfficeTown, false, "des Finanzamts");
  if (!town.empty()) return town;
  if (Blank(m.nameExtra)) return Missing("der Zusatz zum Firmennamen");
  if (Blank(m.street)) return Missing("die Straße der Firmenanschrift");
  town = MissingTown(m.town, false, "der Firmenanschrift");
  if (!town.empty()) return town;
  if (Blank(m.phone)) return Missing("die Telefonnummer");
  return "";
}

// Checks what the outputs need; the upload file is made on the way.
bool CheckNeeds(const UstvaReturn& ret, const CompanyMaster& master, const std::string& created,
                const UstvaOutputs& outputs, UstvaUpload& upload, std::string& error) {
  // The upload data are made before the master-data check, so an error from MakeUstvaUpload is
  // reported first.
  if (!outputs.uploadPath.empty()) {
    if (!MakeUstvaUpload(ret, master, created, upload, error)) return false;
    error = MissingForUpload(master);
    if (!error.empty()) return false;
  }
  if (!outputs.formPath.empty() && !outputs.incompleteFormAccepted) {
    error = MissingForForm(master);
    if (!error.empty()) return false;
  }
  // A form path without a PDF writer fails here, before any file is written.
  if (!outputs.formPath.empty() && !outputs.writeFormPdf) {
    error = "Die Datei " + outputs.formPath + " kann nicht geschrieben werden.";
    return false;
  }
  return true;
}

// Each file under a temporary name beside its target.
bool WriteFiles(const UstvaReturn& ret, const CompanyMaster& master, const UstvaOutputs& outputs,
                const UstvaUpload& upload, StagedFiles& files, std::string& error) {
  if (!outputs.uploadPath.empty()) {
    std::string temporary = files.Add(outputs.uploadPath, error);
    // A failed staging or write replaces any error from files.Add with the general message. For
    // the form, files.Add's own error is kept.
    if (temporary.empty() || !WriteFileBytes(temporary, WriteUstvaUploadXml(upload))) {
      error = "Die Datei " + outputs.uploadPath + " kann nicht geschrieben werden.";
      return false;
    }
  }
  if (!outputs.formPath.empty()) {
    std::string temporary = files.Add(outputs.formPath, error);
    if (temporary.empty()) return false;
    // The form sheet is laid into the shared form buffer right before writeFormPdf reads it.
    LayOutUstvaFormSheet(ret, master, TheFormBuffer());
    if (!outputs.writeFormPdf(temporary)) {
      error = "Die Datei " + outputs.formPath + " kann nicht geschrieben werden.";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string UstvaMissingMasterData(const CompanyMaster& master, bool upload, bool form) {
  // A gap the upload needs is reported before one the form needs.
  std::string missing = upload ? MissingForUpload(master) : "";
  if (missing.empty() && form) missing = MissingForForm(master);
  return missing;
}

bool ProduceUstvaOutputs(const UstvaReturn& ret, const CompanyMaster& master, const std::string& created,
                         const UstvaOutputs& outputs, std::string& error) {
  error.clear();
  UstvaUpload upload;
  if (!CheckNeeds(ret, master, created, outputs, upload, error)) return false;
  StagedFiles files;
  // Six DDPPYY characters plus the terminating NUL.
  char lock[7];
  UstvaLockDate(ret.period, lock);
  // Each step runs only if the previous one succeeded. The lock is set inside PlaceThen and is
  // skipped when outputs.lock is false.
  const bool done = WriteFiles(ret, master, outputs, upload, files, error) &&
                    (!outputs.print || outputs.print(files, error)) &&
                    PlaceThen(files, [&](std::string& lockError) {
                      return !outputs.lock || SetPostingLock(lock, lockError);
                    }, error);
  // Say so: one file of several could have been written before the failure.
  if (!done && !files.empty() && !error.empty()) error += " Es ist keine der Dateien gespeichert.";
  return done;
}

}  // namespace talvera
