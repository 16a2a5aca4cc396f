#include "interchange/datimp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "accounts/account_store.h"
#include "core/account_lookup.h"
#include "core/amount.h"
#include "core/cp1252.h"
#include "core/layouts/bat.h"
#include "core/layouts/kore.h"
#include "core/layouts/layouts.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/master_data_kept.h"
#include "core/message_hold.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "core/today.h"
#include "posting/batch_bookings.h"
#include "posting/booking_checks.h"
#include "posting/opening_posting.h"
#include "posting/posting_engine.h"

namespace talvera::interchange {
namespace {

namespace sako = layouts::sako;
namespace personal = layouts::personal;
namespace kore = layouts::kore;

constexpr std::size_t kMaxLine = 240;

// ---- Small helpers ----------------------------------------------------------

KeyValue KeyOfText(const std::string& text, int width) {
  std::vector<char> key(static_cast<std::size_t>(width), '\0');
  std::memcpy(key.data(), text.data(), std::min(text.size(), key.size() - 1));
  return KeyValue(key.data(), width);
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// An amount text (width 12) as typed into the entry dialog: 1.234,56.
std::string AmountShown(const std::string& amount) {
  AmountDisplayText shown = {};
  CopyLimited(shown, amount.c_str(), sizeof shown);
  AmountFormat(shown);
  return Trimmed(shown);
}

// The opening date of an account line: the date written when it is one of
// the open fiscal years, else today.
std::string OpeningDate(const std::string& written) {
  char date[24] = "";
  if (!written.empty()) {
    CopyLimited(date, written.c_str(), sizeof date);
    if (ParseDate(date) == kDateOk && YearOfDate(date) != 0) return date;
  }
  CopyLimited(date, DayToday().text, sizeof date);
  ParseDate(date);
  return date;
}

// A message's text with its argument put in, as the box would show it.
std::string MessageWithArgument(int message, const std::string& argument) {
  std::optional<std::string> text = MessageText(message);
  if (!text) return ErrorTextOf(message);
  for (const char* placeholder : {"%s", "%i", "%d"}) {
    std::size_t at = text->find(placeholder);
    if (at != std::string::npos) return text->replace(at, 2, argument);
  }
  return *text;
}

// The error text of a refusal of the entry checks: the field's text of
// the import where there is one, else the check's own message.
int ImportTextOfRefusal(const CheckResult& r) {
  if (r.message == 92) return msg::kImportTaxAccountNotFetched;
  // These say which booking and why.
  if (r.message == msg::kLockedBookingRefused || r.message == msg::kFestgeschriebenBookingRefused) return 0;
  switch (r.control) {
    case buclau::kDate: return msg::kImportBadDocumentDate;
    case buclau::kGross: return msg::kImportBadGross;
    case buclau::kRate: return msg::kImportBadRate;
    case buclau::kTax: return msg::kImportBadTax;
    case buclau::kCostCentre1:
    case buclau::kCostCentre2: return msg::kImportCostCentreNotAllowed;
    default: return 0;
  }
}

bool CostCentreExists(const std::string& number, bool& found) {
  char record[kore::kLayout.recordLength];
  return GetEqual(record, KeyOfText(number, kore::kNumber.width), found, MakeFileId(kSlotKore, 0));
}

// ---- One line, one unit --------------------------------------------------------

class LineImporter {
 public:
  explicit LineImporter(const ImportRequest& r) : r_(r) {}

  bool Prepare() {
    if (r_.kind != ImportKind::kStapel) return true;
    std::vector<BatchRecord> bookings;
    if (!ListBatchBookings(r_.batch, bookings)) return false;
    batchBookings_ = static_cast<long>(bookings.size());
    return true;
  }

  LineResult Work(const std::vector<ImportLine>& lines) {
    MessageHold hold;  // nothing is shown or asked while lines are worked
    switch (r_.kind) {
      case ImportKind::kSachkonten: return OnEach(lines, [this](const TextLine& l) { return StoreSachkonto(l); });
      case ImportKind::kDebitoren: return OnEach(lines, [this](const TextLine& l) { return StorePerson(l, true); });
      case ImportKind::kKreditoren: return OnEach(lines, [this](const TextLine& l) { return StorePerson(l, false); });
      case ImportKind::kKostenstellen:
        return OnEach(lines, [this](const TextLine& l) { return StoreCostCentre(l); });
      case ImportKind::kBuchungen:
      case ImportKind::kStapel: return PostUnit(lines);
    }
    return LineResult::Failed(msg::kImportAccountNotTaken);
  }

  // Lines of one unit share their document number.
  std::string UnitKey(std::string_view line) const {
    bool postings = r_.kind == ImportKind::kBuchungen || r_.kind == ImportKind::kStapel;
    return postings ? DocumentNumberOf(line, r_.separator) : std::string();
  }

 private:
  std::string FileText(const std::string& utf8) const {
    return r_.codePage == CodePage::kUtf8 ? utf8 : ConvertText(utf8, CodePage::kUtf8, r_.codePage);
  }
  LineResult Reject(int message) const { return LineResult::Rejected(FileText(ErrorTextOf(message))); }

  // The line's fields, or the error of a line the reader refuses.
  int Split(const ImportLine& line, TextLine& out) const {
    std::istringstream in(line.text + "\n");
    TextFileOptions options;
    options.codePage = r_.codePage;
    options.separator = r_.separator;
    options.maxLineLength = kMaxLine;
    TextFileReader reader(in, options);
    if (!reader.Next(out)) return msg::kImportLineUnreadable;
    if (out.fault == LineFault::kTooLong) return msg::kImportLineTooLong;
    return out.refused() ? msg::kImportLineUnreadable : 0;
  }

  template <typename Store>
  LineResult OnEach(const std::vector<ImportLine>& lines, Store store) {
    for (const ImportLine& line : lines) {
      TextLine fields;
      if (int error = Split(line, fields)) return Reject(error);
      LineResult result = store(fields);
      if (result.kind != LineResult::kStored) return result;
    }
    return LineResult::Stored();
  }

  // The number must not name an account of another kind; the short code
  // must not be another account's.
  int CheckNumberAndCode(const std::string& number, const std::string& shortCode, AccountKind kind, int slot,
                         const layouts::Field& numberField, const layouts::Field& codeField, int& failed) {
    AccountKind found = kNoAccount;
    if (!LookUpAccount(number.c_str(), found)) return failed = msg::kImportAccountNotTaken, 0;
    if (found != kNoAccount && found != kind) return msg::kAccountNumberTaken;
    if (!LookUpShortCode(shortCode.c_str(), found)) return failed = msg::kImportAccountNotTaken, 0;
    if (found == kNoAccount) return 0;
    if (found != kind) return msg::kShortCodeTaken;
    std::vector<char> record(2048);
    bool there = false;
    if (!GetEqual(record.data(), KeyOfText(shortCode, codeField.width), there, MakeFileId(slot, 1)))
      return failed = msg::kImportAccountNotTaken, 0;
    return there && layouts::FieldBytes(record.data(), numberField) != number ? msg::kShortCodeTaken : 0;
  }

  // Reads the account into `record`: the stored one, or a fresh record
  // when there is none or the balances are to start from zero (not for an
  // account with postings). `exists` says whether it is stored.
  bool Load(const layouts::Layout& layout, int slot, const std::string& number, const layouts::Field& unposted,
            char* record, bool& exists) {
    if (!GetEqual(record, KeyOfText(number, 8), exists, MakeFileId(slot, 0))) return false;
    if (!exists || (r_.resetBalances && layouts::GetNumber(record, unposted) == 1))
      layouts::InitRecord(layout, record);
    return true;
  }

  LineResult Save(AccountFile file, const char* record, bool exists) {
    bool ok = exists ? SaveChangedAccount(file, record) : SaveNewAccount(file, record, false);
    return ok ? LineResult::Stored() : LineResult::Failed(msg::kImportAccountNotTaken);
  }

  LineResult StoreSachkonto(const TextLine& line) {
    SachkontoLine a;
    if (int error = ReadSachkontoLine(line, a)) return Reject(error);
    int failed = 0;
    int error = CheckNumberAndCode(a.number, a.shortCode, kSachkonto, kSlotSako, sako::kAccountNo, sako::kShortCode,
                                   failed);
    if (failed) return LineResult::Failed(failed);
    if (error) return Reject(error);
    char record[sako::kLayout.recordLength];
    bool exists = false;
    if (!Load(sako::kLayout, kSlotSako, a.number, sako::kUnposted, record, exists))
      return LineResult::Failed(msg::kImportAccountNotTaken);
    layouts::SetRawText(record, sako::kAccountNo, a.number);
    layouts::SetRawText(record, sako::kShortCode, a.shortCode);
    layouts::SetRawText(record, sako::kName, a.name);
    layouts::SetRawText(record, sako::kOpeningDate, OpeningDate(a.openingDate));
    layouts::SetNumber(record, sako::kAccountClass, a.accountClass);
    layouts::SetNumber(record, sako::kTaxKey, a.taxKey);
    layouts::SetRawText(record, sako::kRate, a.rate);
    layouts::SetNumber(record, sako::kRevenueAccount, a.revenue ? 1 : 0);
    layouts::SetNumber(record, sako::kDatevFixedAsset, a.fixedAsset ? 1 : 0);
    layouts::SetNumber(record, sako::kUstvaKey, a.ustvaKey);
    return Save(AccountFile::kSako, record, exists);
  }

  LineResult StorePerson(const TextLine& line, bool debitor) {
    PersonLine a;
    if (int error = ReadPersonLine(line, a)) return Reject(error);
    int slot = debitor ? kSlotDebi : kSlotKred;
    int failed = 0;
    int error = CheckNumberAndCode(a.number, a.shortCode, debitor ? kDebitor : kKreditor, slot, personal::kAccountNo,
                                   personal::kShortCode, failed);
    if (failed) return LineResult::Failed(failed);
    if (error) return Reject(error);
    if (!a.counterAccount.empty()) {
      AccountKind kind = kNoAccount;
      if (!LookUpAccount(a.counterAccount.c_str(), kind)) return LineResult::Failed(msg::kImportAccountNotTaken);
      if (kind != kSachkonto) a.counterAccount.clear();  // the default counter account is a Sachkonto
    }
    std::vector<char> buffer(personal::kLayout.recordLength);
    char* record = buffer.data();
    bool exists = false;
    if (!Load(personal::kLayout, slot, a.number, personal::kUnposted, record, exists))
      return LineResult::Failed(msg::kImportAccountNotTaken);
    const struct {
      const layouts::Field& field;
      const std::string& value;
    } texts[] = {
        {personal::kAccountNo, a.number},   {personal::kShortCode, a.shortCode},
        {personal::kName, a.name},          {personal::kNameExtra, a.extra},
        {personal::kStreet, a.street},      {personal::kPostalCode, a.postalCode},
        {personal::kTown, a.town},          {personal::kCountry, a.country},
        {personal::kBankName, a.bankName},  {personal::kBankCode, a.bankCode},
        {personal::kBankAccount, a.bankAccount}, {personal::kVatId, a.vatId},
        {personal::kDiscountPercent, a.discountPercent}, {personal::kCounterAccount, a.counterAccount},
    };
    for (const auto& t : texts) layouts::SetRawText(record, t.field, t.value);
    layouts::SetRawText(record, personal::kOpeningDate, OpeningDate(a.openingDate));
    layouts::SetNumber(record, personal::kDiscountDays, a.discountDays);
    layouts::SetNumber(record, personal::kPaymentDays, a.paymentDays);
    layouts::SetNumber(record, personal::kDunningKey, a.dunningKey);
    bool ownCurrency = a.currency.empty() || a.currency == Utf8ToCp1252(CurrentSettings().waehrung);
    layouts::SetRawText(record, personal::kCurrency, ownCurrency ? std::string() : a.currency);
    layouts::SetNumber(record, personal::kContractProcessing, a.contractProcessing ? 1 : 0);
    return Save(debitor ? AccountFile::kDebi : AccountFile::kKred, record, exists);
  }

  LineResult StoreCostCentre(const TextLine& line) {
    CostCentreLine c;
    if (int error = ReadCostCentreLine(line, c)) return Reject(error);
    char record[kore::kLayout.recordLength];
    bool exists = false;
    if (!GetEqual(record, KeyOfText(c.number, kore::kNumber.width), exists, MakeFileId(kSlotKore, 0)))
      return LineResult::Failed(msg::kImportAccountNotTaken);
    if (!exists || (r_.resetBalances && layouts::GetNumber(record, kore::kUnposted) == 1)) {
      // A fresh record keeps the stored one's id: it is the same cost centre.
      long id = exists ? layouts::GetNumber(record, kore::kId) : 0;
      layouts::InitRecord(kore::kLayout, record);
      layouts::SetNumber(record, kore::kId, id);
    }
    layouts::SetRawText(record, kore::kNumber, c.number);
    layouts::SetRawText(record, kore::kShortCode, c.shortCode);
    layouts::SetRawText(record, kore::kName, c.name);
    return Save(AccountFile::kKore, record, exists);
  }

  // ---- Postings ----

  // What the books say of a read posting line: the accounts exist, the
  // cost centres are known.
  int CheckAgainstBooks(PostingLine& p, int& failed) {
    AccountKind kind = kNoAccount;
    if (!LookUpAccount(p.debit.c_str(), kind)) return failed = msg::kImportBookingNotPosted, 0;
    if (kind == kNoAccount) return msg::kImportDebitAccountUnknown;
    if (!LookUpAccount(p.credit.c_str(), kind)) return failed = msg::kImportBookingNotPosted, 0;
    if (kind == kNoAccount) return msg::kImportCreditAccountUnknown;
    bool known1 = false, known2 = false;
    if (!p.costCentre1.empty() && !CostCentreExists(p.costCentre1, known1))
      return failed = msg::kImportBookingNotPosted, 0;
    if (!known1) p.costCentre1.clear();  // taken only when known
    if (!p.costCentre2.empty() && !CostCentreExists(p.costCentre2, known2))
      return failed = msg::kImportBookingNotPosted, 0;
    if (!p.costCentre2.empty() && !known2) {
      if (known1) return msg::kImportCostCentreNotAllowed;
      p.costCentre2.clear();
    }
    return 0;
  }

  static PostingMode ModeOf(char kind) {
    if (kind == 'U') return PostingMode::kReclassification;
    if (kind == 'A') return PostingMode::kClosing;
    return PostingMode::kOrdinary;
  }

  BookingDraft DraftOf(const PostingLine& p) const {
    BookingDraft d;
    d.documentDate = p.date;
    d.documentNumber = Cp1252ToUtf8(p.documentNumber);
    d.debit = Trimmed(p.debit);
    d.credit = Trimmed(p.credit);
    d.text = Cp1252ToUtf8(p.text);
    d.gross = AmountShown(p.gross);
    d.rate = p.rate;
    d.tax = p.tax.empty() ? std::string() : AmountShown(p.tax);
    d.costCentre1 = Trimmed(p.costCentre1);
    d.costCentre2 = Trimmed(p.costCentre2);
    d.costCentreKind = p.variable ? 2 : 1;
    if (!p.currency.empty() && p.currency != Utf8ToCp1252(CurrentSettings().waehrung)) {
      d.currencyEnabled = true;
      d.currency = Cp1252ToUtf8(p.currency);
      d.foreignAmount = AmountShown(p.gross);
      d.gross = AmountShown(p.ownAmount);
    }
    return d;
  }

  EntryContext ContextOf(char kind) const {
    EntryContext c;
    c.mode = ModeOf(kind);
    c.checkLock = true;
    c.lockAnswer = LockAnswer::kRefuse;
    c.costAccounting = CurrentSettings().kr;
    c.costCentreRequired = CurrentSettings().kostPflicht;
    return c;
  }

  // A checked line, ready to be posted or stored.
  struct Checked {
    char kind = 'L';
    Booking booking;
    std::vector<char> record;  // batch lines: the bat record
    OpeningEntry opening;      // kind E
  };

  // Kind E: an opening posting of the account against the carry-forward
  // account, which must be the other side.
  int CheckOpening(const PostingLine& p, OpeningEntry& e) {
    bool creditIsCarry = p.credit == kCarryForwardAccount, debitIsCarry = p.debit == kCarryForwardAccount;
    if (creditIsCarry == debitIsCarry) return msg::kImportKindNotAllowed;
    char date[24] = "";
    CopyLimited(date, p.date.c_str(), sizeof date);
    if (ParseDate(date) != kDateOk || YearOfDate(date) == 0) return msg::kImportBadDocumentDate;
    e.date = date;
    e.account = creditIsCarry ? p.debit : p.credit;
    e.side = creditIsCarry ? 0 : 1;
    AccountKind kind = kNoAccount;
    LookUpAccount(e.account.c_str(), kind);
    e.kind = kind;
    e.amount = p.gross;
    e.text = p.text;
    long long cents = 0;
    if (!AmountToCents(p.gross.c_str(), &cents) || cents == 0) return msg::kImportBadGross;
    return 0;
  }

  int CheckLine(const ImportLine& line, Checked& out, int& failed, std::string& why) {
    TextLine fields;
    PostingLine p;
    if (int error = Split(line, fields)) return error;
    bool batch = r_.kind == ImportKind::kStapel;
    if (int error = ReadPostingLine(fields, batch, p)) return error;
    if (int error = CheckAgainstBooks(p, failed)) return error;
    if (failed) return 0;
    out.kind = p.kind;
    if (p.kind == 'E') return CheckOpening(p, out.opening);
    BookingDraft draft = DraftOf(p);
    AccountRef debit, credit;
    ProposeDraftTax(draft, debit, credit);
    CheckResult result;
    if (batch) {
      out.record.assign(layouts::bat::kLayout.recordLength, '\0');
      result = CheckBooking(draft, ContextOf(p.kind), out.record.data());
    } else {
      result = CheckBooking(draft, ContextOf(p.kind), out.booking);
    }
    // Without its deduction accounts the engine would post the booking
    // without its open items: refused instead, as nobody is there to see
    // the message.
    if (result && !batch && MissingDeductionAccounts(out.booking)) return msg::kDeductionAccountsMissing;
    if (result) return 0;
    if (int text = ImportTextOfRefusal(result)) return text;
    why = result.message ? MessageWithArgument(result.message, result.argument) : ErrorTextOf(0);
    return -1;
  }

  // Lines of a voucher that make a split as the entry dialog makes one (one
  // date, text and kind, one account shared on one side, at most ten lines)
  // are posted as one booking with several lines, so that a split exported
  // comes back as the same split.
  static bool MakesOneSplit(const std::vector<Checked>& checked) {
    if (checked.size() < 2 || checked.size() > static_cast<std::size_t>(Booking::kMaxLines)) return false;
    const Booking& first = checked.front().booking;
    bool sameDebit = true, sameCredit = true;
    for (const Checked& c : checked) {
      const Booking& b = c.booking;
      if (c.kind == 'E' || c.kind != checked.front().kind || b.lines.size() != 1 || !b.currency.empty() ||
          b.voucherDate != first.voucherDate || b.postingDate != first.postingDate || b.text != first.text)
        return false;
      sameDebit = sameDebit && b.lines[0].debitAccount == first.lines[0].debitAccount;
      sameCredit = sameCredit && b.lines[0].creditAccount == first.lines[0].creditAccount;
    }
    return sameDebit != sameCredit;
  }

  LineResult PostUnit(const std::vector<ImportLine>& lines) {
    // Every line is checked before the first is posted, so that a booking
    // refused in its third line has told nobody of its first.
    std::vector<Checked> checked(lines.size());
    const std::string companion = FileText(ErrorTextOf(msg::kImportBookingHasFaultyLine));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int failed = 0;
      std::string why;
      int error = CheckLine(lines[i], checked[i], failed, why);
      if (failed) return LineResult::Failed(failed);
      if (error > 0) why = ErrorTextOf(error);
      if (error) return LineResult::Rejected(FileText(why), i, companion);
    }
    if (r_.kind == ImportKind::kStapel) return StoreInBatch(checked);
    if (MakesOneSplit(checked)) {
      Booking split = checked.front().booking;
      for (std::size_t i = 1; i < checked.size(); ++i) split.lines.push_back(checked[i].booking.lines.front());
      PostingOptions options;
      options.mode = ModeOf(checked.front().kind);
      bool posted = PostBooking(split, options).ok();
      return posted ? LineResult::Stored() : LineResult::Failed(msg::kImportBookingNotPosted);
    }
    for (std::size_t i = 0; i < checked.size(); ++i) {
      const Checked& c = checked[i];
      if (c.kind == 'E') {
        if (!PostOpeningEntry(c.opening)) return LineResult::Failed(msg::kImportBookingNotPosted);
        continue;
      }
      PostingOptions options;
      options.mode = ModeOf(c.kind);
      options.startsBooking = i == 0;
      if (!PostBooking(c.booking, options).ok()) return LineResult::Failed(msg::kImportBookingNotPosted);
    }
    return LineResult::Stored();
  }

  LineResult StoreInBatch(const std::vector<Checked>& checked) {
    if (batchBookings_ + static_cast<long>(checked.size()) > kMaxBatchBookings)
      return LineResult::Failed(msg::kBatchFull);
    for (const Checked& c : checked) {
      long id = 0;
      if (!StoreBatchBooking(r_.batch, c.record.data(), 0, id)) return LineResult::Failed(msg::kImportAccountNotTaken);
    }
    // Counted once the unit is in: a unit taken back stores nothing.
    pendingBatch_ = static_cast<long>(checked.size());
    return LineResult::Stored();
  }

 public:
  // After a unit: what it stored counts towards the batch's limit.
  void Committed(LineResult::Kind kind) {
    if (kind == LineResult::kStored) batchBookings_ += pendingBatch_;
    pendingBatch_ = 0;
  }

 private:
  const ImportRequest& r_;
  long batchBookings_ = 0, pendingBatch_ = 0;
};

// ---- "nur prüfen" -------------------------------------------------------------

// Every unit is worked in a transaction that is taken back; the rejected
// lines go to the error file as in an import, nothing else is written.
ImportOutcome CheckFile(const ImportRequest& r, LineImporter& importer,
                        const std::function<void(long, long)>& progress) {
  ImportOutcome o;
  std::error_code ec;
  auto size = std::filesystem::file_size(r.path, ec);
  std::ifstream in(r.path, std::ios::binary);
  if (ec || !in) return o.message = msg::kImportFileUnusable, o;
  if (size == 0) return o.message = msg::kFileEmpty, o;
  std::filesystem::path p(r.path);
  o.errorPath = (p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path()) /
                (p.stem().string() + ".ERR");
  int fd = -1;
  auto append = [&](const std::string& text) {
    if (fd < 0) fd = ::open(o.errorPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  auto work = [&](const std::vector<ImportLine>& unit) {
    LineResult result;
    {
      StoreTransaction transaction;
      result = transaction.began() ? importer.Work(unit) : LineResult::Failed(msg::kImportBookingNotPosted);
    }
    importer.Committed(LineResult::kRejected);
    if (result.kind == LineResult::kRejected) {
      for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string& text =
            i == result.faultyLine || result.companionText.empty() ? result.errorText : result.companionText;
        if (!append(";" + text + "\r\n" + unit[i].text + "\r\n")) return false;
      }
      o.rejected += static_cast<long>(unit.size());
    } else {
      o.stored += static_cast<long>(unit.size());
    }
    if (progress) progress(unit.back().number, o.rejected);
    return true;
  };
  std::vector<ImportLine> unit;
  std::string line, unitKey;
  bool ok = true;
  for (;;) {
    bool got = static_cast<bool>(std::getline(in, line));
    if (got) {
      ++o.lines;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (SkipsImportLine(line)) continue;
    }
    std::string key = got ? importer.UnitKey(line) : std::string();
    if (got && !unit.empty() && !key.empty() && key == unitKey) {
      unit.push_back({o.lines, line});
      continue;
    }
    if (!unit.empty() && !(ok = work(unit))) break;
    unit.clear();
    if (!got) break;
    unit.push_back({o.lines, line});
    unitKey = key;
  }
  if (fd >= 0) ok = ::fsync(fd) == 0 && ok, ::close(fd);
  if (!ok) return o.message = msg::kErrorFileNotOpened, o;
  o.end = ImportOutcome::kComplete;
  o.message = o.rejected ? msg::kImportIncomplete : msg::kImportComplete;
  return o;
}

}  // namespace

std::string ErrorTextOf(int message) {
  std::optional<std::string> text = MessageText(message);
  return text ? *text : "Fehlertext nicht ermittelbar";
}

// Documents of an import of bookings committed together: a commit is a
// durable write, and a stop takes back at most this many.
constexpr int kDocumentsPerCommit = 500;

bool SeparatorCodeAllowed(long code) { return code >= 1 && code <= 255; }

ImportOutcome ImportTextFile(const ImportRequest& request, const std::function<bool()>& stopRequested,
                             const std::function<void(long, long)>& progress) {
  // Bookings change no account and no tax rate: for them the lookups keep
  // what they read for the run. An account made meanwhile at another
  // workstation may then be refused; its lines come back in the error file.
  std::optional<MasterDataKept> masterData;
  if (request.kind == ImportKind::kBuchungen || request.kind == ImportKind::kStapel) masterData.emplace();
  LineImporter importer(request);
  if (!importer.Prepare()) {
    ImportOutcome o;
    o.message = msg::kImportFileUnusable;
    return o;
  }
  if (request.checkOnly) return CheckFile(request, importer, progress);
  ImportOptions options;
  options.stopRequested = stopRequested;
  options.progress = progress;
  options.unitKey = [&importer](std::string_view line) { return importer.UnitKey(line); };
  bool accounts = request.kind != ImportKind::kBuchungen;
  options.storeFailureMessage = accounts ? msg::kImportAccountNotTaken : msg::kImportBookingNotPosted;
  // A document is checked whole before anything of it is written, so a
  // rejected one writes nothing: documents may share their commit.
  if (masterData) options.unitsPerCommit = kDocumentsPerCommit;
  UnitWork work = [&importer](const std::vector<ImportLine>& lines) {
    LineResult result = importer.Work(lines);
    // The protocol commits a stored unit right after this returns; a
    // failed commit stops the import, so counting it here is safe.
    importer.Committed(result.kind);
    return result;
  };
  return RunImport(request.path, work, options);
}

}  // namespace talvera::interchange
