/*
 * Writes the cost accounting export as a text file in one of three forms: cost-type balances taken
 * from the account records, a journal of cost-centre postings, or a table of sums per cost type
 * and cost centre. ExportCosts switches to the requested year when it is not the working one and
 * builds the whole text in memory through CostLines. Only when data was found does it move an
 * existing file to .bak and write the new one; the working year is switched back afterwards. After
 * a journal file is written, its postings get the exported mark in one transaction, so an "only
 * new" run leaves them out the next time.
 */
#include "interchange/kostexport.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/bube.h"
#include "core/layouts/kore.h"
#include "core/layouts/layouts.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "interchange/text_export.h"
#include "posting/cost_centre_amount.h"

namespace talvera::interchange {
namespace {

namespace sako = layouts::sako;
namespace kore = layouts::kore;
namespace bube = layouts::bube;

// Takes the bytes up to the first NUL or up to the field width, whichever comes first, since a
// full-width field has no terminator.
std::string Bytes(const void* record, const layouts::Field& f) {
  const char* bytes = layouts::FieldBytes(record, f);
  std::size_t n = 0;
  while (n < f.width && bytes[n]) ++n;
  return std::string(bytes, n);
}

std::string CentsForFile(long long cents) {
  AmountText text = "";
  AmountFromCents(text, cents);
  return AmountForFile(text);
}

// Lines of the export: ";" of a line (the heading's too) becomes the
// chosen separator; fields hold no ";" of their own (it is replaced by ",").
class CostLines {
 public:
  explicit CostLines(const CostExportRequest& r) : r_(r) {}
  // Every line is built in Windows-1252 and converted in Line, so the message text is converted
  // from UTF-8 first. A message without text gives an empty heading. Extra columns are joined with
  // ";", which Line then turns into the separator.
  void Heading(int message, const std::vector<std::string>& more = {}) {
    std::string heading = Utf8ToCp1252(MessageText(message).value_or(""));
    for (const std::string& column : more) heading += ";" + column;
    Line(heading);
  }
  void Fields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string f = fields[i];
      // Replacing ";" here keeps a field from splitting in two once Line turns every ";" into the
      // separator: "A;B" is written as "A,B".
      for (char& c : f)
        if (c == ';') c = ',';
      line += (i ? ";" : "") + f;
    }
    Line(line);
    // Only data lines are counted, never the heading, so count() tells whether anything was found.
    ++count_;
  }
  const std::string& text() const { return text_; }
  long count() const { return count_; }

 private:
  void Line(std::string line) {
    for (char& c : line)
      if (c == ';') c = static_cast<char>(r_.separator);
    // Converted only when a code page other than Windows-1252 was chosen.
    if (r_.codePage != CodePage::kWindows1252) line = ConvertText(line, CodePage::kWindows1252, r_.codePage);
    text_ += line + "\r\n";
  }
  // Held by reference: the request must outlive this object, as it does in ExportCosts.
  const CostExportRequest& r_;
  std::string text_;
  long count_ = 0;
};

template <typename Each>
bool ForEachRecord(int slot, std::size_t length, Each each) {
  std::vector<char> record(length);
  bool found = false;
  if (!GetFirstFound(record.data(), found, MakeFileId(slot, 0))) return false;
  while (found) {
    if (!each(record.data())) return false;
    if (!GetNextFound(record.data(), found, MakeFileId(slot, 0))) return false;
  }
  return true;
}

struct Periods {
  // The whole year unless SelectorPeriods sets the range.
  int first = 1, last = 12;
  bool Holds(int month) const { return month >= first && month <= last; }
};

// ---- Kostenarten ----

int CostTypes(const CostExportRequest& r, const Periods& p, CostLines& out) {
  out.Heading(msg::kCostTypesHeading);
  bool ok = ForEachRecord(kSlotSako, sako::kLayout.recordLength, [&](const char* a) {
    // Accounts with a zero cost type are left out.
    if (!layouts::GetNumber(a, sako::kCostType)) return true;
    long long sum = 0;
    // Debit minus credit over the selected periods, with period n at index n-1. Example: periods 1
    // to 3, debits 100, 0 and 50, credits 20, 0 and 0 cents give 130.
    for (int period = p.first; period <= p.last; ++period) {
      long long debit = 0, credit = 0;
      AmountToCents(layouts::FieldBytes(a, sako::kPeriodDebit.At(period - 1)), &debit);
      AmountToCents(layouts::FieldBytes(a, sako::kPeriodCredit.At(period - 1)), &credit);
      sum += debit - credit;
    }
    // The period column holds the selector value (for example 14), not the month range.
    out.Fields({WithoutLeadingBlanks(Bytes(a, sako::kAccountNo)), Bytes(a, sako::kName), std::to_string(r.period),
                CentsForFile(sum)});
    return true;
  });
  if (!ok) return msg::kExportFileNotCreated;
  return out.count() ? 0 : msg::kNoCostTypes;
}

