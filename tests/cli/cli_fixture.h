// A data root as an installed program has it: TALVI.INI naming the data
// root in a temporary settings directory, the chart templates in the data
// root, and one Mandant made from SKR 03 by "talvi-cli mandant anlegen",
// with its customers and vendors. talvi-cli runs as its own process on it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/account_store.h"
#include "core/layouts/bank.h"
#include "core/layouts/bankiban.h"
#include "core/layouts/layouts.h"
#include "core/layouts/personal.h"
#include "core/mandant/company_master.h"
#include "core/mandant/create_mandant.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant/open_mandant.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "recman/recman.h"
#include "support/temp_dir.h"

namespace talvera::testing {

struct CliResult {
  int status = -1;
  std::string out, err;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text without its lines that contain any of the parts (a month's
// file without the payments a test settles otherwise).
inline std::string WithoutLinesContaining(const std::string& text, const std::vector<std::string>& parts) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    bool dropped = false;
    for (const std::string& part : parts) dropped = dropped || line.find(part) != std::string::npos;
    if (!dropped) kept += line;
    start = end;
  }
  return kept;
}

struct CliPerson {
  const char* file;  // "debi" or "kred"
  const char* number;
  const char* shortCode;
  const char* name;
  const char* country;
  const char* vatId;
  bool triangular = false;  // Debitor marked for triangular deals
};

// The customers and vendors of Handel Nord's hand-worked month.
inline const std::vector<CliPerson> kMonthPeople = {
    {"debi", "10000", "Mueller", "Müller KG", "DE", ""},
    {"debi", "10001", "Schmidt", "Schmidt OHG", "DE", ""},
    {"kred", "70000", "Gross", "Großhandel Süd GmbH", "DE", ""},
    {"kred", "70001", "VanDijk", "Van Dijk B.V.", "NL", "NL123456789B01"},
    {"kred", "70002", "Alpen", "Alpen Consulting GmbH", "AT", "ATU12345678"},
};

// What a command may change: every record file under the data root, each
// as its standalone copy (definition and records), and TALVI.INI.
inline std::map<std::string, std::string> BooksSnapshot(const std::string& root, const std::string& talviIni) {
  std::map<std::string, std::string> books;
  TempDir scratch;
  std::vector<std::string> directories = {root};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_directory()) directories.push_back(entry.path().string());
  for (const std::string& directory : directories) {
    for (const std::string& file : recman::ListFiles(directory)) {
      std::string copy = scratch / "copy";
      EXPECT_EQ(recman::SaveFile(directory + "/" + file, copy), recman::kOk) << directory << "/" << file;
      books[directory.substr(root.size()) + "/" + file] = ReadWhole(copy);
    }
  }
  recman::Shutdown();
  books["TALVI.INI"] = ReadWhole(talviIni);
  return books;
}

// The path of build/bin/talvi-cli.
inline std::string CliProgram() {
  const char* bin = std::getenv("TALVERA_BIN");
  return std::string(bin ? bin : TALVERA_BIN_DIR) + "/talvi-cli";
}

