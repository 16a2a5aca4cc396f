// The change log of a Mandant (record file protokol): every change of
// master data and parameters, and every Festschreibung, with who made it,
// when, and the value before and after. An entry is written in the
// transaction of the change it describes, so that a change and its entry
// are stored together or not at all. Entries are only ever added.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/layouts/layout.h"

namespace talvera {

struct ChangeEntry {
  std::string what;    // "Sachkonto", "Steuersatz", "Festschreibung", ...
  std::string object;  // which one: account number, key, ...
  std::string before;  // empty for something new
  std::string after;   // empty for something removed
};

struct LoggedChange {
  long number = 0;
  std::string time;  // YYYY-MM-DD HH:MM:SS
  std::string who;
  ChangeEntry change;
};

// Adds an entry, in the caller's transaction when there is one. The log is
// created with its first entry. Texts too long for their field are cut.
bool LogChange(const ChangeEntry& entry);

// The fields in which two records of a layout differ, one "name: value"
// per field and side, joined by "; " (the record manager's field view).
// Password fields show only that they are set.
void DescribeRecordChange(const layouts::Layout& layout, const void* before, const void* after,
                          std::string& beforeText, std::string& afterText);
// The same for a record added or removed: all its fields that are set.
std::string DescribeRecordFields(const layouts::Layout& layout, const void* record);

// Whom entries name: the user logged in (set by the login), else the
// system user a script runs as.
void SetChangeAuthorSource(std::string (*source)());
std::string ChangeAuthor();

struct ChangeLogFilter {
  std::string what;  // empty: all
  std::string who;   // empty: all
  std::string from;  // YYYY-MM-DD, empty: from the first
  std::string to;    // YYYY-MM-DD, empty: up to the last
};

// The entries in the order they were written that pass the filter.
bool ReadChangeLog(const ChangeLogFilter& filter, std::vector<LoggedChange>& entries);

// The entries of one kind ("what") in the order written, found by the
// log's key on the kind instead of reading the whole log.
bool ReadChangeLogOfKind(const std::string& what, std::vector<LoggedChange>& entries);

// A typed day ("15.03.2026", also the short forms the date fields take)
// as the log keeps it ("2026-03-15"); empty stays empty. False for a text
// that is no date.
bool ChangeLogDay(const std::string& typed, std::string& iso);

// Settings kept outside the record files (TALVI.INI) that change how
// bookings are made, as name and shown value, before and after a dialog
// stored them: one "Einstellung" entry per value that changed, all in one
// transaction. The settings file itself cannot take part in it; the caller
// logs once the file was written.
using SettingValues = std::vector<std::pair<std::string, std::string>>;
bool LogChangedSettings(const SettingValues& before, const SettingValues& after);

// A before/after text as users read it: the record fields it names
// ("account_no: ...", as the log stores them) by their German labels, and
// the record view's markers for a password set or a field left empty in
// German. Parts that name no record field (settings, structure texts) stay
// as they are.
std::string ShownChangeText(const std::string& stored);
// The German label of a record field the log names; the name itself when
// there is none.
std::string FieldLabel(const std::string& fieldName);
// An entry as the window, the printout and the data export show it.
LoggedChange ShownChange(const LoggedChange& stored);

// The kinds of change ("what") the entries name, each once, sorted.
std::vector<std::string> ChangeKinds(const std::vector<LoggedChange>& entries);

}  // namespace talvera
