/*
 * Compares the VAT return with the ledger. Account records with a VAT key or a tax account are
 * scanned, and their credit-minus-debit movements over the return's periods are grouped by
 * Kennzahl, or by key when the form has no line for it. The return's own figures are set beside
 * these groups, and the tax accounts named in the rate records are totalled.
 * BuildReconciliationList lays the result out as a paged report, and BuildMandantReconciliation
 * runs the whole chain for the open Mandant.
 */
#include "tax/ustva_reconciliation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/today.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/tax_rates.h"
#include "reports/report_buffer.h"
#include "tax/ustva_list.h"

namespace talvera {
namespace {

namespace sako = layouts::sako;

constexpr char kRow = 0x02;
constexpr char kPeriodLine = 0x11;
constexpr char kHeading = 0x12;
constexpr char kTitle = 'A';
constexpr char kColumn = 0x03;  // the next cell ends at the next tab

// Leading blanks, and trailing blanks or NUL bytes, are cut.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

// Account numbers are compared as the chart sorts them: shorter first.
bool AccountBefore(const ReconciliationAccount& a, const ReconciliationAccount& b) {
  // Shorter numbers sort first, so "999" comes before "1000" and "840" before "8400". Numbers of
  // equal length compare as text.
  if (a.account.size() != b.account.size()) return a.account.size() < b.account.size();
  return a.account < b.account;
}

std::vector<ReconciliationGroup> Grouped(std::vector<ReconciliationAccount> accounts, bool byKennzahl) {
  auto number = [byKennzahl](const ReconciliationAccount& a) { return byKennzahl ? a.kennzahl : a.key; };
  // Accounts are sorted by group number, then by account. Each run of equal numbers becomes one
  // group whose sum adds its members' movements. Example: accounts with Kennzahl 81, 86 and 81
  // give group 81 with two accounts and group 86 with one.
  std::stable_sort(accounts.begin(), accounts.end(), [&](const auto& a, const auto& b) {
    return number(a) != number(b) ? number(a) < number(b) : AccountBefore(a, b);
  });
  std::vector<ReconciliationGroup> groups;
  for (const ReconciliationAccount& a : accounts) {
    if (groups.empty() || groups.back().number != number(a)) groups.push_back({number(a), {}, 0});
    groups.back().accounts.push_back(a);
    groups.back().sum += a.movement;
  }
  return groups;
}

// Each named account once, by account number; empty names skipped.
std::vector<ReconciliationAccount> TaxSection(const std::vector<TaxAccountPair>& pairs, bool first,
                                              const std::map<std::string, long long>& movements,
                                              long long& sum) {
  std::set<std::string> seen;
  std::vector<ReconciliationAccount> out;
  for (const TaxAccountPair& p : pairs) {
    const std::string& account = first ? p.first : p.second;
    // An account named by several rate records is listed once. Its movement is 0 when the scan
    // found none.
    if (account.empty() || !seen.insert(account).second) continue;
    auto it = movements.find(account);
    out.push_back({account, 0, 0, it == movements.end() ? 0 : it->second});
  }
  std::sort(out.begin(), out.end(), AccountBefore);
  // sum is recomputed here, overwriting what the caller passed.
  sum = 0;
  for (const ReconciliationAccount& a : out) sum += a.movement;
  return out;
}

long long Cents(const char* amountText) {
  long long c = 0;
  // Text that does not parse as an amount counts as 0.
  return AmountToCents(amountText, &c) ? c : 0;
}

}  // namespace

UstvaReconciliation BuildReconciliation(const std::vector<ReconciliationAccount>& keyed,
                                        const std::vector<TaxAccountPair>& taxPairs,
                                        const std::vector<ReconciliationAccount>& taxMovements,
                                        const UstvaReturn& ret) {
  UstvaReconciliation rec;
  std::vector<ReconciliationAccount> mapped, unmapped;
  // Kennzahl 0 means the key found no line on the form, so those accounts are grouped by key
  // instead.
  for (const ReconciliationAccount& a : keyed) (a.kennzahl ? mapped : unmapped).push_back(a);
  rec.groups = Grouped(mapped, true);
  rec.unmapped = Grouped(unmapped, false);

  // The return's figures on the form's side beside the groups' sums.
  if (ret.form) {
    std::map<int, long long> fromAccounts;
    for (const ReconciliationGroup& g : rec.groups) fromAccounts[g.number] = g.sum;
    for (const UstvaLine& line : ret.form->lines) {
      auto account = fromAccounts.find(line.kz);
      auto inReturn = ret.amounts.find(line.kz);
      // Form lines with neither an account sum nor a return amount are skipped.
      if (account == fromAccounts.end() && inReturn == ret.amounts.end()) continue;
      ReconciliationPart part;
      part.kennzahl = line.kz;
      part.debitSide = line.debitPositive;
      if (account != fromAccounts.end())
        part.fromAccounts = line.debitPositive ? -account->second : account->second;
      if (inReturn != ret.amounts.end()) part.inReturn = inReturn->second;
      // Only Kennzahlen whose Difference() is nonzero are listed.
      if (part.Difference() != 0) rec.returnParts.push_back(part);
    }
  }

  std::map<std::string, long long> movements;
  for (const ReconciliationAccount& a : taxMovements) movements[a.account] = a.movement;
  rec.firstTaxAccounts = TaxSection(taxPairs, true, movements, rec.firstTaxSum);
  rec.secondTaxAccounts = TaxSection(taxPairs, false, movements, rec.secondTaxSum);
  return rec;
}

bool ComputeUstvaReconciliation(const UstvaReturn& ret, UstvaReconciliation& out, std::string& error) {
  const UstvaPeriod& period = ret.period;
  if (!ret.form) return false;
  std::vector<TaxAccountPair> pairs;
  for (int rateClass : kClassesWithRecords) {
    std::vector<RateRecord> records;
    if (!ListRateRecords(rateClass, records)) return false;
    // The output and input tax accounts of every rate class with records are paired. Blank names
    // become empty strings and are not looked up.
    for (const RateRecord& r : records) pairs.push_back({Trimmed(r.outputTaxAccount), Trimmed(r.inputTaxAccount)});
  }
  std::set<std::string> taxAccounts;
  for (const TaxAccountPair& p : pairs) {
    if (!p.first.empty()) taxAccounts.insert(p.first);
    if (!p.second.empty()) taxAccounts.insert(p.second);
  }

  std::vector<ReconciliationAccount> keyed, taxMovements;
  // The slot is closed after the scan only when it was not already open before it.
  bool wasOpen = IsSlotOpen(kSlotSako);
  char r[sako::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, MakeFileId(kSlotSako, 0));
  for (; ok && found; ok = GetNextFound(r, found, MakeFileId(kSlotSako, 0))) {
    std::string account = Trimmed(layouts::FieldBytes(r, sako::kAccountNo));
    int key = static_cast<int>(layouts::GetNumber(r, sako::kUstvaKey));
    bool tax = taxAccounts.count(account) > 0;
    // Records with neither a VAT key nor a tax account are passed over.
    if (key == 0 && !tax) continue;
    long long movement = 0;
    // Period numbers count from 1 and the period arrays from 0: firstPeriod 1 to lastPeriod 3 adds
    // entries 0 to 2.
    for (int p = period.firstPeriod; p <= period.lastPeriod; ++p)
      movement += Cents(layouts::FieldBytes(r, sako::kPeriodCredit.At(p - 1))) -
                  Cents(layouts::FieldBytes(r, sako::kPeriodDebit.At(p - 1)));
    if (tax) {
      taxMovements.push_back({account, 0, 0, movement});
      // Each tax account found is erased, so what remains after the scan was not found in any
      // record.
      taxAccounts.erase(account);
    }
    if (key == 0) continue;
    int taxKey = static_cast<int>(layouts::GetNumber(r, sako::kTaxKey));
    // For German forms, TodaysKennzahl maps key and tax key before the line is looked up for the
    // period's end year. Other forms use the key directly.
    int todays = ret.form->country == "DE" ? TodaysKennzahl(key, taxKey) : key;
    const UstvaLine* line = ret.form->LineForAccountKey(todays, period.endYear);
    keyed.push_back({account, key, line ? line->kz : 0, movement});
  }
  if (!wasOpen) CloseSlot(kSlotSako);
  // A failed scan returns false and leaves error as it was.
  if (!ok) return false;
  if (!taxAccounts.empty()) {
    std::string text = MessageText(msg::kAccountNotInChart).value_or("");
    std::size_t at = text.find("%s");
    // The message names the smallest remaining account by string order, placed where the first %s
    // was.
    if (at != std::string::npos) text.replace(at, 2, *taxAccounts.begin());
    error = text;
    return false;
  }
  out = BuildReconciliation(keyed, pairs, taxMovements, ret);
  return true;
}

namespace {

std::string Amount(long long cents) {
  AmountDisplayText display = {};
  if (!AmountFromCents(display, cents)) std::strcpy(display, "*");
  else AmountFormat(display);
  return display;
}

// A line of cells, each behind the column separator (it ends at its tab).
std::string Cells(char kind, std::initializer_list<std::string> cells) {
  std::string line(1, kind);
  for (const std::string& c : cells) {
    line += kColumn;
    line += c;
  }
  return line;
}

bool Add(const std::string& utf8) { return AddTextLine(Utf8ToCp1252(utf8)); }

// Lays the list out; printed, a new page (with the heading) starts when the
// page is full, and a group's sum stays on the page of its last entry.
class ListWriter {
 public:
  ListWriter(const UstvaPeriod& period, const ReconciliationHeading& heading, int linesPerPage)
      : period_(period), heading_(heading), perPage_(linesPerPage) {}

