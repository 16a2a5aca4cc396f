// The Mandant of the sales statistics and the cost evaluations: the small
// SKR 03 Mandant with a fiscal year that starts in July (2026/27), five
// Debitoren (one whose credit notes exceed its invoices), two Kreditoren,
// three cost centres and the bookings below, posted through the engine.
// Hand figures (net amounts the cost centres receive, by document month):
//
//   Debitoren, turnover (debit side)     Jul       Aug       Oct
//     10000 Meier GmbH                     -         -         -
//     10001 Schmidt Bau  80331 D      1.190,00       -      119,00
//     10002 Huber KG     80995 D        595,00       -         -
//     10003 Gutschrift AG 10115 D          -     -238,00       -   (119,00 - 357,00)
//     10004 Alpen GmbH   6020  A        238,00       -         -
//   Kreditor 70000 Lieferant AG: 119,00 credit in July.
//
//   Cost postings                       posted  document  KoSt.    kind  net
//     ER-1 4930 / 70000 119,00 (19 %)   20.07.  20.07.    100 200  F     100,00 each
//     BV-1 1200 / 8400  238,00 (19 %)   25.07.  25.07.    100      V    -200,00 (revenue)
//     M-1  4210 / 1200  500,00          02.08.  28.07.    200      F     500,00
//     K-1  4930 / 1200   80,00          15.09.  15.09.    300 300  V      80,00 twice
//     U-1  1000 / 1200   50,00          30.09.  30.09.    100      F      50,00 (no P&L account)
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/layouts/kore.h"
#include "core/layouts/personal.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/tax_rates.h"
#include "core/today.h"
#include "posting/posting_fixture.h"
#include "recman/recman.h"
#include "support/small_mandant.h"
#include "support/temp_dir.h"

