#include "interchange/datev_extf_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/period_date.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "core/staged_files.h"
#include "core/today.h"
#include "interchange/datev_extf.h"
#include "interchange/datev_journal.h"
#include "interchange/datev_settings.h"

namespace talvera::datev {

namespace {

constexpr char kCrLf[] = "\r\n";
// Every EXTF file begins so; a file there that does not is not replaced.
constexpr char kExtfMarker[] = "\"EXTF\";";

std::string Ymd(const CalendarDay& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

std::string CreatedAt() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  const Today& today = DayToday();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03ld", today.y, today.m, today.d, local.tm_hour,
                local.tm_min, local.tm_sec, ms);
  return text;
}

// A typed date as DDPPYY of the open Mandant; false with `error`.
bool ReadDate(const std::string& typed, const char* what, char* out, std::string& error) {
  char buffer[32] = "";
  if (typed.empty() || typed.size() > 10) {
    error = std::string("Geben Sie das Datum ") + what + " als TT.MM.JJJJ an.";
    return false;
  }
  std::memcpy(buffer, typed.data(), typed.size());
  if (ParseDate(buffer) != kDateOk) {
    error = "Das Datum \"" + typed + "\" ist ungültig.";
    return false;
  }
  std::memcpy(out, buffer, 7);
  return true;
}

// Account numbers as the adviser's books take them: Sachkonten with at
// most the Sachkonten length, personal accounts one digit longer.
bool CheckAccount(const std::string& account, bool personal, int length, const char* where, std::string& error) {
  std::size_t allowed = static_cast<std::size_t>(personal ? length + 1 : length);
  if (account.size() <= allowed) return true;
  error = std::string(where) + ": Das " + (personal ? "Personenkonto " : "Sachkonto ") + account + " hat mehr als " +
          std::to_string(allowed) + " Stellen (Sachkontenlänge " + std::to_string(length) + ").";
  return false;
}

// One row checked and appended to the batch; false with `error` when the
// format cannot carry it.
bool AppendCheckedRow(const PostingRow& row, int length, const std::string& currency, std::string& out,
                      std::string& error) {
  if (!CheckAccount(row.account, row.accountPersonal, length, "", error) ||
      !CheckAccount(row.contraAccount, row.contraPersonal, length, "", error)) {
    error = RowName(row) + error;
    return false;
  }
  if (!ValidVoucherField(row.voucher)) {
    error = RowName(row) + ": Die Belegnummer \"" + row.voucher +
            "\" enthält Zeichen, die Belegfeld 1 nicht annimmt (erlaubt sind A-Z, a-z, 0-9 und _ $ % / -).";
    return false;
  }
  std::string key;
  if (!BuKeyOfRow(row, BuiltInBuKeys(), key)) {
    error = RowName(row) + ": Für die Steuer dieser Buchung (Steuerklasse " + std::to_string(row.rateClass) +
            (row.inputTax ? ", Vorsteuer" : ", Umsatzsteuer") +
            ") kennt die Tabelle der BU-Schlüssel keinen Schlüssel; buchen Sie sie auf ein Konto mit "
            "Steuerschlüssel.";
    return false;
  }
  AppendBookingLine(out, row, key, currency);
  out += kCrLf;
  return true;
}

std::string Field(const std::vector<char>& r, const layouts::Field& f) {
  return Trimmed(std::string_view(layouts::FieldBytes(r.data(), f), static_cast<std::size_t>(f.width)));
}

// Kontenbeschriftungen: number, name, language.
bool AccountNamesBytes(ExtfHeader header, int length, std::string& out, std::string& error) {
  namespace sako = layouts::sako;
  header.category = 20;
  out = ExtfHeaderLine(header) + kCrLf + "Konto;Kontenbeschriftung;Sprach-ID" + kCrLf;
  std::vector<char> r(sako::kLayout.recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, kSlotSako);
  for (; ok && found; ok = GetNextFound(r.data(), found, kSlotSako)) {
    std::string number = AccountDigits(Field(r, sako::kAccountNo));
    if (!CheckAccount(number, false, length, "Kontenbeschriftungen", error)) return false;
    out += number + ";" + Quoted(Field(r, sako::kName), 40) + ";\"de-DE\"" + kCrLf;
  }
  if (!ok) error = "Die Sachkonten können nicht gelesen werden.";
  return ok;
}

// "NL123456789B01" -> "NL", "123456789B01".
void SplitVatId(const std::string& vatId, std::string& country, std::string& number) {
  country.clear();
  number.clear();
  if (vatId.size() > 2 && std::isupper(static_cast<unsigned char>(vatId[0])) &&
      std::isupper(static_cast<unsigned char>(vatId[1]))) {
    country = vatId.substr(0, 2);
    number = vatId.substr(2);
  }
}

std::size_t ColumnOf(const char* name) {
  const auto& columns = PersonColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return i;
  return columns.size();
}

// Debitoren/Kreditoren: the address, the VAT id and the bank of each.
bool PersonsBytes(ExtfHeader header, int length, std::string& out, std::string& error) {
  namespace p = layouts::personal;
  header.category = 16;
  out = ExtfHeaderLine(header) + kCrLf + ColumnLine(PersonColumns()) + kCrLf;
  struct Cell {
    const char* column;
    const layouts::Field* field;
  };
  static const Cell kCells[] = {
      {"Name (Adressatentyp keine Angabe)", &p::kName}, {"Kurzbezeichnung", &p::kShortCode},
      {"Straße", &p::kStreet},                          {"Postleitzahl", &p::kPostalCode},
      {"Ort", &p::kTown},                               {"Adresszusatz", &p::kNameExtra},
      {"Bankleitzahl 1", &p::kBankCode},                {"Bankbezeichnung 1", &p::kBankName},
      {"Bankkonto-Nummer 1", &p::kBankAccount},
  };
  std::vector<char> r(p::kLayout.recordLength);
  for (int slot : {kSlotDebi, kSlotKred}) {
    bool found = false;
    bool ok = GetFirstFound(r.data(), found, slot);
    for (; ok && found; ok = GetNextFound(r.data(), found, slot)) {
      std::vector<std::string> f(PersonColumns().size());
      std::string number = AccountDigits(Field(r, p::kAccountNo));
      if (number.empty() || !CheckAccount(number, true, length, "Debitoren/Kreditoren", error)) {
        if (error.empty()) error = "Das Personenkonto \"" + Field(r, p::kAccountNo) + "\" ist keine Nummer aus Ziffern.";
        return false;
      }
      f[0] = number;
      for (const Cell& c : kCells) {
        std::string value = Field(r, *c.field);
        if (!value.empty()) f[ColumnOf(c.column)] = Quoted(value);
      }
      std::string country, vat;
      SplitVatId(Field(r, p::kVatId), country, vat);
      if (!vat.empty()) {
        f[ColumnOf("EU-Land")] = Quoted(country);
        f[ColumnOf("EU-USt-IdNr.")] = Quoted(vat, 13);
      }
      std::string land = Field(r, p::kCountry);
      if (land.size() == 2 && std::isupper(static_cast<unsigned char>(land[0])) &&
          std::isupper(static_cast<unsigned char>(land[1])))
        f[ColumnOf("Land")] = Quoted(land);
      for (std::size_t i = 0; i < f.size(); ++i) out += (i ? ";" : "") + f[i];
      out += kCrLf;
    }
    if (!ok) {
      error = "Die Debitoren und Kreditoren können nicht gelesen werden.";
      return false;
    }
  }
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file there that is no EXTF file stays untouched and refuses the export,
// before anything is read or written.
bool TargetsOurs(const std::vector<std::string>& paths, std::string& error) {
  for (const std::string& path : paths) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !IsOwnFile(path, OwnFileRule::Marked(kExtfMarker))) {
      error = "Die Datei " + path + " ist keine DATEV-Exportdatei und wird nicht überschrieben.";
      return false;
    }
  }
  return true;
}

