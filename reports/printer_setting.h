// The "Drucker" setting names the printer reports go to: a CUPS queue, written
// as "name,CUPS," (the device, driver, port triple the setting has always
// held), or a PDF file, written as "PDF-Datei,<path>". Each print job writes
// the PDF file anew. The PDF entry needs its own marker because a CUPS queue
// may well be called "PDF".
#pragma once

#include <string>
#include <string_view>

namespace talvera {

inline constexpr char kPdfPrinterName[] = "PDF-Datei";

struct PrinterChoice {
  bool pdf = false;
  std::string queue;    // CUPS queue name
  std::string pdfPath;  // file the PDF printer writes; empty: a file per report
  bool Empty() const { return !pdf && queue.empty(); }
};

PrinterChoice ParsePrinterSetting(std::string_view value);
std::string PrinterSettingForQueue(std::string_view queue);
std::string PrinterSettingForPdf(std::string_view path);

// ---- The PDF files of a machine without a printer ----------------------------
//
// Without a configured printer and without a print queue, every report goes
// into a PDF file of its own, "<documents>/TALVERA/<report>.pdf".

// The documents directory named by the text of xdg-user-dirs' user-dirs.dirs
// (XDG_DOCUMENTS_DIR="$HOME/Dokumente"); empty when it names none.
std::string DocumentsDirectoryFromUserDirs(std::string_view text, std::string_view home);
// The user's documents directory: $XDG_DOCUMENTS_DIR, else the one
// user-dirs.dirs names (in $XDG_CONFIG_HOME or ~/.config), else ~/Documents.
std::string DocumentsDirectory();
// Where those PDF files go.
std::string ReportPdfDirectory();
// A report's title as a file name without extension: no path separators,
// control or other characters file systems refuse, at most 120 bytes;
// "Bericht" when nothing is left.
std::string ReportFileName(std::string_view title);

}  // namespace talvera
