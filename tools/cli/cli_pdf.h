// PDF output of talvi-cli (auswertung --pdf, the VAT return's --formular).
// It prints through the program's printing, which brings Qt's widgets, GUI
// and print support: loading them costs every command more than it takes
// to answer most of them. So only the helper talvi-cli-print holds this
// output; talvi-cli hands a call that asks for PDF over to it (the same
// arguments, the same exit status), and text commands load no Qt at all.
#pragma once

#include <memory>
#include <string>

#include "tools/cli/cli_evaluations.h"

namespace talvera::cli {

// Reports printed into one PDF file.
class PdfReportSink : public ReportSink {
 public:
  // Puts the file in place when the report did not place it with others of
  // its own (the VAT return's); false with `error` when it cannot.
  virtual bool Place(std::string& error) = 0;
};

// Whether this program writes PDF itself; when not, the helper does.
bool HasPdfOutput();
// The sink writing `path`; nullptr where HasPdfOutput() is false.
std::unique_ptr<PdfReportSink> MakePdfSink(const std::string& path);
// Prints the VAT return's form into `path`; false where it cannot.
bool WriteFormPdf(const std::string& path);

// Runs the call `argv` in the helper when this program has no PDF output of
// its own. Does not return once the helper starts; otherwise says why it
// cannot and gives the exit status to end with.
int HandOverToPdfHelper(char** argv);

}  // namespace talvera::cli
