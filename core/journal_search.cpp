/*
 * Searches the journal's records through the store's keys and reads each record into a
 * JournalLine. ForEachJournalLine walks a range of the posting key. The by-document-date variant
 * first collects keys over a whole year and then sorts them. FindBookings chooses a key from the
 * filter and collects matching lines. It then rebuilds the booking of each line by walking the
 * posting key from the record that starts it, and drops bookings already listed or of the wrong
 * gross.
 */
#include "core/journal_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/record_store.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;
using bube::kCollectiveRecord;
using bube::kFirstOfBooking;
using bube::kFurtherRecordsUnit;

constexpr FileId kByKey = MakeFileId(kSlotBube, 0);
constexpr FileId kByDebit = MakeFileId(kSlotBube, 1);
constexpr FileId kByCredit = MakeFileId(kSlotBube, 2);
constexpr FileId kByVoucher = MakeFileId(kSlotBube, 6);
// These are bits of a record's tax-side flags: tax on the debit side, tax on the credit side, and
// the gross amount standing in the credit amount.
constexpr unsigned kTaxDebit = 2, kTaxCredit = 4, kNetOnDebit = 0x20;
constexpr int kInputTaxClassBit = 32;

using Record = char[bube::kLayout.recordLength];

std::string Raw(const void* r, const layouts::Field& f) {
  const char* b = layouts::FieldBytes(r, f);
  // strnlen reads a field that fills its whole width without a NUL, and stops at a NUL inside it.
  return std::string(b, strnlen(b, f.width));
}

long long Cents(const void* r, const layouts::Field& f) {
  long long c = 0;
  const char* t = layouts::FieldBytes(r, f);
  // A field whose first byte is NUL reads as zero cents.
  if (t[0]) AmountToCents(t, &c);
  return c;
}

// YYPPDD0000 .. YYPPDD9999 of two dates.
void KeyBounds(const char* first, const char* last, char* lo, char* hi) {
  // The three two-character pieces are taken in reverse order: "150324" gives lo "2403150000".
  std::snprintf(lo, 11, "%.2s%.2s%.2s0000", first + 4, first + 2, first);
  std::snprintf(hi, 11, "%.2s%.2s%.2s9999", last + 4, last + 2, last);
}

bool Between(const std::string& first, const std::string& d, const std::string& last) {
  // An empty bound leaves that side of the range open.
  if (!first.empty() && CompareDates(first.c_str(), d.c_str())) return false;
  if (!last.empty() && CompareDates(d.c_str(), last.c_str())) return false;
  return true;
}