  bool Build(const UstvaReconciliation& rec) {
    bool ok = Heading();
    // Mapped groups come first, then unmapped keys marked "*", then the return differences, then
    // the two tax sections.
    for (const ReconciliationGroup& g : rec.groups) ok = ok && Group(g, "");
    if (!rec.unmapped.empty()) {
      ok = ok && Line(1, std::string(1, kHeading) + "Schlüssel ohne Kennzahl auf dem Vordruck:");
      for (const ReconciliationGroup& g : rec.unmapped) ok = ok && Group(g, "*");
    }
    if (!rec.returnParts.empty()) {
      // What the return takes besides the accounts' movements: reclassified
      // tax, cash-basis postings, bases cut to whole euros.
      ok = ok && Line(1, std::string(1, kHeading) + "Umbuchungen, Ist-Versteuerung, Rundung der Voranmeldung:");
      for (const ReconciliationPart& p : rec.returnParts)
        ok = ok && Line(1, Cells(kRow, {std::to_string(p.kennzahl), "", Amount(p.ListedDifference())}));
      ok = ok && Gap();
    }
    return ok && TaxSection(rec.firstTaxAccounts, rec.firstTaxSum) &&
           TaxSection(rec.secondTaxAccounts, rec.secondTaxSum);
  }

 private:
  bool Heading() {
    // Each heading counts the next page and resets used_ to the seven lines it writes. A page
    // number is printed only when paging is on.
    ++page_;
    std::string company = std::string(1, kHeading) + heading_.company;
    if (perPage_ > 0) {
      char number[8];
      std::snprintf(number, sizeof number, "%5d", page_);
      company += std::string(3, kColumn) + "Seite : " + number;
    }
    used_ = 7;
    return Add(company) && AddEmptyLine() && Add(std::string(1, kTitle) + "Umsatzsteuerverprobung") &&
           AddEmptyLine() &&
           Add(std::string(1, kPeriodLine) + UstvaPeriodText(period_) + ", erstellt am " + heading_.created) &&
           AddEmptyLine() &&
           // The caption starts at the margin: it is wider than the numbers below it.
           Add(std::string(1, kHeading) + "Kennziffer" + kColumn + kColumn + "Konto-Nr" + kColumn + "Betrag");
  }

