/*
 * Writes one kind of data of a fiscal year into a text export file, one line per record, through
 * TextExportWriter. The kinds are Sachkonten, Debitoren, Kreditoren, cost centres, journal lines,
 * and the three structure trees of the profit and loss account, the assets and the liabilities.
 * ExportTextFile checks the date range, picks the year and switches the working year to it;
 * WriteKind then chooses the writer, which walks the records in key order. The working year in
 * force before is restored afterwards, on failure too. For journal lines, BookingWalk decides
 * which records are lines, AmountsOf splits them into gross, net and tax, and RateOf gives the
 * rate. The result is a message number, and the line count goes out through `lines`.
 */
#include "interchange/datexp.h"

#include <cstdio>
#include <vector>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/kore.h"
#include "core/layouts/layouts.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/structure_file.h"
#include "core/structure_tree.h"
#include "core/tax_rates.h"

namespace talvera::interchange {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;
namespace kore = layouts::kore;
namespace bube = layouts::bube;

// The array is indexed by the value of ExportKind, so its order must follow the enum: kind 3 is
// "buchungen".
const char* const kKindNames[] = {"kreditoren", "debitoren", "sachkonten", "buchungen",
                                  "guv",        "aktiva",    "passiva",    "kostenstellen"};

std::string Bytes(const void* record, const layouts::Field& f) {
  // The field is read up to its width and stops early at a zero byte, since a field that fills its
  // full width has no terminator.
  const char* bytes = layouts::FieldBytes(record, f);
  std::size_t n = 0;
  while (n < f.width && bytes[n]) ++n;
  return std::string(bytes, n);
}

std::string Number(const void* record, const layouts::Field& f) { return WithoutLeadingBlanks(Bytes(record, f)); }

// A value of 0 gives an empty field, not "0".
std::string NumberOrEmpty(long value) { return value ? std::to_string(value) : std::string(); }

std::string Flag(const void* record, const layouts::Field& f) { return layouts::GetNumber(record, f) ? "1" : ""; }

// The import's code of an account class.
std::string ClassCode(long accountClass) {
  // Any class other than 2, 4 or 8, including 0, leaves the field empty.
  switch (accountClass) {
    case 2: return "1";
    case 4: return "2";
    case 8: return "4";
    default: return "";
  }
}

// Every record of a slot's key 0, in key order.
template <typename Each>
bool ForEachRecord(int slot, std::size_t length, Each each) {
  std::vector<char> record(length);
  bool found = false;
  // A failed read, or a callback returning false, ends the walk with false. An empty file gives
  // true with no line written.
  if (!GetFirstFound(record.data(), found, MakeFileId(slot, 0))) return false;
  while (found) {
    if (!each(record.data())) return false;
    if (!GetNextFound(record.data(), found, MakeFileId(slot, 0))) return false;
  }
  return true;
}

bool WriteSachkonten(TextExportWriter& out, long& lines) {
  return ForEachRecord(kSlotSako, sako::kLayout.recordLength, [&](const char* r) {
    out.Field(Number(r, sako::kAccountNo));
    out.Field(Bytes(r, sako::kShortCode));
    out.Field(Bytes(r, sako::kName));
    out.Field(DateForFile(Bytes(r, sako::kOpeningDate).c_str()));
    out.Field(ClassCode(layouts::GetNumber(r, sako::kAccountClass)));
    out.Field(std::to_string(layouts::GetNumber(r, sako::kTaxKey)));
    out.Field(Bytes(r, sako::kRate));
    out.Field(Flag(r, sako::kRevenueAccount));
    out.Field(Flag(r, sako::kDatevFixedAsset));
    out.Field(NumberOrEmpty(layouts::GetNumber(r, sako::kUstvaKey)));
    // The comma operator first counts the line and then returns what EndLine gives, so the count
    // includes a line whose ending failed.
    return ++lines, out.EndLine();
  });
}

bool WritePersons(int slot, TextExportWriter& out, long& lines) {
  // Debitoren and Kreditoren share the personal layout; the slot decides which file is read.
  return ForEachRecord(slot, personal::kLayout.recordLength, [&](const char* r) {
    out.Field(Number(r, personal::kAccountNo));
    for (const layouts::Field* f : {&personal::kShortCode, &personal::kName, &personal::kNameExtra,
                                    &personal::kStreet, &personal::kPostalCode, &personal::kTown,
                                    &personal::kCountry})
      out.Field(Bytes(r, *f));
    out.Field(DateForFile(Bytes(r, personal::kOpeningDate).c_str()));
    out.Field(Number(r, personal::kCounterAccount));
    out.Field(Bytes(r, personal::kBankName));
    out.Field(Bytes(r, personal::kBankCode));
    out.Field(Bytes(r, personal::kBankAccount));
    out.Field(NumberOrEmpty(layouts::GetNumber(r, personal::kDiscountDays)));
    out.Field(NumberOrEmpty(layouts::GetNumber(r, personal::kPaymentDays)));
    out.Field(Bytes(r, personal::kDiscountPercent));
    out.Field(NumberOrEmpty(layouts::GetNumber(r, personal::kDunningKey)));
    out.Field(Bytes(r, personal::kVatId));
    out.Field(Bytes(r, personal::kCurrency));
    out.Field(Flag(r, personal::kContractProcessing));
    return ++lines, out.EndLine();
  });
}

bool WriteCostCentres(TextExportWriter& out, long& lines) {
  return ForEachRecord(kSlotKore, kore::kLayout.recordLength, [&](const char* r) {
    out.Field(Number(r, kore::kNumber));
    out.Field(Bytes(r, kore::kShortCode));
    out.Field(Bytes(r, kore::kName));
    return ++lines, out.EndLine();
  });
}

char KindLetter(const char* r) {
  unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
  // The flags are tested in this order, so a record carrying several flags takes the first letter
  // that matches: carry-forward together with closing gives "E".
  if (flags & bube::kCarryForwardRecord) return 'E';
  if (flags & bube::kReclassification) return 'U';
  if (flags & bube::kSettlementPosting) return 'I';
  if (flags & bube::kClosingPosting) return 'A';
  return 'L';
}

// The amounts of a line record: the engine writes the net amount on the
// tax side and the gross on the other, the difference as the tax.
struct LineAmounts {
  long long gross = 0, net = 0, tax = 0;
};

bool AmountsOf(const char* r, LineAmounts& out) {
  long long debit = 0, credit = 0;
  if (!AmountToCents(layouts::FieldBytes(r, bube::kDebitAmount), &debit) ||
      !AmountToCents(layouts::FieldBytes(r, bube::kCreditAmount), &credit) ||
      !AmountToCents(layouts::FieldBytes(r, bube::kTaxAmount), &out.tax))
    return false;
  // Example: debit 119,00, credit 100,00 and tax 19,00 give 11900 − 10000 = 1900, which equals the
  // tax, so the net stands on the credit side: gross 11900, net 10000. With the net on the debit
  // side (debit 10000, credit 11900), the difference −1900 is not the tax, so the gross is taken
  // from the credit side. An untaxed line with equal sides has a difference of 0, which equals the
  // tax, so the gross is the debit.
  bool netOnCredit = debit - credit == out.tax;
  out.gross = netOnCredit ? debit : credit;
  out.net = netOnCredit ? credit : debit;
  return true;
}

std::string CentsText(long long cents) {
  AmountText text = "";
  AmountFromCents(text, cents);
  return AmountForFile(text);
}

// The rate of a line: the rate record of its class at the document date
// for the standard and the reduced rate, else worked out from gross and
// net to the hundredth of a percent; empty for a line without tax.
std::string RateOf(const char* r, const LineAmounts& a) {
  // No tax or no net gives an empty rate; this also keeps the division below from dividing by
  // zero.
  if (a.tax == 0 || a.net == 0) return {};
  int rateClass = RateClassOf(static_cast<int>(layouts::GetNumber(r, bube::kTaxClass)));
  RateRecord record;
  bool found = false;
  // Only the standard and the reduced rate look up the rate record at the voucher date. If that
  // lookup fails or finds nothing, the rate is computed instead.
  if ((rateClass == kStandardRate || rateClass == kReducedRate) &&
      RateRecordAt(rateClass, layouts::FieldBytes(r, bube::kVoucherDate), record, found) && found)
    return WithoutLeadingBlanks(record.rate);
  // Doubling, adding ±1 by the sign and halving rounds half away from zero. Example: tax 1 and net
  // 3 give 20000 / 3 = 6666, plus 1 is 6667, halved is 3333, which prints as "33,33". The sign is
  // dropped afterwards, so a storno shows its rate unsigned.
  long long hundredths = (a.tax * 10000 * 2 / a.net + (a.tax * a.net >= 0 ? 1 : -1)) / 2;
  if (hundredths < 0) hundredths = -hundredths;
  char text[16];
  std::snprintf(text, sizeof text, "%lld,%02lld", hundredths / 100, hundredths % 100);
  return text;
}

// Which journal records are lines of their own. Behind a booking's lines
// (their count is on its first record) the engine writes the reverse-charge
// records, which it writes anew when the lines are posted again.
class BookingWalk {
 public:
  bool IsLine(const char* r) {
    unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
    std::string voucher = Bytes(r, bube::kVoucherNo);
    bool counted = remaining_ > 0;
    if (flags & bube::kFirstOfBooking) {
      // The first record's flags carry the number of further records, in units of
      // kFurtherRecordsUnit. Two units make the next two records lines as well.
      remaining_ = static_cast<int>(flags / bube::kFurtherRecordsUnit);
      voucher_ = voucher;
      counted = true;
    } else if (counted) {
      // `counted` was taken before this decrement, so with 2 remaining exactly the next two
      // records are counted.
      --remaining_;
    }
    // Collective records are never lines, even inside a booking's count.
    if (flags & bube::kCollectiveRecord) return false;
    // Behind the counted records, a record whose flags are exactly kReclassification and whose
    // voucher is the booking's voucher is the engine's reverse-charge record, so it is not a line.
    // Any other uncounted record is a line.
    return counted || !(flags == bube::kReclassification && voucher == voucher_);
  }