// ---- Kostenjournal ----

// The cost type of a journal record: its P&L side.
std::string CostTypeOf(const char* j) {
  // Bit 32 of the cost-centre kind picks the credit account; otherwise the debit account is
  // written.
  bool creditIsPnl = layouts::GetNumber(j, bube::kCostCentreKind) & 32;
  return WithoutLeadingBlanks(Bytes(j, creditIsPnl ? bube::kCreditAccount : bube::kDebitAccount));
}

bool InRange(const CostExportRequest& r, const Periods& p, const char* j, const posting::CostCentreAmount& a) {
  // Without dates the posting's month decides; with dates (day-exact journal) the voucher date is
  // checked against from and to.
  if (r.from.empty()) return p.Holds(a.month);
  std::string date = Bytes(j, bube::kVoucherDate);
  return DateInRange(r.from.c_str(), date.c_str(), r.to.c_str());
}

int Journal(const CostExportRequest& r, const Periods& p, CostLines& out, std::vector<std::string>& keys) {
  out.Heading(msg::kCostJournalHeading);
  bool ok = ForEachRecord(kSlotBube, bube::kLayout.recordLength, [&](const char* j) {
    // Collective records are skipped, as are postings without a cost-centre amount or outside the
    // range.
    if (layouts::GetNumber(j, bube::kFlags) & bube::kCollectiveRecord) return true;
    posting::CostCentreAmount a;
    if (!posting::CostCentreAmountOf(j, a) || !InRange(r, p, j, a)) return true;
    long kind = layouts::GetNumber(j, bube::kCostCentreKind);
    if (r.onlyNew && (kind & kCostExportedMark)) return true;
    out.Fields({CostTypeOf(j), DateForFile(Bytes(j, bube::kVoucherDate).c_str()), Bytes(j, bube::kVoucherNo),
                WithoutLeadingBlanks(a.centre1), WithoutLeadingBlanks(a.centre2), CentsForFile(a.cents), (kind & 3) == 2 ? "V" : "F"});
    // Keys are collected line by line so the postings can be marked once the file is written.
    keys.push_back(Bytes(j, bube::kPostingKey));
    return true;
  });
  if (!ok) return msg::kExportFileNotCreated;
  if (out.count()) return 0;
  // An empty journal is reported differently depending on whether only new postings were asked
  // for.
  return r.onlyNew ? msg::kNoNewCostPostings : msg::kNoPostedCostCentres;
}

// The marks of the written postings, in one transaction.
bool MarkExported(const std::vector<std::string>& keys) {
  // The other export kinds pass an empty list, so no transaction is begun for them.
  if (keys.empty()) return true;
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  std::vector<char> j(bube::kLayout.recordLength);
  for (const std::string& key : keys) {
    bool found = false;
    // Any failed read or update returns false before Commit is reached.
    if (!GetEqual(j.data(), KeyValue(key.data(), 10), found, MakeFileId(kSlotBube, 0))) return false;
    // A posting no longer found is passed over.
    if (!found) continue;
    long kind = layouts::GetNumber(j.data(), bube::kCostCentreKind);
    // The mark is ORed in, so the other bits of the kind are kept.
    layouts::SetNumber(j.data(), bube::kCostCentreKind, kind | kCostExportedMark);
    if (!Update(j.data(), MakeFileId(kSlotBube, 0))) return false;
  }
  return transaction.Commit();
}

// ---- Tabelle (BAB) ----

