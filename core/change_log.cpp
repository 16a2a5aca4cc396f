/*
 * Writes and reads the change log kept in the protokol slot. LogChange opens the log file,
 * creating it if needed, and inserts one record stamped with local time and ChangeAuthor().
 * DescribeRecordChange and DescribeRecordFields build the before and after texts from the record
 * view's field lines, as "name: value" parts joined by "; ". The readers walk the log through
 * kInOrder with a filter, or seek the first entry of one kind through kByKind. ShownChangeText
 * later splits on the same "; " and swaps field names for German labels, marking a last part that
 * may have been cut.
 */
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
// kInOrder is the file id LogChange inserts through and ReadChangeLog walks. kByKind is used only
// to seek the first entry of one kind in ReadChangeLogOfKind.
constexpr FileId kInOrder = MakeFileId(kSlotProtokol, 0);
constexpr FileId kByKind = MakeFileId(kSlotProtokol, 2);

// Null until SetChangeAuthorSource is called, so ChangeAuthor falls back to the system user.
std::string (*g_authorSource)() = nullptr;

// Local time as "YYYY-MM-DD HH:MM:SS", 19 characters plus the NUL, which fit the 24-byte buffer.
// Passes takes the first 10 characters as the ISO day, so this format and the filter must change
// together.
std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[24];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The log is made with its first entry, inside that change's transaction.
// When the change is taken back, so is the log's file: the slot must not
// stay open on a file that is gone, or every later change would fail.
bool OpenLog() {
  // An open slot whose file still exists is used as it is. An open slot whose file has gone is
  // closed first, so that the reopen below works on a newly created file.
  std::string path = SlotPath(kSlotProtokol);
  if (IsSlotOpen(kSlotProtokol)) {
    if (recman::FileExists(path)) return true;
    CloseSlot(kSlotProtokol);
  }
  // The file is created in the directory part of the slot path, the text before its last '/'.
  if (!recman::FileExists(path) && !layouts::CreateFile(P::kLayout, path.substr(0, path.rfind('/')), P::kFiles[0]))
    return false;
  return OpenSlot(kSlotProtokol);
}

// The field lines of the record manager's view ("%5d %4d  name<padded to
// 28> value"): name and value, without offset and width.
std::vector<std::string> FieldLines(const layouts::Layout& layout, const void* record) {
  // Each view line is cut by columns. The name starts at column 12 and runs to the next blank. The
  // value starts one blank after the name column, which is 28 wide and widens for a longer name. A
  // 10-character name puts the value at 12 + 28 + 1 = 41; a 30-character name puts it at 12 + 30 +
  // 1 = 43. Lines of 12 characters or fewer are skipped.
  constexpr std::size_t kNameColumn = 12, kNameWidth = 28;
  std::vector<std::string> lines;
  std::istringstream in(layouts::DescribeRecord(layout, record, layout.recordLength));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() <= kNameColumn) continue;
    std::size_t end = line.find(' ', kNameColumn);
    std::string name = line.substr(kNameColumn, end - kNameColumn);
    std::size_t value = kNameColumn + std::max(kNameWidth, name.size()) + 1;
    // A line that ends before the value column gives "name: " with an empty value.
    lines.push_back(name + ": " + (value < line.size() ? line.substr(value) : std::string()));
  }
  return lines;
}

// The "; " separator is what ShownChangeText splits on when the text is shown.
void Join(std::string& to, const std::string& line) { to += (to.empty() ? "" : "; ") + line; }

// An empty text, a zero number or amount ("000000000,00"), an unset
// password: left out of a new record's description, so that the fields
// that say something fit the log's field.
bool IsUnset(const std::string& line) {
  // The value is everything after the first ": "; a line with no colon has an empty value and
  // counts as unset. Surrounding quotes are stripped first. Then a value made only of '0', ',',
  // '.' and blanks, or of nothing, is unset: "000000000,00" qualifies, "12,00" does not.
  std::size_t colon = line.find(": ");
  std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
  if (value == "(empty)" || value == "(zero)") return true;
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value.find_first_not_of("0,. ") == std::string::npos;
}

