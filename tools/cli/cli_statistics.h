// "talvi-cli auswertung umsatzstatistik|kostenstellen|kostensalden|
// kostenjournal|kostenaufteilung": the sales statistics and the cost
// evaluations with the dialogs' choices as options.
#pragma once

#include <string>

#include "tools/cli/cli_evaluations.h"

namespace talvera::cli {

int BuildUmsatzstatistik(const EvaluationRequest& request, ReportSink& sink, std::string& error);
int BuildKostenstellen(const EvaluationRequest& request, ReportSink& sink, std::string& error);
int BuildKostensalden(const EvaluationRequest& request, ReportSink& sink, std::string& error);
int BuildKostenjournal(const EvaluationRequest& request, ReportSink& sink, std::string& error);
int BuildKostenaufteilung(const EvaluationRequest& request, ReportSink& sink, std::string& error);

}  // namespace talvera::cli
