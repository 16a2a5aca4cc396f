// A small Mandant for VAT-return tests, built from the real SKR 03 template:
// the test chooses its fiscal years and today's date, sets UStVA keys and
// writes period totals and journal records directly, so every figure of a
// case can be worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/layouts/bube.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "recman/recman.h"
#include "support/small_mandant.h"
#include "support/temp_dir.h"
#include "core/tax_rates.h"
#include "tax/ustva_computation.h"
#include "tax/ustva_list.h"

namespace talvera::testing {
constexpr unsigned kReclassification = 0x10;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifdef TALVERA_GOLDEN
// Compares with tests/tax/golden/<name>; TALVERA_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectGolden(const std::string& text, const std::string& name) {
  std::string path = std::string(TALVERA_GOLDEN) + "/" + name;
  if (std::getenv("TALVERA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(text, ReadFile(path)) << "golden file " << path;
}
#endif
}

namespace talvera::testing {

class UstvaTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseAll();
    recman::Shutdown();
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }

  // Today's date and the open years; the first year named is the current one.
  void OpenMandant(const char* today, const char* current, const char* previous = "") {
    ::setenv("TALVERA_TODAY", today, 1);
    ResetDayToday();
    CurrentSettings() = Settings{};
    CurrentSettings().waehrung = "EUR";
    SetDataRoot(data_.path());
    SetSmallMandantValues(current, previous);
    MandantValues& m = CurrentMandant();
    std::strcpy(m.companyName, "Muster GmbH");
    std::strcpy(m.taxNumber, "123/456/78901");
    std::strcpy(m.taxOffice, "Musterstadt");
    for (const char* year : {current, previous}) {
      if (year[0]) {
        ASSERT_TRUE(BuildSmallMandantYear(TALVERA_CHARTS, year)) << year;
      }
    }
    InstallRateLoading();
    ASSERT_TRUE(OpenMainFiles());
  }

  static std::string Number(const char* account) {
    char n[8];
    std::snprintf(n, sizeof n, "%7s", account);
    return n;
  }

  // The account's record of the working year; a new one when it is missing.
  std::vector<char> Account(const char* account, bool& isNew) {
    namespace sako = layouts::sako;
    std::vector<char> r(sako::kLayout.recordLength);
    std::string n = Number(account);
    bool found = false;
    EXPECT_TRUE(GetEqual(r.data(), KeyValue(n.c_str(), 8), found, MakeFileId(kSlotSako, 0)));
    isNew = !found;
    if (isNew) {
      layouts::InitRecord(sako::kLayout, r.data());
      layouts::SetRawText(r.data(), sako::kAccountNo, n.c_str());
      layouts::SetText(r.data(), sako::kShortCode, ("K" + std::string(account)).c_str());
      layouts::SetNumber(r.data(), sako::kAccountClass, sako::kProfitAndLoss);
    }
    return r;
  }
  void Store(std::vector<char>& r, bool isNew) {
    if (isNew) ASSERT_TRUE(Insert(r.data(), MakeFileId(kSlotSako, 0)));
    else ASSERT_TRUE(Update(r.data(), MakeFileId(kSlotSako, 0)));
  }

  // Sets the account's UStVA key (and its tax key when given).
  void Key(const char* account, int key, int taxKey = -1) {
    bool isNew = false;
    std::vector<char> r = Account(account, isNew);
    layouts::SetNumber(r.data(), layouts::sako::kUstvaKey, key);
    if (taxKey >= 0) layouts::SetNumber(r.data(), layouts::sako::kTaxKey, taxKey);
    Store(r, isNew);
  }

  // Adds to the account's totals of a period (amount texts, e.g. "000001234,56").
  void Totals(const char* account, int period, const char* debit, const char* credit) {
    namespace sako = layouts::sako;
    bool isNew = false;
    std::vector<char> r = Account(account, isNew);
    auto add = [&](const layouts::Field& f, const char* amount) {
      char sum[13];
      ASSERT_TRUE(AmountAdd(sum, layouts::FieldBytes(r.data(), f), amount));
      layouts::SetRawText(r.data(), f, sum);
    };
    add(sako::kPeriodDebit.At(period - 1), debit);
    add(sako::kPeriodCredit.At(period - 1), credit);
    Store(r, isNew);
  }
  void Credit(const char* account, int period, const char* amount) {
    Totals(account, period, kZeroAmount, amount);
  }
  void Debit(const char* account, int period, const char* amount) {
    Totals(account, period, amount, kZeroAmount);
  }

