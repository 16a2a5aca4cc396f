// talvi-cli itself: no PDF output here, the helper talvi-cli-print has it.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tools/cli/cli_pdf.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {

namespace {

constexpr char kHelperName[] = "talvi-cli-print";

std::string OwnDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string self(buffer, static_cast<std::size_t>(n));
  std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// Beside talvi-cli in the build tree; in ../lib/talvera where the package
// installs it, out of the commands in /usr/bin.
std::string HelperPath() {
  std::string dir = OwnDirectory();
  if (dir.empty()) return {};
  for (const std::string& candidate : {dir + "/" + kHelperName, dir + "/../lib/talvera/" + kHelperName})
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  return {};
}

}  // namespace

bool HasPdfOutput() { return false; }
std::unique_ptr<PdfReportSink> MakePdfSink(const std::string&) { return nullptr; }
bool WriteFormPdf(const std::string&) { return false; }

int HandOverToPdfHelper(char** argv) {
  std::string helper = HelperPath();
  if (!helper.empty()) {
    std::fflush(nullptr);
    ::execv(helper.c_str(), argv);
    Say("Die PDF-Ausgabe " + helper + " kann nicht gestartet werden: " + std::strerror(errno) + ".");
    return kExitUsage;
  }
  Say(std::string("Die PDF-Ausgabe ist nicht installiert: ") + kHelperName + " fehlt neben talvi-cli.");
  return kExitUsage;
}

}  // namespace talvera::cli
