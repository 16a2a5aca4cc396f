/*
 * Creates a new Mandant from the command line through the same creation code the screen uses.
 * CreateMandantCli opens the data root, converts the master file, checks for room and creates the
 * Mandant while a capture collects the messages. SayAll then says each message, prefixed with the
 * option of the field it concerns.
 */
#include "tools/cli/cli_mandant.h"

#include <cctype>
#include <cstdio>

#include "core/mandant/data_conversion.h"
#include "core/record_store.h"
#include "recman/recman.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

// The option that gives each field of the creation, for messages about it.
const char* OptionOf(int control) {
  using namespace mandanlegen;
  switch (control) {
    case kMonth: return "--monat";
    case kYear: return "--jahr";
    case kName: return "--name";
    case kTaxOffice: return "--finanzamt";
    case kTaxNumber: return "--steuernummer";
    case kVatId: return "--ustid";
    case kNameExtra: return "--zusatz";
    case kStreet: return "--strasse";
    case kTown: return "--ort";
    case kPhone: return "--telefon";
    case kTaxOfficeStreet: return "--fa-strasse";
    case kTaxOfficeTown: return "--fa-ort";
    case kFederalState: return "--bundesland";
    // Any other control has no option, and SayAll says its message without a prefix.
    default: return nullptr;
  }
}

void SayAll(const MessageCapture& capture) {
  for (const MessageRequest& r : capture.shown()) {
    const char* option = OptionOf(r.controlId);
    Say(option ? std::string(option) + ": " + r.text : r.text);
  }
}

}  // namespace

char ChartLetterOf(const std::string& name) {
  std::string lower;
  // Lowercased first, so "SKR03" and "skr03" both give '3'.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "skr03") return '3';
  if (lower == "skr04") return '4';
  if (lower == "rlg") return 'A';
  if (lower == "basis") return 'G';
  return 0;
}

int CreateMandantCli(const NewMandant& in, CliPresenter& presenter) {
  std::string error;
  if (!OpenDataRoot(error)) {
    Say(error);
    return kExitUsage;
  }
  int number = 0;
  bool created = false;
  {
    MessageCapture capture(presenter);
    if (!ConvertMasterFile())
      error = "Die Mandantendatei im Datenpfad " + DataRoot() + " kann nicht gelesen werden.";
    else
      created = RoomForNewMandant() && CreateMandant(in, &number);
    SayAll(capture);
  }
  // Files and the record manager are shut down on every path after the attempt, before the outcome
  // is reported.
  CloseAll();
  recman::Shutdown();
  // A problem with the data root or master file is a usage error; a creation that the checks
  // refused is kExitRefused, and its reasons have already been said.
  if (!error.empty()) {
    Say(error);
    return kExitUsage;
  }
  if (!created) {
    Say("Kein Mandant angelegt.");
    return kExitRefused;
  }
  std::printf("%d\n", number);
  return kExitOk;
}

}  // namespace talvera::cli