namespace talvera::testing {

// The fixture builds the statistics Mandant before each test and tears it down afterwards. Its
// members are constructed before SetUp, so data_.path() is already a directory when SetUp calls
// SetDataRoot.
class StatisticsMandantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TALVERA_TODAY", "20.12.2026", 1);
    ResetDayToday();
    CurrentSettings() = Settings{};
    SetDataRoot(data_.path());
    SetSmallMandantValues("2026", "2025");
    // The company name and the July start are set after SetSmallMandantValues, because that call
    // resets CurrentMandant() to MandantValues{} and would wipe them.
    std::strcpy(CurrentMandant().companyName, "Muster GmbH");
    CurrentMandant().fiscalStartMonth = 7;
    // Both years are built from the chart templates. ASSERT_TRUE returns from SetUp on the first
    // year that fails, and the streamed year names it.
    for (const char* year : {"2025", "2026"}) ASSERT_TRUE(BuildSmallMandantYear(TALVERA_CHARTS, year)) << year;
    const std::string dir = YearDirectory("2026");
    // The extra Debitoren, the Kreditor 70001 and cost centre 300 go only into 2026's files,
    // through InsertByPath, before the main files are open.
    ASSERT_TRUE(AddCustomer(dir, "debi", "  10001", "SCHMIDT", "Schmidt Bau", "80331", "D"));
    ASSERT_TRUE(AddCustomer(dir, "debi", "  10002", "HUBER", "Huber KG", "80995", "D"));
    ASSERT_TRUE(AddCustomer(dir, "debi", "  10003", "GUTSCHR", "Gutschrift AG", "10115", "D"));
    ASSERT_TRUE(AddCustomer(dir, "debi", "  10004", "ALPEN", "Alpen GmbH", "6020", "A"));
    ASSERT_TRUE(AddCustomer(dir, "kred", "  70001", "KRAUSE", "Büro Krause", "53111", "D"));
    ASSERT_TRUE(AddCostCentre(dir, "    300", "Lager"));
    // Rate loading is installed before OpenMainFiles, so opening the files also loads the rates in
    // force.
    InstallRateLoading();
    ASSERT_TRUE(OpenMainFiles());
    // Naming uses the open kore slot, so it must come after OpenMainFiles. AddCostCentre gave only
    // short codes.
    for (auto [number, name] : {std::pair{"    100", "Verwaltung"}, std::pair{"    200", "Vertrieb"},
                                std::pair{"    300", "Lager und Versand"}})
      ASSERT_TRUE(NameCostCentre(number, name)) << number;
    ASSERT_TRUE(PostBookings());
    // Messages from posting are dropped so that each test sees only its own.
    messages_.shown.clear();
  }

  void TearDown() override {
    // The main-file seams are emptied here so that the rate loading installed in SetUp does not
    // carry over into other tests.
    SetMainFilesSeams({});
    Transaction(kAbort);
    CloseAll();
    recman::Shutdown();
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }

  // A date DD.MM.YYYY as DDPPYY of the open Mandant's fiscal year.
  static std::string Date(const char* shown) {
    char text[16];
    // The text is copied into a writable buffer because ParseDate works on it in place; the first
    // six characters of the result are kept. EXPECT is used rather than ASSERT so that a string is
    // still returned when parsing fails.
    std::snprintf(text, sizeof text, "%s", shown);
    EXPECT_EQ(ParseDate(text), kDateOk) << shown;
    return std::string(text, 6);
  }

  // Unlike AddPersonalAccount, this sets postal code and country and leaves discount and payment
  // days at their initial values, with a discount of "00,00".
  static bool AddCustomer(const std::string& dir, const char* file, const char* number, const char* code,
                          const char* name, const char* postalCode, const char* country) {
    namespace p = layouts::personal;
    std::vector<char> r(p::kLayout.recordLength);
    layouts::InitRecord(p::kLayout, r.data());
    layouts::SetRawText(r.data(), p::kAccountNo, number);
    layouts::SetText(r.data(), p::kShortCode, code);
    layouts::SetText(r.data(), p::kName, name);
    layouts::SetText(r.data(), p::kPostalCode, postalCode);
    layouts::SetText(r.data(), p::kCountry, country);
    layouts::SetRawText(r.data(), p::kDiscountPercent, "00,00");
    return InsertByPath(dir + "/" + file + ".btr", r.data());
  }

  static bool NameCostCentre(const char* number, const char* name) {
    namespace k = layouts::kore;
    char r[k::kLayout.recordLength];
    bool found = false;
    // A failed read and a missing record both return false, so an unknown cost centre number fails
    // SetUp's assertion.
    if (!GetEqual(r, KeyValue(number, 8), found, MakeFileId(kSlotKore, 0)) || !found) return false;
    layouts::SetText(r, k::kName, name);
    // The record is changed in place and written back through the same open kore slot it was read
    // from.
    return Update(r, MakeFileId(kSlotKore, 0));
  }

  static Booking At(const char* date, const char* text, const char* voucher) {
    return Booking(Date(date).c_str(), text, voucher);
  }

  // The && chain stops at the first booking that fails to post, and SetUp's assertion then reports
  // it. The third argument of CostCentres follows the kind column of the table above, 1 for F and
  // 2 for V. G-1 puts a minus where the decimal comma would be, which makes it the credit note:
  // 10003's August total is 119,00 − 357,00 = −238,00.
  static bool PostBookings() {
    constexpr int S = kSachkonto, D = kDebitor, K = kKreditor;
    return At("10.07.2026", "Rechnung Schmidt", "R-1")
               .Line("10001", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00")
               .Post() &&
           At("20.07.2026", "Rechnung Huber", "R-2")
               .Line("10002", D, "8400", S, "000000595,00", "000000500,00", 1, 2, "19,00")
               .Post() &&
           At("15.07.2026", "Rechnung Alpen", "R-4")
               .Line("10004", D, "8400", S, "000000238,00", "000000200,00", 1, 2, "19,00")
               .Post() &&
           At("05.08.2026", "Rechnung Gutschrift", "R-3")
               .Line("10003", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
               .Post() &&
           At("12.08.2026", "Gutschrift", "G-1")
               .Line("10003", D, "8400", S, "000000357-00", "000000300-00", 1, 2, "19,00")
               .Post() &&
           At("01.10.2026", "Rechnung Schmidt", "R-5")
               .Line("10001", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00")
               .Post() &&
           At("20.07.2026", "Büromaterial", "ER-1")
               .Line("4930", S, "70000", K, "000000119,00", "000000100,00", 2, 2, "19,00")
               .CostCentres("    100", "    200", 1)
               .Post() &&
           At("25.07.2026", "Barverkauf", "BV-1")
               .Line("1200", S, "8400", S, "000000238,00", "000000200,00", 1, 2, "19,00")
               .CostCentres("    100", "", 2)
               .Post() &&
           At("02.08.2026", "Miete Juli", "M-1")
               .Line("4210", S, "1200", S, "000000500,00")
               .CostCentres("    200", "", 1)
               .DocumentDate(Date("28.07.2026").c_str())
               .Post() &&
           At("15.09.2026", "Verpackung", "K-1")
               .Line("4930", S, "1200", S, "000000080,00")
               .CostCentres("    300", "    300", 2)
               .Post() &&
           At("30.09.2026", "Kasse aufgefüllt", "U-1")
               .Line("1000", S, "1200", S, "000000050,00")
               .CostCentres("    100", "", 1)
               .Post();
  }

  TempSettingsDir settings_;
  // The temporary data directory whose path becomes the data root. It outlives TearDown because
  // members are destroyed after it.
  TempDir data_;
  MessageRecorder messages_;
};

}  // namespace talvera::testing
