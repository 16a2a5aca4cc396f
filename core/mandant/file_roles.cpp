#include "core/mandant/file_roles.h"

#include <cstring>

namespace talvera {
namespace {

constexpr FileRole kYear = FileRole::kYearFile;
constexpr FileRole kIndependent = FileRole::kYearIndependent;
constexpr FileOrigin kEmpty = FileOrigin::kEmpty;
constexpr FileOrigin kChart = FileOrigin::kChart;
constexpr FileOrigin kOnDemand = FileOrigin::kOnDemand;

// The data versions in which files arrived.
constexpr int kVersion300 = 300;  // cost centres, booking texts and templates
constexpr int kVersion311 = 311;  // users
constexpr int kVersion330 = 330;  // the side files of this program

// name, role, origin, since version, side file, companion, carried forward
constexpr MandantFile kFiles[] = {
    {"bube", kYear, kEmpty, 0, false, "", true},
    {"kurse", kIndependent, kEmpty, 0, false, "", false},
    {"debi", kYear, kEmpty, 0, false, "", true},
    {"kred", kYear, kEmpty, 0, false, "", true},
    {"bank", kIndependent, kEmpty, 0, false, "", false},
    {"ueberw", kIndependent, kEmpty, 0, false, "", false},
    {"bat", kIndependent, kEmpty, 0, false, "", false},
    {"stapel", kIndependent, kEmpty, 0, false, "", false},
    {"opkred", kIndependent, kEmpty, 0, false, "", false},
    {"opdebi", kIndependent, kEmpty, 0, false, "", false},
    {"butext", kIndependent, kEmpty, kVersion300, false, "", false},
    {"buscha", kIndependent, kEmpty, kVersion300, false, "", false},
    {"kore", kYear, kEmpty, kVersion300, false, "", true},
    {"user", kIndependent, kEmpty, kVersion311, false, "", false},
    // IBAN and BIC of the bank records.
    {"bankiban", kIndependent, kEmpty, kVersion330, true, "bank", false},
    {"sako", kYear, kChart, 0, false, "", true},
    {"steke", kYear, kChart, 0, false, "", false},
    {"guvauf", kYear, kChart, 0, false, "", false},
    {"bilaktau", kYear, kChart, 0, false, "", false},
    {"bilpasau", kYear, kChart, 0, false, "", false},
    // The booking files posted, recognised by their content.
    {"budatei", kIndependent, kOnDemand, kVersion330, true, "", false},
    // How far the imports of text files have come.
    {"impstand", kIndependent, kOnDemand, kVersion330, true, "", false},
    // The journal's hash chain: each year starts its own, empty.
    {"buhash", kYear, kEmpty, kVersion330, true, "bube", true},
    // The change log of master data, parameters and Festschreibung.
    {"protokol", kIndependent, kOnDemand, kVersion330, true, "", false},
    // What a SEPA file needs of the transfer orders.
    {"ueberwsp", kIndependent, kEmpty, kVersion330, true, "ueberw", false},
    // The direct-debit mandates of the Debitoren.
    {"mandat", kIndependent, kEmpty, kVersion330, true, "", false},
    // Who wrote the journal records: each year starts its own, empty.
    {"bunutzer", kYear, kEmpty, kVersion330, true, "bube", true},
};

}  // namespace

std::span<const MandantFile> MandantFiles() { return kFiles; }

const MandantFile* FindMandantFile(const std::string& name) {
  for (const MandantFile& f : kFiles)
    if (name == f.name) return &f;
  return nullptr;
}

std::vector<const MandantFile*> FilesOfYear(bool currentYear) {
  std::vector<const MandantFile*> files;
  for (const MandantFile& f : kFiles)
    if (currentYear || f.role == FileRole::kYearFile) files.push_back(&f);
  return files;
}

bool MayBeMissing(const MandantFile& file, int dataVersion) {
  return file.sideFile || dataVersion < file.sinceVersion;
}

}  // namespace talvera