// Copies one protokol record into a LoggedChange. Before and after stay in stored form;
// ShownChange translates them.
LoggedChange EntryOf(const char* r) {
  LoggedChange c;
  c.number = layouts::GetNumber(r, P::kEntryNo);
  c.time = layouts::GetText(r, P::kTime);
  c.who = layouts::GetText(r, P::kWho);
  c.change = {layouts::GetText(r, P::kWhat), layouts::GetText(r, P::kObject), layouts::GetText(r, P::kBefore),
              layouts::GetText(r, P::kAfter)};
  return c;
}

// Days are compared as text, which orders them correctly because both sides are YYYY-MM-DD. From
// and to are inclusive, and an empty filter field matches every entry.
bool Passes(const ChangeLogFilter& f, const LoggedChange& c) {
  std::string day = c.time.substr(0, 10);
  return (f.what.empty() || c.change.what == f.what) && (f.who.empty() || c.who == f.who) &&
         (f.from.empty() || day >= f.from) && (f.to.empty() || day <= f.to);
}

// The fields of the records whose changes are logged (accounts, persons,
// cost centres, banks, tax rates, users), by the name the record view gives
// them. One table for all layouts: a name means the same wherever it occurs.
struct Label {
  const char* field;
  const char* label;
};
// FieldLabel searches this table in order and takes the first exact match, so a repeated field
// name would only ever show its first label.
constexpr Label kLabels[] = {
    {"account_no", "Kontonummer"},
    {"short_code", "Kurzbezeichnung"},
    {"account_class", "Kontenklasse"},
    {"unposted", "Unbebucht"},
    {"opening_date", "Eröffnungsdatum"},
    {"prev_debit_turnover", "Vorjahresumsatz Soll"},
    {"prev_credit_turnover", "Vorjahresumsatz Haben"},
    {"prev_closing_balance", "Vorjahressaldo"},
    {"new_record_mark", "Neuanlage"},
    {"prev_closing_side", "Seite des Vorjahressaldos"},
    {"name", "Name"},
    {"name_extra", "Namenszusatz"},
    {"street", "Straße"},
    {"postal_code", "Postleitzahl"},
    {"country", "Land"},
    {"town", "Ort"},
    {"last_posting_date", "Letzte Buchung"},
    {"first_posting_date", "Erste Buchung"},
    {"counter_account", "Gegenkonto"},
    {"tax_key", "Steuerschlüssel"},
    {"rate", "Steuersatz"},
    {"opening_debit", "Eröffnungsbilanz Soll"},
    {"opening_credit", "Eröffnungsbilanz Haben"},
    {"closing_debit", "Abschlussbuchungen Soll"},
    {"closing_credit", "Abschlussbuchungen Haben"},
    {"period_debit", "Monatsumsatz Soll"},
    {"period_credit", "Monatsumsatz Haben"},
    {"period_amount", "Monatsbetrag"},
    {"posting_count", "Anzahl Buchungen"},
    {"revenue_account", "Erlöskonto"},
    {"datev_fixed_asset", "DATEV-Anlagekennzeichen"},
    {"ustva_key", "UStVA-Kennzahl"},
    {"budget", "Planwert"},
    {"cost_type", "Kostenart"},
    {"cost_centre_1", "Kostenstelle 1"},
    {"cost_centre_2", "Kostenstelle 2"},
    {"cost_behaviour", "Kostenverhalten"},
    {"bank_code", "Bankleitzahl"},
    {"bank_account", "Kontonummer bei der Bank"},
    {"bank_name", "Bank"},
    {"iban", "IBAN"},
    {"bic", "BIC"},
    {"import_batch", "Importlauf"},
    {"discount_days", "Skontotage"},
    {"payment_days", "Zahlungsziel in Tagen"},
    {"discount_percent", "Skontosatz"},
    {"dunning_key", "Mahnschlüssel"},
    {"vat_id", "USt-IdNr."},
    {"triangular_deal", "Dreiecksgeschäft"},
    {"currency", "Währung"},
    {"contract_processing", "Lohnveredelung"},
    {"payment_reference", "Verwendungszweck"},
    {"number", "Nummer"},
    {"id", "Kennung"},
    {"rate_class", "Steuerklasse"},
    {"index", "Laufende Nummer"},
    {"valid_from", "Gültig ab"},
    {"output_tax_account", "Umsatzsteuerkonto"},
    {"input_tax_account", "Vorsteuerkonto"},
    {"rights", "Rechte"},
    {"password", "Passwort"},
};

