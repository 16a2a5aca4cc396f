// A small SKR 03 Mandant with a master record, its previous and its
// current year, for year-change tests: Debitor 10000, Kreditor 70000,
// cost centres 100 and 200, collective accounts 1400 and 1600, the P&L
// carry-forward account 0860.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/layouts/fista.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_lock.h"
#include "posting/invariants.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {

class YearChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TALVERA_TODAY", "09.12.2026", 1);
    ResetDayToday();
    CurrentSettings() = Settings{};
    SetDataRoot(data_.path());
  }
  void TearDown() override {
    SetMainFilesSeams({});
    Transaction(kAbort);
    CloseAll();
    recman::Shutdown();
    LeaveMandant();
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }

  // Mandant 1 with the years `current` and `previous`, loaded and open.
  void Build(const char* current = "2026", const char* previous = "2025") {
    namespace F = layouts::fista;
    ASSERT_TRUE(layouts::CreateFile(data_.path(), "fista"));
    std::vector<char> m(F::kLayout.recordLength);
    layouts::InitRecord(F::kLayout, m.data());
    layouts::SetNumber(m.data(), F::kMandantNo, 1);
    layouts::SetText(m.data(), F::kCompanyName, "Jahreswechsel GmbH");
    layouts::SetText(m.data(), F::kCurrentYear, current);
    layouts::SetText(m.data(), F::kPreviousYear, previous);
    layouts::SetRawText(m.data(), F::kReceivablesAccount, "   1400");
    layouts::SetRawText(m.data(), F::kPayablesAccount, "   1600");
    layouts::SetRawText(m.data(), F::kCarryForwardAccount, "   0860");
    layouts::SetNumber(m.data(), F::kDataVersion, F::kDataVersionCurrent);
    layouts::SetNumber(m.data(), F::kFiscalStartMonth, 1);
    ASSERT_TRUE(Insert(m.data(), MakeFileId(kSlotFista, 0)));
    CloseSlot(kSlotFista);
    ASSERT_TRUE(LoadMandant(1));
    // The deduction accounts postings to customers and vendors need.
    for (int i = 0; i < 6; ++i) CurrentMandantSettings().ab[i] = i < 3 ? "   3736" : "   8736";
    for (const char* year : {previous, current})
      ASSERT_TRUE(BuildSmallMandantYear(TALVERA_CHARTS, year)) << year;
    InstallRateLoading();
    ASSERT_TRUE(OpenMainFiles());
  }

  // Both open years: stored totals against the journal, and the previous-year
  // figures of the current year against the previous year.
  void ExpectBothChecksPass() {
    const std::string current = CurrentMandant().currentYear;
    for (const std::string& year : {std::string(CurrentMandant().previousYear), current}) {
      SCOPED_TRACE(year);
      ASSERT_TRUE(SwitchWorkingYear(year));
      std::vector<std::string> problems;
      EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
      for (const std::string& p : problems) ADD_FAILURE() << p;
    }
    ASSERT_TRUE(SwitchWorkingYear(current));
  }

  // The master record's years as the data root holds them.
  std::pair<std::string, std::string> MasterYears() {
    std::vector<char> m(layouts::fista::kLayout.recordLength);
    bool found = false;
    EXPECT_TRUE(ReadMandantRecord(1, m.data(), found) && found);
    return {layouts::GetText(m.data(), layouts::fista::kCurrentYear),
            layouts::GetText(m.data(), layouts::fista::kPreviousYear)};
  }

  // An account record of the working year (kind 2, 4 or 8).
  std::vector<char> Account(int kind, const char* number) {
    int slot = kind == 2 ? kSlotSako : kind == 4 ? kSlotKred : kSlotDebi;
    std::vector<char> r(layouts::personal::kLayout.recordLength);
    char key[8];
    std::snprintf(key, sizeof key, "%7s", number);
    bool found = false;
    EXPECT_TRUE(GetEqual(r.data(), KeyValue(key, 8), found, MakeFileId(slot, 0)));
    EXPECT_TRUE(found) << number;
    return r;
  }

  // The journal of the working year in key order.
  std::vector<std::vector<char>> Journal() { return JournalRecords(); }

  TempSettingsDir settings_;
  TempDir data_;
  MessageRecorder messages_;
};

}  // namespace talvera::testing