  // A line that needs `room` lines left on the page (itself and what must
  // stay with it).
  bool Line(int room, const std::string& text) {
    // A break happens only when three things hold: paging is on, the line and what must follow it
    // would overflow the page, and the page holds more than its heading. The last condition means
    // an item too tall for an empty page cannot break endlessly. Example: with 60 lines per page,
    // 59 used and room 2, the total is 61, so a new page with its heading starts.
    if (perPage_ > 0 && used_ + room > perPage_ && used_ > 7 && !(AddPageBreak() && Heading())) return false;
    ++used_;
    return Add(text);
  }
  // The empty line between groups; none at the top of a page.
  bool Gap() {
    if (perPage_ > 0 && used_ >= perPage_) return true;
    ++used_;
    return AddEmptyLine();
  }

  bool Group(const ReconciliationGroup& g, const char* suffix) {
    bool ok = true;
    for (std::size_t i = 0; i < g.accounts.size(); ++i) {
      const ReconciliationAccount& a = g.accounts[i];
      bool last = i + 1 == g.accounts.size();
      // The last account asks for two lines so it stays on the page with the group's sum. Only the
      // first account shows the group number and suffix.
      ok = ok && Line(last ? 2 : 1,
                      Cells(kRow, {i == 0 ? std::to_string(g.number) + suffix : "", a.account, Amount(a.movement)}));
    }
    return ok && Line(1, Cells(kHeading, {"", "Summe:", Amount(g.sum)})) && Gap();
  }