std::string CannotWrite(const std::string& path) { return "Die Datei " + path + " kann nicht geschrieben werden."; }

// The batch of a year runs to hundreds of megabytes: it goes to its
// temporary file in pieces while it is formatted, and the disk is told to
// start writing each piece at once, so that the sync before the file is put
// in place finds little left to wait for.
class PieceWriter {
 public:
  explicit PieceWriter(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW)) {}
  ~PieceWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Writes and empties `bytes`.
  bool Write(std::string& bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    if (fd_ < 0) return false;
    // Only a hint: where the file system cannot, the sync does it all.
    ::sync_file_range(fd_, offset_, static_cast<off_t>(done), SYNC_FILE_RANGE_WRITE);
    offset_ += static_cast<off_t>(done);
    bytes.clear();
    return true;
  }
  bool Close() {
    int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int fd_;
  off_t offset_ = 0;
};

}  // namespace

std::string BatchFileName(const std::string& fromYmd, const std::string& toYmd) {
  return "EXTF_Buchungsstapel_" + fromYmd + "_" + toYmd + ".csv";
}

namespace {

// The header of the request's files, the dates read and checked.
bool PrepareHeader(const ExtfRequest& request, ExtfHeader& header, char* first, char* last, std::string& error) {
  if (!CheckDatevIdentity(ReadDatevIdentity(), header.adviser, header.client, header.accountLength, error))
    return false;
  if (!ReadDate(request.from, "vom", first, error) || !ReadDate(request.to, "bis", last, error)) return false;
  // One batch, one fiscal year: DATEV reads the year of every TTMM from the header.
  if (!CheckDateRange(first, last, 0)) return false;
  if (!IsDirectory(request.directory)) {
    error = "Das Verzeichnis " + request.directory + " gibt es nicht.";
    return false;
  }
  char yearStart[7];
  MakePeriodDate(yearStart, 1, 1, (first[4] - '0') * 10 + (first[5] - '0'));
  header.fiscalYearStart = CalendarDayOf(yearStart);
  header.from = CalendarDayOf(first);
  header.to = CalendarDayOf(last);
  header.currency = header.from.year >= 2002 ? "EUR" : "DEM";
  char title[40];
  std::snprintf(title, sizeof title, "Buchungen %02d.%02d.-%02d.%02d.%04d", header.from.day, header.from.month,
                header.to.day, header.to.month, header.to.year);
  header.title = title;
  header.createdAt = CreatedAt();
  return true;
}

// Every row is checked while the batch is built; the first one refused ends
// the export before a file is put in place. With `flush`, the bytes are
// handed to it whenever they reach `pieceBytes`, and once more at the end
// (false, with `error` set, stops); without, the whole batch stays in
// `batch`.
using Flush = std::function<bool(std::string& bytes, std::string& error)>;
bool BuildBatch(const ExtfHeader& header, const char* first, const char* last, std::string& batch, int& rows,
                std::string& error, std::size_t pieceBytes = 0, const Flush& flush = nullptr) {
  batch = ExtfHeaderLine(header) + kCrLf + ColumnLine(BookingColumns()) + kCrLf;
  if (flush) batch.reserve(std::min(pieceBytes, std::size_t{64} << 20) + 4096);
  rows = 0;
  bool built = ForEachPostingRow(
      first, last,
      [&](const PostingRow& row, std::string& why) {
        ++rows;
        if (!AppendCheckedRow(row, header.accountLength, header.currency, batch, why)) return false;
        return !flush || batch.size() < pieceBytes || flush(batch, why);
      },
      error);
  return built && (!flush || flush(batch, error));
}

}  // namespace

