/*
 * Gathers what a DATEV diskette export needs and writes it. The records are either account records
 * from the account files or posting records from the journal rows; they go into one new data file,
 * and the control file gets a new entry. Every record is built in memory before any file is opened
 * for writing, so a refused account number leaves the diskette as it was. The control file as read
 * supplies the number of the new data file. Both files go through StagedFiles and are placed
 * together. Messages are shown where the problem is found, and callers only see false.
 */
#include "interchange/datev_kne_export.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/staged_files.h"
#include "core/today.h"
#include "interchange/datev_journal.h"

namespace talvera::datev {

namespace {

constexpr std::size_t kKneAccountDigits = 5;

std::string Field(const std::vector<char>& r, const layouts::Field& f) {
  // The field is read at its full width and then cut at the first zero byte by passing through
  // c_str.
  return std::string(layouts::FieldBytes(r.data(), f), static_cast<std::size_t>(f.width)).c_str();
}

std::string Ddmmyy(const CalendarDay& d) {
  char text[8];
  // Only year % 100 is kept: 2 March 2026 gives "020326".
  std::snprintf(text, sizeof text, "%02d%02d%02d", d.day, d.month, d.year % 100);
  return text;
}

bool TooLong(const std::string& account) { return account.size() > kKneAccountDigits; }

// The account records of the chosen kinds, in account order. A personal
// account outside its range is skipped with 207 or 208; any number over
// five digits refuses the export (142) before anything is written.
bool CollectAccounts(unsigned kinds, std::vector<std::string>& records) {
  struct Kind {
    unsigned bit;
    int slot;
    const layouts::Field* number;
    const layouts::Field* name;
    long low, high;
    int message;
  };
  // The kinds are walked in this table order, Sachkonten, Debitoren, Kreditoren, whatever the
  // order of the bits. A message of 0 means the Sachkonten get no range check.
  static const Kind kKinds[] = {
      {2, kSlotSako, &layouts::sako::kAccountNo, &layouts::sako::kName, 0, 99999, 0},
      {8, kSlotDebi, &layouts::personal::kAccountNo, &layouts::personal::kName, 10000, 69999, msg::kDatevDebitorRange},
      {4, kSlotKred, &layouts::personal::kAccountNo, &layouts::personal::kName, 70000, 99999, msg::kDatevKreditorRange},
  };
  std::vector<char> r(layouts::personal::kLayout.recordLength);
  for (const Kind& k : kKinds) {
    if (!(kinds & k.bit)) continue;
    bool found = false, any = false;
    bool ok = GetFirstFound(r.data(), found, k.slot);
    for (; ok && found; ok = GetNextFound(r.data(), found, k.slot)) {
      any = true;
      std::string number = AccountDigits(Field(r, *k.number));
      // An empty number or one over five digits ends the whole collection with false, and
      // ExportKne then writes nothing.
      if (number.empty() || TooLong(number)) {
        ShowMessage(msg::kDatevAccountTooLong);
        return false;
      }
      long value = std::atol(number.c_str());
      // A personal account needs exactly five digits within its range. A Debitor "1234" or "70001"
      // is shown with the range message and left out, and the walk goes on.
      if (k.message != 0 && (number.size() != 5 || value < k.low || value > k.high)) {
        ShowMessage(k.message, 0, number);
        continue;
      }
      records.push_back(KneAccountRecord(number, Field(r, *k.name)));
    }
    // A false `ok` means a read failed; it does not mean the end of the file.
    if (!ok) return false;
    // A chosen kind without any record refuses the whole export.
    if (!any) {
      ShowMessage(msg::kNoAccountOfKind);
      return false;
    }
  }
  return true;
}

bool CollectPostings(const char* first, const char* last, std::vector<std::string>& records) {
  std::vector<PostingRow> rows;
  std::string error;
  // The German error text of ReadPostingRows is not shown; the general "not created" message
  // stands in its place.
  if (!ReadPostingRows(first, last, rows, error)) {
    ShowMessage(msg::kExportFileNotCreated);
    return false;
  }
  // All rows are checked before any row is converted, so a too-long account in a late row refuses
  // the export before any record is built.
  for (const PostingRow& row : rows)
    if (TooLong(row.account) || TooLong(row.contraAccount)) {
      ShowMessage(msg::kDatevAccountTooLong);
      return false;
    }
  for (const PostingRow& row : rows) {
    KnePosting p;
    p.cents = row.cents;
    p.account = row.account;
    p.contraAccount = row.contraAccount;
    // A row counts as taxed when its rate class is not 0; KneTaxDigit then gives a digit for
    // classes 2 and 4 only.
    p.taxDigit = KneTaxDigit(row.rateClass, row.inputTax, row.rateClass != 0);
    p.voucher = row.voucher;
    p.day = row.date.day;
    p.month = row.date.month;
    p.textCp1252 = row.text;
    records.push_back(KnePostingRecord(p));
  }
  return true;
}

// A missing file is not an error: `exists` becomes false and `out` keeps its contents. The result
// is always true.
bool ReadWhole(const std::string& path, std::string& out, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  if (!exists) return true;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

std::string ControlFileName(bool obe) { return obe ? "KF01." : "DV01."; }

bool ExportKne(const KneExport& request, std::string& dataFile) {
  std::string dir = request.directory;
  // A trailing slash is dropped so that the paths get exactly one separator: "A:/" gives
  // "A:/DV01.".
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  std::string controlPath = dir + "/" + ControlFileName(request.obe);
  std::string control;
  bool exists = false;
  ReadWhole(controlPath, control, exists);
  // When the user says the diskette is initialised, the export stops if the control file is
  // missing or shorter than a 64-byte volume header. Otherwise, a control file that is found is
  // still read and extended.
  if (request.initialised && !exists) {
    ShowMessage(msg::kInsertInitialisedDisk);
    return false;
  }
  if (request.initialised && control.size() < 64) {
    ShowMessage(msg::kDiskNotInitialised);
    return false;
  }

  KneBatch batch;
  batch.kind = request.kind;
  batch.abrNr = request.abrNr;
  std::vector<std::string> records;
  if (request.kind == KneKind::kAccounts) {
    // An account batch carries the current year. batch.year holds the full year, and the records
    // keep only its last two digits.
    batch.year = DayToday().y;
    if (!CollectAccounts(request.accountKinds, records)) return false;
  } else {
    CalendarDay from = CalendarDayOf(request.first.c_str());
    batch.year = from.year;
    batch.firstDate = Ddmmyy(from);
    // An evaluation request has only its first date and no records, so its data file holds just
    // the header and the closing block.
    if (request.kind == KneKind::kPostings) {
      batch.lastDate = Ddmmyy(CalendarDayOf(request.last.c_str()));
      if (!CollectPostings(request.first.c_str(), request.last.c_str(), records)) return false;
    }
  }

  int number = 0;
  // NextControlFile sets `number` from the control file's counter, and that number names the data
  // file: number 5 gives "DE005".
  std::string newControl = NextControlFile(control, request.identity, batch, number);
  BlockWriter blocks;
  blocks.Add(KneHeaderRecord(request.identity, batch));
  for (const std::string& r : records) blocks.Add(r);
  char name[16];
  std::snprintf(name, sizeof name, "DE%03d", number % 1000);
  dataFile = dir + "/" + name;

  StagedFiles staged;
  std::string error;
  std::string dataTemp = staged.Add(dataFile, error);
  // The control file is staged only when the data file could be staged, and both are placed only
  // after both are written. Any failure on the way shows one message and returns false.
  std::string controlTemp = dataTemp.empty() ? "" : staged.Add(controlPath, error);
  if (controlTemp.empty() || !WriteFileBytes(dataTemp, blocks.Finish()) || !WriteFileBytes(controlTemp, newControl) ||
      !PlaceThen(staged, nullptr, error)) {
    ShowMessage(msg::kExportFileNotCreated);
    return false;
  }
  ShowMessage(msg::kDataExported);
  return true;
}

}  // namespace talvera::datev
