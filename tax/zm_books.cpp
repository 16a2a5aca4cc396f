// Reading the EC sales list's customers and journal lines from the books.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/today.h"
#include "core/period_date.h"
#include "core/postable_year.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "tax/ustva_form.h"
#include "tax/zm_list.h"

namespace talvera {
namespace {

namespace bube = layouts::bube;
namespace personal = layouts::personal;
namespace sako = layouts::sako;

// For example, fiscal year 2026 is year index 46.
constexpr int kBaseYear = 1980;  // year index 0 of period dates and journal keys

// Strips only blanks at the front, and blanks or NUL bytes at the back, from fixed-width record
// fields.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

long long Cents(const char* amountText) {
  long long c = 0;
  // An amount that does not parse counts as 0 rather than stopping the read.
  return AmountToCents(amountText, &c) ? c : 0;
}

// Revenue accounts that carry a ZM kind, by account number.
bool ZmAccounts(std::map<std::string, int>& kennzahlOf) {
  bool austrian = CurrentSettings().austria;
  char r[sako::kLayout.recordLength];
  bool found = false;
  bool ok = GetFirstFound(r, found, MakeFileId(kSlotSako, 0));
  // ok turns false when the store fails, and found turns false at the end of the file, so running
  // out of records returns true.
  for (; ok && found; ok = GetNextFound(r, found, MakeFileId(kSlotSako, 0))) {
    int key = static_cast<int>(layouts::GetNumber(r, sako::kUstvaKey));
    if (key == 0) continue;
    int taxKey = static_cast<int>(layouts::GetNumber(r, sako::kTaxKey));
    // Austrian books use the stored key itself as the Kennzahl; the others map it to today's
    // number together with the account's tax key. false is passed below only to test whether the
    // Kennzahl has a ZM kind at all, because the triangular flag is applied per customer in
    // Movements.
    int kz = austrian ? key : TodaysKennzahl(key, taxKey);
    if (ZmKindOfKennzahl(kz, false) != ZmKind::kNone)
      kennzahlOf[Trimmed(layouts::FieldBytes(r, sako::kAccountNo))] = kz;
  }
  return ok;
}

bool Customers(std::map<std::string, ZmCustomer>& out) {
  char r[personal::kLayout.recordLength];
  bool found = false;
  FileId id = MakeFileId(kSlotDebi, 0);
  bool ok = GetFirstFound(r, found, id);
  for (; ok && found; ok = GetNextFound(r, found, id)) {
    std::string account = Trimmed(layouts::FieldBytes(r, personal::kAccountNo));
    std::string vatId = Trimmed(layouts::FieldBytes(r, personal::kVatId));
    // This is called once per fiscal year into the same map, so a later year overwrites the name
    // and the triangular flag. An empty VAT ID does not overwrite one read earlier.
    ZmCustomer& c = out[account];  // a newer year's record replaces an older one's
    c.account = account;
    if (!vatId.empty() || c.vatId.empty()) c.vatId = vatId;
    c.name = Trimmed(layouts::FieldBytes(r, personal::kName));
    c.triangular = layouts::GetNumber(r, personal::kTriangularDeal) == 1;
  }
  return ok;
}

// Journal lines between a customer and a ZM revenue account: an invoice
// debits the customer, a credit note (or a storno) credits it.
bool Movements(const ZmPeriodSpan& span, const std::map<std::string, int>& kennzahlOf,
               const std::map<std::string, ZmCustomer>& customers, std::vector<ZmMovement>& out) {
  char yearStart[7];
  MakePeriodDate(yearStart, 1, 1, span.fiscalYear - kBaseYear);
  char lo[11], hi[11];
  // lo and hi bracket every posting key of the span's periods. Each key is two characters taken
  // from the period date of the fiscal year's first day, then the two-digit period, then six
  // digits. For periods 4 to 6 that gives a range from ..04000000 to ..06999999.
  std::snprintf(lo, sizeof lo, "%.2s%02d000000", yearStart + 4, span.firstPeriod);
  std::snprintf(hi, sizeof hi, "%.2s%02d999999", yearStart + 4, span.lastPeriod);
  FileId id = MakeFileId(kSlotBube, 0);
  char r[bube::kLayout.recordLength];
  bool found = false;
  bool ok = GetGreaterOrEqualFound(r, KeyValue(lo, 10), found, id);
  for (; ok && found; ok = GetNextFound(r, found, id)) {
    if (std::strncmp(layouts::FieldBytes(r, bube::kPostingKey), hi, 10) > 0) break;
    std::string debit = Trimmed(layouts::FieldBytes(r, bube::kDebitAccount));
    std::string credit = Trimmed(layouts::FieldBytes(r, bube::kCreditAccount));
    // The credit amount field serves as the net amount in both directions.
    long long net = Cents(layouts::FieldBytes(r, bube::kCreditAmount));
    // A line counts only when one side is a known customer and the other a ZM revenue account.
    // Because emit is called both ways round, a debit to the customer adds the amount and a credit
    // to it subtracts the amount.
    auto emit = [&](const std::string& customer, const std::string& revenue, long long sign) {
      auto kz = kennzahlOf.find(revenue);
      auto c = customers.find(customer);
      if (kz == kennzahlOf.end() || c == customers.end()) return;
      out.push_back({customer, ZmKindOfKennzahl(kz->second, c->second.triangular), sign * net});
    };
    emit(debit, credit, 1);
    emit(credit, debit, -1);
  }
  return ok;
}

}  // namespace

bool ZmYearThere(int fiscalYear) {
  std::string year = std::to_string(fiscalYear);
  const MandantValues& m = CurrentMandant();
  // The current year, the previous year and an archived year being viewed can always be read;
  // older years only when their main files exist.
  if (year == m.currentYear || year == m.previousYear || year == ArchiveViewYear()) return true;
  // A window reaching back past the previous year reads the archived year.
  return fiscalYear < std::atoi(m.previousYear) && YearHasMainFiles(year);
}

bool ComputeMandantZm(const ZmPeriod& period, std::vector<ZmLine>& out) {
  out.clear();
  std::map<std::string, ZmCustomer> customers;
  std::vector<std::pair<ZmPeriodSpan, std::map<std::string, int>>> spans;
  bool ok = true;
  const std::string before = WorkingYear();
  // The first pass reads the customers and accounts of every year. The second reads the movements
  // of each span with that span's accounts and the customers of all years together. Once one step
  // fails, ok stays false and the remaining steps are skipped.
  auto switchTo = [](int fiscalYear) { return SwitchWorkingYearForReading(std::to_string(fiscalYear)); };
  // Customers of every year first, so a Debitor known only in one of them
  // still gets its lines of the other.
  for (const ZmPeriodSpan& span : period.spans) {
    std::map<std::string, int> accounts;
    ok = ok && ZmYearThere(span.fiscalYear) && switchTo(span.fiscalYear) && Customers(customers) &&
         ZmAccounts(accounts);
    spans.push_back({span, accounts});
  }
  std::vector<ZmMovement> movements;
  for (const auto& [span, accounts] : spans)
    ok = ok && switchTo(span.fiscalYear) && Movements(span, accounts, customers, movements);
  // Back to the year the caller works in (an archived year being viewed too).
  if (!SwitchWorkingYear(before)) return false;
  if (!ok) return false;
  std::vector<ZmCustomer> list;
  for (const auto& [account, c] : customers) list.push_back(c);
  const Settings& settings = CurrentSettings();
  // The own country is passed in case the own VAT ID is too short to give a country prefix.
  out = BuildZmLines(list, movements, CurrentMandant().vatId, settings.austria ? "AT" : "DE");
  return true;
}

bool BuildMandantZm(int choice, int year, const std::string& csvPath, int& lineCount, std::string& error,
                    int linesPerPage) {
  lineCount = 0;
  // Every error text comes from a message number; an empty string is used when the message has no
  // text.
  auto failed = [&error](int message) {
    error = MessageText(message).value_or("");
    return false;
  };
  ZmPeriod period;
  if (!ResolveZmPeriod(choice, year, CurrentMandant().fiscalStartMonth, ZmYearThere, period))
    return failed(ArchiveViewYear().empty() ? msg::kYearNotPostable : msg::kYearNotOpen);
  std::vector<ZmLine> lines;
  if (!ComputeMandantZm(period, lines)) return failed(msg::kZmFailed);
  // The CSV file is written only when a path is given, and before the list. A CSV failure returns
  // with the error that WriteZmCsv set.
  if (!csvPath.empty() && !WriteZmCsv(csvPath, lines, error)) return false;
  const Today& today = DayToday();
  char created[16];
  std::snprintf(created, sizeof created, "%02d.%02d.%04d", today.d, today.m, today.y);
  if (!BuildZmList(lines, period, {CurrentMandant().companyName, created}, lineCount, linesPerPage))
    return failed(msg::kZmFailed);
  return true;
}

}  // namespace talvera