// The record view's markers for values it does not print.
constexpr Label kMarkers[] = {{"(set)", "(gesetzt)"}, {"(empty)", "(leer)"}, {"(zero)", "(leer)"}};

// "period_debit[3]: 12,00" -> "Monatsumsatz Soll[3]: 12,00"; a part that does
// not begin with a known field name stays as it is.
std::string ShownPart(const std::string& part) {
  // Only the text before the first ": " is looked up. An index suffix such as "[3]" is set aside
  // for the lookup and put back after the label. A name FieldLabel does not know is returned
  // untouched, markers and hex form included.
  std::size_t colon = part.find(": ");
  if (colon == std::string::npos) return part;
  std::string name = part.substr(0, colon), element;
  if (std::size_t open = name.find('['); open != std::string::npos) {
    element = name.substr(open);
    name.erase(open);
  }
  std::string label = FieldLabel(name);
  if (label == name) return part;
  std::string value = part.substr(colon + 2);
  for (const Label& m : kMarkers)
    if (value == m.field) value = m.label;
  // The record view adds the hex form to some numbers: "2 (0x0002)".
  if (std::size_t hex = value.find(" (0x"); hex != std::string::npos && value.back() == ')') value.erase(hex);
  return label + element + ": " + value;
}

// The longest text the log's before and after fields keep; a text that
// long may have been cut in its last part.
constexpr std::size_t kLongestKept = P::kBefore.width - 1;

}  // namespace

// Linear search over kLabels. An unknown name comes back unchanged, which ShownPart takes to mean
// "not a record field".
std::string FieldLabel(const std::string& fieldName) {
  for (const Label& l : kLabels)
    if (fieldName == l.field) return l.label;
  return fieldName;
}

// Every part before the last "; " is translated as it stands. Only the last part can be cut, and
// it is treated as possibly cut when the stored text is at least kLongestKept long. A cut
// "account_n" has no ": " and no label, so it is replaced by "…". A cut "account_no: 12" keeps its
// label and gets "…" appended. An empty text comes back empty.
std::string ShownChangeText(const std::string& stored) {
  std::string shown;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = stored.find("; ", begin);
    std::string part = stored.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (end != std::string::npos) {
      shown += ShownPart(part) + "; ";
      begin = end + 2;
      continue;
    }
    if (stored.size() < kLongestKept) return shown + ShownPart(part);
    // Cut when it was logged: a field name cut short is no name any more.
    std::string last = ShownPart(part);
    return shown + (last == part && part.find(": ") == std::string::npos ? "…" : last + "…");
  }
}

// Only before and after are translated; number, time, who, what and object are copied unchanged.
LoggedChange ShownChange(const LoggedChange& stored) {
  LoggedChange shown = stored;
  shown.change.before = ShownChangeText(stored.change.before);
  shown.change.after = ShownChangeText(stored.change.after);
  return shown;
}

void SetChangeAuthorSource(std::string (*source)()) { g_authorSource = source; }

// A non-empty name from the source wins. Otherwise the USER environment variable is used, and
// "System-Benutzer unbekannt" when it is unset or empty.
std::string ChangeAuthor() {
  std::string who = g_authorSource ? g_authorSource() : std::string();
  if (!who.empty()) return who;
  const char* system = std::getenv("USER");
  return std::string("System-Benutzer ") + (system && *system ? system : "unbekannt");
}

