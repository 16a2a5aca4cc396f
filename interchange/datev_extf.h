// The DATEV-Format (EXTF) as a tax adviser imports it: a header line of
// 31 fields, the line of column names, then one line per record; fields
// separated by ";", lines by CR LF, texts in double quotes, Windows-1252,
// amounts with a decimal comma and without sign.
//
// Three kinds are written: the booking batch (category 21, format version
// 13), the names of the Sachkonten (category 20) and the Debitoren and
// Kreditoren with their addresses (category 16). These functions only
// format; the export (datev_extf_export.h) reads the books and checks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interchange/datev_bu_keys.h"
#include "interchange/datev_format.h"
#include "interchange/datev_journal.h"

namespace talvera::datev {

// What the header of every EXTF file carries.
struct ExtfHeader {
  int category = 21;           // 21 booking batch, 20 account names, 16 Debitoren/Kreditoren
  long adviser = 0;            // Beraternummer 1001..9999999
  long client = 0;             // Mandantennummer 1..99999
  CalendarDay fiscalYearStart;
  int accountLength = 4;       // Sachkontenlänge 4..8
  CalendarDay from, to;        // booking batch only
  std::string title;           // Bezeichnung, up to 30 characters (Windows-1252)
  std::string currency = "EUR";
  std::string createdAt;       // YYYYMMDDHHMMSSFFF
};

// The columns of a kind, in their order.
struct ExtfColumn {
  std::string name;
  bool text = false;  // written in quotes
};
const std::vector<ExtfColumn>& BookingColumns();  // 125
const std::vector<ExtfColumn>& PersonColumns();   // category 16

// The first line, without its CR LF.
std::string ExtfHeaderLine(const ExtfHeader& header);

// A text field: in double quotes, a quote inside doubled, control
// characters as blanks, cut to `maxLength` characters (0: not cut).
std::string Quoted(std::string_view cp1252, std::size_t maxLength = 0);
void AppendQuoted(std::string& out, std::string_view cp1252, std::size_t maxLength = 0);

// Belegfeld 1 takes up to 36 of the characters A-Z a-z 0-9 _ $ % / -.
bool ValidVoucherField(std::string_view voucher);

// The BU-Schlüssel of a row: none on an automatic account ("40" when the
// posting lifts its automatic tax), else the table's key of the row's
// class and side at its date. False when the row is taxed at a rate the
// table has no key for.
bool BuKeyOfRow(const PostingRow& row, const std::vector<BuKeyRow>& table, std::string& key);

// One data line of the booking batch (125 fields, without CR LF).
std::string BookingLine(const PostingRow& row, const std::string& buKey, const std::string& currency);
// The same line appended to `out`.
void AppendBookingLine(std::string& out, const PostingRow& row, const std::string& buKey, const std::string& currency);

// A line of column names.
std::string ColumnLine(const std::vector<ExtfColumn>& columns);

}  // namespace talvera::datev