std::string TrimLeft(const std::string& s) {
  std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

bool SameAccount(const std::string& want, const std::string& have) {
  // An empty account in the filter matches any account.
  return want.empty() || want == have;
}

bool RecordMatches(const JournalFilter& f, const JournalLine& l) {
  return Between(f.firstDate, l.postingDate, f.lastDate) &&
         l.voucherNo.compare(0, f.voucherPrefix.size(), f.voucherPrefix) == 0 &&
         SameAccount(f.debitAccount, l.debitAccount) && SameAccount(f.creditAccount, l.creditAccount);
}

// An opening posting starts no booking of the usual kind: it is its own
// record and, for a Debitor or Kreditor, the collective-account record
// written right after it. Never glued to the booking before it.
bool LoadOpeningPosting(const JournalLine& line, JournalBooking& out) {
  out.lines.assign(1, line);
  Record r;
  bool found = false;
  if (!GetEqual(r, KeyValue(line.key.c_str(), 10), found, kByKey)) return false;
  if (!found) return true;
  bool collective = line.IsCollectiveRecord();
  // A collective record is paired with the record before it, any other opening posting with the
  // record after it.
  if (!(collective ? GetPreviousFound(r, found, kByKey) : GetNextFound(r, found, kByKey))) return false;
  if (!found) return true;
  JournalLine other;
  ReadJournalLine(r, other);
  // Only an opening posting of the other kind is joined; anything else leaves the line on its own.
  if (!other.openingPosting || other.IsCollectiveRecord() == collective) return true;
  // The collective record comes second, so a partner found before it goes to the front.
  if (collective) out.lines.insert(out.lines.begin(), other);
  else out.lines.push_back(other);
  return true;
}

// The records of the booking that `line` belongs to: back to the record of
// the same day that starts a booking, then as many further records as that
// one names. A record outside every booking's range stands alone.
bool LoadBooking(const JournalLine& line, JournalBooking& out) {
  if (line.openingPosting) return LoadOpeningPosting(line, out);
  out.lines.assign(1, line);
  Record r;
  bool found = false;
  JournalLine head = line;
  // A line that starts a booking is its own head; for any other line the scan walks back by
  // posting key.
  if (!line.StartsBooking()) {
    if (!GetEqual(r, KeyValue(line.key.c_str(), 10), found, kByKey)) return false;
    while (found) {
      if (!GetPreviousFound(r, found, kByKey)) return false;
      if (!found) return true;
      ReadJournalLine(r, head);
      // The first six key characters are the day, and a booking never reaches across days, so
      // leaving the day before finding a head leaves the line alone.
      if (head.key.compare(0, 6, line.key, 0, 6) != 0) return true;
      if (head.StartsBooking()) break;
    }
    // This is reached when the line's own record is not found by its key.
    if (!found) return true;
  }
  // Repositioning on the head is needed because the backward walk left the key scan elsewhere.
  if (!GetEqual(r, KeyValue(head.key.c_str(), 10), found, kByKey) || !found) return false;
  // The further records the head names, and the collective-account records
  // that follow a booking of one line (which names none).
  std::vector<JournalLine> lines{head};
  for (int i = 0;; ++i) {
    if (!GetNextFound(r, found, kByKey)) return false;
    if (!found) break;
    JournalLine next;
    ReadJournalLine(r, next);
    if (next.StartsBooking() || next.key.compare(0, 6, head.key, 0, 6) != 0) break;
    // After the further records the head names (FurtherRecords, say 2), only collective records
    // that are not opening postings are still taken.
    if (i >= head.FurtherRecords() && (!next.IsCollectiveRecord() || next.openingPosting)) break;
    lines.push_back(next);
  }
  if (std::any_of(lines.begin(), lines.end(), [&](const JournalLine& l) { return l.key == line.key; }))
    out.lines = std::move(lines);
  return true;
}

bool GrossMatches(const JournalFilter& f, const JournalBooking& b) {
  if (f.gross.empty()) return true;
  long long want = 0;
  // A gross text that does not parse matches no booking.
  if (!AmountToCents(f.gross.c_str(), &want)) return false;
  return std::any_of(b.lines.begin(), b.lines.end(), [&](const JournalLine& l) {
    // Collective records are skipped; one other line with exactly the wanted gross is enough.
    return !l.IsCollectiveRecord() && l.Gross() == want;
  });
}

// Candidates in the order of the chosen key, with the condition that ends
// the scan early (the key has passed what can match).
struct Scan {
  FileId id;
  std::string from;  // key value to start at
  std::function<bool(const JournalLine&)> beyond;
};

// The key is chosen in this order: debit account, then credit account, then voucher prefix, and
// the posting key last. The scan starts at the filter's value, and `beyond` ends it once the key
// has moved past that value. The other conditions are left to RecordMatches.
Scan ChooseScan(const JournalFilter& f) {
  if (!f.debitAccount.empty())
    return {kByDebit, f.debitAccount, [f](const JournalLine& l) { return l.debitAccount != f.debitAccount; }};
  if (!f.creditAccount.empty())
    return {kByCredit, f.creditAccount, [f](const JournalLine& l) { return l.creditAccount != f.creditAccount; }};
  if (!f.voucherPrefix.empty())
    return {kByVoucher, f.voucherPrefix, [f](const JournalLine& l) {
              return l.voucherNo.compare(0, f.voucherPrefix.size(), f.voucherPrefix) != 0;
            }};
  std::string from;
  if (!f.firstDate.empty()) {
    char lo[11], hi[11];
    // Only the first date gives the start: lo of that day with suffix 0000, or the very first
    // record when no date is set.
    KeyBounds(f.firstDate.c_str(), f.firstDate.c_str(), lo, hi);
    from = lo;
  }
  return {kByKey, from, [f](const JournalLine& l) {
            // With no last date the posting-key scan runs to the end of the file.
            return !f.lastDate.empty() && CompareDates(l.postingDate.c_str(), f.lastDate.c_str());
          }};
}

}  // namespace

