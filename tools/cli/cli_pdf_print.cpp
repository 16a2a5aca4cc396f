// talvi-cli-print: the PDF output, through the program's printing.
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/settings.h"
#include "core/staged_files.h"
#include "reports/print_form.h"
#include "reports/print_report.h"
#include "reports/printer.h"
#include "reports/printer_setting.h"
#include "reports/report.h"
#include "reports/report_state.h"
#include "tools/cli/cli_pdf.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

namespace {

// Qt's own notes (a missing XDG_RUNTIME_DIR, what the offscreen platform
// cannot do) are no concern of whoever calls talvi-cli: only its own
// messages go to standard error. What would end the program is still said.
void KeepQtNotesQuiet(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Say(text.toStdString());
}

// Printing needs an application object (fonts, the print engine); without
// a display it runs on the offscreen platform. Null when one is there.
std::unique_ptr<QApplication> ApplicationIfNone() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 1;
  static char name[] = "talvi-cli";
  static char* argv[] = {name, nullptr};
  qInstallMessageHandler(KeepQtNotesQuiet);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return std::make_unique<QApplication>(argc, argv);
}

// Reports printed into one PDF file in the print font the settings give
// each kind. The setting "Drucker" is changed for this run only. The
// printer writes a temporary file beside the target, put in place when the
// whole document is written: a failed run leaves no half file and keeps
// what the target held.
class PdfSink : public PdfReportSink {
 public:
  explicit PdfSink(std::string path) : path_(std::move(path)) {}

  bool WriteInto(StagedFiles& files, std::string& error) override {
    if (!printPath_.empty()) return true;
    printPath_ = files.Add(path_, error);
    return !printPath_.empty();
  }
  bool Prepare(int kind, int ownWidth) override {
    std::string error;
    if (printPath_.empty() && !WriteInto(own_, error)) {
      Say(error);
      return false;
    }
    if (!app_) app_ = ApplicationIfNone();
    CurrentSettings().drucker = PrinterSettingForPdf(printPath_);
    if (!OpenPrinter() || !PreparePrintFont(kind, ownWidth)) {
      Say("Die PDF-Datei " + path_ + " kann nicht vorbereitet werden.");
      return false;
    }
    linesPerPage_ = CurrentPrinterMetrics().linesPerPage;
    if (!run_) run_.emplace();
    return true;
  }
  int linesPerPage() const override { return linesPerPage_; }
  bool Emit(int kind, int lines, const std::string&) override {
    return PrintReport(nullptr, TakeBuiltReportToPrint(kind, lines));
  }
  // Into the PDF file, a sheet's pages are painted while the next is built.
  void BeginMany() override { behind_.emplace(); }
  bool EndMany() override {
    bool ok = !behind_ || behind_->Finish();
    behind_.reset();
    return ok;
  }
  // Ends the document.
  bool Finish() override {
    bool ok = EndMany();
    if (run_) ok = run_->End() && ok;
    run_.reset();
    return ok;
  }
  bool Place(std::string& error) override { return own_.empty() || PlaceThen(own_, nullptr, error); }

 private:
  std::string path_;
  std::string printPath_;  // where the printer writes: a temporary file
  StagedFiles own_;
  int linesPerPage_ = 0;
  std::unique_ptr<QApplication> app_;
  std::optional<PrintRun> run_;
  std::optional<PrintBehind> behind_;
};

}  // namespace

bool HasPdfOutput() { return true; }

std::unique_ptr<PdfReportSink> MakePdfSink(const std::string& path) { return std::make_unique<PdfSink>(path); }

bool WriteFormPdf(const std::string& path) {
  std::unique_ptr<QApplication> app = ApplicationIfNone();
  return PrintFormToPdf(path, nullptr);
}

// The helper is the PDF output: there is nothing to hand over.
int HandOverToPdfHelper(char**) { return kExitUsage; }

}  // namespace talvera::cli