int Table(const CostExportRequest& r, const Periods& p, CostLines& out) {
  std::vector<std::string> centres;
  if (!ForEachRecord(kSlotKore, kore::kLayout.recordLength, [&](const char* c) {
        centres.push_back(WithoutLeadingBlanks(Bytes(c, kore::kNumber)));
        return true;
      }))
    return msg::kExportFileNotCreated;
  // Without cost centres the postings are not read at all.
  if (centres.empty()) return msg::kNoCostCentres;
  // Cost type -> cost centre -> cents.
  std::map<std::string, std::map<std::string, long long>> sums;
  bool ok = ForEachRecord(kSlotBube, bube::kLayout.recordLength, [&](const char* j) {
    if (layouts::GetNumber(j, bube::kFlags) & bube::kCollectiveRecord) return true;
    posting::CostCentreAmount a;
    if (!posting::CostCentreAmountOf(j, a) || !p.Holds(a.month)) return true;
    // The amount goes to each non-blank centre. 100 cents with centres "10" and "20" adds 100 to
    // each.
    for (const std::string& c : {a.centre1, a.centre2})
      if (!WithoutLeadingBlanks(c).empty()) sums[CostTypeOf(j)][WithoutLeadingBlanks(c)] += a.cents;
    return true;
  });
  if (!ok) return msg::kExportFileNotCreated;
  std::vector<std::string> types;
  if (!ForEachRecord(kSlotSako, sako::kLayout.recordLength, [&](const char* a) {
        // With allPnlAccounts, the rows are the accounts of class 8; otherwise the accounts with a
        // cost type.
        bool wanted = r.allPnlAccounts ? layouts::GetNumber(a, sako::kAccountClass) == 8
                                       : layouts::GetNumber(a, sako::kCostType) != 0;
        if (wanted) types.push_back(WithoutLeadingBlanks(Bytes(a, sako::kAccountNo)));
        return true;
      }))
    return msg::kExportFileNotCreated;
  std::vector<std::string> columns;
  for (const std::string& c : centres) {
    bool posted = false;
    // A centre counts as posted when any cost type has an entry for it, even one that sums to
    // zero.
    for (const auto& [type, byCentre] : sums) posted = posted || byCentre.count(c);
    if (!r.onlyPostedCentres || posted) columns.push_back(c);
  }
  out.Heading(msg::kCostTableHeading, columns);
  // Every wanted account gets a row, with zero cells when it has no sums; sums of cost types not
  // among these accounts are not written.
  for (const std::string& type : types) {
    std::vector<std::string> fields = {type, std::to_string(r.period)};
    auto it = sums.find(type);
    for (const std::string& c : columns) {
      long long cents = 0;
      if (it != sums.end() && it->second.count(c)) cents = it->second.at(c);
      fields.push_back(CentsForFile(cents));
    }
    out.Fields(fields);
  }
  // The table reports success even when it has no rows.
  return 0;
}

// The file of that name becomes <name>.bak; an older .bak goes first.
bool KeepOldFile(const std::string& path) {
  struct stat st {};
  // No file means nothing to keep. lstat makes a symbolic link count as a file, and the link
  // itself is what gets renamed.
  if (::lstat(path.c_str(), &st) != 0) return true;
  std::filesystem::path bak(path);
  // "KOSTEN.TXT" becomes "KOSTEN.bak"; a name without an extension gets ".bak" added.
  bak.replace_extension(".bak");
  std::error_code ec;
  // A missing .bak is not an error for remove.
  std::filesystem::remove(bak, ec);
  if (ec) return false;
  std::filesystem::rename(path, bak, ec);
  return !ec;
}

}  // namespace

int ExportCosts(const CostExportRequest& request, long* lines) {
  const std::string before = WorkingYear();
  // An empty year means the current year; only the current or the previous year is accepted.
  std::string year = request.year.empty() ? std::string(CurrentMandant().currentYear) : request.year;
  if (year != CurrentMandant().currentYear && year != CurrentMandant().previousYear) return msg::kYearNotOpen;
  if (year != before && !SwitchWorkingYear(year)) return msg::kYearNotOpen;
  Periods periods;
  // The selector value from the dialog (1 to 17) is turned into the first and last month.
  SelectorPeriods(request.period, &periods.first, &periods.last);
  CostLines out(request);
  std::vector<std::string> exported;
  int message = 0;
  switch (request.kind) {
    case CostExportKind::kCostTypes: message = CostTypes(request, periods, out); break;
    case CostExportKind::kJournal: message = Journal(request, periods, out, exported); break;
    case CostExportKind::kTable: message = Table(request, periods, out); break;
  }
  // On any message, such as "no cost types", the old file is left as it is.
  if (message == 0) {
    if (!KeepOldFile(request.path)) {
      message = msg::kCostExportNotRenamed;
    } else {
      SafeFileWriter writer(request.path, OwnFileRule::NewOnly());
      bool written = writer.Open() && writer.Write(out.text()) && writer.Commit();
      // The marks are set only after the file is committed, so a failed write leaves every posting
      // new for the next run.
      message = written && MarkExported(exported) ? msg::kDataExported : msg::kExportFileNotCreated;
    }
  }
  if (year != before) SwitchWorkingYear(before);
  // The count of data lines is given even when the export failed.
  if (lines) *lines = out.count();
  return message;
}

}  // namespace talvera::interchange
