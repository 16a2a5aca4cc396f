#include "bankstatements/version2_import.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "accounts/account_store.h"
#include "bankstatements/dbase_file.h"
#include "core/account_lookup.h"
#include "core/cp1252.h"
#include "core/layouts/layouts.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/message_numbers.h"

namespace talvera::bankstatements {
namespace {

namespace fs = std::filesystem;
namespace personal = layouts::personal;
namespace sako = layouts::sako;

constexpr std::size_t kAccountWidth = 7;
constexpr const char* kUnknown = "<unbekannt>";

struct Address {
  std::string extra, street, postalCode, town, customerNumber;
};

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

std::string OrUnknown(const std::string& s) { return s.empty() ? kUnknown : s; }

// The lines of the error file, written as they come so that a fatal stop
// leaves everything found until then.
class ErrorLog {
 public:
  explicit ErrorLog(std::string path) : path_(std::move(path)) {}
  bool Open() {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out_);
  }
  void Fatal(const std::string& account, const std::string& text) { Line("FATALER FEHLER: ", account, text); }
  void Warning(const std::string& account, const std::string& text) { Line("WARNUNG: ", account, text); }
  bool Empty() const { return lines_ == 0; }
  void Close() { out_.close(); }

 private:
  void Line(const char* kind, const std::string& account, const std::string& text) {
    std::string prefix = account.empty() ? std::string() : "(Konto: " + account + ") ";
    out_ << prefix << kind << text << "\r\n";
    out_.flush();
    ++lines_;
  }
  std::string path_;
  std::ofstream out_;
  long lines_ = 0;
};

// ADRESSEN.DBF next to the import file, keyed by account number.
bool ReadAddresses(const std::string& importPath, std::map<std::string, Address>& out) {
  fs::path dir = fs::path(importPath).parent_path();
  fs::path file;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "ADRESSEN.DBF") file = entry.path();
  }
  DbaseTable table;
  if (file.empty() || !ReadDbaseFile(file.string(), table).empty()) return false;
  for (const DbaseRecord& r : table.records) {
    std::string number = table.Value(r, "KONTONR");
    if (r.deleted || !AllDigits(number) || number.size() > kAccountWidth) continue;
    out[std::string(kAccountWidth - number.size(), ' ') + number] = {
        table.Value(r, "NAME2"), table.Value(r, "STRASSE"), table.Value(r, "PLZ"), table.Value(r, "ORT"),
        table.Value(r, "KDNR")};
  }
  return !out.empty();
}

struct Run {
  const Version2Request& request;
  const DbaseTable& table;
  ErrorLog& log;
  const std::map<std::string, Address>& addresses;
  Version2Outcome& outcome;

  bool Person() const { return request.kind != Version2Kind::kSachkonten; }
  AccountFile File() const {
    switch (request.kind) {
      case Version2Kind::kSachkonten: return AccountFile::kSako;
      case Version2Kind::kKreditoren: return AccountFile::kKred;
      case Version2Kind::kDebitoren: break;
    }
    return AccountFile::kDebi;
  }

  // The first problem of a record that keeps it out, empty when none.
  std::string Refusal(const DbaseRecord& r) const {
    std::string code = table.Value(r, "KUERZEL");
    if (code.empty()) return "fehlendes Kürzel.";
    if (code.size() > 8) return "Das Kürzel " + code + " ist zu lang.";
    if (table.Value(r, "NAME").empty()) return "fehlender Kontoname.";
    if (Person()) {
      std::string blz = table.Value(r, "BLZ"), account = table.Value(r, "BANKKTO");
      if (blz.empty()) return "fehlende BLZ.";
      if (account.empty()) return "fehlende Bankkontonummer.";
      if (!AllDigits(blz) || blz.size() != 8) return "falsche Bankleitzahl (keine 8 Stellen): " + OrUnknown(blz);
      if (!AllDigits(account) || account.size() > 10)
        return "Bankkontonummer zu lang (mehr als 10 Stellen): " + OrUnknown(account);
    }
    return {};
  }

  // False on a record-store failure (fatal).
  bool ShortCodeTaken(const std::string& code, bool& taken) const {
    AccountKind kind = kNoAccount;
    if (!LookUpShortCode(Utf8ToCp1252(code).c_str(), kind)) return false;
    taken = kind != kNoAccount;
    return true;
  }

