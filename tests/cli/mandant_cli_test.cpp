// "talvi-cli mandant anlegen" against the creation the screen runs: the
// same master record, files and settings, the same refusals, and nothing
// left behind by a refused call.
#include "cli/cli_fixture.h"

#include <algorithm>

#include "core/layouts/fista.h"
#include "core/mandant/company_master.h"
#include "core/mandant/create_mandant.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"

namespace talvera::testing {
namespace {

namespace F = layouts::fista;

// Fixture for comparing the command's Mandant with one made through the library the dialog uses.
// Every helper closes all files and shuts the record manager down before returning, so each later
// command or library call starts with nothing open.
class MandantCliTest : public CliTest {
 protected:
  // Prepends the subcommand words, so callers pass only options. Each call runs the program anew.
  CliResult Create(std::vector<std::string> args) {
    args.insert(args.begin(), {"mandant", "anlegen"});
    return Run(args);
  }
  // Collects the listing first and closes afterwards. A failed listing still lets the test go on,
  // with whatever was gathered.
  std::vector<MandantEntry> Mandants() {
    std::vector<MandantEntry> all;
    EXPECT_TRUE(ListMandants(all));
    CloseAll();
    recman::Shutdown();
    return all;
  }
  // The master record of Mandant `number` without its number and name.
  std::string MasterRecordApartFromNumberAndName(int number) {
    // A buffer of exactly one record of the layout, which ReadMandantRecord fills.
    std::vector<char> record(F::kLayout.recordLength);
    bool found = false;
    // A successful read alone is not enough: `found` must be set too. The number goes into the
    // failure message.
    EXPECT_TRUE(OpenSlot(kSlotFista) && ReadMandantRecord(number, record.data(), found) && found) << number;
    // Number and name are zeroed and blanked because they differ by design between the two
    // Mandants compared, for example 1 "Befehl skr03" against 2 "Dialog skr03". Every other byte
    // must match.
    layouts::SetNumber(record.data(), F::kMandantNo, 0);
    layouts::SetText(record.data(), F::kCompanyName, "");
    CloseAll();
    recman::Shutdown();
    return std::string(record.begin(), record.end());
  }
  // The Mandant's files of its first year, as their standalone copies.
  std::map<std::string, std::string> YearFiles(int number) {
    std::map<std::string, std::string> files;
    // TALVI.INI is shared by all Mandants, so it is left out here and compared key by key in
    // MandantSettings instead.
    for (const auto& [name, bytes] : BooksSnapshot(MandantYearDirectory("2026", number), settings_ / "TALVI.INI"))
      if (name != "TALVI.INI") files[name] = bytes;
    return files;
  }
  std::map<std::string, std::string> MandantSettings(int number) {
    std::map<std::string, std::string> values;
    // Each key is scoped to one Mandant through MandantKey, so the two Mandants' values can be set
    // side by side.
    for (std::string key : {"EUST", "Ab0", "Ab1", "Ab2", "Ab3", "Ab4", "Ab5", "WGewinn", "WVerlust", "IncBelnr"})
      values[key] = ReadSetting(MandantKey(key, number));
    return values;
  }
};

// Each chart made once through the command and once as the dialog makes
// it, with the same input: master records, files and settings are equal,
// and the command printed the number the Mandant got.
TEST_F(MandantCliTest, MakesWhatTheDialogMakes) {
  // `chart` is the option value the command takes. `letter` is what NewMandant::chart takes for
  // the same chart.
  struct Row {
    const char* chart;
    char letter;
    const char* month;
    bool cash;
  };
  // "SKR04" in capitals shows that the option is accepted in that case too.
  const Row rows[] = {{"skr03", '3', "1", false}, {"SKR04", '4', "7", true}, {"rlg", 'A', "4", false},
                      {"basis", 'G', "12", true}};
  // Each row makes two Mandants: the command's gets the odd numbers 1, 3, 5, 7 and the dialog's
  // the even ones 2, 4, 6, 8.
  int number = 0;
  for (const Row& row : rows) {
    std::vector<std::string> args = {"--name", std::string("Befehl ") + row.chart, "--kontenrahmen", row.chart,
                                     "--jahr", "2026", "--monat", row.month, "--finanzamt", "FA Mitte",
                                     "--steuernummer", "2893081508152", "--ustid", "DE987654321"};
    if (row.cash) args.push_back("--ist");
    CliResult r = Create(args);
    ASSERT_EQ(r.status, 0) << row.chart << r.err;
    EXPECT_EQ(r.out, std::to_string(++number) + "\n") << row.chart;

    // The library runs in this process, so settings and data root must be loaded as the program
    // does for itself.
    ReadSettings();
    SetDataRoot(data_.path());
    NewMandant in;
    in.year = "2026";
    in.startMonth = std::stoi(row.month);
    in.name = std::string("Dialog ") + row.chart;
    in.taxOffice = "FA Mitte";
    in.taxNumber = "2893081508152";
    in.vatId = "DE987654321";
    in.cashBasis = row.cash;
    in.chart = row.letter;
    int byDialog = 0;
    // Qualified so that it calls the library function and not the fixture's CreateMandant.
    ASSERT_TRUE(talvera::CreateMandant(in, &byDialog)) << row.chart;
    ASSERT_EQ(byDialog, ++number);
    CloseAll();
    recman::Shutdown();

    // number − 1 is the command's Mandant of this row, number the dialog's.
    EXPECT_EQ(MasterRecordApartFromNumberAndName(number - 1), MasterRecordApartFromNumberAndName(number)) << row.chart;
    EXPECT_EQ(YearFiles(number - 1), YearFiles(number)) << row.chart;
    EXPECT_EQ(MandantSettings(number - 1), MandantSettings(number)) << row.chart;
  }
  // The deduction accounts a new SKR 03 Mandant gets.
  EXPECT_EQ(ReadSetting("Ab0"), "3730");
  // Read without MandantKey, unlike the values MandantSettings compares.
  EXPECT_EQ(ReadSetting("Ab5"), "8736");
}

TEST_F(MandantCliTest, TheCompanyMasterComesWithIt) {
  CliResult r = Create({"--name", "Nord & Söhne", "--kontenrahmen", "skr03", "--jahr", "2026", "--finanzamt",
                        "Finanzamt Nord", "--steuernummer", "123/456/78901", "--bundesland", "thüringen", "--zusatz",
                        "Großhandel", "--strasse", "Hafenstraße 1", "--ort", "20457 Hamburg", "--telefon", "040 1",
                        "--fa-strasse", "Steuerweg 2", "--fa-ort", "20095 Hamburg"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(LoadMandant(1));
  CompanyMaster m = CurrentCompanyMaster();
  EXPECT_EQ(m.name, "Nord & Söhne");
  EXPECT_EQ(m.taxNumber, "123/456/78901");
  // "thüringen", given in lower case, becomes 16.
  EXPECT_EQ(m.federalState, 16);
  EXPECT_EQ(m.nameExtra, "Großhandel");
  EXPECT_EQ(m.street, "Hafenstraße 1");
  EXPECT_EQ(m.town, "20457 Hamburg");
  EXPECT_EQ(m.phone, "040 1");
  EXPECT_EQ(m.taxOfficeStreet, "Steuerweg 2");
  EXPECT_EQ(m.taxOfficeTown, "20095 Hamburg");
  // No --ist and no --monat were given, so the defaults are accrual basis and month 1.
  EXPECT_FALSE(CurrentMandant().cashBasis);
  EXPECT_EQ(CurrentMandant().fiscalStartMonth, 1);
  // Closed before Run, since the listing is a separate process.
  CloseAll();
  recman::Shutdown();
  CliResult list = Run({"mandanten"});
  EXPECT_NE(list.out.find("  1  Nord & Söhne"), std::string::npos) << list.out;
}

// Refused calls name the option and leave no Mandant, no directory and no
// settings behind. A text longer than its field is refused, not cut: a
// cut tax number would be another company's.
TEST_F(MandantCliTest, RefusalsNameTheOptionAndLeaveNothing) {
  // A Mandant named "Vorhanden" must already exist for the "name taken" row to collide with.
  ASSERT_EQ(Create({"--name", "Vorhanden", "--kontenrahmen", "skr03", "--jahr", "2026", "--finanzamt", "FA",
                    "--steuernummer", "1"})
                .status,
            0);
  // Taken after the first Mandant, so any trace left by a refused call shows as a difference.
  const auto before = BooksSnapshot(data_.path(), settings_ / "TALVI.INI");
  const std::vector<std::string> valid = {"--kontenrahmen", "skr03", "--jahr", "2026", "--finanzamt", "FA",
                                          "--steuernummer", "1"};
  struct Row {
    const char* name;
    std::vector<std::string> args;  // in front of the valid ones, which they override
    int status;
    const char* expected;
  };
  // Status 1 comes with the creation's own messages, status 2 with option errors. The 41-character
  // name is 42 bytes, so the limit counts characters.
  const Row rows[] = {
      {"name taken", {"--name", "Vorhanden"}, 1, "--name: Der Mandant ist bereits installiert!"},
      {"blank name", {"--name", "  "}, 1, "--name: Geben Sie bitte Ihren Firmennamen an."},
      {"no tax office", {"--name", "Neu", "--finanzamt", ""}, 1, "--finanzamt: Geben Sie bitte Ihr Finanzamt an."},
      {"no tax number", {"--name", "Neu", "--steuernummer", " "}, 1, "--steuernummer: Geben Sie bitte Ihre Steuernummer an."},
      {"year before 1984", {"--name", "Neu", "--jahr", "1983"}, 1, "--jahr: Unzulässige Jahresangabe!"},
      {"year of five digits", {"--name", "Neu", "--jahr", "20260"}, 1, "--jahr: Unzulässige Jahresangabe!"},
      {"name of 41 characters", {"--name", std::string(40, 'x') + "ü"}, 1,
       "--name: Der Eintrag im markierten Feld ist zu lang: höchstens 40 Zeichen."},
      {"tax number of 16 characters", {"--name", "Neu", "--steuernummer", "1234567890123456"}, 1,
       "--steuernummer: Der Eintrag im markierten Feld ist zu lang: höchstens 15 Zeichen."},
      {"street of 31 characters", {"--name", "Neu", "--strasse", std::string(31, 's')}, 1,
       "--strasse: Der Eintrag im markierten Feld ist zu lang: höchstens 30 Zeichen."},
      {"unknown chart", {"--name", "Neu", "--kontenrahmen", "skr05"}, 2, "--kontenrahmen nimmt skr03, skr04, rlg oder basis."},
      {"month 13", {"--name", "Neu", "--monat", "13"}, 1, "--monat: Unzulässige Monatsangabe!"},
      {"month as a name", {"--name", "Neu", "--monat", "Mai"}, 2, "--monat nimmt den ersten Monat"},
      {"unknown Land", {"--name", "Neu", "--bundesland", "Bayernland"}, 2, "Unbekanntes Bundesland \"Bayernland\"."},
      {"another word", {"--name", "Neu", "loeschen"}, 2, "Zu viele Angaben: loeschen"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = row.args;
    // Adds each valid option pair only if the row lacks it, so the row's value wins. For "no tax
    // office", --finanzamt "" stays, and only --kontenrahmen, --jahr and --steuernummer are
    // appended.
    for (std::size_t i = 0; i < valid.size(); i += 2)
      if (std::find(args.begin(), args.end(), valid[i]) == args.end()) args.insert(args.end(), {valid[i], valid[i + 1]});
    CliResult r = Create(args);
    EXPECT_EQ(r.status, row.status) << row.name << "\n" << r.err;
    EXPECT_NE(r.err.find(row.expected), std::string::npos) << row.name << "\n" << r.err;
    // A refusal prints nothing on standard output, in particular no Mandant number.
    EXPECT_EQ(r.out, "") << row.name;
  }
  // Built by hand, since the loop always supplies a --name.
  CliResult missing = Run({"mandant", "anlegen", "--kontenrahmen", "skr03", "--jahr", "2026"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("Geben Sie --name an."), std::string::npos) << missing.err;
  EXPECT_EQ(BooksSnapshot(data_.path(), settings_ / "TALVI.INI"), before);
  // Only "Vorhanden" remains.
  EXPECT_EQ(Mandants().size(), 1u);
}

}  // namespace
}  // namespace talvera::testing
