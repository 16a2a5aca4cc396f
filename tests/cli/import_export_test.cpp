// The text export and import from the command line: the hand-worked month
// exported from its Mandant and imported into a fresh one gives the same
// reports, byte for byte.
#include "cli/cli_fixture.h"

namespace talvera::testing {
namespace {

// The people of the hand-worked month, as the fixture defines them for it.
const std::vector<CliPerson>& kPeople = kMonthPeople;

const std::string kMonth = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";

class ImportExportTest : public CliTest {
 protected:
  // A second data root as SetUp makes the first, for a fresh Mandant.
  void UseDataRoot(const std::string& root) {
    // The settings file is written before ReadSettings so that the rereading picks up the new
    // Pfad; SetDataRoot then switches this process to the new root.
    std::ofstream(settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << root << "\nLand=DE\n";
    ReadSettings();
    SetDataRoot(root);
    for (const std::string& file : recman::ListFiles(TALVERA_CHARTS))
      ASSERT_EQ(recman::CopyFile(std::string(TALVERA_CHARTS) + "/" + file, root + "/" + file), recman::kOk);
    // Runs after the chart files are in place in the new root.
    ASSERT_TRUE(ConvertMasterFile());
  }

  // The four reports as text, always in the same order, so that an index names the same report
  // before and after the import.
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    for (std::vector<std::string> args : {std::vector<std::string>{"saldenliste", "--bis", "31.03.2026", "--arten", "SKD"},
                                          {"journal", "--jahr", "2026", "--periode", "3"},
                                          {"ustva", "--jahr", "2026", "--periode", "3"},
                                          {"guv", "--jahr", "2026", "--periode", "3"}}) {
      std::vector<std::string> all = {"auswertung"};
      all.insert(all.end(), args.begin(), args.end());
      all.insert(all.end(), {"--mandant", "1", "--text"});
      CliResult r = Run(all);
      EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
      // Pushed even when the report fails, so both vectors keep four entries and the later
      // comparison stays index by index.
      out.push_back(r.out);
    }
    return out;
  }

  CliResult Export(const std::string& kind, const std::string& path) {
    return Run({"export", "--mandant", "1", "--art", kind, "--datei", path});
  }
  CliResult Import(const std::string& kind, const std::string& path) {
    return Run({"import", "--mandant", "1", "--art", kind, "--datei", path});
  }

  // files_ holds the exported files across both data roots; fresh_ is the second data root.
  TempDir files_, fresh_;
};

TEST_F(ImportExportTest, ExportedMonthImportedIntoAFreshMandantGivesTheSameReports) {
  CreateMandant(kPeople);
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", kMonth}).status, 0);
  // The reversal puts a reversed booking into the month, so the exported bookings include one.
  ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
  std::vector<std::string> before = Reports();
  // The import loop uses the same order, so master data goes in before the bookings.
  const std::vector<std::string> kinds = {"debitoren", "kreditoren", "kostenstellen", "buchungen"};
  for (const std::string& kind : kinds) {
    CliResult r = Export(kind, files_ / (kind + ".txt"));
    ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
  }

  UseDataRoot(fresh_.path());
  // Created without people: every debtor and creditor in the new Mandant comes from the import.
  CreateMandant({});
  for (const std::string& kind : kinds) {
    std::string path = files_ / (kind + ".txt");
    // A kind whose export is empty is skipped rather than imported.
    if (ReadWhole(path).empty()) continue;
    CliResult r = Import(kind, path);
    // On failure the import's .ERR file next to the input is printed with the output.
    ASSERT_EQ(r.status, 0) << kind << ": " << r.out << r.err << ReadWhole(files_ / (kind + ".ERR"));
  }
  std::vector<std::string> after = Reports();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "report " << i;
  // The imported Mandant must also pass the consistency check.
  EXPECT_EQ(Run({"pruefen", "--mandant", "1"}).status, 0);
}

TEST_F(ImportExportTest, AccountClassesGoOutAsTheImportReadsThem) {
  CreateMandant({});
  std::string path = files_ / "sachkonten.txt";
  ASSERT_EQ(Export("sachkonten", path).status, 0);
  std::string text = ReadWhole(path);
  // 1200 Bank: an asset, written as "1"; 8400 revenue: P&L, written as "4".
  EXPECT_NE(text.find("\r\n1200;"), std::string::npos);
  std::size_t bank = text.find("\r\n1200;"), revenue = text.find("\r\n8400;");
  ASSERT_NE(revenue, std::string::npos);
  // Skips the CRLF, then one semicolon per index step: for "\r\n1200;a;b;c;1;" field(at, 4) passes
  // four semicolons and returns "1".
  auto field = [&](std::size_t at, int index) {
    std::size_t start = at + 2;
    for (int i = 0; i < index; ++i) start = text.find(';', start) + 1;
    return text.substr(start, text.find(';', start) - start);
  };
  EXPECT_EQ(field(bank, 4), "1");
  EXPECT_EQ(field(revenue, 4), "4");
  // Read back unchanged: every account is taken, none refused.
  CliResult r = Import("sachkonten", path);
  EXPECT_EQ(r.status, 0) << r.out << r.err << ReadWhole(files_ / "sachkonten.ERR");
}

TEST_F(ImportExportTest, ExportRefusesToReplaceAFileUnlessAsked) {
  CreateMandant({});
  std::string path = WriteFile("fremd.txt", "fremde Daten\n");
  // Without --ersetzen an existing file is refused with status 1 and its bytes stay as they were.
  EXPECT_EQ(Export("kostenstellen", path).status, 1);
  EXPECT_EQ(ReadWhole(path), "fremde Daten\n");
  EXPECT_EQ(Run({"export", "--mandant", "1", "--art", "kostenstellen", "--datei", path, "--ersetzen"}).status, 0);
}

TEST_F(ImportExportTest, ImportCallsThatAreWrongSayWhy) {
  CreateMandant({});
  struct Row {
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      {{"--art", "konten", "--datei", "x.txt"}, "Unbekannte Datenart"},
      {{"--art", "stapel", "--datei", "x.txt"}, "--stapel NR"},
      {{"--art", "buchungen", "--datei", "x.txt", "--trenner", "300"}, "ASCII-Code"},
      {{"--art", "buchungen", "--datei", "x.txt", "--zeichensatz", "latin9"}, "Zeichensatz"},
  };
  // Each wrong call must exit with 2 and name its cause on stderr.
  for (const Row& row : rows) {
    std::vector<std::string> args = {"import", "--mandant", "1"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << row.says;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace talvera::testing
