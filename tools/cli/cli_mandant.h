// "talvi-cli mandant anlegen": a new Mandant as the screen's "Anlegen..."
// makes it, with the same checks and defaults (core/mandant/create_mandant),
// and at once with the company master's addresses and Bundesland.
#pragma once

#include <string>

#include "core/mandant/create_mandant.h"

namespace talvera::cli {

class CliPresenter;

// The chart letter of "skr03", "skr04", "rlg" or "basis" (any case); 0 for
// anything else.
char ChartLetterOf(const std::string& name);

// Creates the Mandant in the data root and prints its number on standard
// output. The checks' messages go to standard error, each with the option
// it is about. An exit status (cli_session.h).
int CreateMandantCli(const NewMandant& in, CliPresenter& presenter);

}  // namespace talvera::cli
