/*
 * Writes and reads the text manifest of a backup, and computes the size and CRC-32 recorded for
 * each file. EncodeManifest writes the header lines in a fixed order, then one datei line per
 * file. DecodeManifest reads that format line by line and gives nothing for an unknown line, a
 * malformed number, an unsafe file name or a missing end line. FileChecksum gathers the figures
 * while bytes pass through, and DescribeFile feeds it from a file on disk. The .sav helpers map a
 * record file to its saved name and back.
 */
#include "backup/backup_manifest.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace talvera {
namespace {

constexpr char kFirstLine[] = "TALVERA-SICHERUNG;1";
constexpr char kSavedExtension[] = ".sav";

// Fields are split at each ';' and an empty last field is dropped. So "a;" gives one part, and a
// trailing ';' makes a line fail the part-count checks.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, ';')) parts.push_back(part);
  return parts;
}

// Only plain decimal digits are taken, at most 18 of them, so the value always fits in a long
// long. Signs, blanks and empty text are refused.
bool Number(const std::string& text, long long& out) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = std::atoll(text.c_str());
  return true;
}

// A file name of the manifest: a plain name, or one year directory and a
// plain name; nothing that could leave the restore's directory.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  std::size_t slash = name.find('/');
  // At most one slash is allowed, so "2026/x/sako.sav" and "a//b" are refused here.
  if (slash != std::string::npos && name.find('/', slash + 1) != std::string::npos) return false;
  // Both parts are checked; with no slash the second is a placeholder that always passes.
  // "2026/sako.sav" is taken, while "../sako.sav", "a/" and ".sav" are refused.
  for (std::string_view part : {std::string_view(name).substr(0, slash == std::string::npos ? name.size() : slash),
                                slash == std::string::npos ? std::string_view("x")
                                                           : std::string_view(name).substr(slash + 1)})
    if (part.empty() || part == "." || part == ".." || part.front() == '.') return false;
  return true;
}

}  // namespace

// Lines come in the order mandant, jahr, version, beginn, laufend, but DecodeManifest accepts the
// header lines in any order.
std::string EncodeManifest(const Manifest& m) {
  std::string text = std::string(kFirstLine) + "\n";
  text += "mandant;" + std::to_string(m.mandant) + "\n";
  text += "jahr;" + std::to_string(m.year) + "\n";
  text += "version;" + std::to_string(m.version) + "\n";
  text += "beginn;" + std::to_string(m.firstMonth) + "\n";
  text += std::string("laufend;") + (m.withYearIndependent ? "1" : "0") + "\n";
  for (const ManifestFile& f : m.files) {
    char crc[9];
    // The CRC is written as exactly eight lowercase hex digits padded with zeros, the width
    // DecodeManifest demands: 0x1a2b gives 00001a2b.
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(f.crc));
    text += "datei;" + f.name + ";" + std::to_string(f.bytes) + ";" + crc + "\n";
  }
  return text + "ende\n";
}

std::optional<Manifest> DecodeManifest(std::string_view text) {
  std::stringstream in{std::string(text)};
  std::string line;
  // The first line must match exactly, so text in any other format stops here.
  if (!std::getline(in, line) || line != kFirstLine) return std::nullopt;
  Manifest m;
  int headerSeen = 0;
  while (std::getline(in, line)) {
    // The end line is accepted only after five header lines were counted. Nothing after it is
    // read.
    if (line == "ende") return headerSeen == 5 ? std::optional<Manifest>(m) : std::nullopt;
    std::vector<std::string> p = Split(line);
    long long value = 0;
    // A datei line needs exactly four parts. Any other line must be a two-part header with a
    // number of at most 99999.
    if (p.size() == 4 && p[0] == "datei") {
      ManifestFile f;
      f.name = p[1];
      char* end = nullptr;
      unsigned long crc = std::strtoul(p[3].c_str(), &end, 16);
      // The CRC must be exactly eight characters that strtoul reads to the end, and the size must
      // pass Number.
      if (!SafeName(f.name) || !Number(p[2], value) || p[3].size() != 8 || *end != '\0') return std::nullopt;
      f.bytes = static_cast<std::uintmax_t>(value);
      f.crc = static_cast<std::uint32_t>(crc);
      m.files.push_back(f);
      continue;
    }
    if (p.size() != 2 || !Number(p[1], value) || value > 99999) return std::nullopt;
    int v = static_cast<int>(value);
    if (p[0] == "mandant") m.mandant = v;
    else if (p[0] == "jahr") m.year = v;
    else if (p[0] == "version") m.version = v;
    else if (p[0] == "beginn") m.firstMonth = v;
    else if (p[0] == "laufend") m.withYearIndependent = v == 1;
    else return std::nullopt;
    ++headerSeen;
  }
  return std::nullopt;  // no end line: cut short
}

void FileChecksum::Add(const char* data, std::size_t n) {
  // The same CRC-32 as zlib's, so that earlier manifests still match, at
  // several times its speed: with zlib's the checksum of a year's database
  // cost as much as copying it.
  crc_ = libdeflate_crc32(crc_, data, n);
  bytes_ += n;
}

ManifestFile FileChecksum::Of(const std::string& name) const { return ManifestFile{name, bytes_, crc_}; }

// The file is read in 64 KiB pieces. ferror tells a read error apart from the end of the file, so
// a file that fails part-way gives nothing rather than a short checksum.
std::optional<ManifestFile> DescribeFile(const std::string& path, const std::string& name) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return std::nullopt;
  FileChecksum sum;
  std::vector<char> buffer(1 << 16);
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) sum.Add(buffer.data(), n);
  if (std::ferror(in.get())) return std::nullopt;
  return sum.Of(name);
}

std::string SavedName(const std::string& file) { return file + kSavedExtension; }

// The name must be longer than the four characters of ".sav" and end with it: "sako.sav" gives
// "sako", while ".sav" and "sako.dat" give an empty string.
std::string FileOfSavedName(const std::string& saved) {
  std::size_t n = sizeof kSavedExtension - 1;
  if (saved.size() <= n || saved.compare(saved.size() - n, n, kSavedExtension) != 0) return "";
  return saved.substr(0, saved.size() - n);
}

}  // namespace talvera
