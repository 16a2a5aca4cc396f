/*
 * Reads a bank account's stored transfer orders, exports the chosen ones to a new file, and
 * removes orders again. ExportOrders reads all the account's orders and lets the request pick and
 * render them. It then finds a running number of the day that is free both as a file name and as
 * an export id, writes the file and marks the orders in one store transaction through
 * MarkExported; if marking fails, the file is deleted. Removal goes through RemoveChosen, which
 * rereads the orders and deletes the picked ones with their details in one transaction.
 */
#include "payments/transfer_export.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/layouts/layout.h"
#include "core/layouts/ueberw.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "posting/transfer_details.h"

namespace talvera::payments {

namespace U = layouts::ueberw;

namespace {

// Running numbers of one day; an export beyond them is refused.
constexpr int kMaxRunningNo = 9999;

std::string AccountKey(long account) {
  char key[16];
  // "%7ld" right-aligns to seven characters, the form the records keep the own bank account in:
  // 1200 gives "   1200".
  std::snprintf(key, sizeof key, "%7ld", account);
  return key;
}

TransferOrder OrderOf(const char* r) {
  TransferOrder o;
  o.ownBankAccount = std::strtol(layouts::FieldBytes(r, U::kOwnBankAccount), nullptr, 10);
  o.name1 = layouts::GetText(r, U::kName1);
  o.counterBankCode = layouts::GetText(r, U::kCounterBankCode);
  o.counterAccountNo = layouts::GetText(r, U::kCounterAccountNo);
  o.name2 = layouts::GetText(r, U::kName2);
  o.textKey = layouts::GetText(r, U::kTextKey);
  for (int i = 0; i < 3; ++i) o.purpose[i] = layouts::GetText(r, U::kPurpose.At(i));
  // Any stored kind other than the credit-transfer value reads as a direct debit.
  o.kind = layouts::GetNumber(r, U::kKind) == U::kCreditTransfer ? TransferKind::kCreditTransfer
                                                                   : TransferKind::kDirectDebit;
  // An amount text that does not parse becomes a zero amount instead of failing the read.
  o.amount = Money::FromText(layouts::GetText(r, U::kAmount).c_str()).value_or(Money());
  o.id = layouts::GetNumber(r, U::kId);
  o.bankName = layouts::GetText(r, U::kBankName);
  o.counterBankName = layouts::GetText(r, U::kCounterBankName);
  o.exportId = layouts::GetNumber(r, U::kExportId);
  return o;
}

// Sets the export id of the orders in one transaction.
bool MarkExported(const std::vector<TransferOrder>& orders, long exportId, const std::function<bool()>& also) {
  StoreTransaction transaction;
  if (!transaction.began()) return false;
  char record[U::kLayout.recordLength];
  for (const TransferOrder& order : orders) {
    const std::int32_t id = static_cast<std::int32_t>(order.id);
    bool found = false;
    // Orders are found again by their 4-byte id; a missing one or a failed update returns false
    // without Commit, before the extra changes run.
    if (!GetEqual(record, KeyValue(&id, 4), found, MakeFileId(kSlotUeberw, 1)) || !found) return false;
    layouts::SetNumber(record, U::kExportId, exportId);
    if (!Update(record, MakeFileId(kSlotUeberw, 1))) return false;
  }
  // The caller's extra changes run last, inside the same transaction, so they are committed only
  // together with the marks.
  if (also && !also()) return false;
  return transaction.Commit();
}

}  // namespace

std::optional<std::vector<TransferOrder>> ReadOrdersOf(long bankAccount) {
  const std::string key = AccountKey(bankAccount);
  std::vector<TransferOrder> orders;
  char record[U::kLayout.recordLength];
  bool found = false;
  // Positions on the first record whose key is not below the account key; the loop reads on while
  // the record's own-bank field still equals that key, so it stops at the next account.
  if (!GetGreaterOrEqualFound(record, KeyValue(key.c_str(), 8), found, MakeFileId(kSlotUeberw, 0)))
    return std::nullopt;
  while (found && std::string_view(layouts::FieldBytes(record, U::kOwnBankAccount)) == key) {
    orders.push_back(OrderOf(record));
    // A failed read in the middle discards the orders read so far.
    if (!GetNextFound(record, found, MakeFileId(kSlotUeberw, 0))) return std::nullopt;
  }
  return orders;
}

long DayNumberOf(const std::string& d) {
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return -1;
  using namespace std::chrono;
  const year_month_day date{year(std::stoi(d.substr(0, 4))), month(std::stoul(d.substr(4, 2))),
                            day(std::stoul(d.substr(6, 2)))};
  // Eight digits are not enough: a month "13" or a day "32" fails ok() and gives -1.
  if (!date.ok()) return -1;
  return sys_days(date).time_since_epoch().count();
}

std::string ExportFileName(const ExportRequest& r, int runningNo) {
  return r.targetDir + "/" + r.kindName + "-" + std::to_string(r.bankAccount) + "-" + r.date + "-" +
         std::to_string(runningNo) + r.extension;
}

ExportResult ExportOrders(const ExportRequest& request) {
  ExportResult result;
  ProgressObserver* progress = request.progress;
  ProgressStarted(progress, 3);
  ProgressStep(progress, "Die Aufträge werden gelesen.");
  const long day = DayNumberOf(request.date);
  const auto all = ReadOrdersOf(request.bankAccount);
  // An unreadable order file or a text that is no date returns the default result, kCannotRead.
  if (!all || day < 0) return result;
  std::vector<TransferOrder> chosen;
  for (const TransferOrder& order : *all)
    if (request.select(order)) chosen.push_back(order);
  if (chosen.empty()) return {ExportOutcome::kNothingToExport};
  const std::optional<std::string> bytes = request.content(chosen);
  if (!bytes) return {ExportOutcome::kRefused};
  ProgressCounter(progress, 0, static_cast<long long>(chosen.size()));
  // The last point where the user can stop: nothing has been written yet.
  if (!ProgressAdvanced(progress, 1)) return {ExportOutcome::kStopped};
  ProgressStep(progress, "Die Datei wird geschrieben.");

  // The first running number of the day whose file is not there and whose
  // id no order carries: an earlier export's file is never replaced.
  auto idTaken = [&](long id) {
    for (const TransferOrder& order : *all)
      if (order.exportId == id) return true;
    return false;
  };
  const bool named = !request.fixedPath.empty();
  int runningNo = 1;
  // With a fixed path only the ids count, since that name does not change with the number.
  // Example: day 19723 and running number 2 give id 197230002; if an earlier export carries it,
  // number 3 is tried.
  while (runningNo <= kMaxRunningNo &&
         ((!named && std::filesystem::exists(ExportFileName(request, runningNo))) ||
          idTaken(ExportIdOf(day, runningNo))))
    ++runningNo;
  if (runningNo > kMaxRunningNo) return {ExportOutcome::kCannotWrite};
  const std::string path = named ? request.fixedPath : ExportFileName(request, runningNo);
  SafeFileWriter writer(path, OwnFileRule::NewOnly());
  // The new-only rule also refuses a fixed path that already exists, which ends as kCannotWrite.
  if (!writer.Open() || !writer.Write(*bytes) || !writer.Commit()) return {ExportOutcome::kCannotWrite};

  // Stopping is no longer offered: the file is there and its orders follow.
  ProgressAdvanced(progress, 2);
  ProgressStep(progress, "Die Aufträge werden als exportiert vermerkt.");
  const long exportId = ExportIdOf(day, runningNo);
  if (!MarkExported(chosen, exportId, request.alsoInTransaction)) {
    // The orders stay as they were; a file without them must not reach the bank.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return {ExportOutcome::kCannotMark};
  }
  ProgressAdvanced(progress, 3);
  return {ExportOutcome::kDone, path, exportId, chosen.size()};
}

ExportRequest DtaExportRequest(long bankAccount, const DtaHeader& header, const std::string& targetDir,
                               const std::string& date, bool austrian) {
  ExportRequest r;
  r.bankAccount = bankAccount;
  r.targetDir = targetDir;
  r.kindName = "DTAUS";
  r.date = date;
  // Only orders without an export id are picked, whatever their kind.
  r.select = [](const TransferOrder& o) { return o.exportId == 0; };
  r.content = [header, austrian](const std::vector<TransferOrder>& orders) -> std::optional<std::string> {
    // Returning nothing makes ExportOrders answer kRefused before any file is written.
    if (austrian) return std::nullopt;
    return DtaFileOf(header, orders);
  };
  return r;
}

namespace {

// Removes the orders `chosen` picks, each with its details, in one
// transaction: the count removed, nothing on failure (then none is gone).
std::optional<std::size_t> RemoveChosen(long bankAccount, const std::function<bool(const TransferOrder&)>& chosen) {
  const auto orders = ReadOrdersOf(bankAccount);
  if (!orders) return std::nullopt;
  StoreTransaction transaction;
  if (!transaction.began()) return std::nullopt;
  std::size_t removed = 0;
  char record[U::kLayout.recordLength];
  for (const TransferOrder& order : *orders) {
    if (!chosen(order)) continue;
    const std::int32_t id = static_cast<std::int32_t>(order.id);
    bool found = false;
    // A failed lookup aborts everything, while an order already gone is skipped and not counted.
    if (!GetEqual(record, KeyValue(&id, 4), found, MakeFileId(kSlotUeberw, 1))) return std::nullopt;
    if (!found) continue;
    // Delete takes only the slot and comes right after this order's lookup; a failure here or in
    // removing the details returns nothing without Commit.
    if (!Delete(kSlotUeberw) || !RemoveTransferDetails(order.id)) return std::nullopt;
    ++removed;
  }
  if (!transaction.Commit()) return std::nullopt;
  return removed;
}

}  // namespace

std::optional<std::size_t> RemoveExportedBefore(long bankAccount, long beforeDay) {
  return RemoveChosen(bankAccount, [beforeDay](const TransferOrder& order) {
    // The day comes back from the id: 197230002 / 10000 is 19723. Unexported orders, with id 0,
    // are never removed.
    return order.exportId != 0 && order.exportId / 10000 < beforeDay;
  });
}

std::optional<std::size_t> RemoveOrders(long bankAccount, const std::vector<long>& ids) {
  return RemoveChosen(bankAccount, [&ids](const TransferOrder& order) {
    // Ids not among this account's orders are ignored; a duplicate id still removes its order
    // once.
    return std::find(ids.begin(), ids.end(), order.id) != ids.end();
  });
}

}  // namespace talvera::payments
