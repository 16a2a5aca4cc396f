#include "yearend/year_change.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/layouts/create_file.h"
#include "core/layouts/fista.h"
#include "core/layouts/kore.h"
#include "core/layouts/sako.h"
#include "core/layouts/steke.h"
#include "core/mandant/file_roles.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_lock.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "posting/carry_forward.h"
#include "recman/file_ops.h"
#include "recman/recman.h"
#include "yearend/closing_figures.h"
#include "yearend/year_preview.h"

namespace talvera {
namespace {

using namespace yearend;
namespace sako = layouts::sako;

constexpr const char* kStepAccounts = "Die Sachkonten";
constexpr const char* kStepPersonal = "Die Kreditoren- und Debitoren - Konten";
constexpr const char* kStepCostCentres = "Die Kostenrechnungs - Konten";
constexpr const char* kStepFiles = "Die restlichen Dateien";

std::string FilePath(const std::string& directory, const char* name) {
  return directory + "/" + name + ".btr";
}

// Counts the steps of the progress bar.
class Steps {
 public:
  explicit Steps(ProgressObserver* progress) : progress_(progress) {}
  void Start(const YearChangePreview& p) {
    long total = p.accounts + p.personalAccounts + p.costCentres +
                 static_cast<long>(p.copiedFiles.size() + p.movedFiles.size()) + 1;
    ProgressStarted(progress_, total);
  }
  void Step(const char* text) { ProgressStep(progress_, text); }
  // Every 64th record reports, the bar needs no more.
  void Advance(long n = 1) {
    done_ += n;
    if (done_ - shown_ >= 64 || n > 1) {
      shown_ = done_;
      ProgressAdvanced(progress_, done_);
    }
  }

