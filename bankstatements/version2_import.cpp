/*
 * Imports accounts from a dBase table record by record into the account store. ImportVersion2
 * checks the file, opens the error log, reads the table and, for persons with addresses,
 * ADRESSEN.DBF, switches to the current fiscal year, hands each non-deleted record to Run::Record
 * and afterwards returns to the year open before. Record validates the record, reads its balances,
 * leaves an existing account untouched while comparing its stored figures, checks the short code,
 * fills a record and stores the account with its balances in one transaction. A false from Record
 * ends the loop as fatal.
 */
#include "bankstatements/version2_import.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "accounts/account_store.h"
#include "bankstatements/dbase_file.h"
#include "bankstatements/version2_balances.h"
#include "core/account_lookup.h"
#include "core/cp1252.h"
#include "core/layouts/layouts.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/text_helpers.h"

namespace talvera::bankstatements {
namespace {

namespace fs = std::filesystem;
namespace personal = layouts::personal;
namespace sako = layouts::sako;

// Account numbers are right-aligned with spaces to this width, so "1200" becomes "   1200"; the
// address map is keyed the same way so that Fill's lookup matches.
constexpr std::size_t kAccountWidth = 7;
constexpr const char* kUnknown = "<unbekannt>";

struct Address {
  std::string extra, street, postalCode, town, customerNumber;
};

// An empty string does not count as all digits, so a blank number or bank code fails here.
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
  // lines_ counts every Fatal and Warning line; finish deletes the file when it is still zero.
  bool Empty() const { return lines_ == 0; }
  void Close() { out_.close(); }

 private:
  void Line(const char* kind, const std::string& account, const std::string& text) {
    // A line with an account reads like "(Konto: 1200) WARNUNG: fehlende BLZ."; without one the
    // prefix is left out.
    std::string prefix = account.empty() ? std::string() : "(Konto: " + account + ") ";
    out_ << prefix << kind << text << "\r\n";
    // Flushing after every line keeps what was found so far on disk even when the run stops before
    // Close.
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
  // An unreadable directory sets ec and yields no entries, so file stays empty and false is
  // returned; upper-casing makes the name match in any case, and the last matching entry wins.
  for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "ADRESSEN.DBF") file = entry.path();
  }
  DbaseTable table;
  if (file.empty() || !ReadDbaseFile(file.string(), table).empty()) return false;
  for (const DbaseRecord& r : table.records) {
    std::string number = table.Value(r, "KONTONR");
    // Deleted records and numbers that are blank, not pure digits or wider than seven are skipped;
    // a repeated number overwrites the earlier entry.
    if (r.deleted || !AllDigits(number) || number.size() > kAccountWidth) continue;
    out[std::string(kAccountWidth - number.size(), ' ') + number] = {
        table.Value(r, "NAME2"), table.Value(r, "STRASSE"), table.Value(r, "PLZ"), table.Value(r, "ORT"),
        table.Value(r, "KDNR")};
  }
  // A file with no usable record counts as failure, which ImportVersion2 treats as fatal.
  return !out.empty();
}

struct Run {
  const Version2Request& request;
  const DbaseTable& table;
  ErrorLog& log;
  const std::map<std::string, Address>& addresses;
  Version2Outcome& outcome;

  // Kreditoren and Debitoren are persons: they get the personal layout, the bank checks and
  // addresses.
  bool Person() const { return request.kind != Version2Kind::kSachkonten; }
  AccountFile File() const {
    switch (request.kind) {
      case Version2Kind::kSachkonten: return AccountFile::kSako;
      case Version2Kind::kKreditoren: return AccountFile::kKred;
      case Version2Kind::kDebitoren: break;
    }
    return AccountFile::kDebi;
  }

  int Kind() const {
    switch (request.kind) {
      case Version2Kind::kSachkonten: return kSachkonto;
      case Version2Kind::kKreditoren: return kKreditor;
      case Version2Kind::kDebitoren: break;
    }
    return kDebitor;
  }

  // The warning for an existing account whose figures differ from the
  // imported ones (empty when they agree); false on a record-store failure.
  static bool DifferenceToStored(const std::string& number, AccountKind kind, const Version2Balances& imported,
                                 std::string& difference) {
    // The slot follows the kind the lookup found, not the requested kind, so an account of another
    // kind is compared against its own file.
    int slot = kind == kSachkonto ? kSlotSako : kind == kKreditor ? kSlotKred : kSlotDebi;
    // Sized to the larger of the two layouts so that either kind of record fits.
    std::vector<char> stored(personal::kLayout.recordLength > sako::kLayout.recordLength
                                 ? personal::kLayout.recordLength
                                 : sako::kLayout.recordLength);
    bool found = false;
    // A successful read that finds nothing is reported as a failure too, which the caller logs as
    // fatal.
    if (!GetEqual(stored.data(), KeyValue(number.c_str(), 8), found, MakeFileId(slot, 0)) || !found) return false;
    difference = BalanceDifference(imported, StoredBalances(stored.data(), kind));
    return true;
  }

