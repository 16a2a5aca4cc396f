// The import of accounts from version 2.0 dBase files into the small
// posting Mandant: what is created, what is refused with which line of the
// error file, and the outcomes that stop before any record.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bankstatements/version2_import.h"
#include "core/account_lookup.h"
#include "core/message_numbers.h"
#include "dbase_fixture.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using namespace talvera::bankstatements;
namespace personal = layouts::personal;

const DbaseSample kPersonsColumns{{{"KONTONR", 10}, {"KUERZEL", 10}, {"NAME", 25}, {"BLZ", 9}, {"BANKKTO", 12}}, {}};

class Version2Import : public PostingTest {
 protected:
  std::string Write(const std::string& name, DbaseSample sample) {
    std::filesystem::create_directories(dir_);
    std::string path = dir_ + "/" + name;
    WriteDbase(path, sample);
    return path;
  }
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static AccountKind KindOf(const char* number) {
    AccountKind kind = kNoAccount;
    char key[8];
    std::snprintf(key, sizeof key, "%7s", number);
    EXPECT_TRUE(LookUpAccount(key, kind));
    return kind;
  }
  std::string dir_ = std::string(::testing::TempDir()) + "/v2-" + std::to_string(::getpid());
  void TearDown() override {
    PostingTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
};

TEST_F(Version2Import, DebitorenWithAddressesAreCreatedAndEveryRefusalIsLogged) {
  DbaseSample debitors = kPersonsColumns;
  debitors.records = {
      {"10000", "Meier", "Meier GmbH", "12345678", "1"},      // exists already
      {"10100", "Schulz", "Schulz KG", "12345678", "4711"},   // new, with address
      {"*", "10200", "Alt", "Gelöscht", "12345678", "1"},     // deleted: skipped
      {"10300", "Meier", "Zweiter Meier", "12345678", "1"},   // short code of 10000
      {"10400", "Kurz", "Kurz", "123", "1"},                  // bank code of 3 digits
      {"", "Leer", "Ohne Nummer", "12345678", "1"},
      {"123456789", "Lang", "Zu lang", "12345678", "1"},
      {"10500", "Ohne", "Ohne Adresse", "12345678", "2"},     // new, no address found
  };
  std::string path = Write("DEBI.DBF", debitors);
  Write("ADRESSEN.DBF", {{{"KONTONR", 10}, {"NAME2", 20}, {"STRASSE", 20}, {"PLZ", 5}, {"ORT", 20}, {"KDNR", 6}},
                         {{"10100", "", "Hauptstr. 1", "12345", "Musterstadt", "4711"}}});

  Version2Outcome out = ImportVersion2({path, Version2Kind::kDebitoren, true});
  EXPECT_EQ(out.message, 0);
  EXPECT_FALSE(out.fatal);
  EXPECT_EQ(out.created, 2);
  EXPECT_EQ(KindOf("10100"), kDebitor);
  EXPECT_EQ(KindOf("10500"), kDebitor);
  for (const char* refused : {"10200", "10300", "10400"}) EXPECT_EQ(KindOf(refused), kNoAccount) << refused;

  std::vector<char> schulz = Account(8, "10100");
  EXPECT_EQ(J(schulz, personal::kStreet), "Hauptstr. 1");
  EXPECT_EQ(J(schulz, personal::kTown), "Musterstadt");
  EXPECT_EQ(J(schulz, personal::kNameExtra), "Kdnr.: 4711");
  EXPECT_EQ(J(schulz, personal::kBankCode), "12345678");

  ASSERT_EQ(out.errorFile, dir_ + "/DEBI.ERR");
  EXPECT_EQ(Text(out.errorFile),
            "(Konto: 10000) WARNUNG: Das Konto ist bereits vorhanden und bleibt unverändert.\r\n"
            "(Konto: 10300) WARNUNG: Das Kürzel Meier ist bereits vergeben.\r\n"
            "(Konto: 10400) WARNUNG: falsche Bankleitzahl (keine 8 Stellen): 123\r\n"
            "WARNUNG: Datensatz 6: fehlende Kontonummer.\r\n"
            "WARNUNG: Datensatz 7: Kontonummer '123456789' ist zu lang!\r\n"
            "(Konto: 10500) WARNUNG: Adresse konnte nicht korrekt ermittelt werden\r\n");
}

TEST_F(Version2Import, OutcomesThatStopTheImport) {
  DbaseSample sako{{{"KONTONR", 8}, {"KUERZEL", 8}, {"NAME", 20}}, {{"4711", "Neu", "Neues Konto"}}};
  DbaseSample allDeleted = sako;
  allDeleted.records = {{"*", "4712", "X", "Weg"}};
  struct Case {
    const char* name;
    Version2Kind kind;
    bool addresses;
    std::function<std::string()> file;
    int message;
    const char* errorLine;  // "" when no error file must remain
  } cases[] = {
      {"a file not there", Version2Kind::kSachkonten, false, [&] { return dir_ + "/FEHLT.DBF"; },
       msg::kFileNotOpened, ""},
      {"only deleted records", Version2Kind::kSachkonten, false, [&] { return Write("LEER.DBF", allDeleted); },
       msg::kNoUsableRecords, ""},
      {"a clean import leaves no error file", Version2Kind::kSachkonten, false,
       [&] { return Write("SAKO.DBF", sako); }, 0, ""},
      {"a wrong record size is fatal", Version2Kind::kSachkonten, false,
       [&] {
         std::string p = Write("KAPUTT.DBF", sako);
         std::string b = Text(p);
         b[10] = 99;
         std::ofstream(p, std::ios::binary) << b;
         return p;
       },
       0, "FATALER FEHLER: Falsche Datei bzw. Datensatzgröße!"},
      {"a missing address file is fatal", Version2Kind::kKreditoren, true,
       [&] { return Write("KRED.DBF", DbaseSample{kPersonsColumns.columns, {{"70100", "L", "L", "12345678", "1"}}}); },
       0, "FATALER FEHLER: Adressdatei existiert nicht"},
  };
  for (const Case& c : cases) {
    std::string path = c.file();
    Version2Outcome out = ImportVersion2({path, c.kind, c.addresses});
    EXPECT_EQ(out.message, c.message) << c.name;
    std::string errorFile = Version2ErrorFile(path);
    if (*c.errorLine == '\0') {
      EXPECT_FALSE(std::filesystem::exists(errorFile)) << c.name;
      EXPECT_EQ(out.errorFile, "") << c.name;
    } else {
      EXPECT_TRUE(out.fatal) << c.name;
      EXPECT_NE(Text(errorFile).find(c.errorLine), std::string::npos) << c.name << ": " << Text(errorFile);
    }
  }
  EXPECT_EQ(KindOf("4711"), kSachkonto);
  EXPECT_EQ(KindOf("70100"), kNoAccount);
}

}  // namespace
}  // namespace talvera::testing
