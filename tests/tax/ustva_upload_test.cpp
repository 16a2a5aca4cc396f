// The upload file for the tax authority's portal, the federal tax number,
// the choices of a return (corrected, special prepayment) and the form
// record the form printer receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/safe_file.h"
#include "reports/report_buffer.h"
#include "tax/federal_tax_number.h"
#include "tax/ustva_fixture.h"
#include "tax/ustva_form_record.h"
#include "tax/ustva_outputs.h"
#include "tax/ustva_upload_file.h"

namespace talvera::testing {
namespace {

// Each case gives a Land number and a local tax number. Accepted cases must give the
// thirteen-digit federal form; refused ones must give the named error and an empty output. For
// example, the Bayern number 181/815/08155 becomes 9181081508155: a leading 9, the three digits
// 181, an inserted 0, then 815 and 08155. A number that is already federal is accepted unchanged
// only when it fits the Land given.
TEST(FederalTaxNumberTest, LocalNumbersOfTheLaender) {
  struct Case {
    int state;
    const char* local;
    const char* federal;  // "" when refused
    FederalTaxNumberError error;
  } cases[] = {
      {1, "93815/08152", "2893081508152", FederalTaxNumberError::kNone},     // Baden-Württemberg
      {2, "181/815/08155", "9181081508155", FederalTaxNumberError::kNone},   // Bayern
      {3, "21/815/08150", "1121081508150", FederalTaxNumberError::kNone},    // Berlin
      {7, "013 815 08153", "2613081508153", FederalTaxNumberError::kNone},   // Hessen drops its 0
      {10, "133/8150/8159", "5133081508159", FederalTaxNumberError::kNone},  // Nordrhein-Westfalen
      {12, "010/815/08182", "1010081508182", FederalTaxNumberError::kNone},  // Saarland
      {13, "201/123/12340", "3201012312340", FederalTaxNumberError::kNone},  // Sachsen
      {15, "29 815 08158", "2129081508158", FederalTaxNumberError::kNone},   // Schleswig-Holstein
      {16, "151/815/08156", "4151081508156", FederalTaxNumberError::kNone},  // Thüringen
      {2, "9181081508155", "9181081508155", FederalTaxNumberError::kNone},   // already federal
      {2, "93815/08152", "", FederalTaxNumberError::kWrongDigits},           // a Stuttgart number
      {1, "9181081508155", "", FederalTaxNumberError::kWrongDigits},         // federal, other Land
      {2, "181/815/O8155", "", FederalTaxNumberError::kWrongDigits},         // a letter O
      {0, "181/815/08155", "", FederalTaxNumberError::kNoState},
  };
  for (const Case& c : cases) {
    // The output starts non-empty, so the check that a refused case ends with an empty string
    // proves the function clears it rather than leaving it untouched.
    std::string out = "x";
    EXPECT_EQ(FederalTaxNumber(c.state, c.local, out), c.error) << c.state << " " << c.local;
    EXPECT_EQ(out, c.federal) << c.state << " " << c.local;
    if (c.error != FederalTaxNumberError::kNone) {
      // Every refusal must come with a message text for the user.
      EXPECT_FALSE(FederalTaxNumberErrorText(c.error, c.state).empty());
    }
  }
  // For Bayern, the wrong-digits text names the local layout the user should enter.
  EXPECT_NE(FederalTaxNumberErrorText(FederalTaxNumberError::kWrongDigits, 2).find("FFF/BBB/UUUUP"),
            std::string::npos);
}

// Master gives a complete set of company master data whose local tax number fits Land 2. The tests
// change copies of it to provoke refusals.
class UstvaUploadTest : public UstvaTest {
 protected:
  static CompanyMaster Master() {
    CompanyMaster m;
    m.name = "Müller & Söhne GmbH";
    m.street = "Hauptstraße 1";
    m.town = "80331 München";
    m.phone = "089 123456";
    m.taxOffice = "München";
    m.taxNumber = "123/456/78901";
    m.federalState = 2;  // Bayern
    return m;
  }
  // Joins a file name onto the fixture's data directory, so written files stay inside the test's
  // own tree.
  std::string Path(const char* name) { return (std::filesystem::path(data_.path()) / name).string(); }
};

// Follows a return from computation to file and back. The XML text must match the golden file, and
// the saved file must equal that text byte for byte with no temporary file left. Then xmllint must
// parse it, and reading it back must give an equal upload.
TEST_F(UstvaUploadTest, March2026IsWrittenAndReadBack) {
  OpenMandant("09.04.2026", "2026", "2025");
  BookMarch2026();
  UstvaReturn ret = Compute(3, 2026);
  UstvaUpload upload;
  std::string error;
  ASSERT_TRUE(MakeUstvaUpload(ret, Master(), "20260409", upload, error)) << error;
  const std::string xml = WriteUstvaUploadXml(upload);
  ExpectGolden(xml, "ustva_2026_03.xml");

  const std::string path = Path("ustva_2026_03.xml");
  ASSERT_TRUE(SaveUstvaUploadFile(path, upload, error)) << error;
  EXPECT_EQ(ReadFile(path), xml);
  // The save goes through SafeFileWriter's temporary path; after success only the final file may
  // remain.
  EXPECT_FALSE(std::filesystem::exists(SafeFileWriter::TemporaryPathOf(path)));
  // GTEST_SKIP ends the test here, so without xmllint the read-back below is skipped too, while
  // the checks above have already run.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  // With --noout xmllint only parses, and exit status 0 means the file is well formed.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

  UstvaUpload back;
  ASSERT_TRUE(ReadUstvaUploadXml(ReadFile(path), back, error)) << error;
  // The whole UstvaUpload objects are compared, so any field the reader drops or changes fails
  // here.
  EXPECT_EQ(back, upload);
}

// Each case breaks one precondition of MakeUstvaUpload and checks that the refusal names its
// cause.
TEST_F(UstvaUploadTest, ReturnsThatCannotBeUploaded) {
  OpenMandant("09.04.2026", "2026");
  struct Case {
    int choice;
    int state;
    const char* taxNumber;
    const char* reason;
  } cases[] = {
      {17, 2, "123/456/78901", "Gesamtjahr"},
      {3, 2, "12/345/67890", "Bayern"},
      {3, 0, "123/456/78901", "Bundesland"},
  };
  for (const Case& c : cases) {
    CompanyMaster m = Master();
    m.federalState = c.state;
    m.taxNumber = c.taxNumber;
    UstvaUpload upload;
    std::string error;
    // Choice 17 is the whole year (the 1996 form test prints it as "Gesamt"), which the upload
    // refuses. The second case gives Land 2 a number of the wrong digit layout, and the third has
    // no Land at all.
    EXPECT_FALSE(MakeUstvaUpload(Compute(c.choice, 2026), m, "20260409", upload, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Parses hand-built files; only the first case, with the expected encoding declaration, version
// attribute and known elements, may be accepted.
TEST(UstvaUploadReadTest, ForeignFilesAreRefused) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n";
  const std::string ns = "<Anmeldungssteuern xmlns=\"http://finkonsens.de/elster/elsteranmeldung/ustva/v2026\" ";
  const std::string body =
      "<DatenLieferant><Name>A</Name></DatenLieferant><Erstellungsdatum>20260409</Erstellungsdatum>"
      "<Steuerfall><Umsatzsteuervoranmeldung><Jahr>2026</Jahr><Zeitraum>03</Zeitraum>"
      "<Steuernummer>9123045678901</Steuernummer><Kz83>1.00</Kz83></Umsatzsteuervoranmeldung>"
      "</Steuerfall></Anmeldungssteuern>";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"well formed", head + ns + "version=\"2026\">" + body, true},
      {"other year in version", head + ns + "version=\"2025\">" + body, false},
      {"not closed", head + ns + "version=\"2026\">" + body.substr(0, body.size() - 5), false},
      {"other character set", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ns + "version=\"2026\">" + body, false},
      {"unknown element", head + ns + "version=\"2026\">" +
                              std::string(body).replace(body.find("<Kz83>"), 0, "<Foo>1</Foo>"), false},
  };
  // The "not closed" case drops the last five characters, so the closing root tag is incomplete.
  // The "unknown element" case inserts a Foo element before Kz83, since replace with length 0 only
  // inserts. The reader must return false for both.
  for (const Case& c : cases) {
    UstvaUpload u;
    std::string error;
    EXPECT_EQ(ReadUstvaUploadXml(c.text, u, error), c.ok) << c.name << ": " << error;
  }
}

// The special prepayment paid in February is no input tax of February; it
// is credited by choice in the return that closes the year.
TEST_F(UstvaUploadTest, SpecialPrepaymentOnlyInTheLastReturnOfTheYear) {
  OpenMandant("09.12.2026", "2026");
  // Amounts are entered as text with a decimal comma; in the return they appear in cents, so
  // 2500,00 becomes 250000.
  Debit("1781", 2, "000002500,00");  // key 39 in the template
  UstvaChoices chosen;
  chosen.creditSpecialPrepayment = true;
  // In cents, 250000 is 2500,00, the same amount as the booking.
  chosen.specialPrepayment = 250000;
  chosen.corrected = true;
  struct Case {
    int choice;
    long long kz39, result;
  } cases[] = {
      {2, 0, 0},               // the month of the payment
      {3, 0, 0},               // chosen, but not the year's last return
      {12, 250000, -250000},
      {16, 250000, -250000},   // fourth quarter
  };
  // Only the December return and the fourth quarter close the year, so only they take the credit:
  // kz39 becomes 250000 and the result falls by the same amount to −250000. Periods 2 and 3 keep 0
  // even though the choice is set.
  for (const Case& c : cases) {
    UstvaReturn ret = Compute(c.choice, 2026);
    // Before the choices are applied, key 39 is 0 in every period, including the month of the
    // payment.
    EXPECT_EQ(ret.Term("39"), 0) << c.choice;
    ApplyUstvaChoices(ret, chosen);
    EXPECT_EQ(ret.Term("39"), c.kz39) << c.choice;
    EXPECT_EQ(ret.result, c.result) << c.choice;
    // The corrected flag, unlike the credit, is taken for any period.
    EXPECT_TRUE(ret.corrected);
  }
  // The computation finds the booked special prepayment by itself; the choice only decides whether
  // it is credited.
  EXPECT_EQ(Compute(12, 2026).specialPrepaymentBooked, 250000);

  UstvaReturn december = Compute(12, 2026);
  ApplyUstvaChoices(december, chosen);
  int lines = 0;
  // BuildUstvaList writes into TheReportBuffer and returns the number of lines through its last
  // argument.
  ASSERT_TRUE(BuildUstvaList(december, CurrentUstvaHeading(), lines));
  bool marked = false;
  for (int i = 0; i < lines; ++i)
    marked = marked || std::string(TheReportBuffer().Line(i)).find("Berichtigte Anmeldung (Kennzahl 10): 1") !=
                           std::string::npos;
  EXPECT_TRUE(marked) << "the list says the return is a corrected one";
  UstvaUpload upload;
  std::string error;
  ASSERT_TRUE(MakeUstvaUpload(december, Master(), "20270110", upload, error)) << error;
  using Fields = std::vector<std::pair<int, std::string>>;
  // Each field pairs a Kennzahl with its text: cents become euros with a point, so 250000 becomes
  // "2500.00" and the result −250000 becomes "-2500.00". Kennzahl 10 carries "1" for a corrected
  // return, and the order is 10, 39, 83.
  EXPECT_EQ(upload.fields, (Fields{{10, "1"}, {39, "2500.00"}, {83, "-2500.00"}}));
}

TEST_F(UstvaUploadTest, FormRecordOfMarch2026) {
  OpenMandant("09.04.2026", "2026");
  BookMarch2026();
  CompanyMaster m = Master();
  m.nameExtra = "Zusatz";
  UstvaFormRecord r;
  FillUstvaFormRecord(Compute(3, 2026), m, r);
  using namespace ustva_record;
  // The extra name line set above does not enter the company field.
  EXPECT_EQ(UstvaFormText(r, kCompany), "Müller & Söhne GmbH");
  EXPECT_EQ(UstvaFormText(r, kToday), "090446");
  EXPECT_EQ(UstvaFormText(r, kCodeLine), "    11 123 456 78901   57   2603");
  EXPECT_EQ(UstvaFormText(r, kPeriodText), "März 2026");
  struct Slot {
    int slot;
    const char* amount;
  } slots[] = {{0, "000003000,00"},  {5, "000009500,00"},  {6, "000001805,00"}, {15, "000001000,00"},
               {16, "000000190,00"}, {22, "000000795,37"}, {23, "000000190,00"}, {31, "000000769,63"},
               {33, "000000000,00"}};
  // Amounts are twelve characters with leading zeros and a decimal comma. The 1805,00 in slot 6 is
  // 19 % of the 9500,00 in slot 5, and the 190,00 in slot 16 is 19 % of the 1000,00 in slot 15.
  for (const Slot& s : slots) EXPECT_EQ(UstvaFormAmount(r, s.slot), s.amount) << s.slot;

  // A tax number too long for the code line is cut with it: nothing runs
  // into the period text.
  m.taxNumber = "12345/67890/12345/678";
  FillUstvaFormRecord(Compute(3, 2026), m, r);
  // The text reads back with 34 characters and the field's last byte stays zero, so the text ends
  // inside its own field.
  EXPECT_EQ(UstvaFormText(r, kCodeLine).size(), 34u);
  EXPECT_EQ(r[kCodeLine.offset + kCodeLine.width - 1], '\0');
  EXPECT_EQ(UstvaFormText(r, kPeriodText), "März 2026");
}

// The form of the 1990s numbers its places itself: 50 is the full rate, 92
// the acquisitions, 61 the computed input tax; the result is cut to 0,10.
TEST_F(UstvaUploadTest, FormRecordOfMay1996OnTheOldForm) {
  OpenMandant("15.06.1996", "1996");
  Credit("8400", 5, "000001234,56");
  Credit("8300", 5, "000000100,99");
  Debit("3425", 5, "000000200,00");
  Debit("1576", 5, "000000050,00");
  CompanyMaster m = Master();
  m.federalState = 10;
  UstvaFormRecord r;
  // Bookings carry cents, but the form bases are cut to whole euros: 1234,56 becomes 1234,00 and
  // 100,99 becomes 100,00.
  FillUstvaFormRecord(Compute(5, 1996), m, r);
  using namespace ustva_record;
  EXPECT_EQ(UstvaFormText(r, kCodeLine), "       123 456 78901 215711 9605");
  EXPECT_EQ(UstvaFormText(r, kPeriodText), "Mai 1996");
  EXPECT_EQ(UstvaFormText(r, kToday), "150616");
  struct Slot {
    int slot;
    const char* amount;
  } slots[] = {{5, "000001234,00"},  {6, "000000185,10"},  {7, "000000100,00"}, {8, "000000007,00"},
               {15, "000000200,00"}, {16, "000000030,00"}, {22, "000000050-00"}, {23, "000000030-00"},
               {31, "000000142,10"}};
  // The taxes are worked on the cut bases: 185,10 is 15 % of 1234,00, 7,00 is 7 % of 100,00 and
  // 30,00 is 15 % of 200,00. In the result, the 30,00 owed on acquisitions and the 30,00 credited
  // cancel, so 185,10 + 7,00 − 50,00 leaves 142,10.
  for (const Slot& s : slots) EXPECT_EQ(UstvaFormAmount(r, s.slot), s.amount) << s.slot;
  // The same record is filled again for the whole-year choice, 17.
  FillUstvaFormRecord(Compute(17, 1996), m, r);
  EXPECT_EQ(UstvaFormText(r, kPeriodText), "Gesamt 1996");
}

}  // namespace
}  // namespace talvera::testing

namespace talvera::testing {
namespace {

// The upload file and the Kennzahlen sheet of one call, with the lock after
// them: all or nothing.
class UstvaOutputsTest : public UstvaUploadTest {
 protected:
  // Adds the tax office's street and town, which the sheet needs beyond Master's data.
  static CompanyMaster FormMaster() {
    CompanyMaster m = Master();
    m.nameExtra = "Großhandel";
    m.taxOfficeStreet = "Deroystraße 18";
    m.taxOfficeTown = "80335 München";
    return m;
  }
  // What the directory of the outputs holds: name and content.
  std::map<std::string, std::string> Files() {
    // Maps each file name in the output directory to its content, so a test can compare the whole
    // directory at once, stray temporary files included.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Path("aus")))
      files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }
};

// Cause: the upload file was written before the sheet's master data were
// checked and the sheet before the lock was set, each for good, so a
// failure further on left files that the books no longer matched.
TEST_F(UstvaOutputsTest, AllFilesAndTheLockOrNone) {
  OpenMandant("09.04.2026", "2026");
  BookMarch2026();
  // One computed return serves every case; only the master data, the sheet writer and the settings
  // location change.
  const UstvaReturn ret = Compute(3, 2026);
  const std::string directory = Path("aus");
  const std::string blocked = Path("blockiert");  // a file, so no settings directory can be below it
  std::ofstream(blocked) << "x";
  struct Case {
    const char* name;
    std::function<void(CompanyMaster&)> change;
    bool sheetFails, lockFails;
    const char* error;  // "" when all is written
  } cases[] = {
      {"Complete", nullptr, false, false, ""},
      {"TownWithoutPostcode", [](CompanyMaster& m) { m.town = "München"; }, false, false,
       "In den Firmenstammdaten fehlt die Postleitzahl der Firmenanschrift."},
      {"NoStreet", [](CompanyMaster& m) { m.street = " "; }, false, false,
       "In den Firmenstammdaten fehlt die Straße der Firmenanschrift."},
      {"NoPhoneForTheSheet", [](CompanyMaster& m) { m.phone.clear(); }, false, false,
       "In den Firmenstammdaten fehlt die Telefonnummer."},
      {"NoTaxOfficeTown", [](CompanyMaster& m) { m.taxOfficeTown.clear(); }, false, false,
       "In den Firmenstammdaten fehlen Postleitzahl und Ort des Finanzamts."},
      {"NoFederalState", [](CompanyMaster& m) { m.federalState = 0; }, false, false, "kein Bundesland"},
      {"SheetCannotBeWritten", nullptr, true, false, "maerz.pdf kann nicht geschrieben werden"},
      {"LockCannotBeStored", nullptr, false, true, "Die Buchungssperre bis 01.04.2026 kann nicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a directory holding only the user's earlier maerz.xml: success must
    // replace it, and any failure must leave it.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/maerz.xml") << "alt";  // a file of the user's, from before
    // The lock is cleared both in the stored setting and in the in-memory settings, so a lock set
    // by an earlier case cannot pass for this one's.
    const std::string lockKey = MandantKey(keys::kBuchungssperre, CurrentMandant().number);
    ASSERT_TRUE(WriteSetting(lockKey, ""));
    CurrentMandantSettings().buchungssperre.clear();
    CompanyMaster master = FormMaster();
    if (c.change) c.change(master);
    UstvaOutputs outputs;
    outputs.uploadPath = directory + "/maerz.xml";
    outputs.formPath = directory + "/maerz.pdf";
    // The sheet writer given here always leaves a partial PDF before it reports success or
    // failure, so a failed sheet still puts a file on disk that the outputs must remove.
    outputs.writeFormPdf = [&c](const std::string& path) {
      std::ofstream(path) << "%PDF-1.4 halb";
      return !c.sheetFails;
    };
    // Points the settings directory below a regular file, where it cannot be created, so storing
    // the lock fails.
    if (c.lockFails) ::setenv("TALVERA_WINDIR", (blocked + "/talvera").c_str(), 1);
    std::string error;
    bool done = ProduceUstvaOutputs(ret, master, "20260409", outputs, error);
    ::setenv("TALVERA_WINDIR", settings_.path().c_str(), 1);
    std::map<std::string, std::string> files = Files();
    // An empty expected error marks the one case where everything is written.
    if (!*c.error) {
      ASSERT_TRUE(done) << error;
      // Exactly two files remain: the upload replaced the user's old one, and the sheet was added.
      EXPECT_EQ(files.size(), 2u);
      // The postcode is split off the town field into its own element.
      EXPECT_NE(files["maerz.xml"].find("<PLZ>80331</PLZ>"), std::string::npos);
      EXPECT_EQ(files["maerz.pdf"], "%PDF-1.4 halb");
      // The in-memory lock and the stored lock must carry the same value.
      EXPECT_EQ(CurrentMandantSettings().buchungssperre, "010446");
      EXPECT_EQ(ReadSetting(lockKey), "010446");
      continue;
    }
    EXPECT_FALSE(done);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Nothing new is left, not even a temporary file, and the user's file is as it was.
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"maerz.xml", "alt"}}));
    EXPECT_EQ(CurrentMandantSettings().buchungssperre, "");
    EXPECT_EQ(ReadSetting(lockKey), "");
  }
}

}  // namespace
}  // namespace talvera::testing
