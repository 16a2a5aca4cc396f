/*
 * Reads and writes the "Drucker" setting and names the PDF printer's files. ParsePrinterSetting
 * splits a setting at its first comma, and the two Setting functions build the forms it reads.
 * DocumentsDirectory looks in the environment, then in user-dirs.dirs through
 * DocumentsDirectoryFromUserDirs, then falls back to ~/Documents. ReportFileName turns a report
 * title into a name that file systems accept.
 */
#include "reports/printer_setting.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talvera {
namespace {

// Only blanks are trimmed, not tabs.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives "", the same as an empty one.
  return value ? value : "";
}

// Most bytes of a file name made from a title; file systems take 255.
constexpr std::size_t kMostNameBytes = 120;

}  // namespace

PrinterChoice ParsePrinterSetting(std::string_view value) {
  PrinterChoice choice;
  // Without a comma, substr(0, npos) takes the whole value.
  std::size_t comma = value.find(',');
  std::string_view device = Trim(value.substr(0, comma));
  if (device == kPdfPrinterName) {
    choice.pdf = true;
    // A path may hold commas itself, so it runs to the end.
    if (comma != std::string_view::npos) choice.pdfPath = Trim(value.substr(comma + 1));
    return choice;
  }
  // A queue drops everything after the first comma: "Laser,CUPS," gives "Laser"; an empty device
  // leaves the choice Empty().
  choice.queue = device;
  return choice;
}

std::string PrinterSettingForQueue(std::string_view queue) {
  return std::string(queue) + ",CUPS,";
}

std::string PrinterSettingForPdf(std::string_view path) {
  return std::string(kPdfPrinterName) + "," + std::string(path);
}

std::string DocumentsDirectoryFromUserDirs(std::string_view text, std::string_view home) {
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::size_t start = 0;
  // `<=` lets a last line without a newline be read; after it, start is size + 1 and the loop
  // ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view value = line.substr(kKey.size());
    // Quotes are stripped only when they enclose the value: "\"$HOME/Dokumente\"" with home
    // /home/u gives /home/u/Dokumente.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return {};
    std::string path;
    // The file writes paths as "$HOME/..." or absolute; anything else is
    // taken relative to the home directory, as xdg-user-dirs does.
    if (value.substr(0, 5) == "$HOME") {
      path = std::string(home) + std::string(value.substr(5));
    } else if (value.front() == '/') {
      path = value;
    } else {
      path = std::string(home) + "/" + std::string(value);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  return {};
}

std::string DocumentsDirectory() {
  std::string named = Environment("XDG_DOCUMENTS_DIR");
  if (!named.empty()) return named;
  std::string home = Environment("HOME");
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  if (file) {
    std::stringstream text;
    text << file.rdbuf();
    std::string documents = DocumentsDirectoryFromUserDirs(text.str(), home);
    if (!documents.empty()) return documents;
  }
  return home + "/Documents";
}

std::string ReportPdfDirectory() { return DocumentsDirectory() + "/TALVERA"; }

std::string ReportFileName(std::string_view title) {
  std::string name;
  for (char c : title) {
    auto byte = static_cast<unsigned char>(c);
    // Control bytes and the punctuation file systems refuse become '_'; bytes from 0x80 up pass,
    // so UTF-8 titles survive.
    bool refused = byte < 0x20 || byte == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    name += refused ? '_' : c;
  }
  // No hidden file, nothing that ends in blanks or dots.
  std::size_t first = name.find_first_not_of(" ._");
  // Underscores from refused characters count as leading too: "/Bilanz." becomes "_Bilanz.", then
  // "Bilanz".
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.size() > kMostNameBytes) {
    std::size_t cut = kMostNameBytes;
    // Not in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name.empty() ? "Bericht" : name;
}

}  // namespace talvera