// Runs a shell command; its standard output and exit status.
inline CliResult RunShell(const std::string& command) {
  CliResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Adds customers and vendors to Mandant 1 as the account windows store
// them; the books are closed afterwards, for talvi-cli.
inline void AddCliPeople(const std::vector<CliPerson>& people) {
  ASSERT_TRUE(OpenMandant(1));
  namespace p = layouts::personal;
  for (const CliPerson& person : people) {
    std::vector<char> r(p::kLayout.recordLength);
    layouts::InitRecord(p::kLayout, r.data());
    char account[8];
    std::snprintf(account, sizeof account, "%7s", person.number);
    layouts::SetRawText(r.data(), p::kAccountNo, account);
    layouts::SetText(r.data(), p::kShortCode, person.shortCode);
    layouts::SetText(r.data(), p::kName, person.name);
    layouts::SetText(r.data(), p::kCountry, person.country);
    layouts::SetText(r.data(), p::kVatId, person.vatId);
    if (person.triangular) layouts::SetNumber(r.data(), p::kTriangularDeal, 1);
    AccountFile file = std::string(person.file) == "debi" ? AccountFile::kDebi : AccountFile::kKred;
    ASSERT_TRUE(SaveNewAccount(file, r.data(), false)) << person.number;
  }
  CloseAll();
  recman::Shutdown();  // the program's own process takes the books over
  LeaveMandant();
}

// The bank connection of the bank account 1200 and the vendors' IBANs
// (account, IBAN; an empty IBAN stays empty) of Mandant 1, as the bank
// administration and the Kreditoren window store them, without a command:
// a test of the commands sets the IBANs with "talvi-cli bankverbindung".
inline void AddBankDetails(const std::vector<std::pair<const char*, const char*>>& vendorIbans) {
  ASSERT_TRUE(OpenMandant(1));
  namespace P = layouts::personal;
  bool found = false;
  for (auto [account, iban] : vendorIbans) {
    char r[P::kLayout.recordLength];
    char key[8];
    std::snprintf(key, sizeof key, "%7s", account);
    ASSERT_TRUE(GetEqual(r, KeyValue(key, 8), found, MakeFileId(kSlotKred, 0)) && found) << account;
    layouts::SetText(r, P::kIban, iban);
    ASSERT_TRUE(Update(r, MakeFileId(kSlotKred, 0)));
  }
  namespace B = layouts::bank;
  char bank[B::kLayout.recordLength];
  layouts::InitRecord(B::kLayout, bank);
  layouts::SetRawText(bank, B::kAccountNo, "   1200");
  layouts::SetText(bank, B::kBankCode, "50010517");
  layouts::SetText(bank, B::kBankAccount, "5407324931");
  layouts::SetText(bank, B::kBankName, "Nordbank");
  char old[B::kLayout.recordLength];
  ASSERT_TRUE(GetEqual(old, KeyValue("   1200", 8), found, MakeFileId(kSlotBank, 0)));
  if (!found) {
    ASSERT_TRUE(Insert(bank, MakeFileId(kSlotBank, 0)));
  }
  char side[layouts::bankiban::kLayout.recordLength];
  layouts::InitRecord(layouts::bankiban::kLayout, side);
  layouts::SetRawText(side, layouts::bankiban::kAccountNo, "   1200");
  layouts::SetText(side, layouts::bankiban::kIban, "DE44500105175407324931");
  ASSERT_TRUE(Insert(side, MakeFileId(kSlotBankIban, 0)));
  CloseAll();
  recman::Shutdown();
  LeaveMandant();
}

// Creates Mandant 1 from SKR 03 with a fiscal year 2026 (or the year and
// first month given) and its company master complete for the return
// through "talvi-cli mandant anlegen", in the data root of the settings
// directory. It has no customers or vendors yet.
inline void MakeCliMandant(const char* year = "2026", int startMonth = 1) {
  CloseAll();
  recman::Shutdown();
  CliResult made = RunShell(CliProgram() + " mandant anlegen --name 'Handel Nord GmbH' --kontenrahmen skr03 --jahr " +
                            year + " --monat " + std::to_string(startMonth) +
                            " --finanzamt 'Finanzamt Nord' --steuernummer 123/456/78901 --ustid DE123456789"
                            " --bundesland Bayern --zusatz 'Großhandel für Bürobedarf' --strasse 'Hafenstraße 1'"
                            " --ort '20457 Hamburg' --telefon '040 123456' --fa-strasse 'Steuerweg 2'"
                            " --fa-ort '20095 Hamburg' 2>/dev/null");
  ASSERT_EQ(made.status, 0);
  ASSERT_EQ(made.out, "1\n");
}

// MakeCliMandant, then the given customers and vendors added directly.
inline void CreateCliMandant(const std::vector<CliPerson>& people, const char* year = "2026", int startMonth = 1) {
  MakeCliMandant(year, startMonth);
  if (::testing::Test::HasFatalFailure()) return;
  AddCliPeople(people);
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TALVERA_TODAY", "31.03.2026", 1);
    ResetDayToday();
    std::ofstream(settings_ / "TALVI.INI") << "[TALVI]\nPfad=" << data_.path() << "\nLand=DE\n";
    ReadSettings();
    SetDataRoot(data_.path());
    for (const std::string& file : recman::ListFiles(TALVERA_CHARTS))
      ASSERT_EQ(recman::CopyFile(std::string(TALVERA_CHARTS) + "/" + file, data_.path() + "/" + file), recman::kOk);
    ASSERT_TRUE(ConvertMasterFile());
  }
  void TearDown() override {
    CloseAll();
    recman::Shutdown();
  }

  // Mandant 1 with its customers and vendors (CreateCliMandant).
  void CreateMandant(const std::vector<CliPerson>& people, const char* year = "2026", int startMonth = 1) {
    CreateCliMandant(people, year, startMonth);
  }

  // Runs build/bin/talvi-cli with the arguments; standard output and error.
  // `launcher` goes in front of the program ("setsid -w": without a terminal).
  CliResult Run(const std::vector<std::string>& args, const std::string& launcher = "") {
    std::string command = launcher.empty() ? CliProgram() : launcher + " " + CliProgram();
    for (const std::string& a : args) command += " '" + a + "'";
    std::string errFile = settings_ / "stderr.txt";
    command += " 2>'" + errFile + "'";
    CliResult result = RunShell(command);
    result.err = ReadWhole(errFile);
    return result;
  }

  // An evaluation of Mandant 1 as talvi-cli prints it as text.
  std::string Report(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"auswertung"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--mandant", "1", "--text"});
    CliResult r = Run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = data_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  TempSettingsDir settings_;
  TempDir data_;
  MessageRecorder messages_;
};

}  // namespace talvera::testing