  // The first problem of a record that keeps it out, empty when none.
  std::string Refusal(const DbaseRecord& r) const {
    // Checks run in this order and the first failing one is the record's only refusal; the length
    // counts bytes of the UTF-8 text, so an umlaut takes two.
    std::string code = table.Value(r, "KUERZEL");
    if (code.empty()) return "fehlendes Kürzel.";
    if (code.size() > 8) return "Das Kürzel " + code + " ist zu lang.";
    if (table.Value(r, "NAME").empty()) return "fehlender Kontoname.";
    if (Person()) {
      std::string blz = table.Value(r, "BLZ"), account = table.Value(r, "BANKKTO");
      if (blz.empty()) return "fehlende BLZ.";
      if (account.empty()) return "fehlende Bankkontonummer.";
      // The bank code must be exactly eight digits, the bank account at most ten; "1234567" as BLZ
      // is refused with that value in the text.
      if (!AllDigits(blz) || blz.size() != 8) return "falsche Bankleitzahl (keine 8 Stellen): " + OrUnknown(blz);
      if (!AllDigits(account) || account.size() > 10)
        return "Bankkontonummer zu lang (mehr als 10 Stellen): " + OrUnknown(account);
    }
    return {};
  }

  // False on a record-store failure (fatal).
  bool ShortCodeTaken(const std::string& code, bool& taken) const {
    AccountKind kind = kNoAccount;
    // Converted to CP1252 because Fill stores every text field in that encoding.
    if (!LookUpShortCode(Utf8ToCp1252(code).c_str(), kind)) return false;
    taken = kind != kNoAccount;
    return true;
  }

  void Fill(std::vector<char>& record, const DbaseRecord& r, const std::string& number, std::string& warning) const {
    const layouts::Layout& layout = Person() ? personal::kLayout : sako::kLayout;
    // Zeroed first, then given the layout's defaults; only the fields named below are set
    // afterwards.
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
    // A missing address does not stop the account: it becomes a warning that Record logs after the
    // account is stored.
    if (!request.addresses) return;
    auto found = addresses.find(number);
    if (found == addresses.end()) {
      warning = "Adresse konnte nicht korrekt ermittelt werden";
      return;
    }
    const Address& a = found->second;
    std::string extra = a.extra;
    // The customer number fills the name supplement only when NAME2 is blank, e.g. KDNR 4711 gives
    // "Kdnr.: 4711".
    if (extra.empty() && !a.customerNumber.empty()) extra = "Kdnr.: " + a.customerNumber;
    text(personal::kNameExtra, extra);
    text(personal::kStreet, a.street);
    text(personal::kPostalCode, a.postalCode);
    text(personal::kTown, a.town);
  }

  // False when the import must stop.
  bool Record(const DbaseRecord& r, ProgressObserver* progress) {
    std::string raw = table.Value(r, "KONTONR");
    std::string where = "Datensatz " + std::to_string(r.number) + ": ";
    // Each warning return logs one line, counts it and returns true, so the record is skipped and
    // the import goes on.
    if (raw.empty()) return log.Warning("", where + "fehlende Kontonummer."), ++outcome.warnings, true;
    if (raw.size() > kAccountWidth)
      return log.Warning("", where + "Kontonummer '" + raw + "' ist zu lang!"), ++outcome.warnings, true;
    std::string number = std::string(kAccountWidth - raw.size(), ' ') + raw;
    // The padded number is shown before the digit check, so a record refused below still appears
    // in the progress.
    ProgressCounter(progress, 0, number);
    if (!AllDigits(raw))
      return log.Warning(raw, "Kontonummer '" + raw + "' enthält andere Zeichen als Ziffern."), ++outcome.warnings,
             true;
    if (std::string refusal = Refusal(r); !refusal.empty())
      return log.Warning(raw, refusal), ++outcome.warnings, true;
    Version2Balances balances;
    if (std::string unread = ReadVersion2Balances(table, r, balances); !unread.empty())
      return log.Warning(raw, unread), ++outcome.warnings, true;
    AccountKind kind = kNoAccount;
    // A failing lookup is a record-store failure: the fatal line is written and false stops the
    // loop.
    if (!LookUpAccount(number.c_str(), kind)) return log.Fatal(raw, "Datenbankfehler!"), false;
    if (kind != kNoAccount) {
      std::string difference;
      if (!DifferenceToStored(number, kind, balances, difference)) return log.Fatal(raw, "Datenbankfehler!"), false;
      // An existing account is never written to and always counts one warning, either its first
      // difference or the unchanged notice.
      log.Warning(raw, difference.empty() ? "Das Konto ist bereits vorhanden und bleibt unverändert." : difference);
      return ++outcome.warnings, true;
    }
    bool taken = false;
    if (!ShortCodeTaken(table.Value(r, "KUERZEL"), taken)) return log.Fatal(raw, "Datenbankfehler!"), false;
    if (taken)
      return log.Warning(raw, "Das Kürzel " + table.Value(r, "KUERZEL") + " ist bereits vergeben."),
             ++outcome.warnings, true;
    std::vector<char> record;
    std::string warning;
    Fill(record, r, number, warning);
    // The account and its balances go into the books together or not at all.
    int refused = 0;
    bool stored = false;
    {
      StoreTransaction transaction;
      stored = transaction.began() && SaveNewAccount(File(), record.data(), false) &&
               PostVersion2Balances(number, Kind(), balances, refused) && transaction.Commit();
    }
    // A refused posting costs only this record; leaving the block without Commit keeps the account
    // out of the books as well.
    if (!stored && refused != 0)
      return log.Warning(raw, "Die Salden wurden nicht angenommen (Meldung " + std::to_string(refused) +
                                  "); das Konto wurde nicht angelegt."),
             ++outcome.warnings, true;
    // Any other failure inside the transaction is fatal and ends the import.
    if (!stored) return log.Fatal(raw, "Datenbankfehler!"), false;
    ++outcome.created;
    // The address warning is logged only once the account is stored, so a refused record never
    // carries it.
    if (!warning.empty()) log.Warning(raw, warning), ++outcome.warnings;
    return true;
  }
};

}  // namespace

