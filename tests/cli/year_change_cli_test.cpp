// The year change from the command line: the hand-worked month continued to
// December is carried into 2027 as worked out by hand, both checks pass on
// both years, an archived year is reached with --jahr, and a second process
// is refused while the Mandant is in use and loses nothing.
#include <filesystem>

#include "cli/cli_fixture.h"
#include "core/layouts/sako.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_lock.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson> kPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
    {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
};

const std::string kMarch = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";
const std::string kDecember = std::string(TALVERA_MONTH_DIR) + "/handel_nord_dezember_2026.csv";

class YearChangeCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
  }

  void PostTheYear() {
    ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", kMarch}).status, 0);
    ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
    CliResult r = Run({"buchen", "--mandant", "1", "--csv", kDecember});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Opening debit and credit of an account of the current year, read here.
  std::pair<std::string, std::string> Opening(const char* file, const char* number) {
    namespace s = layouts::sako;
    namespace p = layouts::personal;
    bool personal = std::string(file) != "sako";
    std::string path = YearDirectory(CurrentMandant().currentYear) + "/" + file + ".btr";
    EXPECT_TRUE(OpenPath(path, kSlotScratch));
    std::vector<char> r(p::kLayout.recordLength);
    char key[8];
    std::snprintf(key, sizeof key, "%7s", number);
    bool found = false;
    EXPECT_TRUE(GetEqual(r.data(), KeyValue(key, 8), found, kSlotScratch) && found) << number;
    CloseSlot(kSlotScratch);
    return {layouts::FieldBytes(r.data(), personal ? p::kOpeningDebit : s::kOpeningDebit),
            layouts::FieldBytes(r.data(), personal ? p::kOpeningCredit : s::kOpeningCredit)};
  }
};

TEST_F(YearChangeCliTest, DecemberIsCarriedIntoTheNewYearAsWorkedOutByHand) {
  ASSERT_NO_FATAL_FAILURE(PostTheYear());
  CliResult dry = Run({"jahreswechsel", "--mandant", "1", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("davon 12 Saldovortragsbuchungen"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("12.885,00 Verlust (Soll)"), std::string::npos) << dry.out;
  EXPECT_FALSE(std::filesystem::exists(data_ / "2027"));

  CliResult r = Run({"jahreswechsel", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Jahreswechsel durchgeführt: aktuelles Geschäftsjahr 2027, Vorjahr 2026.\n");
  r = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  ASSERT_TRUE(LoadMandant(1));
  ASSERT_STREQ(CurrentMandant().currentYear, "2027");
  const std::string zero = "000000000,00";
  struct Row {
    const char* file;
    const char* account;
    std::string debit, credit;
  };
  const Row rows[] = {
      {"sako", "0800", zero, "000025000,00"}, {"sako", "1000", "000000527,20", zero},
      {"sako", "1200", "000007980,40", zero}, {"sako", "1400", "000002380,00", zero},
      {"sako", "1571", "000000077,00", zero}, {"sako", "1574", "000000950,00", zero},
      {"sako", "1576", "000001860,10", zero}, {"sako", "1600", zero, zero},
      {"sako", "1771", zero, "000000136,50"}, {"sako", "1774", zero, "000000950,00"},
      {"sako", "1776", zero, "000001573,20"}, {"sako", "1800", "000001000,00", zero},
      {"sako", "0869", "000012885,00", zero}, {"sako", "8400", zero, zero},
      {"sako", "4210", zero, zero},           {"debi", "10000", "000002380,00", zero},
      {"debi", "10001", zero, zero},          {"kred", "70000", zero, zero},
  };
  for (const Row& row : rows) EXPECT_EQ(Opening(row.file, row.account), std::make_pair(row.debit, row.credit)) << row.account;
}

// A second change makes 2026 an archive year, which the evaluations reach
// with --jahr; before, the P&L carry-forward account is booked out.
TEST_F(YearChangeCliTest, ArchivedYearIsEvaluatedWithJahr) {
  ASSERT_NO_FATAL_FAILURE(PostTheYear());
  ASSERT_EQ(Run({"jahreswechsel", "--mandant", "1"}).status, 0);
  std::string out = WriteFile("aus.csv", "Datum;Beleg;Soll;Haben;Betrag;Text\n02.01.2027;UB01;0800;0869;12.885,00;Verlustvortrag\n");
  CliResult r = Run({"buchen", "--mandant", "1", "--csv", out});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"jahreswechsel", "--mandant", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Jahreswechsel durchgeführt: aktuelles Geschäftsjahr 2028, Vorjahr 2027.\n");

  r = Run({"auswertung", "saldenliste", "--mandant", "1", "--jahr", "2026", "--periode", "12", "--text"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("7.980,40"), std::string::npos) << r.out;
  EXPECT_EQ(Run({"pruefen", "--mandant", "1"}).status, 0);
}

// While the Mandant is open in another process (here: this test, as the
// program would hold it), talvi-cli refuses the change and changes nothing;
// while a change holds it alone, talvi-cli cannot open it, and posts once
// the change is over. Cause: the change took no lock of its own, so a
// posting elsewhere between copying and deleting a moved file was lost.
TEST_F(YearChangeCliTest, SecondProcessIsRefusedAndLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(PostTheYear());
  ASSERT_TRUE(UseMandant(1));
  CliResult r = Run({"jahreswechsel", "--mandant", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(*MessageText(791)), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(data_ / "2027"));
  LeaveMandant();

  std::string csv = WriteFile("kasse.csv", "Datum;Beleg;Soll;Haben;Betrag;Text\n05.12.2026;KA12;1000;1200;100,00;Kasse\n");
  {
    MandantAlone alone(1);
    ASSERT_TRUE(alone.ok());
    r = Run({"buchen", "--mandant", "1", "--csv", csv});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(*MessageText(793)), std::string::npos) << r.err;
  }
  r = Run({"buchen", "--mandant", "1", "--csv", csv});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 Buchungen (1 Zeilen) gebucht.\n");
  r = Run({"jahreswechsel", "--mandant", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Run({"pruefen", "--mandant", "1"}).status, 0);
}

}  // namespace
}  // namespace talvera::testing
