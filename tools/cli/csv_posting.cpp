#include "tools/cli/csv_posting.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "core/amount.h"
#include "core/content_hash.h"
#include "core/today.h"
#include "core/cp1252.h"
#include "core/file_amount.h"
#include "core/layouts/bat.h"
#include "core/layouts/layouts.h"
#include "core/master_data_kept.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "posting/account_records_kept.h"
#include "posting/booking_checks.h"
#include "posting/booking_draft.h"
#include "posting/festschreibung.h"
#include "posting/open_item_files.h"
#include "posting/posted_files.h"
#include "posting/posting_engine.h"
#include "posting/split_booking.h"
#include "posting/tax_proposal.h"
#include "recman/recman.h"

namespace talvera::cli {
namespace {

namespace bat = layouts::bat;

constexpr std::size_t kDocumentNumberWidth = 8;
constexpr std::size_t kTextWidth = 35;

using C = CsvColumn;

// Every path that has no user: no posting month, the posting lock refuses
// instead of asking, cost accounting as the settings say.
EntryContext CliEntryContext() {
  EntryContext context;
  context.mode = PostingMode::kOrdinary;
  context.checkLock = true;
  context.lockAnswer = LockAnswer::kRefuse;
  context.costAccounting = CurrentSettings().kr;
  context.costCentreRequired = CurrentSettings().kostPflicht;
  return context;
}

// The column a control of the entry dialog (or of the split dialog, for a
// split's lines) stands for.
std::string FieldOfControl(int control, bool splitLine, SplitKind kind) {
  if (splitLine) {
    bool otherIsCredit = kind == SplitKind::kOneDebitManyCredit;
    switch (control) {
      case split_dialog::kFixedAccount: return ColumnName(otherIsCredit ? C::kDebit : C::kCredit);
      case split_dialog::kAccount: return ColumnName(otherIsCredit ? C::kCredit : C::kDebit);
      case split_dialog::kFixedGross:
      case split_dialog::kAmount: return ColumnName(C::kGross);
      case split_dialog::kRate: return ColumnName(C::kRate);
      case split_dialog::kTax: return ColumnName(C::kTax);
      case split_dialog::kCostCentre1: return ColumnName(C::kCostCentre1);
      case split_dialog::kCostCentre2: return ColumnName(C::kCostCentre2);
      default: return "";
    }
  }
  switch (control) {
    case buclau::kDate: return ColumnName(C::kDate);
    case buclau::kDocumentNumber: return ColumnName(C::kDocumentNumber);
    case buclau::kDebit: return ColumnName(C::kDebit);
    case buclau::kCredit: return ColumnName(C::kCredit);
    case buclau::kGross:
    case buclau::kNet: return ColumnName(C::kGross);
    case buclau::kRate: return ColumnName(C::kRate);
    case buclau::kTax: return ColumnName(C::kTax);
    case buclau::kText: return ColumnName(C::kText);
    case buclau::kCostCentre1: return ColumnName(C::kCostCentre1);
    case buclau::kCostCentre2: return ColumnName(C::kCostCentre2);
    case buclau::kCurrency: return ColumnName(C::kCurrency);
    case buclau::kForeignAmount: return ColumnName(C::kForeignAmount);
    default: return "";
  }
}

// The refusal of a check: its message as the program words it.
Refusal RefusalOf(const CheckResult& result, int lineNumber, const std::string& field, CliPresenter& presenter,
                  const std::string& shownBefore) {
  Refusal refusal{lineNumber, field, shownBefore};
  MessageCapture capture(presenter);
  ShowRefusal(result);
  std::string text = capture.Text();
  if (!text.empty()) refusal.text += (refusal.text.empty() ? "" : " ") + text;
  if (refusal.text.empty()) refusal.text = "Die Buchung wird abgewiesen.";
  return refusal;
}

Refusal MessageRefusal(int message, int lineNumber, CsvColumn column, CliPresenter& presenter) {
  return RefusalOf(CheckResult::Refuse(message, 0), lineNumber, ColumnName(column), presenter, "");
}

// What the dialog's field limits keep from being typed.
bool CheckWidths(const CsvLine& line, Refusal& refusal) {
  if (Utf8ToCp1252(line[C::kDocumentNumber]).size() > kDocumentNumberWidth) {
    refusal = {line.lineNumber, ColumnName(C::kDocumentNumber), "Die Belegnummer hat mehr als 8 Zeichen."};
    return false;
  }
  if (Utf8ToCp1252(line[C::kText]).size() > kTextWidth) {
    refusal = {line.lineNumber, ColumnName(C::kText), "Der Buchungstext hat mehr als 35 Zeichen."};
    return false;
  }
  return true;
}

bool CostCentreKind(const CsvLine& line, int& kind, Refusal& refusal) {
  std::string typed = line[C::kCostCentreKind];
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (typed.empty() || typed == "fix") kind = 1;
  else if (typed == "variabel") kind = 2;
  else {
    refusal = {line.lineNumber, ColumnName(C::kCostCentreKind), "Erlaubt sind \"fix\" und \"variabel\"."};
    return false;
  }
  return true;
}

// The draft's header fields from the booking's first line.
void FillHeader(const CsvLine& line, BookingDraft& draft) {
  draft.documentDate = line[C::kDate];
  draft.documentNumber = line[C::kDocumentNumber];
  draft.text = line[C::kText];
}

// Runs the confirm checks on the draft; a refusal names the line.
bool Confirm(BookingDraft& draft, int lineNumber, CliPresenter& presenter, Booking& checked,
             Refusal& refusal) {
  std::string shown;
  CheckResult result;
  {
    MessageCapture capture(presenter);
    result = CheckBooking(draft, CliEntryContext(), checked);
    shown = capture.Text();
  }
  if (result) return true;
  refusal = RefusalOf(result, lineNumber, FieldOfControl(result.control, false, SplitKind::kOneDebitManyCredit),
                      presenter, shown);
  return false;
}

bool CheckSingle(const CsvLine& line, CliPresenter& presenter, Booking& checked, Refusal& refusal) {
  BookingDraft draft;
  FillHeader(line, draft);
  draft.debit = line[C::kDebit];
  draft.credit = line[C::kCredit];
  draft.gross = line[C::kGross];
  draft.rate = line[C::kRate];
  draft.tax = line[C::kTax];
  draft.costCentre1 = line[C::kCostCentre1];
  draft.costCentre2 = line[C::kCostCentre2];
  if (!CostCentreKind(line, draft.costCentreKind, refusal)) return false;
  EvaluationOptions options;
  options.costAccounting = CurrentSettings().kr;
  options.withBalances = false;
  AccountDisplay debit, credit;
  {
    MessageCapture capture(presenter);
    if (!EvaluateDraftAccounts(draft, options, debit, credit)) {
      refusal = {line.lineNumber, "", capture.Text().empty() ? "Die Konten können nicht gelesen werden." : capture.Text()};
      return false;
    }
  }
  if (draft.currencyEnabled) {
    if (!line[C::kCurrency].empty()) draft.currency = line[C::kCurrency];
    draft.foreignAmount = line[C::kForeignAmount].empty() ? line[C::kGross] : line[C::kForeignAmount];
  }
  return Confirm(draft, line.lineNumber, presenter, checked, refusal);
}

// An amount text (width 12) as messages and the entry checks write it: 1.234,56.
std::string AmountShown(const char* amount) {
  AmountDisplayText shown = {};
  std::strcpy(shown, amount);
  AmountFormat(shown);
  std::string text = shown;
  return text.substr(text.find_first_not_of(' '));
}

std::string CentsText(long long cents) {
  AmountText amount = "";
  AmountFromCents(amount, cents);
  return AmountShown(amount);
}

// The lines of a split: one account shared on one side.
bool CheckSplit(const CsvBooking& booking, CliPresenter& presenter, Booking& checked, Refusal& refusal) {
  const CsvLine& first = booking.lines.front();
  bool sameDebit = true, sameCredit = true;
  for (const CsvLine& l : booking.lines) {
    if (l[C::kDate] != first[C::kDate] || l[C::kDocumentNumber] != first[C::kDocumentNumber]) {
      refusal = {l.lineNumber, ColumnName(C::kBooking),
                 "Die Zeilen einer Buchung müssen dasselbe Datum und denselben Beleg haben."};
      return false;
    }
    sameDebit &= l[C::kDebit] == first[C::kDebit];
    sameCredit &= l[C::kCredit] == first[C::kCredit];
  }
  if (booking.lines.size() > static_cast<std::size_t>(SplitBooking::kMaxLines)) {
    refusal = MessageRefusal(143, booking.lines[SplitBooking::kMaxLines].lineNumber, C::kBooking, presenter);
    return false;
  }
  if (!sameDebit && !sameCredit) {
    refusal = {first.lineNumber, ColumnName(C::kBooking),
               "Die Zeilen einer Buchung müssen ein gemeinsames Soll- oder Habenkonto haben."};
    return false;
  }
  SplitKind kind = sameDebit ? SplitKind::kOneDebitManyCredit : SplitKind::kManyDebitsOneCredit;
  const CsvColumn fixedColumn = sameDebit ? C::kDebit : C::kCredit;
  const CsvColumn otherColumn = sameDebit ? C::kCredit : C::kDebit;

  char date[16] = "";
  CopyLimited(date, first[C::kDate].c_str(), sizeof date);
  switch (ParseDate(date)) {
    case kDateOk: break;
    case kBadDay: refusal = MessageRefusal(msg::kBadDay, first.lineNumber, C::kDate, presenter); return false;
    case kBadMonth: refusal = MessageRefusal(msg::kBadMonth, first.lineNumber, C::kDate, presenter); return false;
    default: refusal = MessageRefusal(msg::kBadYear, first.lineNumber, C::kDate, presenter); return false;
  }
  long long sum = 0;
  for (const CsvLine& l : booking.lines) {
    AmountText gross = "";
    long long cents = 0;
    if (!ParseAmountText(l[C::kGross], kAmountWidth, true, gross) || !AmountToCents(gross, &cents)) {
      refusal = MessageRefusal(msg::kAmountFormat, l.lineNumber, C::kGross, presenter);
      return false;
    }
    sum += cents;
  }
  SplitBooking split(kind, first[fixedColumn], CentsText(sum), date, CliEntryContext());
  for (const CsvLine& l : booking.lines) {
    SplitLineInput input;
    input.account = l[otherColumn];
    input.amount = l[C::kGross];
    input.rate = l[C::kRate];
    input.tax = l[C::kTax];
    input.costCentre1 = l[C::kCostCentre1];
    input.costCentre2 = l[C::kCostCentre2];
    if (!CostCentreKind(l, input.costCentreKind, refusal)) return false;
    std::string shown;
    CheckResult result;
    {
      MessageCapture capture(presenter);
      result = split.AddLine(input);
      shown = capture.Text();
    }
    if (!result) {
      refusal = RefusalOf(result, l.lineNumber, FieldOfControl(result.control, true, kind), presenter, shown);
      return false;
    }
  }
  std::vector<char> lines(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, lines.data());
  std::string shown;
  CheckResult result;
  {
    MessageCapture capture(presenter);
    result = split.Finish(lines.data());
    shown = capture.Text();
  }
  if (!result) {
    refusal = RefusalOf(result, first.lineNumber, FieldOfControl(result.control, true, kind), presenter, shown);
    return false;
  }
  BookingDraft draft;
  FillHeader(first, draft);
  draft.split = std::move(lines);
  draft.splitChecked = true;
  return Confirm(draft, first.lineNumber, presenter, checked, refusal);
}

// The amounts of a line are read by the strict grammar of files and handed
// on written with their comma, so that the entry checks read them the same
// way whatever the settings say about input without a comma.
bool ReadLineAmounts(CsvLine& line, Refusal& refusal) {
  struct AmountColumn {
    CsvColumn column;
    int width;
    bool allowSign;
  };
  constexpr AmountColumn kAmounts[] = {
      {C::kGross, kAmountWidth, true},
      {C::kTax, kAmountWidth, true},
      {C::kRate, kRateWidth, false},
      {C::kForeignAmount, kAmountWidth, true},
  };
  for (const AmountColumn& a : kAmounts) {
    std::string& field = line.fields[static_cast<int>(a.column)];
    if (field.empty()) continue;  // the entry checks say what an empty field means
    char read[kAmountWidth + 1];
    std::string why;
    if (!ReadFileAmount(field, a.width, a.allowSign, read, &why)) {
      refusal = {line.lineNumber, ColumnName(a.column), why};
      return false;
    }
    field = a.width == kAmountWidth ? AmountShown(read) : std::string(read);
  }
  return true;
}

// A tax amount given in the file must be the one the rate gives for the
// gross amount, give or take a cent of rounding: anything else would post
// a tax the return cannot explain. Line i of the file's booking is line i of
// the checked one.
bool CheckGivenTax(const CsvBooking& booking, const Booking& checked, Refusal& refusal) {
  for (std::size_t i = 0; i < booking.lines.size() && i < checked.lines.size(); ++i) {
    const CsvLine& line = booking.lines[i];
    if (line[C::kTax].empty()) continue;
    const BookingLine& typed = checked.lines[i];
    AmountText gross, net;
    if (!typed.gross.ToText(gross) || !typed.net.ToText(net)) continue;
    const char* rate = typed.rate.c_str();
    int taxClass = typed.taxClass;
    const char* invoiceRate = RateSplitsGross(taxClass) ? rate : kZeroRate;
    AmountText expectedNet, expectedTax;
    long long grossCents = 0, netCents = 0, expectedNetCents = 0;
    if (!SplitGross(gross, invoiceRate, expectedNet, expectedTax) || !AmountToCents(gross, &grossCents) ||
        !AmountToCents(net, &netCents) || !AmountToCents(expectedNet, &expectedNetCents))
      continue;  // the entry checks have refused what does not compute
    long long given = grossCents - netCents, expected = grossCents - expectedNetCents;
    if (std::llabs(given - expected) <= 1) continue;
    refusal = {line.lineNumber, ColumnName(C::kTax),
               "Der Steuerbetrag " + CentsText(given) + " passt nicht zum Steuersatz " + RateForDisplay(invoiceRate) +
                   " %: aus dem Bruttobetrag " + CentsText(grossCents) + " ergeben sich " + CentsText(expected) +
                   " Steuer."};
    return false;
  }
  return true;
}

}  // namespace

std::string RefusalText(const Refusal& refusal) {
  std::string text = "Zeile " + std::to_string(refusal.lineNumber);
  if (!refusal.field.empty()) text += ", Feld " + refusal.field;
  return text + ": " + refusal.text;
}

bool CheckCsvBooking(const CsvBooking& booking, CliPresenter& presenter, Booking& checked, Refusal& refusal) {
  checked = Booking{};
  CsvBooking read = booking;
  for (CsvLine& line : read.lines)
    if (!CheckWidths(line, refusal) || !ReadLineAmounts(line, refusal)) return false;
  bool passed = read.lines.size() == 1 && read.lines.front()[C::kBooking].empty()
                     ? CheckSingle(read.lines.front(), presenter, checked, refusal)
                     : CheckSplit(read, presenter, checked, refusal);
  return passed && CheckGivenTax(read, checked, refusal);
}

namespace {

// The pass over the file; `each` gets every booking that passed the checks.
// The bytes read are hashed as they are read, into `hash`.
bool ReadPass(const std::string& path, CliPresenter& presenter, PostingRun& run, std::string& hash,
              const std::function<bool(const CsvBooking&, Booking&)>& each,
              const std::function<void(long, int)>& done) {
  HashingFileBuffer buffer;
  if (!buffer.Open(path)) {
    run.refusals.push_back({0, "", "Die Datei " + path + " kann nicht gelesen werden."});
    return false;
  }
  std::error_code sizeUnknown;
  const long long size = static_cast<long long>(std::filesystem::file_size(path, sizeUnknown));
  std::istream in(&buffer);
  BookingCsvReader reader(in);
  CsvError error;
  if (!reader.ReadHeader(error)) {
    run.refusals.push_back({error.lineNumber, error.field, error.text});
    return false;
  }
  run.bookings = run.lines = 0;
  CsvBooking booking;
  Booking checked;
  while (reader.Next(booking, error)) {
    ++run.bookings;
    run.lines += static_cast<long>(booking.lines.size());
    Refusal refusal;
    if (!CheckCsvBooking(booking, presenter, checked, refusal)) run.refusals.push_back(refusal);
    else if (!each(booking, checked)) return false;
    if (done && size > 0 && !sizeUnknown) done(run.bookings, static_cast<int>(buffer.Consumed() * 1000 / size));
  }
  if (!error.text.empty()) {
    run.refusals.push_back({error.lineNumber, error.field, error.text});
    return false;
  }
  run.endedWithoutLineEnd = reader.EndedWithoutLineEnd();
  if (!buffer.Finish(hash)) {
    run.refusals.push_back({0, "", "Die Datei " + path + " kann nicht zu Ende gelesen werden."});
    return false;
  }
  return true;
}

// The deduction accounts the open items of the file need and the settings
// lack: what is missing, and where it is set.
Refusal MissingDeductionRefusal(unsigned missing, int firstLine) {
  static const char* const kMeaning[6] = {
      "erhaltene Skonti, steuerfrei oder sonstiger Satz", "erhaltene Skonti, ermäßigter Satz",
      "erhaltene Skonti, voller Satz",                    "gewährte Skonti, steuerfrei oder sonstiger Satz",
      "gewährte Skonti, ermäßigter Satz",                 "gewährte Skonti, voller Satz"};
  int mandant = CurrentMandant().number;
  std::string list;
  for (int i = 0; i < 6; ++i) {
    if (!(missing & (1u << i))) continue;
    if (!list.empty()) list += ", ";
    list += MandantKey(std::string(keys::kAb) + std::to_string(i), mandant) + " (" + kMeaning[i] + ")";
  }
  return {0, "",
          "Die Buchungen legen offene Posten an (zuerst die Buchung in Zeile " + std::to_string(firstLine) +
              "), doch für den Mandanten " + std::to_string(mandant) + " fehlen die Abzugskonten " + list +
              ". Legen Sie sie im Dialog \"Offene Posten\" › \"Abzugskonten\" fest oder tragen Sie sie in " +
              TalviIniPath() + " im Abschnitt [TALVI] ein."};
}

// Another workstation or program holds the Mandant's books for its own
// posting: the record manager's lock was not had within its wait.
bool StoreIsBusy(int status = LastStatus()) {
  return status == recman::kRecordInUse || status == recman::kFileInUse;
}

Refusal BusyRefusal() {
  return {0, "",
          "Auf dem Mandanten bucht gerade ein anderer Arbeitsplatz oder ein anderes Programm. Von der Datei "
          "wurde nichts gebucht; buchen Sie sie erneut, sobald jene Buchung abgeschlossen ist."};
}

// Bookings of the file that look like ones already posted: the same
// document number, date and amount (of the first line) as a booking in the
// journal or an earlier one of the file. Such bookings can be real (two
// equal receipts on one day), so they are pointed out, not refused. The
// file's own are found at the end by a hash of the three per booking, so a
// file of a million bookings keeps 16 bytes for each.
class LookalikeBookings {
 public:
  bool Check(const CsvBooking& booking, const Booking& checked, std::vector<std::string>& warnings) {
    const std::string& voucher = checked.voucherNo;
    const std::string& date = checked.voucherDate;
    AmountText gross = "";
    if (!checked.lines.empty() && !checked.lines.front().gross.ToText(gross)) gross[0] = '\0';
    seen_.push_back({std::hash<std::string>{}(voucher + '\t' + date + '\t' + gross), booking.firstLine()});
    bool inJournal = false;
    if (!journal_.Holds(voucher, date, gross, inJournal)) return false;
    if (!inJournal) return true;
    std::string amount = AmountShown(gross);
    warnings.push_back("Zeile " + std::to_string(booking.firstLine()) + ": Eine Buchung mit dem Beleg " +
                       Cp1252ToUtf8(voucher) + ", dem Datum " + booking.lines.front()[C::kDate] +
                       " und dem Betrag " + amount + " steht schon im Journal.");
    return true;
  }