std::string Version2ErrorFile(const std::string& path) {
  // "daten/konten.dbf" gives "daten/konten.ERR"; a path without an extension gets ".ERR" appended.
  return fs::path(path).replace_extension(".ERR").string();
}

Version2Outcome ImportVersion2(const Version2Request& request, ProgressObserver* progress) {
  Version2Outcome outcome;
  std::error_code ec;
  // A missing file is only a message for the dialog; no error file is created.
  if (!fs::is_regular_file(request.path, ec)) {
    outcome.message = msg::kFileNotOpened;
    outcome.messageArg = request.path;
    return outcome;
  }
  outcome.errorFile = Version2ErrorFile(request.path);
  ErrorLog log(outcome.errorFile);
  // errorFile is cleared so that the dialog offers no file that could not be made.
  if (!log.Open()) {
    outcome.errorFile.clear();
    outcome.message = msg::kImportErrorFileNotCreated;
    return outcome;
  }
  // Every later return goes through finish, so errorFile stays set only when the log holds lines.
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
  long usable = 0;
  for (const DbaseRecord& r : table.records) usable += r.deleted ? 0 : 1;
  // A table with only deleted records is reported as a message, not as fatal; finish removes the
  // still empty log.
  if (usable == 0) {
    outcome.message = msg::kNoUsableRecords;
    return finish();
  }
  std::map<std::string, Address> addresses;
  // The address option is forced off for Sachkonten whatever the request says; effective carries
  // this into Run.
  bool withAddresses = request.addresses && request.kind != Version2Kind::kSachkonten;
  if (withAddresses) ProgressStep(progress, "Durchsuchen der Adressendatei...");
  if (withAddresses && !ReadAddresses(request.path, addresses)) {
    log.Fatal("", "Adressdatei existiert nicht, konnte nicht geöffnet werden oder enthält keine nutzbaren Daten.");
    outcome.fatal = true;
    return finish();
  }
  // Accounts and balances belong to the current fiscal year; the postings
  // must not switch years inside a record's transaction.
  std::string yearBefore = WorkingYear();
  // Switched once before the loop, so no record's transaction sees a change of year.
  if (!SwitchWorkingYear(CurrentMandant().currentYear)) {
    log.Fatal("", "Das aktuelle Geschäftsjahr kann nicht geöffnet werden.");
    outcome.fatal = true;
    return finish();
  }
  Version2Request effective = request;
  effective.addresses = withAddresses;
  Run run{effective, table, log, addresses, outcome};
  ProgressStarted(progress, usable);
  ProgressStep(progress, "");
  long done = 0;
  for (const DbaseRecord& r : table.records) {
    if (r.deleted) continue;
    // A fatal record breaks the loop; accounts committed before it stay.
    if (!run.Record(r, progress)) {
      outcome.fatal = true;
      break;
    }
    if (!ProgressAdvanced(progress, ++done)) {
      // stopped is set only when records remain: with 10 usable records, a stop answered at done
      // 10 is a normal end.
      outcome.stopped = done < usable;
      break;
    }
  }
  // An empty yearBefore means no year was open, and then none is switched back to.
  if (!yearBefore.empty()) SwitchWorkingYear(yearBefore);
  return finish();
}

}  // namespace talvera::bankstatements