  void Fill(std::vector<char>& record, const DbaseRecord& r, const std::string& number, std::string& warning) const {
    const layouts::Layout& layout = Person() ? personal::kLayout : sako::kLayout;
    record.assign(layout.recordLength, 0);
    layouts::InitRecord(layout, record.data());
    auto text = [&](const layouts::Field& f, const std::string& utf8) {
      layouts::SetRawText(record.data(), f, Utf8ToCp1252(utf8));
    };
    if (!Person()) {
      text(sako::kAccountNo, number);
      text(sako::kShortCode, table.Value(r, "KUERZEL"));
      text(sako::kName, table.Value(r, "NAME"));
      return;
    }
    text(personal::kAccountNo, number);
    text(personal::kShortCode, table.Value(r, "KUERZEL"));
    text(personal::kName, table.Value(r, "NAME"));
    text(personal::kBankCode, table.Value(r, "BLZ"));
    text(personal::kBankAccount, table.Value(r, "BANKKTO"));
    if (!request.addresses) return;
    auto found = addresses.find(number);
    if (found == addresses.end()) {
      warning = "Adresse konnte nicht korrekt ermittelt werden";
      return;
    }
    const Address& a = found->second;
    std::string extra = a.extra;
    if (extra.empty() && !a.customerNumber.empty()) extra = "Kdnr.: " + a.customerNumber;
    text(personal::kNameExtra, extra);
    text(personal::kStreet, a.street);
    text(personal::kPostalCode, a.postalCode);
    text(personal::kTown, a.town);
  }

  // False when the import must stop.
  bool Record(const DbaseRecord& r, const std::function<void(const std::string&)>& progress) {
    std::string raw = table.Value(r, "KONTONR");
    std::string where = "Datensatz " + std::to_string(r.number) + ": ";
    if (raw.empty()) return log.Warning("", where + "fehlende Kontonummer."), ++outcome.warnings, true;
    if (raw.size() > kAccountWidth)
      return log.Warning("", where + "Kontonummer '" + raw + "' ist zu lang!"), ++outcome.warnings, true;
    std::string number = std::string(kAccountWidth - raw.size(), ' ') + raw;
    if (progress) progress(number);
    if (!AllDigits(raw))
      return log.Warning(raw, "Kontonummer '" + raw + "' enthält andere Zeichen als Ziffern."), ++outcome.warnings,
             true;
    if (std::string refusal = Refusal(r); !refusal.empty())
      return log.Warning(raw, refusal), ++outcome.warnings, true;
    AccountKind kind = kNoAccount;
    if (!LookUpAccount(number.c_str(), kind)) return log.Fatal(raw, "Datenbankfehler!"), false;
    if (kind != kNoAccount)
      return log.Warning(raw, "Das Konto ist bereits vorhanden und bleibt unverändert."), ++outcome.warnings, true;
    bool taken = false;
    if (!ShortCodeTaken(table.Value(r, "KUERZEL"), taken)) return log.Fatal(raw, "Datenbankfehler!"), false;
    if (taken)
      return log.Warning(raw, "Das Kürzel " + table.Value(r, "KUERZEL") + " ist bereits vergeben."),
             ++outcome.warnings, true;
    std::vector<char> record;
    std::string warning;
    Fill(record, r, number, warning);
    if (!SaveNewAccount(File(), record.data(), false)) return log.Fatal(raw, "Datenbankfehler!"), false;
    ++outcome.created;
    if (!warning.empty()) log.Warning(raw, warning), ++outcome.warnings;
    return true;
  }
};

}  // namespace

std::string Version2ErrorFile(const std::string& path) {
  return fs::path(path).replace_extension(".ERR").string();
}

Version2Outcome ImportVersion2(const Version2Request& request,
                               const std::function<void(const std::string& account)>& progress) {
  Version2Outcome outcome;
  std::error_code ec;
  if (!fs::is_regular_file(request.path, ec)) {
    outcome.message = msg::kFileNotOpened;
    outcome.messageArg = request.path;
    return outcome;
  }
  outcome.errorFile = Version2ErrorFile(request.path);
  ErrorLog log(outcome.errorFile);
  if (!log.Open()) {
    outcome.errorFile.clear();
    outcome.message = msg::kImportErrorFileNotCreated;
    return outcome;
  }
  auto finish = [&]() {
    log.Close();
    if (log.Empty()) {
      fs::remove(outcome.errorFile, ec);
      outcome.errorFile.clear();
    }
    return outcome;
  };

  DbaseTable table;
  if (std::string error = ReadDbaseFile(request.path, table); !error.empty()) {
    log.Fatal("", error);
    outcome.fatal = true;
    return finish();
  }
  bool usable = false;
  for (const DbaseRecord& r : table.records) usable = usable || !r.deleted;
  if (!usable) {
    outcome.message = msg::kNoUsableRecords;
    return finish();
  }
  std::map<std::string, Address> addresses;
  bool withAddresses = request.addresses && request.kind != Version2Kind::kSachkonten;
  if (withAddresses && !ReadAddresses(request.path, addresses)) {
    log.Fatal("", "Adressdatei existiert nicht, konnte nicht geöffnet werden oder enthält keine nutzbaren Daten.");
    outcome.fatal = true;
    return finish();
  }
  Version2Request effective = request;
  effective.addresses = withAddresses;
  Run run{effective, table, log, addresses, outcome};
  for (const DbaseRecord& r : table.records) {
    if (r.deleted) continue;
    if (!run.Record(r, progress)) {
      outcome.fatal = true;
      break;
    }
  }
  return finish();
}

}  // namespace talvera::bankstatements
