// The table of file roles against the layouts and the record store: a file
// added to the Mandant without a role, or with a role that does not match
// the directory the store opens it from, would be left behind by a year
// change or a backup.
#include "core/mandant/file_roles.h"

#include <gtest/gtest.h>

#include <set>

#include "core/layouts/layouts.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "support/temp_dir.h"

namespace talvera::testing {
namespace {

using Names = std::set<std::string>;

Names NamesOf(const std::vector<const MandantFile*>& files) {
  Names names;
  for (const MandantFile* f : files) names.insert(f->name);
  return names;
}

TEST(FileRolesTest, EveryRecordFileOfAYearDirectoryHasExactlyOneRole) {
  Names seen;
  for (const MandantFile& f : MandantFiles()) {
    EXPECT_TRUE(seen.insert(f.name).second) << f.name << " twice";
    EXPECT_NE(layouts::LayoutForFileName(f.name), nullptr) << f.name;
    if (f.companion[0]) {
      EXPECT_NE(FindMandantFile(f.companion), nullptr) << f.name;
    }
  }
  for (const layouts::Layout* layout : layouts::AllLayouts()) {
    for (const char* file : layout->files) {
      if (std::string(file) != "fista") {
        EXPECT_NE(FindMandantFile(file), nullptr) << file << " has no role";
      }
    }
  }
}

TEST(FileRolesTest, RolesMatchTheDirectoryTheStoreOpensFrom) {
  TempSettingsDir settings;
  TempDir data;  // without year directories
  MessageRecorder messages;
  SetDataRoot(data.path());
  SetMandantNumber(1);
  SetFiscalYears("2026", "2025");
  SwitchWorkingYear("2025");  // fails without files, but the working year is set
  ASSERT_EQ(WorkingYear(), "2025");
  for (int slot = 0; slot < kSlotCount; ++slot) {
    std::string name = SlotFileName(slot);
    if (name.empty() || slot == kSlotFista || slot == kSlotSakoPrevious) continue;
    const MandantFile* f = FindMandantFile(name);
    ASSERT_NE(f, nullptr) << name;
    std::string year = f->role == FileRole::kYearIndependent ? "2026" : "2025";
    EXPECT_EQ(SlotPath(slot), YearDirectory(year) + "/" + name + ".btr") << name;
  }
  SetFiscalYears("", "");
}

TEST(FileRolesTest, YearFilesAndYearIndependentFiles) {
  Names yearFiles = {"sako", "bube", "kred", "debi", "steke", "guvauf", "bilaktau", "bilpasau", "kore", "buhash", "bunutzer"};
  EXPECT_EQ(NamesOf(FilesOfYear(false)), yearFiles);
  Names moved;
  for (const MandantFile* f : FilesOfYear(true))
    if (f->role == FileRole::kYearIndependent && !f->sideFile) moved.insert(f->name);
  EXPECT_EQ(moved, (Names{"bat", "bank", "ueberw", "opkred", "opdebi", "stapel", "kurse", "butext",
                          "buscha", "user"}));
  // The side files move with the current year too.
  Names current = NamesOf(FilesOfYear(true));
  for (const char* side : {"bankiban", "budatei", "impstand", "protokol"}) EXPECT_TRUE(current.count(side)) << side;
}

TEST(FileRolesTest, FilesOlderDataMayLack) {
  struct Row {
    const char* file;
    int version;
    bool mayBeMissing;
  } rows[] = {
      {"kore", 220, true},  {"kore", 300, false}, {"butext", 299, true}, {"user", 310, true},
      {"user", 311, false}, {"sako", 220, false}, {"bankiban", 330, true}, {"impstand", 330, true},
  };
  for (const Row& r : rows) {
    const MandantFile* f = FindMandantFile(r.file);
    ASSERT_NE(f, nullptr) << r.file;
    EXPECT_EQ(MayBeMissing(*f, r.version), r.mayBeMissing) << r.file << " " << r.version;
  }
}

}  // namespace
}  // namespace talvera::testing
