// The change log of a Mandant (record file protokol): every change of
// master data and parameters, and every Festschreibung, with who made it,
// when, and the value before and after. An entry is written in the
// transaction of the change it describes, so that a change and its entry
// are stored together or not at all. Entries are only ever added.
#pragma once

#include <string>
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

}  // namespace talvera