 private:
  ProgressObserver* progress_;
  long done_ = 0, shown_ = 0;
};

// The accounts that stay unposted (deletable) only when nothing at all was
// posted to them are the ones the program itself needs: the collective
// accounts, the carry-forward counter account, the import-VAT account and
// the output-tax account of the first rate of the class "other rate".
std::vector<std::string> AccountsAlwaysPosted(const std::string& oldDir) {
  const MandantValues& m = CurrentMandant();
  std::vector<std::string> accounts = {m.receivablesAccount, m.payablesAccount, kCarryForwardAccount};
  if (!CurrentMandantSettings().eust.empty()) accounts.push_back(AccountKey(CurrentMandantSettings().eust));
  std::vector<std::vector<char>> rates;
  if (ReadAllRecords(FilePath(oldDir, "steke"), rates))
    for (const std::vector<char>& r : rates)
      if (layouts::GetNumber(r.data(), layouts::steke::kRateClass) == 16) {
        accounts.push_back(layouts::FieldBytes(r.data(), layouts::steke::kOutputTaxAccount));
        break;
      }
  return accounts;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  for (const std::string& e : list)
    if (e == s) return true;
  return false;
}

// The new year's record of an account: master data and budget as they
// were, the year's amounts and posting counts reset, the closed year's
// turnovers as the previous-year turnovers. The balances follow through
// the carry-forward.
bool NewYearRecord(std::vector<char>& r, const AccountFields& f, const ClosingFigures& y, bool alwaysPosted) {
  char* p = r.data();
  bool ok = SetCents(p, f.openingDebit, 0) && SetCents(p, f.openingCredit, 0) && SetCents(p, f.closingDebit, 0) &&
            SetCents(p, f.closingCredit, 0) && SetCents(p, f.prevBalance, 0) && SetCents(p, f.prevDebit, y.debit) &&
            SetCents(p, f.prevCredit, y.credit);
  for (int i = 0; ok && i < 12; ++i) {
    ok = SetCents(p, f.periodDebit.At(i), 0) && SetCents(p, f.periodCredit.At(i), 0);
    layouts::SetNumber(p, f.postingCount.At(i), 0);
  }
  layouts::SetNumber(p, f.prevSide, 0);
  layouts::SetNumber(p, f.unposted, y.anyAmount || alwaysPosted ? 0 : 1);
  return ok;
}

// Side and magnitude of a balance for the carry-forward functions.
struct Carried {
  int side;
  char amount[13];
};
bool ToCarried(long long balance, Carried& c) {
  c.side = balance >= 0 ? 0 : 1;
  return AmountFromCents(c.amount, balance >= 0 ? balance : -balance);
}

// Sachkonten: every account anew; balance-sheet accounts open with their
// balance and get its carry-forward posting, P&L accounts add theirs to the
// result, which goes onto the P&L carry-forward account at the end.
bool CarrySachkonten(const std::string& oldDir, Steps& steps) {
  steps.Step(kStepAccounts);
  std::vector<std::vector<char>> records;
  if (!ReadAllRecords(FilePath(oldDir, "sako"), records)) return false;
  std::vector<std::string> alwaysPosted = AccountsAlwaysPosted(oldDir);
  std::vector<ClosingFigures> figures;
  for (std::vector<char>& r : records) {
    std::string account = layouts::FieldBytes(r.data(), sako::kAccountNo);
    figures.push_back(FiguresOf(r.data(), SachkontoFields()));
    if (!NewYearRecord(r, SachkontoFields(), figures.back(), Contains(alwaysPosted, account))) return false;
    if (account == kCarryForwardAccount) std::memset(layouts::FieldBytes(r.data(), sako::kFirstPostingDate), 0, 7);
    if (!Insert(r.data(), kSlotSako)) return false;
  }
  const std::string resultAccount = CurrentMandant().carryForwardAccount;
  long long result = 0;  // debit positive: a loss
  for (std::size_t i = 0; i < records.size(); ++i, steps.Advance()) {
    const char* r = records[i].data();
    std::string account = layouts::FieldBytes(r, sako::kAccountNo);
    long long balance = figures[i].balance;
    // The P&L carry-forward account is balanced (checked before) and takes the result.
    if (balance == 0 || account == resultAccount) continue;
    long type = layouts::GetNumber(r, sako::kAccountClass);
    bool opens = (type == 2 || type == 4) && account != kCarryForwardAccount;
    Carried c;
    if (!ToCarried(balance, c) ||
        !UpdateCarryForward(account.c_str(), kSachkonto, c.side, c.amount, opens, true, false, nullptr))
      return false;
    if (type == 8) result += balance;
  }
  Carried c;
  return result == 0 || (ToCarried(result, c) && CarryResultForward(c.side, c.amount));
}

// Debitoren and Kreditoren open with their balance; their postings are the
// collective accounts'.
bool CarryPersonal(const std::string& oldDir, const char* file, int kind, Steps& steps) {
  std::vector<std::vector<char>> records;
  if (!ReadAllRecords(FilePath(oldDir, file), records)) return false;
  std::vector<long long> balances;
  FileId id = MakeFileId(kind == kDebitor ? kSlotDebi : kSlotKred, 0);
  for (std::vector<char>& r : records) {
    ClosingFigures y = FiguresOf(r.data(), PersonalFields());
    balances.push_back(y.balance);
    if (!NewYearRecord(r, PersonalFields(), y, false) || !Insert(r.data(), id)) return false;
  }
  for (std::size_t i = 0; i < records.size(); ++i, steps.Advance()) {
    if (balances[i] == 0) continue;
    const char* account = layouts::FieldBytes(records[i].data(), PersonalFields().account);
    Carried c;
    if (!ToCarried(balances[i], c) || !UpdateCarryForward(account, kind, c.side, c.amount, true, true, false, nullptr))
      return false;
  }
  return true;
}

// Cost centres start with empty periods; their budget stays.
bool CarryCostCentres(const std::string& oldDir, Steps& steps) {
  steps.Step(kStepCostCentres);
  if (!recman::FileExists(FilePath(oldDir, "kore"))) return true;
  std::vector<std::vector<char>> records;
  if (!ReadAllRecords(FilePath(oldDir, "kore"), records)) return false;
  for (std::vector<char>& r : records) {
    for (int p = 0; p < 12; ++p)
      if (!SetCents(r.data(), layouts::kore::kPeriodAmount.At(p), 0)) return false;
    if (!Insert(r.data(), kSlotKore)) return false;
    steps.Advance();
  }
  return true;
}

bool FileDone(int status) {
  if (status == recman::kOk) return true;
  if (status == recman::kDiskFull) ShowMessage(msg::kDiskTooFull);
  else ReportDatabaseStatus(status);
  return false;
}

// The year files that are not built anew are copied; the year-independent
// files move, so that they exist in the current year's directory only.
bool CopyAndMoveFiles(const YearChangePreview& p, const std::string& oldDir, Steps& steps) {
  steps.Step(kStepFiles);
  for (const std::string& name : p.copiedFiles) {
    if (!FileDone(recman::CopyFile(FilePath(oldDir, name.c_str()), FilePath(p.newDirectory, name.c_str()))))
      return false;
    steps.Advance();
  }
  for (const std::string& name : p.movedFiles) {
    if (!FileDone(recman::RenameFile(FilePath(oldDir, name.c_str()), FilePath(p.newDirectory, name.c_str()))))
      return false;
    steps.Advance();
  }
  return true;
}

bool CreateCarriedFiles(const std::string& dir) {
  for (const MandantFile& f : MandantFiles())
    if (f.carriedForward && !layouts::CreateFile(dir, f.name)) return false;
  return true;
}

bool WriteMasterYears(const YearChangePreview& p) {
  namespace F = layouts::fista;
  return ChangeMandantRecord(CurrentMandant().number, [&](void* record) {
    return layouts::SetText(record, F::kPreviousYear, p.oldYear) && layouts::SetText(record, F::kCurrentYear, p.newYear);
  });
}

// The new directory with its empty database, attached for good before the
// transaction begins, with the data root and the old year.
bool PrepareNewDirectory(const std::string& dir, const std::string& oldDir) {
  if (!MakeDirectories(dir)) return false;
  int status = recman::PrepareDirectory(dir);
  if (status != recman::kOk) {
    ReportDatabaseStatus(status);
    return false;
  }
  recman::KeepAttached({DataRoot(), oldDir, dir});
  return true;
}

// Everything that changes, in one transaction. The record store works on
// the new year as the current one meanwhile (the carry-forward functions
// work on the current year's files); the caller puts the years back when
// this fails.
bool ChangeInOneTransaction(const YearChangePreview& p, Steps& steps) {
  const std::string oldDir = YearDirectory(p.oldYear);
  SetFiscalYears(p.newYear, p.oldYear);
  StoreTransaction transaction;
  if (!transaction.began() || !CreateCarriedFiles(p.newDirectory) || !CarrySachkonten(oldDir, steps)) return false;
  steps.Step(kStepPersonal);
  if (!CarryPersonal(oldDir, "kred", kKreditor, steps) || !CarryPersonal(oldDir, "debi", kDebitor, steps) ||
      !CarryCostCentres(oldDir, steps) || !CopyAndMoveFiles(p, oldDir, steps) || !WriteMasterYears(p))
    return false;
  bool committed = transaction.Commit();
  steps.Advance();
  return committed;
}

// After a failure: the old years in memory and on the screen again, and the
// new directory away (it holds no committed file).
void PutOldYearBack(const MandantValues& before, const std::string& newDirectory) {
  Transaction(kAbort);
  CloseAll();
  CloseSlot(kSlotScratch);
  CurrentMandant() = before;
  SetFiscalYears(before.currentYear, before.previousYear);
  if (recman::ListFiles(newDirectory).empty()) recman::RemoveDirectory(newDirectory);
  OpenMainFiles();
}

}  // namespace

YearChangeResult ChangeYear(ProgressObserver* progress) {
  const MandantValues before = CurrentMandant();
  MandantAlone alone(before.number);
  if (!alone.ok()) return YearChangeResult::kRefused;
  RemoveUnfinishedYears(before.number, before.currentYear);
  YearChangePreview p;
  if (!PreviewYearChange(p)) return YearChangeResult::kRefused;
  if (p.refusal != 0) {
    ShowYearChangeRefusal(p);
    return YearChangeResult::kRefused;
  }
  Steps steps(progress);
  steps.Start(p);
  CloseAll();
  if (!PrepareNewDirectory(p.newDirectory, YearDirectory(p.oldYear)) || !ChangeInOneTransaction(p, steps)) {
    PutOldYearBack(before, p.newDirectory);
    ShowMessage(msg::kYearChangeNothingChanged, 0, std::string_view(FiscalYearLabel(before.currentYear)));
    return YearChangeResult::kFailed;
  }
  CloseAll();
  CloseSlot(kSlotScratch);
  if (!LoadMandant(before.number) || !OpenMainFiles()) {
    ShowMessage(msg::kYearChangeIncomplete);
    return YearChangeResult::kReopenFailed;
  }
  return YearChangeResult::kDone;
}

}  // namespace talvera