// OpenLog may create the file here, inside the caller's transaction, so a rollback also removes a
// log that was only just created. Long texts are cut by their fields, as the header states.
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
  // Lines are compared by index, which assumes both records of one layout give the same fields in
  // the same order. If the counts differ, the surplus lines are ignored. Identical records give
  // two empty texts.
  std::vector<std::string> old = FieldLines(layout, before), now = FieldLines(layout, after);
  beforeText.clear();
  afterText.clear();
  for (std::size_t i = 0; i < old.size() && i < now.size(); ++i) {
    if (old[i] == now[i]) continue;
    Join(beforeText, old[i]);
    Join(afterText, now[i]);
  }
}

// Fields IsUnset rejects are left out, so only fields that say something take up room in the log's
// limited field.
std::string DescribeRecordFields(const layouts::Layout& layout, const void* record) {
  std::string text;
  for (const std::string& line : FieldLines(layout, record))
    if (!IsUnset(line)) Join(text, line);
  return text;
}

bool ReadChangeLog(const ChangeLogFilter& filter, std::vector<LoggedChange>& entries) {
  entries.clear();
  // With no open slot and no file, nothing was ever logged. The call then returns an empty result
  // and success without creating the file.
  if (!IsSlotOpen(kSlotProtokol) && !recman::FileExists(SlotPath(kSlotProtokol))) return true;
  SlotKeptOpen open(kSlotProtokol);
  if (!open.ok()) return false;
  char r[P::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, kInOrder);
  // A read error ends the loop with false, leaving the entries read so far in place. Reaching the
  // end sets found to false while ok stays true.
  while (ok && found) {
    LoggedChange c = EntryOf(r);
    if (Passes(filter, c)) entries.push_back(std::move(c));
    ok = GetNextFound(r, found, kInOrder);
  }
  return ok;
}

bool ReadChangeLogOfKind(const std::string& what, std::vector<LoggedChange>& entries) {
  entries.clear();
  if (!IsSlotOpen(kSlotProtokol) && !recman::FileExists(SlotPath(kSlotProtokol))) return true;
  SlotKeptOpen open(kSlotProtokol);
  if (!open.ok()) return false;
  char r[P::kLayout.recordLength];
  layouts::InitRecord(P::kLayout, r);
  layouts::SetText(r, P::kWhat, what);
  bool found = false;
  // The search record is initialised and only its kind is set, so the seek lands on the first
  // record whose kind is at or after `what`. The loop stops at the first record of another kind.
  // The result is then sorted by entry number, so the order written does not depend on the key's
  // order within one kind.
  bool ok = GetGreaterOrEqualFound(r, KeyValue(layouts::FieldBytes(r, P::kWhat), P::kWhat.width), found, kByKind);
  for (; ok && found && layouts::GetText(r, P::kWhat) == what; ok = GetNextFound(r, found, kByKind))
    entries.push_back(EntryOf(r));
  std::sort(entries.begin(), entries.end(), [](const LoggedChange& a, const LoggedChange& b) { return a.number < b.number; });
  return ok;
}

// At most 10 characters are copied into a zero-filled 32-byte buffer, which ParseDate and
// FormatDate work on. The DD.MM.YYYY text is then reordered: "15.03.2026" becomes "2026-03-15".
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
  // Only names present in `after` are compared. A name found only in `before` is not logged, and a
  // new name is logged with an empty before value.
  for (const auto& [name, value] : after) {
    auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == name; });
    std::string was = old == before.end() ? std::string() : old->second;
    if (was != value) changes.push_back({"Einstellung", name, was, value});
  }
  if (changes.empty()) return true;
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  // A failed entry returns before Commit, so the entries of this call are never committed.
  for (const ChangeEntry& c : changes)
    if (!LogChange(c)) return false;
  return transaction.Commit();
}

// Sorting and then std::unique leave each kind once, in ascending text order.
std::vector<std::string> ChangeKinds(const std::vector<LoggedChange>& entries) {
  std::vector<std::string> kinds;
  for (const LoggedChange& e : entries) kinds.push_back(e.change.what);
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  return kinds;
}

}  // namespace talvera