long long JournalLine::Gross() const { return (taxSide & kNetOnDebit) ? credit : debit; }
bool JournalLine::StartsBooking() const {
  return (flags & kFirstOfBooking) && !(flags & kCollectiveRecord);
}
bool JournalLine::IsCollectiveRecord() const { return flags & kCollectiveRecord; }
bool JournalLine::TaxOnDebitSide() const { return (taxSide & kTaxDebit) && tax != 0; }
bool JournalLine::TaxOnCreditSide() const { return (taxSide & kTaxCredit) && tax != 0; }
bool JournalLine::InputTax() const { return taxClass & kInputTaxClassBit; }
long long JournalLine::TaxDebitMinusCredit() const {
  if (taxAccount.empty()) return 0;
  return TaxOnDebitSide() ? tax : TaxOnCreditSide() ? -tax : 0;
}
// The flags above kFurtherRecordsUnit count the records that follow the head.
int JournalLine::FurtherRecords() const { return static_cast<int>(flags / kFurtherRecordsUnit); }

bool ReadJournalLine(const void* r, JournalLine& l) {
  l.key = Raw(r, bube::kPostingKey);
  l.postingDate = Raw(r, bube::kPostingDate);
  l.voucherNo = Raw(r, bube::kVoucherNo);
  l.voucherDate = Raw(r, bube::kVoucherDate);
  l.text = Raw(r, bube::kText);
  l.debitAccount = Raw(r, bube::kDebitAccount);
  l.creditAccount = Raw(r, bube::kCreditAccount);
  l.taxAccount = Raw(r, bube::kTaxAccount);
  l.debit = Cents(r, bube::kDebitAmount);
  l.credit = Cents(r, bube::kCreditAmount);
  l.tax = Cents(r, bube::kTaxAmount);
  l.flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
  l.taxSide = static_cast<unsigned>(layouts::GetNumber(r, bube::kTaxSideFlags));
  l.taxClass = static_cast<int>(layouts::GetNumber(r, bube::kTaxClass));
  l.postingNo = layouts::GetNumber(r, bube::kPostingNo);
  l.openingPosting = bube::IsOpeningPosting(r);
  return true;
}

bool ForEachJournalLine(const char* first, const char* last,
                        const std::function<bool(const JournalLine&)>& visit) {
  char lo[11], hi[11];
  KeyBounds(first, last, lo, hi);
  Record r;
  bool found = false;
  bool ok = GetGreaterOrEqualFound(r, KeyValue(lo, 10), found, kByKey);
  JournalLine line;
  while (ok && found && std::strncmp(layouts::FieldBytes(r, bube::kPostingKey), hi, 10) <= 0) {
    ReadJournalLine(r, line);
    // A visitor returning false ends the walk early, which still counts as success; false comes
    // only from a failing store call.
    if (!visit(line)) return true;
    ok = GetNextFound(r, found, kByKey);
  }
  return ok;
}

bool ForEachJournalLineByDocumentDate(const char* first, const char* last,
                                      const std::function<bool(const JournalLine&)>& visit) {
  // Document dates may lie anywhere, so the whole fiscal year is scanned;
  // only (document date, key) pairs are kept.
  struct Entry {
    char sortDate[7];
    char key[11];
  };
  std::vector<Entry> entries;
  char yearFirst[7], yearLast[7];
  // The year is taken from `first` alone, so "150324" gives the range "010124" to "311224" and
  // keys "2401010000" to "2412319999".
  std::snprintf(yearFirst, sizeof yearFirst, "0101%.2s", first + 4);
  std::snprintf(yearLast, sizeof yearLast, "3112%.2s", first + 4);
  char lo[11], hi[11];
  KeyBounds(yearFirst, yearLast, lo, hi);
  Record r;
  bool found = false;
  bool ok = GetGreaterOrEqualFound(r, KeyValue(lo, 10), found, kByKey);
  while (ok && found && std::strncmp(layouts::FieldBytes(r, bube::kPostingKey), hi, 10) <= 0) {
    const char* date = layouts::FieldBytes(r, bube::kVoucherDate);
    // Records without a voucher date are left out.
    if (date[0] && DateInRange(first, date, last)) {
      Entry e;
      std::snprintf(e.sortDate, sizeof e.sortDate, "%.2s%.2s%.2s", date + 4, date + 2, date);
      std::memcpy(e.key, layouts::FieldBytes(r, bube::kPostingKey), 11);
      e.key[10] = '\0';
      entries.push_back(e);
    }
    ok = GetNextFound(r, found, kByKey);
  }
  if (!ok) return false;
  // A stable sort keeps records of the same document date in posting-key order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::strcmp(a.sortDate, b.sortDate) < 0;
  });
  JournalLine line;
  for (const Entry& e : entries) {
    if (!GetEqual(r, KeyValue(e.key, 10), found, kByKey)) return false;
    // A record that can no longer be found by its key is skipped.
    if (!found) continue;
    ReadJournalLine(r, line);
    if (!visit(line)) return true;
  }
  return true;
}

