// Scheduled backups from the command line: a posted month saved as one
// archive file, restored into an empty data root as the same books that
// pass the checks there, and the balance reorganisation with nothing to do.
#include <filesystem>

#include "cli/cli_fixture.h"

namespace talvera::testing {
namespace {

namespace fs = std::filesystem;

class BackupCliTest : public CliTest {
 protected:
  // Every test starts from the fixture's data root with Mandant 1, two customers and two vendors,
  // and the month's CSV already posted, so the archive carries real bookings and totals.
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant({{"debi", "10000", "Mueller", "Müller KG", "DE", ""},
                   {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
                   {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
                   {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"}});
    CliResult r = Run({"buchen", "--mandant", "1", "--csv",
                       std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Rewrites TALVI.INI so that the next talvi-cli process works in root; the in-process library
  // keeps the root that CliTest::SetUp gave it.
  void PointAt(const std::string& root) {
    std::ofstream(settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << root << "\nLand=DE\n";
  }
};

TEST_F(BackupCliTest, ArchiveRestoresTheBooksIntoAnEmptyDataRoot) {
  TempDir usb, fresh;
  CliResult saved = Run({"sichern", "--mandant", "1", "--ziel", usb.path()});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // The name carries the Mandant number and the day fixed through TALVERA_TODAY, so the test can
  // name the file before looking.
  std::string archive = usb.path() + "/TALVERA-1-2026-03-31.tar.zst";
  EXPECT_NE(saved.out.find(archive), std::string::npos) << saved.out;
  ASSERT_TRUE(fs::exists(archive));
  // Printed from the original data root, before PointAt switches roots, as the reference that the
  // restored books must reproduce character for character.
  CliResult before = Run({"auswertung", "saldenliste", "--mandant", "1", "--arten", "SKD"});

  // From here on, every Run reads and writes the empty fresh root, so the restore, the check and
  // the list see only what came out of the archive.
  PointAt(fresh.path());
  CliResult restored = Run({"zuruecksichern", "--datei", archive});
  ASSERT_EQ(restored.status, 0) << restored.err << restored.out;
  CliResult check = Run({"pruefen", "--mandant", "1"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  CliResult after = Run({"auswertung", "saldenliste", "--mandant", "1", "--arten", "SKD"});
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(after.out, before.out);

  // "0 Konten berichtigt" means the rebuild from the previous year found no account total to
  // correct, which holds only if the restored totals agree with their bookings.
  CliResult rebuilt = Run({"reorganisieren", "--mandant", "1", "--vorjahr"});
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
  EXPECT_NE(rebuilt.out.find("0 Konten berichtigt"), std::string::npos) << rebuilt.out;
}

TEST_F(BackupCliTest, RefusesWhatItCannotDo) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
  } rows[] = {
      {"sichern without a target", {"sichern", "--mandant", "1"}, 2},
      {"zuruecksichern without a file", {"zuruecksichern"}, 2},
      {"zuruecksichern of something else", {"zuruecksichern", "--datei", WriteFile("x.tar.zst", "kein Archiv")}, 1},
  };
  // Status 2 is a call missing a required option; 1 is a named file that is no archive.
  for (const Row& row : rows) EXPECT_EQ(Run(row.args).status, row.status) << row.name;
}

}  // namespace
}  // namespace talvera::testing