  // The file's own bookings, posted from this number on, are no lookalikes
  // in the journal: they are found among the file's by WarnRepeats.
  void IgnoreFrom(long postingNumber) { journal_.IgnoreFrom(postingNumber); }

  // The bookings of the file that repeat an earlier one of the file.
  void WarnRepeats(std::vector<std::string>& warnings) {
    std::sort(seen_.begin(), seen_.end());
    for (std::size_t i = 1; i < seen_.size(); ++i) {
      std::size_t first = i - 1;
      while (i < seen_.size() && seen_[i].first == seen_[first].first) {
        warnings.push_back("Zeile " + std::to_string(seen_[i].second) +
                           ": Eine Buchung mit demselben Beleg, Datum und Betrag steht schon in Zeile " +
                           std::to_string(seen_[first].second) + ".");
        ++i;
      }
    }
    seen_.clear();
  }

 private:
  JournalLookalikes journal_;
  std::vector<std::pair<std::size_t, int>> seen_;  // hash, line
};

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The refusal of a file posted before, naming when.
Refusal PostedBeforeRefusal(const std::vector<PostedFile>& postings) {
  const PostedFile& last = postings.back();
  std::string text = "Diese Datei wurde bereits am " + last.postedOn + " gebucht (" +
                     std::to_string(last.bookings) + " Buchungen";
  if (!last.fileName.empty()) text += ", als " + last.fileName;
  text += ")";
  if (postings.size() > 1) text += ", insgesamt " + std::to_string(postings.size()) + "-mal";
  return {0, "",
          text + ". Soll sie wirklich noch einmal gebucht werden, rufen Sie talvi-cli buchen mit --erneut auf."};
}

}  // namespace

PostingRun PostBookingFile(const std::string& path, const PostingOptions& options, CliPresenter& presenter,
                           const std::function<void(long, int)>& progress) {
  PostingRun run;
  // Posting changes no account or tax rate: their lookups keep what they
  // read. The run stops posting at the first refusal, so the engine may
  // keep notes of the journal records it wrote.
  MasterDataKept masterData;
  JournalChainsKept journalChains;
  // The file's transaction holds the books' write locks from its first to
  // its last booking: the account records are read once and their totals
  // written once, when it commits.
  AccountRecordsKept accountRecords;
  // Everything a booking may touch is opened before the transaction
  // begins. Each booking is checked and, while nothing of the file has
  // been refused, posted at once: one pass, one transaction. A refusal
  // stops the posting but not the checking, so that it names every refused
  // line; the transaction then takes back what was posted.
  std::string year = WorkingYear();
  std::optional<OpenItemFiles> openItems;
  std::optional<PostedFilesKeptOpen> postedFiles;
  if (!options.dryRun) {
    openItems.emplace(true);
    postedFiles.emplace();
    if (!postedFiles->ok()) {
      run.refusals.push_back(StoreIsBusy(postedFiles->status())
                                 ? BusyRefusal()
                                 : Refusal{0, "", "Die Liste der gebuchten Dateien kann nicht angelegt werden."});
      return run;
    }
  }
  auto failed = [&](const std::string& text, const MessageCapture& capture) {
    run.refusals.push_back(StoreIsBusy() ? BusyRefusal() : Refusal{0, "", text + " " + capture.Text()});
  };
  // A dry run reads in a transaction too: the store then locks once, not
  // at every record read. It is never committed.
  std::optional<StoreTransaction> transaction;
  {
    MessageCapture capture(presenter);
    transaction.emplace();
    if (!transaction->began()) {
      failed("Die Transaktion kann nicht begonnen werden.", capture);
      return run;
    }
  }
  // Read once for the whole file: another workstation's Festschreibung
  // enters it in the change log beside the journal, which this transaction
  // keeps locked until the file is posted.
  FestschreibungReadOnce festschreibungOnce;
  // The engine would post a booking whose open items lack their deduction
  // account without them; such a file is refused as a whole.
  unsigned missingDeduction = 0;
  int firstLacking = 0;
  LookalikeBookings lookalikes;
  // A posting that failed; the refusals of the checks go before it, as
  // they would have stopped the file before anything was posted.
  std::optional<Refusal> postFailure;
  // As in the posting dialog: a booking starts a new one unless an earlier
  // booking of the run has the same document date.
  std::set<std::string> dates;
  bool anyPosted = false;
  auto post = [&](const CsvBooking& booking, const Booking& checked) {
    talvera::PostingOptions engine;
    engine.startsBooking = dates.insert(checked.voucherDate).second;
    MessageCapture capture(presenter);
    PostResult result = PostBooking(checked, engine);
    ShowPostMessages(result);  // into the capture: the refusal quotes them
    if (!result.ok()) {
      postFailure = StoreIsBusy() ? BusyRefusal()
                                  : Refusal{booking.firstLine(), "", "Die Buchung kann nicht gebucht werden. " + capture.Text()};
      return;
    }
    if (!anyPosted && result.postingNumber > 0) lookalikes.IgnoreFrom(result.postingNumber);
    anyPosted = true;
    // The engine keeps a booking whose open items failed; the file's
    // transaction takes it back with everything posted before it.
    if (capture.Shows(msg::kDeductionAccountsMissing) || capture.Shows(msg::kOpenItemsNotStored))
      postFailure = Refusal{booking.firstLine(), "",
                            "Die offenen Posten der Buchung können nicht gespeichert werden. " + capture.Text()};
  };
  auto each = [&](const CsvBooking& booking, Booking& checked) {
    {
      MessageCapture quiet(presenter);  // a refusal of the booking itself is the posting's to report
      unsigned missing = MissingDeductionAccounts(checked);
      if (missing && !missingDeduction) firstLacking = booking.firstLine();
      missingDeduction |= missing;
      if (!lookalikes.Check(booking, checked, run.warnings)) {
        run.refusals.push_back({booking.firstLine(), "", "Das Journal kann nicht gelesen werden. " + quiet.Text()});
        return false;
      }
    }
    if (!options.dryRun && run.refusals.empty() && !missingDeduction && !postFailure) post(booking, checked);
    return true;
  };
  std::string hash;
  if (!ReadPass(path, presenter, run, hash, each, progress)) return run;
  lookalikes.WarnRepeats(run.warnings);
  if (missingDeduction) run.refusals.push_back(MissingDeductionRefusal(missingDeduction, firstLacking));
  if (run.endedWithoutLineEnd)
    run.warnings.push_back("Die letzte Zeile der Datei endet ohne Zeilenende; prüfen Sie, ob die Datei vollständig ist.");
  {
    MessageCapture capture(presenter);
    std::vector<PostedFile> postings;
    if (!FindPostedFile(hash, postings))
      run.refusals.push_back({0, "", "Die Liste der gebuchten Dateien kann nicht gelesen werden. " + capture.Text()});
    else if (!postings.empty() && !options.again)
      run.refusals.push_back(PostedBeforeRefusal(postings));
  }
  if (!run.refusals.empty() || options.dryRun) return run;
  if (postFailure) {
    run.warnings.clear();
    run.refusals.push_back(*postFailure);
    return run;
  }
  if (run.bookings == 0) return run;
  {
    MessageCapture capture(presenter);
    PostedFile file{hash, DayToday().text, run.bookings, run.lines, FileNameOf(path)};
    if (!RecordPostedFile(file)) {
      failed("Die Datei kann nicht in die Liste der gebuchten Dateien eingetragen werden.", capture);
      return run;
    }
    if (!transaction->Commit()) {
      failed("Die Buchungen können nicht festgeschrieben werden.", capture);
      return run;
    }
  }
  if (!year.empty()) SwitchWorkingYear(year);
  run.posted = true;
  return run;
}

}  // namespace talvera::cli
