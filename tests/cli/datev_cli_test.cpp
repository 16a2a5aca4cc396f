// The month of month/handel_nord_maerz_2026.csv exported for the tax
// adviser with talvi-cli datev, and the file checked by a validator written
// from the published rules of the DATEV-Format: header, columns, the field
// patterns, TTMM within the header's range, no key on automatic accounts,
// and the accounts' figures those of the hand calculation.
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "cli/cli_fixture.h"

namespace talvera::testing {
namespace {

const std::vector<CliPerson>& kPeople = kMonthPeople;

const std::string kMonth = std::string(TALVERA_MONTH_DIR) + "/handel_nord_maerz_2026.csv";
const std::string kBatch = "EXTF_Buchungsstapel_20260301_20260331.csv";

// Fields of a line; ";" inside quotes belongs to the text.
std::vector<std::string> Fields(const std::string& line) {
  // One field is open before any character is read, so a line with n unquoted semicolons yields n
  // + 1 fields and an empty line yields one empty field.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    // The quote characters stay in the field, so callers compare against quoted text such as
    // "\"EUR\""; a doubled quote inside a text toggles twice and leaves the state as it was.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The SKR 03 accounts with a tax key (automatic accounts) and the rate
// their tax key computes, from the chart's own table.
std::map<std::string, int> AutomaticAccounts() {
  std::map<std::string, int> rates;
  std::ifstream in(std::string(TALVERA_SOURCE_DIR) + "/resources/charts/skr03/sako.txt");
  std::string line;
  while (std::getline(in, line)) {
    // Comment lines, blank lines and any line not opening with an account digit are skipped, so a
    // missing or unreadable file gives an empty map and the assertion in the first test fails.
    if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::vector<std::string> c;
    std::stringstream s(line);
    // Cells are split on '|' and trimmed of outer blanks only, so c[0] is the account as written
    // and c[4] its key column.
    for (std::string cell; std::getline(s, cell, '|');) c.push_back(std::regex_replace(cell, std::regex("^ +| +$"), ""));
    // A dash in the key column, or a row too short to have one, means the account is not automatic
    // and gets no entry.
    if (c.size() < 5 || c[4] == "-") continue;
    // A leading 'V' is dropped, so "VR" and "R" both map to 19.
    std::string key = c[4][0] == 'V' ? c[4].substr(1) : c[4];
    // Any other key maps to 0, and a rate of 0 later gives net = gross * 100 / 100, the gross
    // unchanged.
    rates[c[0]] = key == "R" ? 19 : key == "E" ? 7 : 0;  // EG, § 13b: the line is the base
  }
  return rates;
}

struct Validated {
  std::vector<std::string> findings;
  // Each row adds its amount to the debit account and subtracts it from the credit account, so the
  // values over all accounts sum to zero.
  std::map<std::string, long long> gross;  // account -> cents, debit positive
  int rows = 0;
};

// The published rules of a booking batch, checked line by line.
Validated ValidateBatch(const std::string& bytes, const std::map<std::string, int>& automatic) {
  Validated v;
  auto find = [&](const std::string& what) { v.findings.push_back(what); };
  // Checked on the raw bytes because the splitting below drops a trailing piece that has no CR LF,
  // which would otherwise go unnoticed.
  if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") find("Datei endet nicht mit CR LF");
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  // A lone CR or LF left inside a piece means a line ended some other way.
  for (const std::string& l : lines)
    if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos) find("Zeilenende ohne CR LF");
  if (lines.size() < 2) {
    find("weniger als zwei Zeilen");
    return v;
  }
  std::vector<std::string> h = Fields(lines[0]);
  // The later header checks index up to h[21], so a wrong field count stops validation rather than
  // reading past the end.
  if (h.size() != 31) {
    find("Kopf hat " + std::to_string(h.size()) + " Felder");
    return v;
  }
  if (h[0] != "\"EXTF\"" || h[1] != "700" || h[2] != "21" || h[3] != "\"Buchungsstapel\"" || h[4] != "13")
    find("Kennzeichen, Version oder Kategorie");
  if (!std::regex_match(h[5], std::regex(R"(\d{17})"))) find("Erzeugt am");
  long adviser = std::atol(h[10].c_str()), client = std::atol(h[11].c_str());
  if (adviser < 1001 || adviser > 9999999 || client < 1 || client > 99999) find("Berater- oder Mandantennummer");
  int length = std::atoi(h[13].c_str());
  if (length < 4 || length > 8) find("Sachkontenlänge");
  std::regex ymd(R"((\d{4})(\d{2})(\d{2}))");
  std::smatch wj, from, to;
  // All three date fields must be eight digits, which also makes the plain string comparisons
  // below order them like dates.
  if (!std::regex_match(h[12], wj, ymd) || !std::regex_match(h[14], from, ymd) || !std::regex_match(h[15], to, ymd)) {
    find("Datumsfelder des Kopfs");
    return v;
  }
  // The end must come before the same day a year after the fiscal year start: a start of YYYY0101
  // allows ends up to YYYY1231.
  if (h[14] > h[15] || h[14] < h[12] || std::stoi(h[15]) >= std::stoi(h[12]) + 10000)
    find("Zeitraum nicht in einem Wirtschaftsjahr");
  if (h[16].size() > 32 || h[21] != "\"EUR\"") find("Bezeichnung oder WKZ");

  std::vector<std::string> names = Fields(lines[1]);
  if (names.size() != 125 || names[0] != "Umsatz (ohne Soll/Haben-Kz)" || names[6] != "Konto" ||
      names[9] != "Belegdatum" || names[124] != "Abw. Skontokonto")
    find("Spaltenzeile");

  // The key pattern also matches an empty field, since a row may carry no key.
  const std::regex amount(R"(\d{1,10},\d{2})"), account(R"(\d{1,9})"), key(R"(("\d{1,4}")?)"),
      voucher(R"("[A-Za-z0-9_$%/\-]{0,36}")"), side(R"("[SH]")");
  // TTMM has no year, so each voucher date takes the year of the period start; the header check
  // keeps the period inside one fiscal year.
  int year = std::stoi(from[1]);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::vector<std::string> f = Fields(lines[i]);
    std::string where = "Zeile " + std::to_string(i + 1) + ": ";
    if (f.size() != 125) {
      find(where + std::to_string(f.size()) + " Felder");
      continue;
    }
    ++v.rows;
    if (!std::regex_match(f[0], amount) || f[0] == "0,00") find(where + "Umsatz " + f[0]);
    if (!std::regex_match(f[1], side)) find(where + "Soll/Haben " + f[1]);
    if (!std::regex_match(f[6], account) || !std::regex_match(f[7], account)) find(where + "Konto");
    for (const std::string* a : {&f[6], &f[7]})
      if (static_cast<int>(a->size()) > length + 1) find(where + "Konto länger als erlaubt");
    if (!std::regex_match(f[8], key)) find(where + "BU-Schlüssel " + f[8]);
    // Key "40" is the only key allowed on a row that touches an automatic account.
    if (!f[8].empty() && f[8] != "\"40\"" && (automatic.count(f[6]) || automatic.count(f[7])))
      find(where + "BU-Schlüssel auf einem Automatikkonto");
    if (!std::regex_match(f[9], std::regex(R"(\d{4})"))) {
      find(where + "Belegdatum " + f[9]);
    } else {
      int day = std::stoi(f[9].substr(0, 2)), month = std::stoi(f[9].substr(2));
      // A TTMM of "0503" gives day 5 and month 3, so stamp = year * 10000 + 305, comparable with
      // the header's YYYYMMDD numbers.
      int stamp = year * 10000 + month * 100 + day;
      if (day < 1 || day > 31 || stamp < std::stoi(h[14]) || stamp > std::stoi(h[15]))
        find(where + "Belegdatum außerhalb des Zeitraums");
    }
    if (!std::regex_match(f[10], voucher)) find(where + "Belegfeld 1 " + f[10]);
    // The limit is 62 because the field still holds its two surrounding quotes.
    if (f[13].size() > 62) find(where + "Buchungstext länger als 60");
    // The pattern on f[0] guarantees exactly two decimals, so dropping the comma leaves the amount
    // in cents: "1190,00" becomes 119000.
    std::string digits = std::regex_replace(f[0], std::regex(","), "");
    long long cents = std::stoll(digits) * (f[1] == "\"H\"" ? -1 : 1);
    v.gross[f[6]] += cents;
    v.gross[f[7]] -= cents;
  }
  return v;
}

class DatevCliTest : public CliTest {
 protected:
  // Every test gets a fresh client from kPeople and an empty export directory, which the refusal
  // tests rely on when they check that it stays empty.
  void SetUp() override {
    CliTest::SetUp();
    CreateMandant(kPeople);
    target_ = data_ / "export";
    std::filesystem::create_directories(target_);
  }
  CliResult Export(std::vector<std::string> more = {}) {
    // Without extra arguments no adviser or client number is passed; the tests add them through
    // more.
    std::vector<std::string> args = {"datev", "--mandant", "1", "--von", "01.03.2026", "--bis", "31.03.2026",
                                      "--ziel", target_};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  void PostMonth() {
    // The month is booked and then the voucher AR1007 is reversed, which makes the 41 exported
    // rows.
    ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", kMonth}).status, 0);
    ASSERT_EQ(Run({"stornieren", "--mandant", "1", "--beleg", "AR1007", "--datum", "31.03.2026"}).status, 0);
  }
  std::string target_;
};

TEST_F(DatevCliTest, MarchPassesTheFormatRulesAndCarriesTheHandCalculatedFigures) {
  PostMonth();
  CliResult r = Export({"--berater", "1234567", "--datev-mandant", "10001"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 40 lines of the file and the storno; the reverse charge of ER2004 is
  // computed by the automatic account 3425 in the adviser's books.
  EXPECT_NE(r.out.find("41 Buchungszeilen exportiert."), std::string::npos) << r.out;
  std::string bytes = ReadWhole(target_ + "/" + kBatch);
  std::map<std::string, int> automatic = AutomaticAccounts();
  // Both accounts must appear as automatic, otherwise the key and net checks below would test
  // nothing.
  ASSERT_TRUE(automatic.count("8400") && automatic.count("3425"));
  Validated v = ValidateBatch(bytes, automatic);
  EXPECT_TRUE(v.findings.empty()) << ::testing::PrintToString(v.findings);
  EXPECT_EQ(v.rows, 41);
  // Windows-1252, not UTF-8: "Müller" with the single byte 0xFC.
  EXPECT_NE(bytes.find("Rechnung M\xFCller"), std::string::npos);

  // Each account's balance from the rows: a gross amount as it stands,
  // the net of an automatic account computed back at its rate.
  struct Expected {
    const char* account;
    long long cents;  // debit positive
  } expected[] = {
      {"0800", -2500000}, {"1000", 52720},   {"1200", 883890},  {"1360", 0},      {"1740", 0},
      {"1800", 100000},   {"10000", 238000}, {"10001", 506800}, {"70000", -472400}, {"70001", 0},
      {"3300", 110000},   {"3400", 750000},  {"3425", 500000},  {"3736", -8000},   {"4120", 600000},
      {"4130", 120000},   {"4210", 100000},  {"4900", 2000},    {"4920", 10000},   {"4930", 25000},
      {"4970", 1250},     {"8300", -195000}, {"8400", -830000}, {"8736", 2000},
  };
  long long total = 0;
  for (const auto& [account, gross] : v.gross) total += gross;
  EXPECT_EQ(total, 0);  // every row debits one account and credits the other
  for (const Expected& e : expected) {
    auto it = automatic.find(e.account);
    // operator[] gives 0 for an account with no rows, which is how the zero balances in expected
    // are met.
    long long gross = v.gross[e.account];
    // A gross of 119000 on an automatic account at rate 19 gives 119000 * 100 / 119 = 100000 as
    // its net.
    long long net = it == automatic.end() ? gross : gross * 100 / (100 + it->second);
    EXPECT_EQ(net, e.cents) << e.account;
  }
  // Nothing on the tax accounts: the automatic accounts carry the tax.
  for (const char* tax : {"1571", "1576", "1771", "1776", "1574", "1774"}) EXPECT_EQ(v.gross.count(tax), 0u) << tax;
}

TEST_F(DatevCliTest, MasterDataCarryNamesAddressesAndVatIds) {
  PostMonth();
  CliResult r = Export({"--berater", "1234567", "--datev-mandant", "10001", "--stammdaten"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string names = ReadWhole(target_ + "/EXTF_Kontenbeschriftungen.csv");
  // rfind from position 0 only matches at the start, so this checks that the file begins with that
  // header prefix.
  EXPECT_EQ(names.rfind("\"EXTF\";700;20;\"Kontenbeschriftungen\";2;", 0), 0u);
  EXPECT_NE(names.find("\r\n8400;\"Erl\xF6se 19 % USt\";\"de-DE\"\r\n"), std::string::npos);
  std::string persons = ReadWhole(target_ + "/EXTF_Debitoren_Kreditoren.csv");
  EXPECT_EQ(persons.rfind("\"EXTF\";700;16;\"Debitoren/Kreditoren\";5;", 0), 0u);
  std::vector<std::string> lines;
  std::stringstream s(persons);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  // Two header lines plus one line per person of the client.
  ASSERT_EQ(lines.size(), 2u + kPeople.size());
  std::size_t columns = Fields(lines[1]).size();
  std::vector<std::string> vanDijk;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // getline splits on LF only, so each line still ends in CR, which is cut off before splitting.
    std::vector<std::string> f = Fields(lines[i].substr(0, lines[i].size() - 1));
    EXPECT_EQ(f.size(), columns) << lines[i];
    // The person on account 70001 is kept to check the name, country and VAT number columns below.
    if (f[0] == "70001") vanDijk = f;
  }
  ASSERT_FALSE(vanDijk.empty());
  EXPECT_EQ(vanDijk[5], "\"Van Dijk B.V.\"");
  EXPECT_EQ(vanDijk[8], "\"NL\"");
  EXPECT_EQ(vanDijk[9], "\"123456789B01\"");
  // Position 19 carries the same country code as position 8.
  EXPECT_EQ(vanDijk[19], "\"NL\"");
}

// Every refusal names its cause, and no file is left in the target.
TEST_F(DatevCliTest, RefusedExportsWriteNothing) {
  PostMonth();
  struct Row {
    const char* name;
    const char* to;
    std::vector<std::string> more;
    // An empty says is found in any error text, so for that row only the status and the empty
    // target are checked.
    const char* says;
  } rows[] = {
      {"no adviser number", "31.03.2026", {}, "Berater- oder Mandantennummer"},
      {"adviser number too small", "31.03.2026", {"--berater", "999", "--datev-mandant", "1"}, "Beraternummer"},
      {"Sachkonten length 3", "31.03.2026", {"--berater", "1234567", "--datev-mandant", "1", "--kontenlaenge", "3"},
       "Sachkontenlänge"},
      {"across the fiscal year", "31.01.2027", {"--berater", "1234567", "--datev-mandant", "1"}, ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> args = {"datev", "--mandant", "1", "--von", "01.03.2026", "--bis", r.to,
                                      "--ziel", target_};
    args.insert(args.end(), r.more.begin(), r.more.end());
    CliResult result = Run(args);
    EXPECT_EQ(result.status, 1) << r.name << "\n" << result.err;
    EXPECT_NE(result.err.find(r.says), std::string::npos) << r.name << "\n" << result.err;
    // The target was created empty in SetUp, so any file left behind, even a partial one, makes
    // this fail.
    EXPECT_TRUE(std::filesystem::is_empty(target_)) << r.name;
  }
}

// A voucher number Belegfeld 1 does not take refuses the whole batch
// before anything is written; an earlier export there stays as it was.
TEST_F(DatevCliTest, VoucherWithBlankRefusesAndKeepsTheEarlierFile) {
  PostMonth();
  // A first valid export puts the batch file in place to compare against later.
  ASSERT_EQ(Export({"--berater", "1234567", "--datev-mandant", "10001"}).status, 0);
  std::string before = ReadWhole(target_ + "/" + kBatch);
  // The voucher "KA 9" contains a blank, which the Belegfeld 1 pattern in ValidateBatch does not
  // allow.
  std::string csv = WriteFile("blank.csv",
                              "Datum;Beleg;Soll;Haben;Betrag;Text\n"
                              "31.03.2026;KA 9;1000;1200;10,00;Kasse\n");
  ASSERT_EQ(Run({"buchen", "--mandant", "1", "--csv", csv}).status, 0);
  CliResult r = Export();
  EXPECT_EQ(r.status, 1);
  // The refusal quotes the voucher in double quotes, so the message points to the row at fault.
  EXPECT_NE(r.err.find("\"KA 9\""), std::string::npos) << r.err;
  // The earlier file must be unchanged byte for byte, not merely still present.
  EXPECT_EQ(ReadWhole(target_ + "/" + kBatch), before);
  // Exactly one directory entry remains: the earlier batch, with no temporary or partial file next
  // to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target_), {}), 1);
}

}  // namespace
}  // namespace talvera::testing
