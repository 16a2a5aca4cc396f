/*
 * Finds the open items due for another reminder, writes them to a letter file and then raises
 * their dunning level. CollectDueItems walks the open items by account, skips those already
 * reminded today and reads each item's Debitor for the address. WriteDunningLetters writes the
 * header and one TAB-separated line per item. Only after that file is in place does
 * RaiseDunningLevels store each new level and today's date in one transaction.
 */
#include "openitems/dunning.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/text_helpers.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;
namespace personal = layouts::personal;

// Bytes 10..15 of the settlement data keep the sort date of the last
// reminder (the first ten are the journal key of the item's booking).
constexpr int kLastDunningOffset = 10;
// Sort dates are six characters wide, like "999999"; the last-reminder date is read and written at
// exactly this width.
constexpr int kDateWidth = 6;

std::string SortKey(const std::string& date) {
  char d[16] = {};
  std::strncpy(d, date.c_str(), sizeof d - 1);
  ToSortDate(d);
  return d;
}

std::string Plus(const std::string& date, int days) {
  char out[16] = {};
  if (!AddDays(date.c_str(), days, out)) return "999999";  // beyond the calendar: not yet due
  return SortKey(out);
}

std::string LastDunning(const void* record) {
  const char* data = layouts::FieldBytes(record, op::kSettlementData) + kLastDunningOffset;
  // The field need not end in a zero byte, so at most six bytes are read.
  return std::string(data, strnlen(data, kDateWidth));
}

std::string Trimmed(const char* s) {
  std::string t = s;
  std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

std::string ShownAmount(Money m) {
  AmountText t;
  if (!m.ToText(t)) return {};
  AmountFormat(t);
  return Trimmed(t);
}

std::string ShownDate(const std::string& date) {
  char out[11];
  FormatDate(date.c_str(), out, false);
  return out;
}

// One line of the letter file: every field followed by a TAB. The file is
// built in UTF-8 (like its header from the message table); record texts
// are Windows-1252 and are converted on the way in.
std::string LetterLine(const OpenItem& item, const char* account, const std::string& valueDate, int level) {
  // Fields are name, name extra, street, country, postal code, town, voucher number, value date,
  // due date, amount, outstanding, currency (the setting's currency when the item has none) and
  // level; a TAB also precedes the CR LF.
  std::string line;
  auto field = [&line](const std::string& text) { line += text + '\t'; };
  for (const layouts::Field& f : {personal::kName, personal::kNameExtra, personal::kStreet, personal::kCountry,
                                  personal::kPostalCode, personal::kTown})
    field(Cp1252ToUtf8(Trimmed(layouts::FieldBytes(account, f))));
  field(Cp1252ToUtf8(Trimmed(item.voucherNo.c_str())));
  field(ShownDate(valueDate));
  field(ShownDate(item.dueDate));
  field(ShownAmount(item.amount));
  field(ShownAmount(item.outstanding));
  field(item.currency.empty() ? CurrentSettings().waehrung : item.currency);
  field(std::to_string(level));
  return line + "\r\n";
}

}  // namespace

bool CollectDueItems(const std::string& today, std::vector<DueItem>& out) {
  SlotKeptOpen keep(kSlotOpdebi);
  FileId byAccount = MakeFileId(kSlotOpdebi, 1);
  char r[op::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, byAccount);
  while (ok && found) {
    OpenItem item;
    // A record that cannot be read aborts the whole run, and WriteDunningLetters then writes
    // nothing.
    if (!ItemFromRecord(r, item)) return false;
    // The last reminder's date keeps a second run of the day from raising again.
    int level = LastDunning(r) == SortKey(today)
                    ? -1
                    : NextDunningLevel(item, today, CurrentSettings().mahn2, CurrentSettings().mahn3);
    if (level >= 0) {
      DueItem due;
      due.item = item;
      due.level = level;
      due.account.resize(personal::kLayout.recordLength);
      bool accountFound = false;
      if (!GetEqual(due.account.data(), KeyValue(item.account.c_str(), 8), accountFound, kSlotDebi)) return false;
      // A missing Debitor gives a freshly initialised record, so the item is still listed.
      if (!accountFound) layouts::InitRecord(personal::kLayout, due.account.data());
      out.push_back(std::move(due));
    }
    ok = GetNextFound(r, found, byAccount);
  }
  return ok;
}

