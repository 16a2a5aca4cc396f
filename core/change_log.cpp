#include "core/change_log.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <vector>

#include "core/layouts/create_file.h"
#include "core/period_date.h"
#include "core/layouts/protokol.h"
#include "core/record_store.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace P = layouts::protokol;
constexpr FileId kInOrder = MakeFileId(kSlotProtokol, 0);

std::string (*g_authorSource)() = nullptr;

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[24];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The log is made with its first entry.
bool OpenLog() {
  if (IsSlotOpen(kSlotProtokol)) return true;
  std::string path = SlotPath(kSlotProtokol);
  if (!recman::FileExists(path) && !layouts::CreateFile(P::kLayout, path.substr(0, path.rfind('/')), P::kFiles[0]))
    return false;
  return OpenSlot(kSlotProtokol);
}

// The field lines of the record manager's view ("%5d %4d  name<padded to
// 28> value"): name and value, without offset and width.
std::vector<std::string> FieldLines(const layouts::Layout& layout, const void* record) {
  constexpr std::size_t kNameColumn = 12, kNameWidth = 28;
  std::vector<std::string> lines;
  std::istringstream in(layouts::DescribeRecord(layout, record, layout.recordLength));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() <= kNameColumn) continue;
    std::size_t end = line.find(' ', kNameColumn);
    std::string name = line.substr(kNameColumn, end - kNameColumn);
    std::size_t value = kNameColumn + std::max(kNameWidth, name.size()) + 1;
    lines.push_back(name + ": " + (value < line.size() ? line.substr(value) : std::string()));
  }
  return lines;
}

void Join(std::string& to, const std::string& line) { to += (to.empty() ? "" : "; ") + line; }

bool IsUnset(const std::string& line) {
  std::size_t colon = line.find(": ");
  std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
  return value.empty() || value == "\"\"" || value == "0" || value == "(empty)" || value == "(zero)";
}

bool Passes(const ChangeLogFilter& f, const LoggedChange& c) {
  std::string day = c.time.substr(0, 10);
  return (f.what.empty() || c.change.what == f.what) && (f.who.empty() || c.who == f.who) &&
         (f.from.empty() || day >= f.from) && (f.to.empty() || day <= f.to);
}

}  // namespace

void SetChangeAuthorSource(std::string (*source)()) { g_authorSource = source; }

std::string ChangeAuthor() {
  std::string who = g_authorSource ? g_authorSource() : std::string();
  if (!who.empty()) return who;
  const char* system = std::getenv("USER");
  return std::string("System-Benutzer ") + (system && *system ? system : "unbekannt");
}

bool LogChange(const ChangeEntry& entry) {
  if (!OpenLog()) return false;
  char r[P::kLayout.recordLength];
  layouts::InitRecord(P::kLayout, r);
  layouts::SetText(r, P::kTime, Now());
  layouts::SetText(r, P::kWho, ChangeAuthor());
  layouts::SetText(r, P::kWhat, entry.what);
  layouts::SetText(r, P::kObject, entry.object);
  layouts::SetText(r, P::kBefore, entry.before);
  layouts::SetText(r, P::kAfter, entry.after);
  return Insert(r, kInOrder);
}

void DescribeRecordChange(const layouts::Layout& layout, const void* before, const void* after,
                          std::string& beforeText, std::string& afterText) {
  std::vector<std::string> old = FieldLines(layout, before), now = FieldLines(layout, after);
  beforeText.clear();
  afterText.clear();
  for (std::size_t i = 0; i < old.size() && i < now.size(); ++i) {
    if (old[i] == now[i]) continue;
    Join(beforeText, old[i]);
    Join(afterText, now[i]);
  }
}

std::string DescribeRecordFields(const layouts::Layout& layout, const void* record) {
  std::string text;
  for (const std::string& line : FieldLines(layout, record))
    if (!IsUnset(line)) Join(text, line);
  return text;
}

bool ReadChangeLog(const ChangeLogFilter& filter, std::vector<LoggedChange>& entries) {
  entries.clear();
  if (!IsSlotOpen(kSlotProtokol) && !recman::FileExists(SlotPath(kSlotProtokol))) return true;
  SlotKeptOpen open(kSlotProtokol);
  if (!open.ok()) return false;
  char r[P::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, kInOrder);
  while (ok && found) {
    LoggedChange c;
    c.number = layouts::GetNumber(r, P::kEntryNo);
    c.time = layouts::GetText(r, P::kTime);
    c.who = layouts::GetText(r, P::kWho);
    c.change = {layouts::GetText(r, P::kWhat), layouts::GetText(r, P::kObject), layouts::GetText(r, P::kBefore),
                layouts::GetText(r, P::kAfter)};
    if (Passes(filter, c)) entries.push_back(std::move(c));
    ok = GetNextFound(r, found, kInOrder);
  }
  return ok;
}

bool ChangeLogDay(const std::string& typed, std::string& iso) {
  iso.clear();
  if (typed.empty()) return true;
  if (typed.size() > 10) return false;
  char date[32] = {};
  std::strncpy(date, typed.c_str(), 10);
  if (ParseDate(date) != kDateOk) return false;
  char text[11] = "";
  FormatDate(date, text, true);  // DD.MM.YYYY
  iso = std::string(text + 6, 4) + "-" + std::string(text + 3, 2) + "-" + std::string(text, 2);
  return true;
}

bool LogChangedSettings(const SettingValues& before, const SettingValues& after) {
  std::vector<ChangeEntry> changes;
  for (const auto& [name, value] : after) {
    auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == name; });
    std::string was = old == before.end() ? std::string() : old->second;
    if (was != value) changes.push_back({"Einstellung", name, was, value});
  }
  if (changes.empty()) return true;
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  for (const ChangeEntry& c : changes)
    if (!LogChange(c)) return false;
  return transaction.Commit();
}

std::vector<std::string> ChangeKinds(const std::vector<LoggedChange>& entries) {
  std::vector<std::string> kinds;
  for (const LoggedChange& e : entries) kinds.push_back(e.change.what);
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  return kinds;
}

}  // namespace talvera