 private:
  int remaining_ = 0;
  std::string voucher_;
};

bool WriteBookings(const ExportRequest& request, TextExportWriter& out, long& lines) {
  BookingWalk walk;
  return ForEachRecord(kSlotBube, bube::kLayout.recordLength, [&](const char* r) {
    unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
    // IsLine runs before every other filter so that each record passes through the count,
    // including the records dropped further on.
    if (!walk.IsLine(r)) return true;
    // Carry-forward records are left out unless they are opening postings or the request asks for
    // them.
    if ((flags & bube::kCarryForwardRecord) && !bube::IsOpeningPosting(r) && !request.withCarryForward) return true;
    std::string date = Bytes(r, bube::kVoucherDate);
    // Without a from date, every line of the year goes out.
    if (!request.from.empty() && !DateInRange(request.from.c_str(), date.c_str(), request.to.c_str())) return true;
    LineAmounts a;
    // An amount that cannot be read ends the whole export with false.
    if (!AmountsOf(r, a)) return false;
    char kind = KindLetter(r);
    out.Field(std::string(1, kind));
    out.Field(DateForFile(date.c_str()));
    out.Field(Bytes(r, bube::kVoucherNo));
    out.Field(Number(r, bube::kDebitAccount));
    out.Field(Number(r, bube::kCreditAccount));
    std::string text = Bytes(r, bube::kText);
    // An opening posting's record text is "EB " and the user's text.
    if (kind == 'E' && text.rfind("EB ", 0) == 0) text.erase(0, 3);
    out.Field(text);
    out.Field(CentsText(a.gross));
    std::string rate = RateOf(r, a);
    out.Field(rate);
    // The tax amount goes out only together with a rate, so a line with tax but no net gets
    // neither.
    out.Field(rate.empty() ? std::string() : CentsText(a.tax));
    if (kind == 'I') {
      // The cash-basis turnover and tax code of a settlement posting: its
      // gross amount and the rate class of its tax.
      out.Field(CentsText(a.gross));
      // The tax class goes out with bit 32 cleared; a class of 0 leaves the field empty.
      out.Field(NumberOrEmpty(layouts::GetNumber(r, bube::kTaxClass) & ~32L));
    } else {
      out.Field(Number(r, bube::kCostCentre1));
      out.Field(Number(r, bube::kCostCentre2));
      // The field gets "V" when the two low bits of the cost-centre kind equal 2.
      out.Field((layouts::GetNumber(r, bube::kCostCentreKind) & 3) == 2 ? "V" : "");
    }
    return ++lines, out.EndLine();
  });
}

bool WriteStructure(StructureKind kind, TextExportWriter& out, long& lines) {
  StructureTree tree;
  // The file read is the one of the working year, which ExportTextFile has already switched to.
  if (!LoadStructure(StructurePath(YearDirectory(WorkingYear()), kind), tree)) return false;
  for (int handle : tree.DepthFirst()) {
    const StructureEntry& e = tree.at(handle);
    out.Field(std::to_string(tree.DepthOf(handle)));
    out.Field(e.kind == StructureEntry::kGroup ? "G" : e.kind == StructureEntry::kLeaf ? "K" : "A");
    // A group's text keeps its leading blanks; the text of any other entry loses them.
    out.Utf8Field(e.IsGroup() ? e.text : WithoutLeadingBlanks(e.text));
    out.Utf8Field(e.shortCode);
    // Only groups carry their attributes; other entries leave the field empty.
    out.Field(e.IsGroup() ? std::to_string(e.attributes) : std::string());
    ++lines;
    if (!out.EndLine()) return false;
  }
  return true;
}

bool WriteKind(const ExportRequest& request, TextExportWriter& out, long& lines) {
  switch (request.kind) {
    case ExportKind::kSachkonten: return WriteSachkonten(out, lines);
    case ExportKind::kDebitoren: return WritePersons(kSlotDebi, out, lines);
    case ExportKind::kKreditoren: return WritePersons(kSlotKred, out, lines);
    case ExportKind::kKostenstellen: return WriteCostCentres(out, lines);
    case ExportKind::kBuchungen: return WriteBookings(request, out, lines);
    case ExportKind::kGuvAufbau: return WriteStructure(StructureKind::kProfitAndLoss, out, lines);
    case ExportKind::kAktivaAufbau: return WriteStructure(StructureKind::kAssets, out, lines);
    case ExportKind::kPassivaAufbau: return WriteStructure(StructureKind::kLiabilities, out, lines);
  }
  // This is reached only for a value outside the enum; it gives false and so the "not created"
  // message.
  return false;
}

}  // namespace

