/*
 * Implements what every command shares: a presenter that prints or captures the program's messages
 * and answers every dialog by itself, finding the data root from the settings, and opening and
 * closing a Mandant. OpenDataRoot must run before OpenCliMandant, which reads the master file
 * under that root. CloseCliMandant closes the files, then shuts the record manager down, then
 * leaves the Mandant.
 */
#include "tools/cli/cli_session.h"

#include <cstdio>

#include "accounts/currency_rates.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant_values.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "posting/booking_currency.h"
#include "recman/recman.h"
#include "core/tax_rates.h"
#include "installer/first_start.h"

namespace talvera::cli {

int CliPresenter::Present(const MessageRequest& request) {
  if (capture_) capture_->push_back(request);
  else {
    Say(request.text);
    ++printed_;
  }
  // Questions get kIdNo, OK/Cancel boxes kIdCancel and every other style kIdOk, so no action is
  // ever confirmed on its own.
  bool question = request.style == BoxStyle::kQuestionYesNo || request.style == BoxStyle::kQuestionYesNoCancel;
  if (question) return kIdNo;
  bool cancellable = request.style == BoxStyle::kInfoOkCancel || request.style == BoxStyle::kExclamationOkCancel;
  return cancellable ? kIdCancel : kIdOk;
}

std::string MessageCapture::Text() const {
  std::string text;
  for (const MessageRequest& r : shown_) {
    if (!text.empty()) text += ' ';
    text += r.text;
  }
  // Newlines become blanks so the capture reads as one line: texts "a\nb" and "c" give "a b c".
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

void Say(const std::string& text) { std::fprintf(stderr, "talvi-cli: %s\n", text.c_str()); }

bool OpenDataRoot(std::string& error) {
  // The very first use after an installation prepares what talvi's first
  // start does; later the data root is left as it is.
  if (!ProfileSnapshot(TalviIniPath()).Has(kTalviSection, keys::kPfad)) installer::PrepareFirstStart();
  ReadSettings();
  std::string root = CurrentSettings().pfad;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty()) {
    error = TalviIniPath() + " nennt keinen Datenpfad (Schlüssel \"Pfad\" im Abschnitt [TALVI]). "
            "Tragen Sie ihn ein oder setzen Sie TALVERA_WINDIR.";
    return false;
  }
  SetDataRoot(root);
  if (!StartRecordManager()) {
    error = "Der Datenpfad " + root + " existiert nicht.";
    return false;
  }
  return true;
}

bool OpenCliMandant(int number, const Access& access, CliPresenter& presenter, std::string& error) {
  if (!ConvertMasterFile()) {
    error = "Die Mandantendatei im Datenpfad " + DataRoot() + " kann nicht gelesen werden.";
    return false;
  }
  std::vector<char> record(998);
  bool found = false;
  // A failed read and a missing record both end with the same message.
  if (!ReadMandantRecord(number, record.data(), found) || !found) {
    error = "Den Mandanten " + std::to_string(number) + " gibt es im Datenpfad " + DataRoot() + " nicht.";
    return false;
  }
  // The version check, rate loaders and home-amount converter are installed before LoadMandant
  // runs; the converter needs a rate for the currency on the date to convert.
  InstallDataVersionCheck();
  InstallRateLoading();
  InstallCurrencyRateLoading();
  SetHomeAmountConverter([](const std::string& currency, const char* date, const char* foreign, char* home) {
    RateEntry rate;
    return RequireRate(currency.c_str(), date, rate) && ConvertAmount(rate, foreign, home);
  });
  if (!LoadMandant(number)) {
    error = "Der Mandant " + std::to_string(number) + " kann nicht geladen werden.";
    return false;
  }
  const MandantValues& m = CurrentMandant();
  // The user is let in after the Mandant is loaded and before it is held and its files are opened.
  if (!LetCliUserIn(number, access, presenter, error)) return false;
  // Held like in the program: a year change elsewhere keeps it closed, and
  // it keeps a year change elsewhere from starting while this runs.
  if (!UseMandant(number)) {
    error = "Der Mandant " + std::to_string(number) + " wird gerade exklusiv bearbeitet; nichts geändert.";
    return false;
  }
  // Unfinished years are removed only once the Mandant is held, keeping its current year.
  RemoveUnfinishedYears(number, m.currentYear);
  if (!OpenMainFiles()) {
    error = "Die Dateien des Mandanten " + std::to_string(number) + " können nicht geöffnet werden.";
    return false;
  }
  return true;
}

void CloseCliMandant() {
  CloseAll();
  recman::Shutdown();
  LeaveMandant();
}

}  // namespace talvera::cli