  bool TaxSection(const std::vector<ReconciliationAccount>& accounts, long long sum) {
    // The heading asks for two lines so it is never left alone at a page end. With no accounts,
    // the heading and the sum still print.
    bool ok = Line(2, std::string(1, kHeading) + "Steuerkonten:");
    for (std::size_t i = 0; i < accounts.size(); ++i)
      ok = ok && Line(i + 1 == accounts.size() ? 2 : 1,
                      Cells(kRow, {"", accounts[i].account, Amount(accounts[i].movement)}));
    return ok && Line(1, Cells(kHeading, {"", "Summe:", Amount(sum)})) && Gap();
  }

  const UstvaPeriod& period_;
  const ReconciliationHeading& heading_;
  int perPage_;
  int page_ = 0;
  int used_ = 0;
};

}  // namespace

bool BuildReconciliationList(const UstvaReconciliation& rec, const UstvaPeriod& period,
                             const ReconciliationHeading& heading, int& lineCount, int linesPerPage) {
  lineCount = 0;
  // EndReport runs even when building failed, and lineCount stays 0 then.
  if (!BeginReport("TQPROBOBJ", "TQPROBTAB")) return false;
  bool ok = ListWriter(period, heading, linesPerPage).Build(rec);
  EndReport();
  if (!ok) return false;
  lineCount = TheReportBuffer().LineCount();
  return true;
}

bool BuildMandantReconciliation(const UstvaPeriod& period, int linesPerPage, int& lineCount, std::string& error) {
  lineCount = 0;
  // Failures that set no text of their own get the general reconciliation message.
  auto failed = [&error] {
    if (error.empty()) error = MessageText(msg::kReconciliationFailed).value_or("");
    return false;
  };
  UstvaReturn ret;
  if (!ComputeMandantUstva(period, UstvaChoices{}, ret)) return failed();
  UstvaReconciliation rec;
  // The ledger is read in the period's fiscal year. The Mandant's current year is switched back
  // even when the switch or the computation failed.
  bool computed = SwitchWorkingYear(std::to_string(period.fiscalYear)) && ComputeUstvaReconciliation(ret, rec, error);
  SwitchWorkingYear(CurrentMandant().currentYear);
  if (!computed) return failed();
  const Today& today = DayToday();
  char created[16];
  // The creation date as DD.MM.YYYY.
  std::snprintf(created, sizeof created, "%02d.%02d.%04d", today.d, today.m, today.y);
  if (!BuildReconciliationList(rec, period, {CurrentMandant().companyName, created}, lineCount, linesPerPage))
    return failed();
  return true;
}

}  // namespace talvera