std::string BookingListLine(const JournalBooking& booking) {
  const JournalLine& head = booking.lines.front();
  long long gross = 0;
  std::string debit, credit;
  for (const JournalLine& l : booking.lines) {
    if (l.IsCollectiveRecord()) continue;
    gross += l.Gross();
    std::string d = TrimLeft(l.debitAccount), c = TrimLeft(l.creditAccount);
    if (debit.empty()) debit = d;
    if (credit.empty()) credit = c;
    // When the lines of a booking carry different accounts, the column shows "Split".
    if (d != debit) debit = "Split";
    if (c != credit) credit = "Split";
  }
  char date[11] = "";
  if (!head.postingDate.empty()) FormatDate(head.postingDate.c_str(), date, false);
  AmountDisplayText amount = "";
  // A sum that does not fit the amount text shows "*****".
  if (!AmountFromCents(amount, gross)) std::strcpy(amount, "*****");
  else AmountFormatQuiet(amount);
  // The columns are date, voucher number, debit, credit, gross and text, separated by tabs.
  return std::string(date) + "\t" + head.voucherNo + "\t" + debit + "\t" + credit + "\t" + amount + "\t" +
         head.text;
}

bool FindBookings(const JournalFilter& filter, std::size_t limit,
                  std::vector<JournalBooking>& out, bool& more) {
  out.clear();
  more = false;
  Scan scan = ChooseScan(filter);
  // Several candidates can belong to one booking, so each booking is identified by the key of its
  // first line.
  std::set<std::string> seen;  // first keys of the bookings listed
  Record r;
  bool found = false;
  bool ok = scan.from.empty() ? GetFirstFound(r, found, scan.id)
                              : GetGreaterOrEqualFound(r, KeyValue(scan.from.data(),
                                                                   static_cast<int>(scan.from.size())),
                                                       found, scan.id);
  std::vector<JournalLine> candidates;
  JournalLine line;
  while (ok && found) {
    ReadJournalLine(r, line);
    if (scan.beyond(line)) break;
    // Candidates are collected first because LoadBooking moves the store's position.
    if (RecordMatches(filter, line)) candidates.push_back(line);
    ok = GetNextFound(r, found, scan.id);
  }
  if (!ok) return false;
  // Loading a booking moves the position of the key scan, so it comes after.
  JournalBooking booking;
  for (const JournalLine& candidate : candidates) {
    if (!LoadBooking(candidate, booking)) return false;
    if (!seen.insert(booking.lines.front().key).second) continue;
    if (!GrossMatches(filter, booking)) continue;
    // `more` is set only when another matching booking exists beyond the limit.
    if (out.size() >= limit) {
      more = true;
      break;
    }
    out.push_back(booking);
  }
  // The account and document-number keys list duplicates in insertion
  // order; the list shows bookings by date.
  std::sort(out.begin(), out.end(), [](const JournalBooking& a, const JournalBooking& b) {
    // Posting keys begin with the year, period and day of KeyBounds, so sorting by the first
    // line's key orders bookings by date.
    return a.lines.front().key < b.lines.front().key;
  });
  return true;
}

}  // namespace talvera