const char* ExportKindName(ExportKind kind) { return kKindNames[static_cast<int>(kind)]; }

bool ExportKindOfName(const std::string& name, ExportKind& kind) {
  // The names are searched one by one. An unknown name leaves `kind` untouched and returns false.
  for (int i = 0; i < 8; ++i)
    if (name == kKindNames[i]) {
      kind = static_cast<ExportKind>(i);
      return true;
    }
  return false;
}

int ExportTextFile(const ExportRequest& request, long* lines) {
  if (!request.from.empty()) {
    // A from date needs a to date, must not come after it, and must lie in the same fiscal year.
    if (request.to.empty() || CompareDates(request.from.c_str(), request.to.c_str()))
      return msg::kFirstDateAfterSecond;
    if (YearOfDate(request.from.c_str()) != YearOfDate(request.to.c_str())) return msg::kDatesNotInOneFiscalYear;
  }
  const std::string before = WorkingYear();
  // The year is taken from the from date first, then from request.year, and otherwise from the
  // Mandant's current year.
  std::string year = request.year.empty() ? std::string(CurrentMandant().currentYear) : request.year;
  if (!request.from.empty()) year = std::to_string(YearOfDate(request.from.c_str()));
  // Only the current and the previous year are open for export.
  if (year != CurrentMandant().currentYear && year != CurrentMandant().previousYear) return msg::kYearNotOpen;
  if (year != before && !SwitchWorkingYear(year)) return msg::kYearNotOpen;
  TextExportWriter out(request.path, request.file);
  long written = 0;
  bool ok = out.Open() && WriteKind(request, out, written) && out.Commit();
  // The previous working year is restored whatever the outcome; a failure of this switch back is
  // not reported.
  if (year != before) SwitchWorkingYear(before);
  // The number of lines written up to any failure is reported as well.
  if (lines) *lines = written;
  return ok ? msg::kDataExported : msg::kExportFileNotCreated;
}

}  // namespace talvera::interchange