bool RaiseDunningLevels(const std::vector<DueItem>& items, const std::string& today) {
  SlotKeptOpen keep(kSlotOpdebi);
  // All levels go through one transaction; any failed read or update returns before Commit.
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  std::string key = SortKey(today);
  for (const DueItem& d : items) {
    char r[op::kLayout.recordLength] = {};
    char id[op::kLayout.recordLength] = {};
    layouts::SetNumber(id, op::kId, d.item.id);
    bool found = false;
    if (!GetEqual(r, KeyValue(layouts::FieldBytes(id, op::kId), 4), found, kSlotOpdebi)) return false;
    if (!found) continue;  // settled meanwhile: nothing to raise
    layouts::SetNumber(r, op::kDunningLevel, d.level);
    std::memcpy(layouts::FieldBytes(r, op::kSettlementData) + kLastDunningOffset, key.data(), kDateWidth);
    if (!Update(r, kSlotOpdebi)) return false;
  }
  return transaction.Commit();
}

int NextDunningLevel(const OpenItem& item, const std::string& today, int mahn2, int mahn3) {
  // Levels run 0..3, and credit notes are never reminded. Example with mahn2 14, mahn3 10 and no
  // per-item days: level 0 rises once today is past the due date, level 1 once past due date plus
  // 14, level 2 past due date plus 24. The comparison is strict, so on that very day nothing
  // rises.
  if (item.dunningLevel < 0 || item.dunningLevel >= 3 || item.creditNote) return -1;
  int d2 = item.reminder2Days ? item.reminder2Days : mahn2;
  int d3 = item.reminder3Days ? item.reminder3Days : mahn3;
  int days[3] = {0, d2, d2 + d3};
  return Plus(item.dueDate, days[item.dunningLevel]) < SortKey(today) ? item.dunningLevel + 1 : -1;
}

std::string DunningFilePath() {
  std::filesystem::path root = DataRoot();
  // A root ending in a separator has no filename and is cut back first: /data/talvi/ becomes
  // /data/talvi, and the file lands at /data/mahn.txt.
  if (!root.has_filename()) root = root.parent_path();
  return (root.parent_path() / "mahn.txt").string();
}

DunningRun DunningRunFor(const std::string& today) {
  return {DunningFilePath(), today, CurrentSettings().mahnAnsi};
}

int WriteDunningLetters(const DunningRun& run) {
  std::vector<DueItem> due;
  if (!CollectDueItems(run.today, due)) return msg::kDunningFileNotCreated;
  std::optional<std::string> header = MessageText(msg::kDunningLetterHeader);
  std::string text = (header ? *header : std::string()) + "\r\n";
  for (const DueItem& d : due) text += LetterLine(d.item, d.account.data(), d.item.valueDate, d.level);
  // mahnAnsi turns the UTF-8 text into Windows-1252; otherwise a UTF-8 byte order mark leads.
  std::string bytes = run.windows1252 ? Utf8ToCp1252(text) : "\xEF\xBB\xBF" + text;
  if (!WriteFileSafely(run.path, bytes, OwnFileRule::Ours())) return msg::kDunningFileNotCreated;
  // An empty run still leaves a file that holds only the header line.
  if (due.empty()) return msg::kNothingToDun;
  // Levels are raised only once the file is written, so a failed write leaves every item as it
  // was.
  if (!RaiseDunningLevels(due, run.today)) return msg::kDunningFileNotCreated;
  return msg::kDunningFileCreated;
}

}  // namespace talvera::openitems