bool BuildExtfBatch(const ExtfRequest& request, std::string& bytes, int& rows, std::string& error) {
  ExtfHeader header;
  char first[11], last[11];
  error.clear();
  return PrepareHeader(request, header, first, last, error) && BuildBatch(header, first, last, bytes, rows, error);
}

bool ExportExtf(const ExtfRequest& request, ExtfResult& result, std::string& error) {
  result = {};
  error.clear();
  ExtfHeader header;
  char first[11], last[11];
  if (!PrepareHeader(request, header, first, last, error)) return false;
  std::string dir = request.directory;
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  std::vector<std::string> targets = {dir + "/" + BatchFileName(Ymd(header.from), Ymd(header.to))};
  if (request.masterData) {
    targets.push_back(dir + "/" + kAccountNamesFile);
    targets.push_back(dir + "/" + kPersonsFile);
  }
  if (!TargetsOurs(targets, error)) return false;

  // Each file under its temporary name; all put in place once all are whole.
  StagedFiles staged;
  std::string temporary = staged.Add(targets[0], error);
  if (temporary.empty()) return false;
  std::string batch;
  int rows = 0;
  PieceWriter file(temporary);
  auto flush = [&](std::string& bytes, std::string& why) {
    if (file.Write(bytes)) return true;
    why = CannotWrite(targets[0]);
    return false;
  };
  if (!BuildBatch(header, first, last, batch, rows, error, request.pieceBytes, flush)) return false;
  if (!file.Close()) {
    error = CannotWrite(targets[0]);
    return false;
  }
  if (request.masterData) {
    std::string names, persons;
    if (!AccountNamesBytes(header, header.accountLength, names, error) ||
        !PersonsBytes(header, header.accountLength, persons, error))
      return false;
    for (std::size_t i : {1u, 2u}) {
      temporary = staged.Add(targets[i], error);
      if (temporary.empty()) return false;
      if (!WriteFileBytes(temporary, i == 1 ? names : persons)) {
        error = CannotWrite(targets[i]);
        return false;
      }
    }
  }
  if (!PlaceThen(staged, nullptr, error)) return false;
  result.files = targets;
  result.rows = rows;
  return true;
}

}  // namespace talvera::datev