  // A journal record: key YYPPDDnnnn, accounts, flags, tax class, gross and net.
  void Journal(const char* key, const char* debit, const char* credit, const char* taxAccount,
               unsigned flags, int taxClass, const char* gross, const char* net) {
    namespace bube = layouts::bube;
    std::vector<char> r(bube::kLayout.recordLength);
    layouts::InitRecord(bube::kLayout, r.data());
    layouts::SetRawText(r.data(), bube::kPostingKey, key);
    char date[7] = {key[4], key[5], key[2], key[3], key[0], key[1], '\0'};
    layouts::SetRawText(r.data(), bube::kPostingDate, date);
    layouts::SetRawText(r.data(), bube::kDebitAccount, Number(debit).c_str());
    layouts::SetRawText(r.data(), bube::kCreditAccount, Number(credit).c_str());
    if (taxAccount[0]) layouts::SetRawText(r.data(), bube::kTaxAccount, Number(taxAccount).c_str());
    layouts::SetNumber(r.data(), bube::kFlags, flags);
    layouts::SetNumber(r.data(), bube::kTaxClass, taxClass);
    layouts::SetRawText(r.data(), bube::kDebitAmount, gross);
    layouts::SetRawText(r.data(), bube::kCreditAmount, net);
    ASSERT_TRUE(Insert(r.data(), MakeFileId(kSlotBube, 0)));
  }

  // March 2026 on SKR 03: every kind of turnover and input tax once; the
  // Kennzahlen are worked out in the tests that use it.
  void BookMarch2026() {
    // Keys the template does not carry yet: input tax of acquisitions, the § 13b
    // accounts, a 0 % photovoltaic account, and an account with a key no form has.
    Key("1572", 61);
    Key("3123", 46);
    Key("1787", 47);
    Key("1577", 67);
    Key("8196", 87, 8);
    Key("8500", 33);
    Credit("8500", 3, "000000050,00");  // a key no form knows: named, not counted
    // 19 % sales 10.000,50, a credit note of 500,00: 81 = 9.500 (cut), tax 1.805,00.
    Credit("8400", 3, "000010000,50");
    Debit("8400", 3, "000000500,00");
    // 7 % sales 2.000,99: 86 = 2.000, tax 140,00.
    Credit("8300", 3, "000002000,99");
    // 0 % photovoltaic sale: 87 = 5.000, no tax.
    Credit("8196", 3, "000005000,00");
    // Intra-EU delivery: 41 = 3.000.
    Credit("8125", 3, "000003000,00");
    // Intra-EU acquisition at 19 % (template key 92 = 89): 89 = 1.000, tax 190,00;
    // its input tax 190,00 in 61.
    Debit("3425", 3, "000001000,00");
    Debit("1572", 3, "000000190,00");
    // § 13b service from an EU supplier: 46 = 500, tax 47 = 95,00, input tax 67 = 95,00.
    Debit("3123", 3, "000000500,00");
    Credit("1787", 3, "000000095,00");
    Debit("1577", 3, "000000095,00");
    // Import VAT: 62 = 380,00.
    Debit("1588", 3, "000000380,00");
    // Input tax 760,00 on 1576 and 35,37 on 1571 (both 66); 200,00 of 1576 are
    // reclassified to 1780 and must stay in 66: 66 = 795,37.
    Debit("1576", 3, "000000760,00");
    Debit("1571", 3, "000000035,37");
    Credit("1576", 3, "000000200,00");
    Debit("1780", 3, "000000200,00");
    Journal("4603310001", "1780", "1576", "", kReclassification, 0, "000000200,00", "000000200,00");
  }

  // Computes a return of the working year for a month, quarter or year.
  UstvaReturn Compute(int choice, int year, const char* country = "DE") {
    UstvaPeriod period;
    EXPECT_EQ(ResolveUstvaPeriod(choice, year, CurrentMandant().fiscalStartMonth, period),
              UstvaPeriodRefusal::kNone);
    UstvaBooks books;
    books.country = country;
    books.cashBasis = CurrentMandant().cashBasis;
    books.interimAccount = CurrentMandant().cashBasisAccount;
    UstvaReturn ret;
    EXPECT_TRUE(ComputeUstva(period, books, ret));
    return ret;
  }

  TempSettingsDir settings_;
  TempDir data_;
  MessageRecorder messages_;
};

}  // namespace talvera::testing
